// Stack access shared by the native interface and the runtime's own tools.
#ifndef QF_LAPI_H
#define QF_LAPI_H

#include "lobject.h"
#include "lstate.h"

// The slot behind a pseudo-index (registry, globals, upvalues), or NULL.
TObject* luaA_pseudoindex(lua_State* L, int idx);
// The slot behind an index, or NULL when the index is not acceptable. Stack indices, the common
// case, are resolved inline (here, for the libraries' argument checks too).
inline TObject* luaA_indexobject(lua_State* L, int idx) {
  if (idx > 0) {
    TObject* o = L->base + (idx - 1);
    return (o >= L->top) ? NULL : o;
  }
  if (idx > LUA_REGISTRYINDEX) {
    if (-idx > L->top - L->base) return NULL;
    return L->top + idx;
  }
  return luaA_pseudoindex(L, idx);
}
void luaA_pushobject(lua_State* L, const TObject* o);

#endif
