// The game's main callback on the engine's test platform with the shipped scripts: what start-up
// makes before the main-loop script runs, what shutdown leaves, and the host page's restart
// request while no level is on screen.
#include "app/gamemain.h"

#include "modalwindow.h"
#include "script/windowscriptfixture.h"
#include "stringtable.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/gameapp.h"
#include "screens/gamewindow.h"
#include "screens/mainmenu.h"
#include "screens/preloader.h"

namespace {

class GameMainTest : public WindowScriptTest {
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        // The program runs from the run-time tree: its folder holds the assets, its settings and
        // its strings.
        const std::string program = std::filesystem::path(QF_ASSETS_DIR).parent_path().string() + "/";
        std::filesystem::current_path(program);
        TPlatformData* data = mPlatform->GetData();
        std::snprintf(data->mProgramFolder, sizeof data->mProgramFolder, "%s", program.c_str());
        std::snprintf(data->mAssetsFolder, sizeof data->mAssetsFolder, "%sassets/", program.c_str());
        ASSERT_TRUE(mPlatform->GetStringTable()->Load((program + "assets/strings.xml").c_str()));
    }
    // A script stopped at an error, or reported one.
    static bool ScriptFailed() { return Logged("Lua error") || Logged("lua_resume error"); }
    void TearDown() override
    {
        TGameApp::Destroy();
        SetPreloadCheck(nullptr);
        WindowScriptTest::TearDown();
    }
};

}  // namespace

// The main loop's script builds the main menu from the game's window types, calling the portal
// and application functions, so all of them exist before it runs; shutdown takes the application
// object and the pre-loader's animations with it.
TEST_F(GameMainTest, StartUpPreparesWhatTheMainLoopScriptUsesAndShutdownTakesItBack)
{
    mPlatform->CreateAppWindow();
    ASSERT_TRUE(mRoot->AddChild(new PreLoader(), true));  // its figures join the preload list
    ASSERT_GT(PreLoader::LoadedCount(), 0);
    sys::GetWindowSystem()->PostQuitMessage(0);  // the loop ends at its first event
    GameMain(mPlatform, "");

    const TString title = mPlatform->GetStringTable()->GetString(TString("windowtitle"));
    EXPECT_EQ(mWindows.GetTitle(mPlatform->GetWindow()), title.CStr());
    TWindow* menu = mRoot->FindChild("mainmenu", kAnyDepth);
    ASSERT_NE(menu, nullptr) << "the main loop script ran";
    EXPECT_TRUE(menu->IsKindOf(MainMenu::ClassId())) << "made from its registered window type";
    EXPECT_NE(menu->FindChild("soundon", kAnyDepth), nullptr);
    EXPECT_FALSE(ScriptFailed()) << Log();
    EXPECT_EQ(TGameApp::Get(), nullptr);
    EXPECT_EQ(PreLoader::LoadedCount(), 0);
}

// Without a level on screen a restart starts a new game from the game script in the first modal
// window above the root (made when there is none), whatever lay above it.
TEST_F(GameMainTest, ARestartRequestWithNoLevelOnScreenStartsANewGameInTheFirstModalWindow)
{
    TGameApp::Create();
    RegisterGameWindowTypes(mManager);
    for (bool menuOpen : {true, false}) {
        SCOPED_TRACE(menuOpen);
        TModalWindow* first = nullptr;
        if (menuOpen) {
            first = new TModalWindow();
            mManager->PushModal(first);
            auto* screen = new TWindow();
            screen->SetName("mainmenu");
            ASSERT_TRUE(first->AddChild(screen, true));
            mManager->PushModal(new TModalWindow());  // a chooser over the menu
        }
        ServeRestartRequest(mManager);
        TWindow* level = mRoot->FindChild("gamewindow", kAnyDepth);
        ASSERT_NE(level, nullptr) << Log();
        EXPECT_TRUE(level->IsKindOf(GameWindow::ClassId()));
        TWindow* modal = level->GetParent();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->GetParent(), mRoot) << "the first modal level above the root";
        if (menuOpen) {
            EXPECT_EQ(modal, first);
        }
        EXPECT_EQ(modal->FindChild("mainmenu", kAnyDepth), nullptr) << "the old screen is gone";
        EXPECT_EQ(mManager->GetModalCount(), 3) << "the root, the game's modal window and its intro";
        while (mManager->GetModalCount() > 1)
            mManager->PopModal();
        Frame();
    }
    EXPECT_FALSE(ScriptFailed()) << Log();
}

// The interface's coroutine is the game's flow: when it dies with a script error after the game
// started, the loop ends with the error in a message box (the in-memory window system keeps it)
// and the exit code 1, and shutdown still runs.
TEST_F(GameMainTest, AFlowThatDiesLaterEndsTheGameWithAMessageBox)
{
    const std::filesystem::path program = mHome / "program";
    std::filesystem::create_directories(program / "assets" / "scripts");
    std::ofstream(program / "assets" / "scripts" / "mainloop.lua")
        << "return function() coroutine.yield() error('the menu broke') end\n";
    std::filesystem::current_path(program);
    TPlatformData* data = mPlatform->GetData();
    std::snprintf(data->mProgramFolder, sizeof data->mProgramFolder, "%s/", program.c_str());
    std::snprintf(data->mAssetsFolder, sizeof data->mAssetsFolder, "%s/assets/", program.c_str());
    mPlatform->CreateAppWindow();

    EXPECT_EQ(GameMain(mPlatform, ""), 1);
    EXPECT_NE(mWindows.LastMessageBox().find("The game cannot go on: "), std::string::npos) << mWindows.LastMessageBox();
    EXPECT_NE(mWindows.LastMessageBox().find("the menu broke"), std::string::npos) << mWindows.LastMessageBox();
    EXPECT_TRUE(Logged("The game cannot go on: ")) << Log();
    EXPECT_EQ(TGameApp::Get(), nullptr);
}
