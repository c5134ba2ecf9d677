// Values, per-type tables, wide strings, userdata and the collector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "lstate.h"
#include "lualib.h"
#include "script_runner.h"

using namespace qftest;

namespace {

class LuaState : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    ASSERT_NE(L, nullptr);
    InstallTestGlobals(L);
  }
  void TearDown() override {
    if (L) lua_close(L);
  }

  // Runs the text; returns its status and leaves its results (or the message) on the stack.
  int Do(const std::string& source) {
    lua_settop(L, 0);
    int status = luaL_loadbuffer(L, source.data(), source.size(), "=t");
    if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
    return status;
  }

  lua_State* L = nullptr;
};

int gFinalised = 0;
int CountFinalised(lua_State* L) {
  gFinalised += static_cast<int>(lua_tonumber(L, lua_upvalueindex(1)));
  return 0;
}

}  // namespace

TEST_F(LuaState, WideStringsAreInternedAndNeverEqualStrings) {
  ASSERT_EQ(Do("local a, b = L\"abc\", L\"ab\" .. L\"c\" return a == b, rawequal(a, b), a == 'abc', a, b"), 0);
  EXPECT_TRUE(lua_toboolean(L, 1));
  EXPECT_TRUE(lua_toboolean(L, 2));
  EXPECT_FALSE(lua_toboolean(L, 3));
  EXPECT_EQ(lua_towstring(L, 4), lua_towstring(L, 5));  // one object
  EXPECT_EQ(lua_type(L, 4), LUA_TWSTRING);
  EXPECT_STREQ(lua_typename(L, lua_type(L, 4)), "wstring");
  EXPECT_TRUE(lua_isstring(L, 4));
  EXPECT_EQ(lua_tostring(L, 4), nullptr);
  EXPECT_EQ(lua_strlen(L, 4), 3u);
  EXPECT_EQ(lua_towstring(L, 4)[3], 0);  // the units end with a zero unit
  // a wide key finds its entry again; the string with the same characters is another key
  ExpectScript("local t = {} t[L\"k\"] = 1 t.k = 2 return t[L\"k\"], t['k'], t[L\"k\" .. L\"\"]", {Num(1), Num(2), Num(1)});
}

TEST_F(LuaState, WideStringsConvertToNumbersAndConcatenate) {
  ExpectScript("return L\"10\" + 5, L\"0x10\" + 0, L\"-1.5e2\" * 1, L\"0x1.8p1\" + 0, L\"7  \" + 0",
               {Num(15), Num(16), Num(-150), Num(3), Num(7)});
  ExpectScript("return L\"-\" + 0, L\".\" + 0", {Num(-0.0), Num(0)});
  ExpectScript("return L\"1e99999999999\" + 0, L\"0x1.0p99999999999\" + 0, L\"5e-99999999999\" + 0",
               {Num(HUGE_VAL), Num(HUGE_VAL), Num(0)});
  ExpectScriptError("return L\" 1\" + 0", LUA_ERRRUN, "test:1: attempt to perform arithmetic on a wstring value");
  ExpectScriptError("return L\"1x\" + 0", LUA_ERRRUN, "test:1: attempt to perform arithmetic on a wstring value");
  ExpectScript("return L\"x\" .. 1 .. 2, 1 .. L\"b\", L\"a\" .. L\"\", 'a' .. 1",
               {WStr(u"x12"), WStr(u"1b"), WStr(u"a"), Str("a1")});
  ExpectScriptError("return 'x' .. L\"y\"", LUA_ERRRUN, "test:1: attempt to concatenate a wstring value");
  ExpectScriptError("return L\"y\" .. 'x'", LUA_ERRRUN, "test:1: attempt to concatenate a wstring value");
  ExpectScriptError("local w = L\"y\" return w .. {}", LUA_ERRRUN, "test:1: attempt to concatenate a table value");
  // __concat still serves a pair that does not convert
  ExpectScript("local t = setmetatable({}, {__concat = function(a, b) return 'joined' end}) return L\"w\" .. t",
               {Str("joined")});
}

TEST_F(LuaState, PerTypeTablesServeIndexingOfEveryValue) {
  ExpectScript("local n = 5 local b = true return n.x, b.y, (L\"w\").z", {Nil(), Nil(), Nil()});
  ExpectScriptError("local x return x.y", LUA_ERRRUN, "test:1: attempt to index local `x' (a nil value)");
  // a field written through a number lands in the number type's table, seen by every number
  ExpectScript("local n = 1 n.shared = 'yes' return (2).shared, getmetatable(3).shared", {Str("yes"), Str("yes")});
  // functions put into the string type's table are methods of every string
  ExpectScript("getmetatable('').twice = function(s) return s .. s end return ('ab'):twice(), ('ab'):upper()",
               {Str("abab"), Str("AB")});
  ExpectScriptError("return (L\"ab\"):upper()", LUA_ERRRUN, "test:1: attempt to call method `upper' (a nil value)");
  // other events come from the raw fields of the per-type table
  ExpectScript("local t = setmetatable({}, {__add = function(a, b) return 'tm' end}) return 1 + t, t + 1",
               {Str("tm"), Str("tm")});
  ExpectScript("getmetatable(1).__call = function(n, x) return n + x end return (5)(2)", {Num(7)});
  ExpectScript("getmetatable(true).__lt = function(a, b) return not a and b end return false < true",
               {Bool(true)});
  ExpectScriptError("return true < false", LUA_ERRRUN, "test:1: attempt to compare two boolean values");
  ExpectScriptError("local f = 1 f()", LUA_ERRRUN, "test:1: attempt to call local `f' (a number value)");
}

TEST_F(LuaState, MetatablesThroughTheInterface) {
  lua_newtable(L);
  ASSERT_EQ(lua_getmetatable(L, -1), 1);
  lua_gettypemetatable(L, LUA_TTABLE);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));  // a new table has the table type's table
  lua_settop(L, 1);
  lua_pushnil(L);
  EXPECT_EQ(lua_setmetatable(L, 1), 1);
  ASSERT_EQ(lua_getmetatable(L, 1), 1);  // the default metatable, which is its own metatable
  ASSERT_EQ(lua_getmetatable(L, -1), 1);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);

  lua_pushnil(L);
  EXPECT_EQ(lua_getmetatable(L, 1), 0);
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_getmetatable(L, 5), 0);  // unacceptable index
  lua_pushnumber(L, 1);
  lua_newtable(L);
  EXPECT_EQ(lua_setmetatable(L, 2), 0);  // per-type tables are set with lua_settypemetatable
  EXPECT_EQ(lua_gettop(L), 2);
  lua_settop(L, 0);

  // the string type's table after the string library is the library; "_string" keeps the first one
  lua_gettypemetatable(L, LUA_TSTRING);
  lua_pushstring(L, "string");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_TRUE(lua_rawequal(L, 1, 2));
  lua_pushstring(L, "_string");
  lua_rawget(L, LUA_REGISTRYINDEX);
  EXPECT_FALSE(lua_rawequal(L, 1, 3));
  lua_settop(L, 0);

  // a replaced type table; nil never removes one; bad tags are refused
  lua_newtable(L);
  lua_pushstring(L, "marker");
  lua_pushnumber(L, 9);
  lua_settable(L, 1);
  lua_settypemetatable(L, LUA_TBOOLEAN);
  lua_pushnil(L);
  lua_settypemetatable(L, LUA_TBOOLEAN);
  lua_settypemetatable(L, 42);
  ExpectScript("return 1", {Num(1)});
  ASSERT_EQ(Do("return (true).marker"), 0);
  EXPECT_EQ(lua_tonumber(L, 1), 9);
  lua_settop(L, 0);
  lua_gettypemetatable(L, 42);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_gettypemetatable(L, LUA_TNIL);
  EXPECT_TRUE(lua_isnil(L, -1));
}

TEST_F(LuaState, UserdataBlocksAndBoxedPointers) {
  int target = 0;
  lua_pushboxedpointer(L, &target);
  EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
  EXPECT_EQ(lua_touserdata(L, -1), &target);
  EXPECT_EQ(lua_topointer(L, -1), &target);
  ASSERT_EQ(lua_getmetatable(L, -1), 1);
  lua_gettypemetatable(L, LUA_TUSERDATA);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
  void* block = lua_newuserdata(L, 3);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(lua_touserdata(L, -1), block);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(double), 0u);
  EXPECT_EQ(lua_strlen(L, -1), 0u);
  // reading a field of a userdata without __index reads its metatable
  lua_newtable(L);
  lua_pushstring(L, "answer");
  lua_pushnumber(L, 42);
  lua_settable(L, -3);
  lua_setmetatable(L, 1);
  lua_pushstring(L, "u");
  lua_pushvalue(L, 1);
  lua_settable(L, LUA_GLOBALSINDEX);
  ExpectScript("return 1", {Num(1)});
  ASSERT_EQ(Do("return u.answer"), 0);
  EXPECT_EQ(lua_tonumber(L, 1), 42);
  EXPECT_NE(Do("u.answer = 1"), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "t:1: attempt to index global `u' (a userdata value)");
}

TEST_F(LuaState, CollectorKeepsWideStringsInWeakTablesAndFinalisesUserdata) {
  ASSERT_EQ(Do("weak = setmetatable({}, {__mode = 'v'}) weak[1] = L\"kept\" .. L\"!\" weak[2] = {} "
                "weakkeys = setmetatable({}, {__mode = 'k'}) weakkeys[L\"key\" .. L\"!\"] = 1 weakkeys[{}] = 2"),
            0);
  lua_setgcthreshold(L, 0);
  ASSERT_EQ(Do("local n = 0 for k in pairs(weakkeys) do n = n + 1 end return weak[1], weak[2], n, weakkeys[L\"key!\"]"), 0);
  EXPECT_EQ(Read(L, 1), WStr(u"kept!"));
  EXPECT_TRUE(lua_isnil(L, 2));
  EXPECT_EQ(lua_tonumber(L, 3), 1);
  EXPECT_EQ(lua_tonumber(L, 4), 1);

  gFinalised = 0;
  lua_settop(L, 0);
  lua_newuserdata(L, 8);
  lua_newtable(L);
  lua_pushstring(L, "__gc");
  lua_pushnumber(L, 1);
  lua_pushcclosure(L, CountFinalised, 1);
  lua_settable(L, -3);
  lua_setmetatable(L, 1);
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(gFinalised, 0);  // still on the stack
  lua_settop(L, 0);
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(gFinalised, 1);
  lua_setgcthreshold(L, 0);
  EXPECT_EQ(gFinalised, 1);  // once only

  // a boxed pointer with __gc is finalised at close
  lua_pushboxedpointer(L, &gFinalised);
  lua_newtable(L);
  lua_pushstring(L, "__gc");
  lua_pushnumber(L, 10);
  lua_pushcclosure(L, CountFinalised, 1);
  lua_settable(L, -3);
  lua_setmetatable(L, -2);
  lua_close(L);
  L = nullptr;
  EXPECT_EQ(gFinalised, 11);
}

TEST_F(LuaState, UserdataKeepsItsMetatableAfterItsFinalizer) {
  // the finalizer runs after the sweep; the userdata must not keep that collection's mark, or the
  // next collection skips it and frees its metatable while the userdata is still reachable: here
  // resurrected by its finalizer, and in the finalizer's own run when that run collects
  ASSERT_EQ(Do("local p = newproxy(true)\n"
               "getmetatable(p).__gc = function(u) keep = u collectgarbage() end\n"
               "getmetatable(p).__index = function() return 'meta alive' end"),
            0);
  lua_setgcthreshold(L, 0);  // finalizes p, whose finalizer collects again
  lua_setgcthreshold(L, 0);
  ASSERT_EQ(Do("local junk = {} for i = 1, 200 do junk[i] = {i, i} end return keep.anything"), 0);
  EXPECT_EQ(Read(L, 1), Str("meta alive"));
}

TEST_F(LuaState, AFinalizerThatFormatsDuringAFormatLeavesBothTexts) {
  // string.format builds in a buffer kept between calls; the collector can run a finalizer that
  // formats too, from inside the push of the outer result
  ASSERT_EQ(Do("local p = newproxy(true)\n"
               "getmetatable(p).__gc = function() inner = string.format('%s|%d', 'inner text', 12345) end"),
            0);
  const char* outer = "return string.format('%s:%d', 'outer', 7), inner";
  lua_settop(L, 0);
  ASSERT_EQ(luaL_loadbuffer(L, outer, std::strlen(outer), "=t"), 0);
  G(L)->GCthreshold = 0;  // the first allocation check collects: the one in the push of the result
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  EXPECT_EQ(Read(L, 1), Str("outer:7"));
  EXPECT_EQ(Read(L, 2), Str("inner text|12345"));
}

TEST_F(LuaState, GarbageIsReclaimed) {
  ASSERT_EQ(Do("for i = 1, 20000 do local t = {i, tostring(i), L\"w\" .. i} end"), 0);
  lua_setgcthreshold(L, 0);
  int after = lua_getgccount(L);
  ASSERT_EQ(Do("for i = 1, 20000 do local t = {i, tostring(i), L\"w\" .. i} end"), 0);
  lua_setgcthreshold(L, 0);
  EXPECT_LE(lua_getgccount(L), after + 4);
}

TEST_F(LuaState, ClosuresOutliveTheCoroutineThatMadeThem) {
  // the coroutine dies while the closure's upvalue is still open on its stack
  ASSERT_EQ(Do("local co = coroutine.create(function() local x = {v = 'alive'} keep = function() return x.v end "
                "coroutine.yield() end) coroutine.resume(co)"),
            0);
  for (int i = 0; i < 3; i++) lua_setgcthreshold(L, 0);
  ASSERT_EQ(Do("local junk = {} for i = 1, 1000 do junk[i] = {i} end return keep()"), 0);
  EXPECT_STREQ(lua_tostring(L, 1), "alive");
}
