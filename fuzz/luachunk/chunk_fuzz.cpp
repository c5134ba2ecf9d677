// Loads arbitrary bytes as a binary chunk; a chunk that loads is dumped again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lauxlib.h"
#include "lua.h"

namespace {

int Append(lua_State*, const void* p, size_t n, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = lua_open();
  if (!L) return 0;
  // Always a binary chunk: the first byte is the escape.
  std::string chunk(1, '\x1b');
  if (size > 0) chunk.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=fuzz") == 0) {
    std::string again;
    lua_dump(L, Append, &again);
  }
  lua_close(L);
  return 0;
}
