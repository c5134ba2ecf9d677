// Loads and runs arbitrary text. Every outcome is a status and a message: never a crash, a hang
// or unbounded memory. A count hook ends runs that take too many instructions, too much memory
// or too long (a few instructions can copy megabytes: joins onto a growing string).
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

constexpr int kHookEvery = 1000;  // instructions between limit checks
constexpr int kMaxChecks = 2000;  // so at most about two million instructions a run
constexpr int kMaxKilobytes = 64 * 1024;
constexpr auto kMaxTime = std::chrono::seconds(2);

int gChecks = 0;
std::chrono::steady_clock::time_point gStart;

// Past a limit the hook raises its error at every instruction: a protected call that catches it
// returns into code that raises it again, so the run unwinds to its end.
void Limit(lua_State* L, lua_Debug* ar) {
  (void)ar;
  const char* limit = nullptr;
  if (++gChecks > kMaxChecks) limit = "instruction limit";
  else if (lua_getgccount(L) > kMaxKilobytes) limit = "memory limit";
  else if (std::chrono::steady_clock::now() - gStart > kMaxTime) limit = "time limit";
  if (limit == nullptr) return;
  lua_sethook(L, Limit, LUA_MASKCOUNT, 1);
  luaL_error(L, "%s", limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = lua_open();
  if (L == nullptr) return 0;
  luaopen_base(L);
  luaopen_string(L);
  luaopen_table(L);
  // functions that make one huge block in a single step, out of the hook's reach
  lua_dostring(L, "string.rep = nil");
  lua_settop(L, 0);
  gChecks = 0;
  gStart = std::chrono::steady_clock::now();
  lua_sethook(L, Limit, LUA_MASKCOUNT, kHookEvery);
  if (luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=fuzz") == 0) {
    lua_pcall(L, 0, 0, 0);
  }
  lua_close(L);
  return 0;
}
