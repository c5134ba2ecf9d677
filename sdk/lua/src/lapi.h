// Stack access shared by the native interface and the runtime's own tools.
#ifndef QF_LAPI_H
#define QF_LAPI_H

#include "lobject.h"

// The slot behind an index, or NULL when the index is not acceptable.
TObject* luaA_indexobject(lua_State* L, int idx);
void luaA_pushobject(lua_State* L, const TObject* o);

#endif
