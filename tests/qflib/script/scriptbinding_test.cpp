/*
 * Checks the glue that turns C++ member functions into Lua globals: arguments are checked,
 * converted and passed on, and results are pushed back. The fixture binds the members of one
 * recording object, runs short Lua calls in protected mode, and compares the recorded text or the
 * error message. Number conversion, released globals and message values are tested through their
 * own helper functions.
 */
#include "scriptbinding.h"

#include <gtest/gtest.h>

#include <string>

#include "script.h"
#include "scriptfixture.h"

namespace {

class Recorder {
public:
    void Layer(int layer) { mText = "layer " + std::to_string(layer); }
    void Alpha(float alpha) { mText = "alpha " + std::to_string(alpha); }
    // Named and Strict differ in how they treat a missing argument: a TString parameter becomes
    // empty, while a const char* parameter is refused.
    bool Named(const TString& name) { mText = std::string("named '") + name.CStr() + "'"; return true; }
    void Strict(const char* text) { mText = std::string("strict ") + text; }
    void Flag(bool on) { mText = on ? "flag on" : "flag off"; }
    int Pair(int a, double b) { mText = "pair"; return a * 10 + static_cast<int>(b); }
    TString Label(const TString& name) const { return name + TString("!"); }
    // A member that takes the lua_State pushes its own results, and its return value is their
    // count, not a value for the script.
    int Raw(lua_State* L) { lua_pushnumber(L, 1); lua_pushnumber(L, 2); return 2; }
    std::string mText;
};

class ScriptBindingTest : public ScriptLogTest {
protected:
    void SetUp() override
    {
        ScriptLogTest::SetUp();
        L = mScript.GetState();
        LuaBindMember(L, "Layer", &mRecorder, &Recorder::Layer);
        LuaBindMember(L, "Alpha", &mRecorder, &Recorder::Alpha);
        LuaBindMember(L, "Named", &mRecorder, &Recorder::Named);
        LuaBindMember(L, "Strict", &mRecorder, &Recorder::Strict);
        LuaBindMember(L, "Flag", &mRecorder, &Recorder::Flag);
        LuaBindMember(L, "Pair", &mRecorder, &Recorder::Pair);
        LuaBindMember(L, "Label", &mRecorder, &Recorder::Label);
        LuaBindMember(L, "Raw", &mRecorder, &Recorder::Raw);
    }
    // Runs text protected; returns the error message, or "" on success.
    std::string Call(const std::string& text)
    {
        // Clearing first means that an empty text after the call proves the member was not
        // reached.
        mRecorder.mText.clear();
        luaL_loadbuffer(L, text.c_str(), text.size(), "call");
        if (lua_pcall(L, 0, 0, 0) == 0) return "";
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    TScript mScript;
    lua_State* L = nullptr;
    Recorder mRecorder;
};

TEST_F(ScriptBindingTest, ArgumentsAreCheckedAndConverted)
{
    // Numbers are cut toward zero and extra arguments are ignored. Strings are not turned into
    // numbers, so Layer('2') fails, and Flag takes booleans but not 1. Arguments are checked from
    // the left: Pair('x', 'y') reports the first one, Pair(1) the missing second.
    struct Case {
        const char* call;
        const char* recorded;  // null: refused with "bad argument" for badIndex
        int badIndex;
    } cases[] = {
        {"Layer(2.7)", "layer 2", 0},
        {"Layer(-2.9)", "layer -2", 0},
        {"Layer(3, 'extra', {})", "layer 3", 0},
        {"Layer('2')", nullptr, 1},
        {"Layer()", nullptr, 1},
        {"Alpha(0.5)", "alpha 0.500000", 0},
        {"Named()", "named ''", 0},
        {"Named('a')", "named 'a'", 0},
        {"Named(nil)", nullptr, 1},
        {"Named(4)", nullptr, 1},
        {"Strict('s')", "strict s", 0},
        {"Strict()", nullptr, 1},
        {"Flag(true)", "flag on", 0},
        {"Flag(1)", nullptr, 1},
        {"Pair(1, 2)", "pair", 0},
        {"Pair('x', 'y')", nullptr, 1},
        {"Pair(1)", nullptr, 2},
    };
    for (const Case& c : cases) {
        const std::string error = Call(c.call);
        if (c.recorded) {
            EXPECT_EQ(error, "") << c.call;
            EXPECT_EQ(mRecorder.mText, c.recorded) << c.call;
        } else {
            EXPECT_NE(error.find("bad argument #" + std::to_string(c.badIndex)), std::string::npos)
                << c.call << ": " << error;
            EXPECT_NE(error.find("bad argument"), std::string::npos) << c.call;
            EXPECT_EQ(mRecorder.mText, "") << c.call << " must not reach the member";
        }
    }
}

TEST_F(ScriptBindingTest, ResultsArePushed)
{
    // Pair(4, 5.9) gives 4 * 10 + 5 = 45. Raw pushes 1 and 2, and both reach the script, so e is
    // 2.
    EXPECT_EQ(Call("a = Named('x'); b = Pair(4, 5.9); c = Label('hi'); d, e = Raw()"), "");
    EXPECT_EQ(Global(L, "a"), "true");
    EXPECT_EQ(Global(L, "b"), "45");
    EXPECT_EQ(Global(L, "c"), "hi!");
    EXPECT_EQ(Global(L, "e"), "2");
}

TEST(ScriptBindingNumbers, TruncateTowardZeroKeepingLow32Bits)
{
    // Values beyond the int range wrap: 2^31 becomes the lowest int, and 2^32 + 1 keeps its low
    // bits, giving 1. The low 32 bits of 1e300 are all zero, and NaN and infinity are defined as
    // 0. The lowest int is written as a subtraction because 2147483648 does not fit an int
    // literal.
    struct Case {
        double value;
        int expected;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {2147483648.0, -2147483647 - 1}, {4294967297.0, 1},
        {-4294967297.0, -1}, {1e300, 0}, {0.0 / 0.0, 0}, {1.0 / 0.0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LuaNumberToInt(c.value), c.expected) << c.value;
}

TEST_F(ScriptBindingTest, ReleasedGlobalLogsAndDoesNothing)
{
    LuaUnbindGlobal(L, "Layer");
    // The global stays callable after the release: a script that still uses the name gets a log
    // line, not an error.
    EXPECT_EQ(Call("Layer(1)"), "");
    EXPECT_EQ(mRecorder.mText, "");
    EXPECT_TRUE(Logged("Script called Layer after its object was destroyed"));
}

TEST_F(ScriptBindingTest, MessageArgumentsNeedTheMessageMetatable)
{
    // The message helpers recognise their userdata by the metatable stored under this key, so the
    // test has to put one into the registry first.
    lua_pushstring(L, kMessageMetatableKey);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // The pointer is just compared, never used as a message, so any address will do.
    auto* fake = reinterpret_cast<TMessage*>(&mRecorder);
    LuaPushMessage(L, fake);
    EXPECT_TRUE(LuaArgIsMessage(L, -1));
    EXPECT_EQ(LuaArgToMessage(L, -1), fake);
    EXPECT_EQ(LuaTakeMessage(L, -1), fake);
    // Taking the message empties the userdata, so a second read gives null and the same message
    // cannot be taken twice.
    EXPECT_EQ(LuaArgToMessage(L, -1), nullptr);
    lua_pushnil(L);
    EXPECT_TRUE(LuaArgIsMessage(L, -1));
    // This block has room for a pointer but lacks the metatable, so it is refused. A nil, tested
    // above, passes as a message.
    lua_newuserdata(L, sizeof(void*));
    EXPECT_FALSE(LuaArgIsMessage(L, -1));
    lua_pushstring(L, "text");
    EXPECT_FALSE(LuaArgIsMessage(L, -1));
    lua_settop(L, 0);
}

}  // namespace
