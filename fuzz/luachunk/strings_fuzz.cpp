// Drives the string functions that parse their own little languages with
// arbitrary text: the first byte picks the function, the rest splits at the
// first zero byte into a format or pattern and a subject.
#include <cstddef>
#include <cstdint>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace {

constexpr size_t kMaxRepetitions = 3;  // pattern items that backtrack; more can take exponential time
constexpr size_t kMaxSubject = 256;
constexpr size_t kMaxDigitRun = 5;

struct TInput {
  int choice;
  std::string first;
  std::string second;
};

int Run(lua_State* L) {
  const TInput* in = static_cast<const TInput*>(lua_touserdata(L, 1));
  static const char* kFunctions[] = {"format", "pack", "unpack", "lualex", "find", "gsub", "gfind"};
  int which = in->choice % 7;
  lua_getglobal(L, "string");
  lua_pushstring(L, kFunctions[which]);
  lua_gettable(L, -2);
  int base = lua_gettop(L);
  switch (which) {
    case 0:
    case 1:  // a format and a mix of arguments
      lua_pushlstring(L, in->first.data(), in->first.size());
      for (int i = 0; i < 4; i++) {
        lua_pushnumber(L, 258.75 * (i + 1));
        lua_pushlstring(L, in->second.data(), in->second.size());
        lua_pushboolean(L, i & 1);
        const lua_WChar units[] = {0x263a, 'x', 0};
        lua_pushlwstring(L, units, 2);
      }
      break;
    case 2:  // data, format, init
      lua_pushlstring(L, in->second.data(), in->second.size());
      lua_pushlstring(L, in->first.data(), in->first.size());
      lua_pushnumber(L, 1 + (in->choice >> 3) % 4);
      break;
    case 3:
      lua_pushlstring(L, in->first.data(), in->first.size());
      lua_pushnumber(L, in->choice & 8);
      break;
    default:  // subject, pattern (and a replacement for gsub)
      lua_pushlstring(L, in->second.data(), in->second.size());
      lua_pushlstring(L, in->first.data(), in->first.size());
      lua_pushstring(L, "<%1>");
      break;
  }
  lua_call(L, lua_gettop(L) - base, LUA_MULTRET);
  if (which == 6 && lua_isfunction(L, -1)) {  // run the iterator a few steps
    for (int i = 0; i < 8; i++) {
      lua_pushvalue(L, -1);
      lua_call(L, 0, 1);
      bool done = lua_isnil(L, -1);
      lua_pop(L, 1);
      if (done) break;
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TInput in;
  in.choice = data[0];
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t zero = rest.find('\0');
  in.first = rest.substr(0, zero);
  if (zero != std::string::npos) in.second = rest.substr(zero + 1);
  if (in.second.size() > kMaxSubject) in.second.resize(kMaxSubject);
  int which = in.choice % 7;
  if (which >= 4) {
    size_t repeats = 0;
    for (char c : in.first)
      if (c == '*' || c == '+' || c == '-' || c == '?') repeats++;
    if (repeats > kMaxRepetitions) return 0;
  }
  // Field widths of many digits only ask for gigabytes of fill.
  size_t digits = 0;
  for (char c : in.first) {
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    if (digits > kMaxDigitRun) return 0;
  }
  lua_State* L = lua_open();
  if (!L) return 0;
  luaopen_base(L);
  luaopen_string(L);
  lua_settop(L, 0);
  lua_pushcfunction(L, Run);
  lua_pushlightuserdata(L, &in);
  lua_pcall(L, 1, 0, 0);
  lua_close(L);
  return 0;
}
