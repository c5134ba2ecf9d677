// Quick entries of native functions: the same results, errors and memory counts as the full calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lauxlib.h"
#include "lobject.h"
#include "lstate.h"
#include "lua.h"
#include "lualib.h"
#include "script_runner.h"

using namespace qftest;

namespace {

int gFinalized = 0;

int CountFinalized(lua_State*) {
  gFinalized++;
  return 0;
}

// watch(): a garbage userdata whose finalizer counts; finalized(): the count; blocks(): the bytes
// the collector counts.
int Watch(lua_State* L) {
  lua_newuserdata(L, 8);
  lua_newtable(L);
  lua_pushstring(L, "__gc");
  lua_pushcfunction(L, CountFinalized);
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
  return 0;
}
int Finalized(lua_State* L) {
  lua_pushnumber(L, gFinalized);
  return 1;
}
int Blocks(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(G(L)->nblocks));
  return 1;
}

// Runs source, which returns one string, in a fresh state; with quick false, every function of
// the string library first loses its quick entry, so that each call goes the full way.
std::string RunText(const char* source, bool quick) {
  gFinalized = 0;
  lua_State* L = lua_open();
  InstallTestGlobals(L);
  lua_register(L, "watch", Watch);
  lua_register(L, "finalized", Finalized);
  lua_register(L, "blocks", Blocks);
  if (!quick) {
    lua_pushstring(L, "string");
    lua_rawget(L, LUA_GLOBALSINDEX);
    for (lua_pushnil(L); lua_next(L, -2) != 0; lua_pop(L, 1)) {
      if (lua_iscfunction(L, -1)) clvalue(L->top - 1)->c.quick = 0;
    }
    lua_pop(L, 1);
  }
  std::string out;
  if (luaL_loadbuffer(L, source, strlen(source), "=quick") != 0 || lua_pcall(L, 0, 1, 0) != 0)
    out = std::string("error: ") + lua_tostring(L, -1);
  else
    out = lua_tostring(L, -1);
  lua_close(L);
  return out;
}

void ExpectSameBothWays(const char* source) {
  std::string quick = RunText(source, true);
  std::string full = RunText(source, false);
  EXPECT_EQ(quick, full);
  EXPECT_EQ(quick.rfind("error: ", 0), std::string::npos) << quick;
}

}  // namespace

TEST(QuickNatives, ResultsMatchTheFullCallsForEveryKindOfArgument) {
  // Each call's results, their count and any error message, as the methods and as library functions;
  // the arguments cover the usual types, conversions, missing and extra ones and odd numbers.
  ExpectSameBothWays(R"(
    local long = string.rep("abcXYZ", 60)  -- past the stack buffer of the case conversion
    local calls = {
      {"len", "hello"}, {"len", ""}, {"len", 123}, {"len", "a\0b"}, {"len"}, {"len", {}},
      {"sub", "hello", 2, 4}, {"sub", "hello", -3}, {"sub", "hello", 2, nil, n = 3}, {"sub", "hello", 0},
      {"sub", "hello", 4, 2}, {"sub", "hello", "2", "3"}, {"sub", "hello", 2.7, 3.2},
      {"sub", "hello", -100, 100}, {"sub", "hello", 1e300, -1e300}, {"sub", "hello", 0/0},
      {"sub", "hello"}, {"sub", "hello", {}}, {"sub", "hello", 1, {}}, {"sub", 12345, 2, 3},
      {"sub", "hello", 2, 3, "extra"}, {"sub", long, 100, 104},
      {"byte", "ABC"}, {"byte", "ABC", 2}, {"byte", "ABC", -1}, {"byte", "ABC", 10}, {"byte", "ABC", 0},
      {"byte", "ABC", nil, n = 2}, {"byte", "ABC", "3"}, {"byte", "\255"}, {"byte", ""}, {"byte", "ABC", true},
      {"upper", "abC1\233z"}, {"upper", ""}, {"upper", long}, {"upper", 1.5}, {"upper"},
      {"lower", "ABc"}, {"lower", long}, {"lower", "MiXeD cAsE tExT!"},
    }
    -- each method called as one (SELF), in a tail call and for one result
    local methods = {
      len = {function(s, a, b) return s:len(a, b) end, function(s, a, b) local x = s:len(a, b) return x end},
      sub = {function(s, a, b) return s:sub(a, b) end, function(s, a, b) local x = s:sub(a, b) return x end},
      byte = {function(s, a, b) return s:byte(a, b) end, function(s, a, b) local x = s:byte(a, b) return x end},
      upper = {function(s, a, b) return s:upper(a, b) end, function(s, a, b) local x = s:upper(a, b) return x end},
      lower = {function(s, a, b) return s:lower(a, b) end, function(s, a, b) local x = s:lower(a, b) return x end},
    }
    local out = {}
    local function record(ok, ...)
      out[table.getn(out) + 1] = tostring(ok) .. " " .. arg.n
      for i = 1, arg.n do out[table.getn(out) + 1] = tostring(arg[i]) end
    end
    for _, c in ipairs(calls) do
      local f = string[c[1]]
      local function spread(i) if i <= (c.n or table.getn(c) - 1) + 1 then return c[i], spread(i + 1) end end
      record(pcall(f, spread(2)))
      if type(c[2]) == "string" then
        for _, m in ipairs(methods[c[1]]) do record(pcall(m, c[2], c[3], c[4])) end
        record(pcall(function() local x, y = f(c[2], c[3]) return x, y end))  -- two wanted
        record(pcall(function() f(c[2], c[3]) end))  -- none wanted
      end
    end
    return table.concat(out, "|")
  )");
}

TEST(QuickNatives, StringsAreCountedAndCollectedAsByTheFullCalls) {
  // Many new strings under the collector's pacing: the bytes it counts and the moments
  // finalizers run come out the same.
  ExpectSameBothWays(R"(
    local trace = {}
    local s = string.rep("The quick brown fox ", 10)
    local at = 0
    for i = 1, 20000 do
      at = at < 150 and at + 1 or -20
      local a = s:sub(at, at + 20) .. i
      local b = a:upper():lower()
      if at == 0 then
        trace[table.getn(trace) + 1] = blocks() .. " " .. finalized() .. " " .. b:len() .. " " .. b:byte(1)
        watch()
      end
    end
    return table.concat(trace, ",")
  )");
}

TEST(QuickNatives, ErrorsNameTheMethod) {
  // the quick entry declines, and the full call's message names the function
  EXPECT_EQ(RunText("local ok, m = pcall(function() return ('x'):sub() end) return m", true),
            "quick:1: bad argument #1 to `sub' (number expected, got no value)");
}
