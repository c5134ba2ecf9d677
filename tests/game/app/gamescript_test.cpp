/*
 * Runs short Lua chunks against the functions that the application object and the level register
 * as globals, then checks the outcome through C++ getters or through Lua globals the chunk
 * assigned. Each test gets a fresh Lua state from the fixture and registers an object's functions
 * before a chunk calls them. Both tests end by running a chunk after a registered object has been
 * destroyed, to pin what its globals do then.
 */
#include "script.h"

#include "app/gameapp.h"
#include "app/gamescript.h"
#include "sim/level.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameScriptTest : public ::testing::Test {
protected:
    // Runs text protected; the error message, or "" on success.
    std::string Run(const std::string& text)
    {
        luaL_loadbuffer(L, text.c_str(), text.size(), "test");
        if (lua_pcall(L, 0, 0, 0) == 0)
            return "";
        // Copied into a std::string before the pop, since Lua may collect the text once it is off
        // the stack.
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    // The global as text ("nil", "true", "false" or the number).
    std::string Global(const char* name)
    {
        lua_getglobal(L, name);
        // Numbers go through std::to_string on a double, so 2 reads "2.000000" and the tests
        // compare with std::to_string(2.0).
        std::string out = lua_isnil(L, -1) ? "nil" : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                                           : std::to_string(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return out;
    }

    TScript mScript;
    // Declared after mScript because members are initialised in order and this one asks mScript
    // for its state.
    lua_State* L = mScript.GetState();
};

} // namespace

TEST_F(GameScriptTest, ApplicationFunctionsCheckAndTruncateArguments)
{
    TGameApp::Create();
    TGameApp* app = TGameApp::Get();
    app->RegisterScriptFunctions(L);

    // Fractions are cut toward zero: 1.9 gives 1, and -2.5 gives -2 rather than -3.
    EXPECT_EQ(Run("SetCurrentDifficulty(1.9) SetCurrentRestaurant(-2.5)"), "");
    EXPECT_EQ(app->GetCurrentDifficulty(), 1);
    EXPECT_EQ(app->GetCurrentRestaurant(), -2);
    // Mode 3 is ignored without an error, so the 2 set just before it stays.
    EXPECT_EQ(Run("SetCurrentGameMode(2) SetCurrentGameMode(3) mode = GetCurrentGameMode()"), "");
    EXPECT_EQ(Global("mode"), std::to_string(2.0));
    EXPECT_EQ(app->GetHiscoreCategory(), "quorvel_medium");

    EXPECT_EQ(Run("SetMute(true) ToggleSoundMute()"), "");
    EXPECT_FALSE(app->IsMuted());
    EXPECT_EQ(Run("full = ToggleFullScreen() used = IsNameInUse('Mabo') users = GetNumUsers()"), "");
    EXPECT_EQ(Global("full"), "false");
    EXPECT_EQ(Global("used"), "false");
    EXPECT_EQ(Global("users"), std::to_string(0.0));
    EXPECT_EQ(Run("CreateNewUser() CreateNewUser('a') ChangeCurrentUserName('b') SetCurrentUser(1) DeleteUser(0)"), "");

    // Types are checked strictly: even '1', which Lua itself would convert to a number, is
    // refused.
    for (const char* bad : {"SetCurrentGameMode('1')", "SetMute(1)", "CreateNewUser(5)", "IsNameInUse({})",
                            "SetCurrentDifficulty()"})
        EXPECT_NE(Run(bad).find("bad argument"), std::string::npos) << bad;
    EXPECT_EQ(app->GetCurrentGameMode(), 2);

    // Once the object is gone its globals do nothing (and do not fail).
    TGameApp::Destroy();
    EXPECT_EQ(Run("SetCurrentDifficulty(2) SetMute(true)"), "");
}

TEST_F(GameScriptTest, NewerLevelKeepsTheGlobalWhenAnOlderOneDies)
{
    auto older = std::make_unique<TLevel>(kLevelModeCareer, "", "");
    older->RegisterScriptFunctions(L);
    TLevel newer(kLevelModeCareer, "<careerMode><stages><diner_stage><levels><a_level/><b_level/>"
                                   "</levels></diner_stage></stages></careerMode>",
                 "");
    newer.RegisterScriptFunctions(L);
    newer.Load(0, 1);
    // The older level dies after the newer one took over the global, so its clean-up must leave
    // that global alone.
    older.reset();
    EXPECT_EQ(Run("minor = GetMinorLevel()"), "");
    EXPECT_EQ(Global("minor"), std::to_string(1.0));
}
