// Binary chunks: the reader and the writer of compiled prototypes.
#ifndef QF_LUNDUMP_H
#define QF_LUNDUMP_H

#include "lobject.h"
#include "lzio.h"

// Loads one precompiled chunk (the stream is at the signature's first byte) or raises an error.
Proto* luaU_undump(lua_State* L, ZIO* Z, Mbuffer* buff);

// Writes the prototype as a binary chunk through the writer.
void luaU_dump(lua_State* L, const Proto* Main, lua_Chunkwriter w, void* data);
// As luaU_dump; with strip set, line numbers, local and upvalue names are left out
// and the source is "=?".
void luaU_dumpstrip(lua_State* L, const Proto* Main, lua_Chunkwriter w, void* data, int strip);

// 1 on a little-endian machine, 0 on a big-endian one.
int luaU_endianness(void);

#define VERSION 0x50
#define VERSION0 0x50
#define TEST_NUMBER (static_cast<lua_Number>(3.14159265358979323846E7))
#define LUA_SIGNATURE "\033Lua"

#endif
