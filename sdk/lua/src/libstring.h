// Internal entry points shared between the files of the string library.
#ifndef QFLUA_LIBSTRING_H
#define QFLUA_LIBSTRING_H

struct lua_State;

namespace qflua {

// string.pack (format, ...) -> packed bytes.
int StrPack(lua_State* L);
// string.unpack (data, format, init) -> next position, values...
int StrUnpack(lua_State* L);

}  // namespace qflua

#endif
