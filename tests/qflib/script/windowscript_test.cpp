/*
 * Drives a live window script with Lua text and checks the outcome from both the Lua and the C++
 * side. Run executes a chunk, and a function the chunk returns starts as the script's coroutine;
 * Eval reads an expression back as text, so the Lua code leaves its results in globals. Input then
 * comes in through ReceiveMessage, RunFunction, a button's action or a posted message carried by
 * Frame. Order matters: a coroutine has to reach its wait before anything can be handed to it, and
 * posted messages and modal closes need frames to arrive.
 */
#include "windowscript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "bitmap.h"
#include "button.h"
#include "luaaction.h"
#include "windowscriptfixture.h"

namespace {

TEST_F(WindowScriptTest, TheLibraryRunsAtCreation)
{
    EXPECT_EQ(Eval("kMax"), "160000");
    EXPECT_EQ(Eval("type(DoModal)"), "function");
    EXPECT_EQ(mScript->GetCurrentWindow(), mRoot);
}

TEST_F(WindowScriptTest, TheLibraryIsPartOfTheProgram)
{
    // A damaged chunk where the assets tree once held the library changes nothing.
    const std::filesystem::path folder = mHome / "damaged";
    std::filesystem::create_directories(folder / "scripts");
    std::ofstream(folder / "scripts" / "screeninit.luac") << "not a chunk";
    // The folder changes before the script is constructed, so a lookup relative to the working
    // folder would meet the damaged chunk. TearDown goes back to the old folder before it deletes
    // mHome.
    std::filesystem::current_path(folder);
    TWindowScript script;
    lua_State* state = script.GetState();
    // This second script has its own Lua state, so Run and Eval, which use the fixture's state,
    // cannot reach it. One string checks both a function and a constant: "function" joined with
    // 80000.
    const char* const probe = "return type(Window) .. kCenter";
    ASSERT_EQ(luaL_loadbuffer(state, probe, std::strlen(probe), "probe"), 0);
    ASSERT_EQ(lua_pcall(state, 0, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(state, -1), "function80000");
    lua_pop(state, 1);
    EXPECT_FALSE(Logged("ASSERT"));
}

TEST_F(WindowScriptTest, MessagesReachOnlyACoroutineWaitingForThem)
{
    // The loop alternates a message wait with a plain yield, and n counts how often the wait has
    // returned.
    Run("return function() while true do seen = HandleGetMessage(); n = (n or 0) + 1; "
        "seenType = seen and seen.type; seenName = seen and seen.name; coroutine.yield() end end");
    EXPECT_EQ(mScript->GetWaitState(), TWindowScript::TWaitState::kWaiting);
    EXPECT_TRUE(mScript->ReceiveMessage(new TMessage(kButtonPress, TString("ok")), nullptr));
    EXPECT_EQ(Eval("seenType .. seenName"), "3ok");

    // Suspended in a plain yield: the next message is dropped unseen.
    EXPECT_FALSE(mScript->ReceiveMessage(new TMessage(kButtonPress, TString("late")), nullptr));
    EXPECT_EQ(Eval("n"), "1");

    // An action given while nothing waits runs at once.
    Run("action = function() acted = true end");
    // The reference is built from the state alone, so the function has to be on top of the stack
    // first.
    lua_getglobal(L, "action");
    TLuaFunctionRef action(L);
    // False only says that no waiting coroutine took the call; the action has still run, as the
    // next check shows.
    EXPECT_FALSE(mScript->ReceiveMessage(nullptr, &action));
    EXPECT_EQ(Eval("acted"), "true");
}

TEST_F(WindowScriptTest, AFailingResumeEndsTheWait)
{
    Run("return function() HandleGetMessage(); error('broken handler') end");
    // True although the handler then raises an error: the wait did receive the message. The
    // failure shows in the wait state and the log instead.
    EXPECT_TRUE(mScript->ReceiveMessage(new TMessage(kButtonPress, TString("x")), nullptr));
    EXPECT_EQ(mScript->GetWaitState(), TWindowScript::TWaitState::kFailed);
    EXPECT_TRUE(Logged("lua_resume ERROR: "));
    EXPECT_FALSE(mScript->ReceiveMessage(new TMessage(kButtonPress, TString("y")), nullptr));
    Frame();
    EXPECT_FALSE(mScript->IsScheduled());
}

TEST_F(WindowScriptTest, WaitingOutsideTheCoroutineFailsWithoutWaiting)
{
    Run("ok = pcall(HandleGetMessage, 1)");
    EXPECT_EQ(Eval("ok"), "false");
    // The failed call must not leave the script marked as waiting, or the next message would go to
    // a coroutine that does not exist.
    EXPECT_EQ(mScript->GetWaitState(), TWindowScript::TWaitState::kNotWaiting);
    EXPECT_FALSE(mScript->ReceiveMessage(new TMessage(kButtonPress, TString("x")), nullptr));
}

TEST_F(WindowScriptTest, MessageValuesAreProtected)
{
    // Lua's getmetatable returns false here when the metatable has a __metatable field set to
    // false, which keeps scripts away from the real table.
    Run("m = CreateNamedMessage(kQuitNow, 'bye'); mt = getmetatable(m); other = m.other;"
        "ok = pcall(setmetatable, m, {})");
    EXPECT_EQ(Eval("m.type .. m.name"), "5bye");
    EXPECT_EQ(Eval("mt"), "false");
    EXPECT_EQ(Eval("other"), "nil");
    EXPECT_EQ(Eval("ok"), "false");
    // Lua can run a finalizer in one collection and free the memory in a later one, hence two
    // passes.
    Run("m = nil; collectgarbage(); collectgarbage()");
    Run("ok, err = pcall(PostMessage, 'text')");
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_EQ(Eval("CreateButtonMessage('b', 1).type"), "3");
    Run("ok, err = pcall(CreateButtonMessage, 'b')");
    EXPECT_NE(Eval("err").find("bad argument #2"), std::string::npos);
}

TEST_F(WindowScriptTest, PostedMessageComesBackAsTheSameValue)
{
    // The post comes before the wait, so the message has to be kept until the coroutine asks for
    // it.
    Run("return function() sent = CreateNamedMessage(kButtonPress, 'mine'); PostMessage(sent);"
        "got = HandleGetMessage() end");
    Frame(2);
    EXPECT_EQ(Eval("got == sent"), "true");
    EXPECT_EQ(Eval("got.name"), "mine");
}

TEST_F(WindowScriptTest, DoModalReturnsWhatTheDialogCloseCarries)
{
    // The dialog goes into the assets tree because scripts are found relative to the working
    // folder, which the fixture sets there. It lies outside mHome, so the test removes it itself.
    const std::filesystem::path dialog = std::filesystem::path(QF_ASSETS_DIR) / "assets" / "closing_test.lua";
    std::filesystem::create_directories(dialog.parent_path());
    std::ofstream(dialog) << "CloseWindow(42)";
    Run("return function() answer = DoModal('closing_test.lua'); after = gReturnValue end");
    // The dialog's CloseWindow(42) does not take it off at once: root and dialog both count until
    // frames have run.
    EXPECT_EQ(mManager->GetModalCount(), 2);
    Frame(4);
    EXPECT_EQ(Eval("answer"), "42");
    // The carried value is cleared once DoModal has returned it, so it cannot leak into a later
    // dialog.
    EXPECT_EQ(Eval("after"), "nil");
    EXPECT_EQ(mManager->GetModalCount(), 1);
    EXPECT_TRUE(Logged("Lua: kModalClosed received! Done!"));
    std::filesystem::remove(dialog);
}

TEST_F(WindowScriptTest, ModalIdsAndLabels)
{
    Run("id = PushModal('dialog')");
    EXPECT_EQ(Eval("string.len(id)"), "8");
    EXPECT_EQ(mManager->GetTopModal()->GetIdText().CStr(), Eval("id"));
    Run("Bitmap { name = 'logo', w = 10, h = 10 }()");
    EXPECT_EQ(Eval("GetLabel('logo')"), "logo_is_not_a_TText_window_or_TButton");
    EXPECT_EQ(Eval("GetLabel('nothing')"), "nothing_is_not_found");
    EXPECT_EQ(Eval("ImageLoaded('logo')"), "false");
    Run("DoPopModal()");
    EXPECT_EQ(mManager->GetModalCount(), 1);
}

TEST_F(WindowScriptTest, RunFunctionHandsCallsToTheWaitingCoroutine)
{
    Run("return function() while true do WaitForMessage() end end");
    Run("function Act(a, b) acted = a .. b end");
    lua_getglobal(L, "Act");
    lua_pushstring(L, "x");
    lua_pushstring(L, "y");
    // The function is pushed first, then its two arguments, as for lua_pcall; the 2 counts the
    // arguments only.
    EXPECT_EQ(mScript->RunFunction(2, 0), 0);
    EXPECT_EQ(Eval("acted"), "xy");
    // Act returns nothing, so nil is right here; a command that returns 'done' leaves that text in
    // gYieldResult.
    EXPECT_EQ(Eval("gYieldResult"), "nil");
    EXPECT_FALSE(Logged("FAILED to restart coroutine"));
    EXPECT_EQ(mScript->GetWaitState(), TWindowScript::TWaitState::kWaiting);
}

TEST_F(WindowScriptTest, ScriptActionClickedWhileNothingWaitsRunsDirectly)
{
    Run("Button { name = 'go', command = function() pressed = (pressed or 0) + 1 end }()");
    TButton* button = CastToButton(mRoot->FindChild("go", -1));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetAction(), nullptr);
    button->GetAction()->Do(button);
    EXPECT_EQ(Eval("pressed"), "1");

    // A command of the wrong type still makes the button, only without an action, and the current
    // window must be the root again afterwards.
    Run("Button { name = 'bad', command = 'not a function' }()");
    TButton* bad = CastToButton(mRoot->FindChild("bad", -1));
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->GetAction(), nullptr);
    EXPECT_EQ(mScript->GetCurrentWindow(), mRoot);
}

TEST_F(WindowScriptTest, ScriptActionReachesAWaitingCoroutineWithItsMessage)
{
    Run("Button { name = 'go', command = function() return 'done' end }()");
    Run("return function() msg = WaitForMessage(); kind = msg.type; text = msg.name end");
    TButton* button = CastToButton(mRoot->FindChild("go", -1));
    button->GetAction()->Do(button);
    // Three parts are joined: message type 8, the name made of "LuaAction:" and the button's name,
    // and the command's return value.
    EXPECT_EQ(Eval("kind .. ' ' .. text .. ' ' .. gYieldResult"), "8 LuaAction:go done");
}

TEST_F(WindowScriptTest, MovieFailsWithoutAPlayer)
{
    EXPECT_EQ(Eval("StartMovie('')"), "false");
    EXPECT_EQ(Eval("StartMovie('intro.swf')"), "false");
    EXPECT_EQ(Eval("IsMoviePlaying()"), "false");
    Run("StopMovie()");
}

TEST_F(WindowScriptTest, DestroyWindowRemovesANamedChild)
{
    Run("Bitmap { name = 'gone', w = 5, h = 5 }()");
    ASSERT_NE(mRoot->FindChild("gone", -1), nullptr);
    Run("DestroyWindow('gone'); DestroyWindow('never')");
    EXPECT_EQ(mRoot->FindChild("gone", -1), nullptr);
    Frame();
}

}  // namespace
