// qflua FILE [ARG ...]: runs a script file or a binary chunk. The script sees
// its arguments in the global table `arg` (arg[0] is FILE). Exit code 0 when
// it ran without error, 1 otherwise, with the error on standard error.
#include <cstdio>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

void ReportError(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  std::fprintf(stderr, "%s\n", message ? message : "(error object is not a string)");
  std::fflush(stderr);
}

void SetArguments(lua_State* L, int argc, char** argv) {
  lua_newtable(L);
  for (int i = 1; i < argc; i++) {
    lua_pushstring(L, argv[i]);
    lua_rawseti(L, -2, i - 1);
  }
  lua_pushliteral(L, "n");
  lua_pushnumber(L, argc - 2);
  lua_rawset(L, -3);
  lua_setglobal(L, "arg");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qflua FILE [ARG ...]\n");
    return 1;
  }
  lua_State* L = lua_open();
  if (!L) {
    std::fprintf(stderr, "qflua: cannot create a script state\n");
    return 1;
  }
  luaopen_base(L);
  luaopen_string(L);
  luaopen_table(L);
  lua_settop(L, 0);
  SetArguments(L, argc, argv);
  int status = luaL_loadfile(L, argv[1]);
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  if (status != 0) ReportError(L);
  std::fflush(stdout);
  lua_close(L);
  return status == 0 ? 0 : 1;
}
