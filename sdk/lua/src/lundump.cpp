// Binary chunk reader (placeholder until the reader lands).
#include "lundump.h"

#include "ldebug.h"

Proto* luaU_undump(lua_State* L, ZIO* Z, Mbuffer* buff) {
  (void)Z;
  (void)buff;
  luaG_runerror(L, "binary chunks are not supported");
}

int luaU_endianness(void) {
  const int x = 1;
  return *reinterpret_cast<const char*>(&x);
}
