// Coroutines: threads resumed from native code, the main state as a coroutine, yields from natives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "script_runner.h"

using namespace qftest;

namespace {

// Yields its whole argument list to the resumer; the arguments of the next resume become the
// results of wait in the script. The value of lua_yield has to be returned directly for the
// runtime to suspend the caller.
int Wait(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

class LuaCoroutine : public ::testing::Test {
 protected:
  void SetUp() override {
    L = lua_open();
    InstallTestGlobals(L);
    lua_register(L, "wait", Wait);
  }
  // Closing the main state also frees the threads created from it, so the tests never close those
  // themselves.
  void TearDown() override { lua_close(L); }
  // Compiles the source and leaves it as a function on the stack of S without running it. A failed
  // assertion here leaves only this helper, not the calling test.
  void Load(lua_State* S, const char* source) {
    ASSERT_EQ(luaL_loadbuffer(S, source, strlen(source), "=co"), 0) << lua_tostring(S, -1);
  }
  lua_State* L = nullptr;
};

}  // namespace

TEST_F(LuaCoroutine, ThreadYieldsValuesAndReceivesResumeArguments) {
  lua_State* co = lua_newthread(L);
  Load(co, "return function(a, b) local c = wait(a + b) local d, e = wait(c * 2) return d + e, 'end' end");
  // Runs the chunk itself, which leaves the inner function on the thread's stack for the first
  // resume to start with 1 and 2.
  ASSERT_EQ(lua_pcall(co, 0, 1, 0), 0);
  lua_pushnumber(co, 1);
  lua_pushnumber(co, 2);
  // The status is 0 for a yield as well as for a normal end, so the values on the stack tell the
  // steps apart: 1 + 2 gives 3, then 10 * 2 gives 20, then 3 + 4 gives 7 with 'end'.
  ASSERT_EQ(lua_resume(co, 2), 0);
  ASSERT_EQ(lua_gettop(co), 1);
  EXPECT_EQ(lua_tonumber(co, 1), 3);
  lua_settop(co, 0);
  lua_pushnumber(co, 10);
  ASSERT_EQ(lua_resume(co, 1), 0);
  EXPECT_EQ(lua_tonumber(co, -1), 20);
  lua_settop(co, 0);
  lua_pushnumber(co, 3);
  lua_pushnumber(co, 4);
  ASSERT_EQ(lua_resume(co, 2), 0);
  ASSERT_EQ(lua_gettop(co), 2);
  EXPECT_EQ(lua_tonumber(co, 1), 7);
  EXPECT_STREQ(lua_tostring(co, 2), "end");
  // Once the function has returned and the stack is empty, nothing is left to start or continue.
  lua_settop(co, 0);
  EXPECT_EQ(lua_resume(co, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(co, -1), "cannot resume dead coroutine");
}

TEST_F(LuaCoroutine, MainStateRunsAsACoroutineWhileStillTakingCalls) {
  Load(L, "count = 0 local got = wait() count = count + got return 'done'");
  ASSERT_EQ(lua_resume(L, 0), 0);  // suspended in wait
  lua_pushnumber(L, 5);
  ASSERT_EQ(lua_resume(L, 1), 0);  // resuming a suspended main state continues it
  EXPECT_STREQ(lua_tostring(L, -1), "done");
  lua_settop(L, 0);
  // A main state that has run to its end can start another chunk as a coroutine.
  Load(L, "x = wait() y = 'after'");
  ASSERT_EQ(lua_resume(L, 0), 0);
  // protected calls run above the suspended frame
  ASSERT_EQ(luaL_loadbuffer(L, "return 40 + 2", 13, "=call"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
  lua_pop(L, 1);
  ASSERT_EQ(luaL_loadbuffer(L, "return wait()", 13, "=inner"), 0);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);  // a yield below a native call is refused
  EXPECT_STREQ(lua_tostring(L, -1), "attempt to yield across metamethod/C-call boundary");
  lua_pop(L, 1);
  // Becomes the result of the wait that has been pending since before the two protected calls,
  // which shows that neither call, nor the refused yield, disturbed the suspended frame.
  lua_pushstring(L, "value");
  ASSERT_EQ(lua_resume(L, 1), 0);
  lua_settop(L, 0);
  lua_pushstring(L, "x");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_STREQ(lua_tostring(L, -1), "value");
  lua_settop(L, 0);
  EXPECT_EQ(lua_resume(L, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "cannot resume dead coroutine");
}

TEST_F(LuaCoroutine, ErrorsInsideACoroutineEndIt) {
  lua_State* co = lua_newthread(L);
  Load(co, "wait(1) error('inside')");
  ASSERT_EQ(lua_resume(co, 0), 0);
  // The error comes back as a status with its message on the thread's stack; the thread cannot be
  // resumed afterwards.
  EXPECT_EQ(lua_resume(co, 0), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(co, -1), "co:1: inside");
  EXPECT_EQ(lua_resume(co, 0), LUA_ERRRUN);
}

TEST_F(LuaCoroutine, EndlessRecursionAndResumptionAreBounded) {
  // The pending addition keeps each caller's frame alive; a plain tail call would reuse the frame
  // and never overflow.
  ExpectScriptError("local function f() return 1 + f() end return f()", LUA_ERRRUN, "test:1: stack overflow");
  // Each level resumes a new coroutine from inside the previous one. The innermost resume fails,
  // and its message is handed outwards as an ordinary return value.
  ExpectScript("local function nest() local co = coroutine.create(nest) local ok, msg = coroutine.resume(co) "
               "if not ok then return msg end return msg end return nest()",
               {Str("C stack overflow")});
  // The handler indexes the same missing key again, so it re-enters itself through native calls
  // until their limit is hit; pcall turns that into a message.
  ExpectScript("local t = setmetatable({}, {}) getmetatable(t).__index = function(t, k) return t[k] end "
               "local ok, msg = pcall(function() return t.x end) return msg",
               {Str("test:1: C stack overflow")});
  // A thousand resumes in sequence must not add up to nesting depth: each returns before the next
  // begins. The loop adds 1 a thousand times and the last call adds 0, giving 1000.
  ExpectScript("local co = coroutine.wrap(function(...) local n = 0 while true do n = n + coroutine.yield(n) end end) "
               "co(0) for i = 1, 1000 do co(1) end return co(0)",
               {Num(1000)});
}

namespace {
// Global because a hook has no parameter for test data; it outlives the fixture, so the tests
// clear it before use.
std::vector<int> gLines;
void LineHook(lua_State* L, lua_Debug* ar) {
  lua_getinfo(L, "l", ar);
  gLines.push_back(ar->currentline);
}
}  // namespace

TEST_F(LuaCoroutine, LineHookSeesEachNewLineAndEveryLoopStep) {
  gLines.clear();
  lua_sethook(L, LineHook, LUA_MASKLINE, 0);
  Load(L, "local s = 0\nfor i = 1, 2 do\n  s = s + i\nend\nreturn s");
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  lua_sethook(L, nullptr, 0, 0);
  EXPECT_EQ(gLines, (std::vector<int>{1, 2, 3, 2, 3, 2, 5}));
}

namespace {
// Records line events and clears the hooks itself once line 4 is reached.
void LineHookUntilFour(lua_State* L, lua_Debug* ar) {
  lua_getinfo(L, "l", ar);
  gLines.push_back(ar->currentline);
  // The line is stored before the hook is cleared, so 4 is still recorded.
  if (ar->currentline == 4) lua_sethook(L, nullptr, 0, 0);
}
int HookOn(lua_State* L) {
  lua_sethook(L, LineHookUntilFour, LUA_MASKLINE, 0);
  return 0;
}
}  // namespace

namespace {
std::vector<int> gEvents;
void CallReturnHook(lua_State*, lua_Debug* ar) { gEvents.push_back(ar->event); }
int CallHooksOn(lua_State* L) {
  lua_sethook(L, CallReturnHook, LUA_MASKCALL | LUA_MASKRET, 0);
  return 0;
}
int CallHooksOff(lua_State* L) {
  lua_sethook(L, nullptr, 0, 0);
  return 0;
}
}  // namespace

TEST_F(LuaCoroutine, CallAndReturnHooksSetWhileRunningSeeEveryLaterCallAndReturn) {
  gEvents.clear();
  lua_register(L, "hookson", CallHooksOn);
  lua_register(L, "hooksoff", CallHooksOff);
  // g keeps the result of f(1) in a local; as a tail call, f would not have a return separate from
  // that of g. The calls f(0) and f(3) lie outside the hooked stretch and must leave no events.
  Load(L, "local function f(x) return x end local function g() local v = f(1) end\n"
          "f(0) hookson() local a = f(2) g() hooksoff() f(3) return a");
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  const int kCall = LUA_HOOKCALL, kRet = LUA_HOOKRET;
  // hookson's own return, f, g with f inside, then the call of hooksoff
  EXPECT_EQ(gEvents, (std::vector<int>{kRet, kCall, kRet, kCall, kCall, kRet, kRet, kCall}));
}

TEST_F(LuaCoroutine, HooksSetAndClearedWhileRunningTakeEffectAtTheNextInstruction) {
  gLines.clear();
  lua_register(L, "hookon", HookOn);
  Load(L, "local s = 0\nhookon()\ns = s + 1\ns = s + 2\ns = s + 3\nreturn s");
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 6);
  EXPECT_EQ(gLines, (std::vector<int>{3, 4}));
}

namespace {
int gNativeReturns = 0;
void CountNativeReturns(lua_State* L, lua_Debug* ar) {
  lua_getinfo(L, "S", ar);
  // "C" marks native functions, so returns of script functions and of the main chunk are left out.
  if (strcmp(ar->what, "C") == 0) gNativeReturns++;
}
}  // namespace

TEST_F(LuaCoroutine, ReturnHooksSeeEveryWrappedCallAndEveryResumedYield) {
  gNativeReturns = 0;
  lua_sethook(L, CountNativeReturns, LUA_MASKRET, 0);  // the thread made below inherits it
  Load(L, "local gen = coroutine.wrap(function() coroutine.yield(1) coroutine.yield(2) end)\n"
          "return gen() + gen()");
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  lua_sethook(L, nullptr, 0, 0);
  EXPECT_EQ(lua_tonumber(L, -1), 3);
  // The second yield is never resumed and so never returns.
  EXPECT_EQ(gNativeReturns, 4);  // wrap, the two calls of gen and the first yield, resumed
}
