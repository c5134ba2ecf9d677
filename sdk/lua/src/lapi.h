// Stack access shared by the native interface and the runtime's own tools.
#ifndef QF_LAPI_H
#define QF_LAPI_H

#include "lobject.h"
#include "ldo.h"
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
// lua_pushnumber, inline for the libraries' results. A push grows the stack when the frame's
// reserve is used up.
inline void luaA_pushnumber(lua_State* L, lua_Number n) {
  setnvalue(L->top, n);
  if (L->top >= L->stack_last) luaD_growstack(L, 1);
  L->top++;
}

// lua_checkstack and lua_xmove, inline for the libraries' resume and yield.
inline int luaA_checkstack(lua_State* L, int size) {
  if (size < 0 || (L->top - L->base + size) > kMaxStackPerFrame) return 0;  // stack overflow
  luaD_checkstack(L, size);
  if (L->ci->top < L->top + size) L->ci->top = L->top + size;
  return 1;
}
inline void luaA_xmove(lua_State* from, lua_State* to, int n) {
  if (from == to || n <= 0) return;
  luaD_checkstack(to, n);
  from->top -= n;
  for (int i = 0; i < n; i++) {
    setobj2s(to->top, from->top + i);
    to->top++;
  }
}
// luaA_checkstack(to, n) then luaA_xmove(from, to, n) for n >= 0, in one pass: the moves of
// resume's arguments and results. False, moving nothing, when to's frame may not grow by n.
inline bool luaA_checkedmove(lua_State* from, lua_State* to, int n) {
  if (to->top - to->base + n > kMaxStackPerFrame) return false;
  if (from == to || n == 0) return true;  // nothing moves (a resume without arguments)
  luaD_checkstack(to, n);
  StkId src = from->top - n;
  StkId dst = to->top;
  for (int i = 0; i < n; i++) setobj2s(dst + i, src + i);
  from->top = src;
  to->top = dst + n;
  if (to->ci->top < to->top) to->ci->top = to->top;
  return true;
}

#endif
