/*
 * Runs TScript on a real Lua state and checks how it loads chunks, drives its one coroutine,
 * reports errors and converts Lua values. Most tests run a piece of text and then look at Lua
 * globals, the log file or the stack. A chunk that returns a function starts it as the coroutine,
 * which runs to its first yield and goes on when Step is called. Stack height is checked
 * repeatedly because the helpers must take off what they read and leave the caller's values in
 * place.
 */
#include "script.h"

#include <gtest/gtest.h>

#include "lauxlib.h"
#include "scriptfixture.h"

namespace {

class ScriptTest : public ScriptLogTest {
protected:
    // Runs text as a chunk through RunFunction (so a returned function starts as the coroutine).
    int Run(const std::string& text)
    {
        lua_State* L = mScript.GetState();
        // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand
        // in a function that returns int.
        EXPECT_EQ(luaL_loadbuffer(L, text.c_str(), text.size(), "test"), 0) << lua_tostring(L, -1);
        return mScript.RunFunction(0, 1);
    }
    // Pushes the value the chunk text returns.
    void Push(const std::string& text)
    {
        lua_State* L = mScript.GetState();
        ASSERT_EQ(luaL_loadbuffer(L, text.c_str(), text.size(), "value"), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    }
    TScript mScript;
};

TEST_F(ScriptTest, ChunkReturningAFunctionStartsItAsTheCoroutine)
{
    const std::string path = WriteScript("start.lua",
                                         "return function() step = 1; coroutine.yield(); step = 2 end");
    EXPECT_TRUE(mScript.RunScript(path.c_str()));
    lua_State* L = mScript.GetState();
    // The function has already run up to its yield when RunScript returns, so step is 1 and the
    // rest waits for Step.
    EXPECT_EQ(Global(L, "step"), "1");
    EXPECT_TRUE(mScript.IsSuspended());
    EXPECT_EQ(Global(L, "LUA_PATH"), "?;../?;../../? ;assets/?");
    EXPECT_TRUE(mScript.IsScheduled());

    EXPECT_TRUE(mScript.Step());
    EXPECT_EQ(Global(L, "step"), "2");
    EXPECT_FALSE(mScript.IsSuspended());
    // A finished coroutine must leave the schedule too, or the host would go on stepping a script
    // with nothing left to run.
    EXPECT_FALSE(mScript.IsScheduled());
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, ChunkReturningAValueStartsNothing)
{
    // The returned 42 is not a function, so it is dropped and does not stay on the stack.
    EXPECT_EQ(Run("ran = true; return 42"), 0);
    EXPECT_EQ(Global(mScript.GetState(), "ran"), "true");
    EXPECT_FALSE(mScript.IsSuspended());
    EXPECT_EQ(lua_gettop(mScript.GetState()), 0);
}

TEST_F(ScriptTest, RunScriptFailures)
{
    // The cases cover an empty path, a missing file, a parse error and a runtime error. All of
    // them return false, and GetLastError holds the text of the latest failure, so each check has
    // to come before the next RunScript.
    EXPECT_FALSE(mScript.RunScript(""));
    const std::string missing = (mFolder / "missing.lua").string();
    EXPECT_FALSE(mScript.RunScript(missing.c_str()));
    EXPECT_TRUE(Logged("cannot find script " + missing));  // said, and kept for the caller
    EXPECT_EQ(std::string(mScript.GetLastError().CStr()), "cannot find script " + missing);
    const std::string broken = WriteScript("broken.lua", "x = = 1");
    EXPECT_FALSE(mScript.RunScript(broken.c_str()));
    EXPECT_TRUE(Logged("Lua error: "));
    EXPECT_NE(std::string(mScript.GetLastError().CStr()).find(broken + ":1:"), std::string::npos);
    const std::string failing = WriteScript("failing.lua", "error('boom')");
    EXPECT_FALSE(mScript.RunScript(failing.c_str()));
    EXPECT_TRUE(Logged("boom"));
    EXPECT_NE(std::string(mScript.GetLastError().CStr()).find("boom"), std::string::npos);
    EXPECT_TRUE(Logged("Failed to run script " + failing + ": 1"));
    EXPECT_TRUE(Logged("ASSERT(0) FAILED!!"));
    EXPECT_EQ(lua_gettop(mScript.GetState()), 0);
}

TEST_F(ScriptTest, DoLuaStringLogsParseAndRunErrors)
{
    mScript.DoLuaString("x = ");
    EXPECT_TRUE(Logged("DoLuaString Error: "));
    EXPECT_TRUE(Logged("when parsing x = "));
    mScript.DoLuaString("error('late')");
    // The line names the error itself, not only its code.
    EXPECT_TRUE(Logged(":1: late\n\twhen running error('late')")) << Log();
    // The two failures before must leave the state usable for the next string.
    mScript.DoLuaString("y = 7");
    EXPECT_EQ(Global(mScript.GetState(), "y"), "7");
}

TEST_F(ScriptTest, ProtectedCallLeavesTheCallersSlotsAlone)
{
    lua_State* L = mScript.GetState();
    // The stack holds "mine", the function and its argument. RunFunction may consume the last two
    // and must also drop the result "5", since it is not a function to start, which leaves just
    // "mine".
    lua_pushstring(L, "mine");
    lua_getglobal(L, "tostring");
    lua_pushnumber(L, 5);
    EXPECT_EQ(mScript.RunFunction(1, 1), 0);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "mine");
    lua_settop(L, 0);
}

TEST_F(ScriptTest, RunFunctionWhileSuspendedFallsBackToADirectCall)
{
    // The coroutine stays parked in its yield for the whole test, so the later call cannot run as
    // the coroutine.
    Run("return function() coroutine.yield() end");
    ASSERT_TRUE(mScript.IsSuspended());
    lua_State* L = mScript.GetState();
    // The library chunk is not loaded in this fixture, so the test defines a GetClosure of its own
    // that binds one argument.
    Run("GetClosure = function(f, a) return function() f(a) end end; function Record(a) called = a end");
    lua_getglobal(L, "Record");
    lua_pushstring(L, "arg");
    EXPECT_EQ(mScript.RunFunction(1, 0), 0);
    EXPECT_EQ(Global(L, "called"), "arg");
    EXPECT_TRUE(Logged("TScript::RunFunction: FAILED to restart coroutine! Attempting fallback!"));
    // The direct call must not resume or discard the coroutine that was waiting.
    EXPECT_TRUE(mScript.IsSuspended());
}

TEST_F(ScriptTest, StepOnlyResumesASuspendedCoroutine)
{
    // Nothing is suspended here, so Step just clears the schedule; trying to resume would have
    // logged an error.
    mScript.Schedule(0, false, false, false);
    EXPECT_TRUE(mScript.Step());
    EXPECT_FALSE(mScript.IsScheduled());
    EXPECT_FALSE(Logged("lua_resume ERROR"));

    Run("return function() error('in coroutine') end");
    // The log search is case-sensitive. A failure on the first run is logged as "error", a failure
    // when Step resumes as "ERROR", so the two paths can be told apart.
    EXPECT_TRUE(Logged("lua_resume error: "));
    EXPECT_TRUE(mScript.CoroutineFailed());
    Run("return function() coroutine.yield(); error('after wait') end");
    EXPECT_FALSE(mScript.CoroutineFailed()) << "a new coroutine started";
    mScript.Schedule(0, false, false, false);
    EXPECT_TRUE(mScript.Step());
    EXPECT_TRUE(Logged("lua_resume ERROR: "));
    EXPECT_TRUE(Logged("LuaPath: "));
    // A coroutine that failed is not scheduled again, and its message is kept for
    // GetCoroutineError.
    EXPECT_FALSE(mScript.IsScheduled());
    EXPECT_NE(std::string(mScript.GetCoroutineError().CStr()).find("after wait"), std::string::npos);
}

TEST_F(ScriptTest, GlobalsRoundTrip)
{
    mScript.SetGlobalString("gReturnValue", TString("ok"));
    EXPECT_STREQ(mScript.GetGlobalString("gReturnValue").CStr(), "ok");
    // An unset global reads as an empty string.
    EXPECT_STREQ(mScript.GetGlobalString("nothing").CStr(), "");
}

TEST_F(ScriptTest, DebugOutAndDumpTable)
{
    Run("DebugOut('hello'); DebugOut()");
    EXPECT_TRUE(Logged("Lua: hello"));
    EXPECT_TRUE(Logged("Lua: \n"));
    // Leaving the argument out is accepted and logs an empty line, but a number or an explicit nil
    // is refused.
    EXPECT_NE(Run("DebugOut(5)"), 0);
    EXPECT_NE(Run("DebugOut(nil)"), 0);
    EXPECT_TRUE(Logged("bad argument"));

    Run("DumpTable({10, 20, name = 'n', sub = {}})");
    EXPECT_TRUE(Logged("1[number] - 10[number]"));
    EXPECT_TRUE(Logged("2[number] - 20[number]"));
    EXPECT_TRUE(Logged("name[string] - n[string]"));
    // A nested table is logged by its type without a value.
    EXPECT_TRUE(Logged("sub[string] - [table]"));
    EXPECT_EQ(Run("DumpTable(1, 2)"), 0);
}

TEST_F(ScriptTest, FieldsInheritFromTheDefaultStyleChain)
{
    // The fields are read from the table on top of the stack first, then from gCurrentDefaultStyle
    // and its parents. For size this gives 3 from base, not the 9 in the table's own parent.
    Run("base = {font = 'basefont', size = 3}; gCurrentDefaultStyle = {parent = base, color = 'red'};"
        "t = {name = 'own', count = '12', bad = 'x12', parent = {name = 'ignored', size = 9}}");
    lua_State* L = mScript.GetState();
    lua_getglobal(L, "t");
    EXPECT_STREQ(mScript.GetStringField("name", "d").CStr(), "own");
    EXPECT_STREQ(mScript.GetStringField("color", "d").CStr(), "red");
    EXPECT_STREQ(mScript.GetStringField("font", "d").CStr(), "basefont");
    EXPECT_EQ(mScript.GetNumberField("size", -1), 3);  // the table's own parent is never read
    EXPECT_EQ(mScript.GetNumberField("count", -1), 12);
    // The default is for absent fields. This one exists but is not a number, so the result is 0,
    // while the numeric string '12' above converts to 12.
    EXPECT_EQ(mScript.GetNumberField("bad", -1), 0);
    EXPECT_EQ(mScript.GetNumberField("missing", -1), -1);
    EXPECT_EQ(lua_gettop(L), 1);

    Run("loop = {}; loop.parent = loop; gCurrentDefaultStyle = loop");
    // The search through a style that is its own parent has to end, and a failed lookup pushes
    // nothing, so just the table remains.
    EXPECT_FALSE(mScript.GetField("missing", true));
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(ScriptTest, PopBoolByType)
{
    lua_State* L = mScript.GetState();
    // Zero counts as false, unlike in Lua itself. Strings and tables also give false but leave a
    // line in the log; type 5 is Lua's number for a table. The value is popped in each case.
    struct Case {
        const char* expression;
        bool expected;
        const char* logged;
    } cases[] = {
        {"nil", false, nullptr},       {"true", true, nullptr},
        {"false", false, nullptr},     {"0", false, nullptr},
        {"2", true, nullptr},          {"'yes'", false, "PopBool used on lua string yes"},
        {"{}", false, "PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)"},
    };
    for (const Case& c : cases) {
        Push(std::string("return ") + c.expression);
        EXPECT_EQ(mScript.PopBool(), c.expected) << c.expression;
        EXPECT_EQ(lua_gettop(L), 0) << c.expression;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.expression;
        }
    }
}

TEST_F(ScriptTest, PopFontAndColor)
{
    lua_State* L = mScript.GetState();
    Push("return {'font.mvec', 16.9, {0, 1, 'x', 0.5}}");
    TScriptFont font = mScript.PopFont();
    EXPECT_STREQ(font.mName.CStr(), "font.mvec");
    // The size is cut to a whole number, 16.9 to 16, and a colour entry that is not a number
    // becomes 0.
    EXPECT_EQ(font.mSize, 16);
    EXPECT_EQ(font.mColor.g, 1.0f);
    EXPECT_EQ(font.mColor.b, 0.0f);
    EXPECT_EQ(font.mColor.a, 0.5f);
    EXPECT_EQ(lua_gettop(L), 0);

    Push("return {nil, nil, 'nocolour'}");
    font = mScript.PopFont();
    EXPECT_STREQ(font.mName.CStr(), "");
    EXPECT_EQ(font.mSize, 0);
    EXPECT_EQ(font.mColor.r, 0.0f);
    // Even a value that is not a table has to be popped, or the stack would grow with each bad
    // font.
    lua_pushnumber(L, 3);
    mScript.PopFont();
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, LuaRefKeepsAValueUntilReleased)
{
    lua_State* L = mScript.GetState();
    lua_newtable(L);
    lua_pushstring(L, "kept");
    lua_rawseti(L, -2, 1);
    // The constructor takes the table off the stack, so from here on the reference is what keeps
    // it alive.
    auto* ref = new TLuaRef(L);
    EXPECT_EQ(lua_gettop(L), 0);
    // A threshold of 0 makes Lua collect at once. A table that was not anchored would be gone
    // before Push.
    lua_setgcthreshold(L, 0);
    ref->Push();
    lua_rawgeti(L, -1, 1);
    EXPECT_STREQ(lua_tostring(L, -1), "kept");
    lua_settop(L, 0);
    delete ref;
    // The address serves just as a registry key and is not dereferenced; the entry under it must
    // be gone after the delete.
    lua_pushlightuserdata(L, ref);
    lua_rawget(L, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
}

}  // namespace
