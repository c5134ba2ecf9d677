// Binary chunk writer (placeholder until the writer lands).
#include "lundump.h"

void luaU_dump(lua_State* L, const Proto* Main, lua_Chunkwriter w, void* data) {
  (void)L;
  (void)Main;
  (void)w;
  (void)data;
}
