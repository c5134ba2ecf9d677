// Openers of the script libraries.
#ifndef QF_LUALIB_H
#define QF_LUALIB_H

#include "lua.h"

#define LUALIB_API extern

// The coroutine library has no opener of its own here; stock Lua 5.0 registers it from
// luaopen_base.
#define LUA_COLIBNAME "coroutine"
LUALIB_API int luaopen_base(lua_State* L);

#define LUA_TABLIBNAME "table"
LUALIB_API int luaopen_table(lua_State* L);

#define LUA_STRLIBNAME "string"
LUALIB_API int luaopen_string(lua_State* L);

#endif
