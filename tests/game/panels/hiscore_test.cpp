// The high-score screen built by its shipped script: what it shows by high-score mode and state,
// its mode switching, and a failed request to the service.
#include "hiscorewindow.h"

#include "gameapp.h"
#include "hiscoreclient.h"
#include "script/windowscriptfixture.h"

#include <chrono>
#include <thread>

namespace {

// Each test calls Open itself instead of finding a window ready, so it can first set the
// high-score mode or difficulty on the application object, which SetUp makes anew every time.
class HiscoreTest : public WindowScriptTest {
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        TGameApp::Create();
        mManager->RegisterWindowType("HiscoreWindow", &HiscoreWindow::CreateInstance);
    }
    void TearDown() override
    {
        TGameApp::Destroy();
        WindowScriptTest::TearDown();
    }
    // Runs the script into a fresh modal window and looks the result up by name. The check is an
    // EXPECT because ASSERT macros need a void function, so the pointer is returned even after a
    // failed check.
    HiscoreWindow* Open()
    {
        auto* modal = new TModalWindow();
        mManager->PushModal(modal);
        mManager->RunWindowScript(modal, "scripts/highscores.lua");
        TWindow* window = modal->FindChild("hiscorewindow", -1);
        EXPECT_TRUE(window != nullptr && window->IsKindOf(HiscoreWindow::ClassId()));
        return static_cast<HiscoreWindow*>(window);
    }
    // A child that does not exist counts as not shown, so a false result does not tell a hidden
    // child from an absent one.
    static bool Shows(TWindow* window, const char* name)
    {
        TWindow* child = window->FindChild(name, -1);
        return child != nullptr && child->IsVisible();
    }
    // Hands the message straight to the window, with no mouse event or button child involved. The
    // result is the window's own answer, false for a button name it does not handle.
    bool Press(HiscoreWindow* window, const char* button)
    {
        TMessage message(kButtonPress, TString(button));
        return window->OnMessage(&message);
    }
};

TEST_F(HiscoreTest, OpensOnWebEndlessInTheLocalView)
{
    HiscoreWindow* window = Open();
    EXPECT_EQ(TGameApp::Get()->GetCurrentGameMode(), kGameModeWebEndless);
    EXPECT_EQ(window->GetState(), HiscoreWindow::kLocalView);
    for (const char* name : {"local", "info", "view", "moreinfo", "rightpanel"})
        EXPECT_TRUE(Shows(window, name)) << name;
    for (const char* name : {"global", "topplayers", "server", "error", "viewlocal", "scrollup", "scrolldown",
                             "rightpanelsmall", "submit", "eligible", "name1"})
        EXPECT_FALSE(Shows(window, name)) << name;
}

TEST_F(HiscoreTest, AnonymousOnlyModeHidesTheService)
{
    TGameApp::Get()->SetHiscoreMode(2);
    HiscoreWindow* window = Open();
    for (const char* name : {"view", "submit", "info", "eligible", "rightpanel", "rightpanelsmall", "local", "moreinfo"})
        EXPECT_FALSE(Shows(window, name)) << name;
    EXPECT_TRUE(Shows(window, "topplayers"));
}

TEST_F(HiscoreTest, LocalViewStepsTheDifficultyAndWraps)
{
    HiscoreWindow* window = Open();
    TGameApp* app = TGameApp::Get();
    // From 0, left wraps to 2; the first right then wraps back to 0 and the second gives 1. The
    // game mode stays the same throughout.
    app->SetCurrentDifficulty(0);
    EXPECT_TRUE(Press(window, "gamemodeleft"));
    EXPECT_EQ(app->GetCurrentDifficulty(), 2);
    EXPECT_EQ(app->GetCurrentGameMode(), kGameModeWebEndless);
    EXPECT_TRUE(Press(window, "gamemoderight"));
    EXPECT_TRUE(Press(window, "gamemoderight"));
    EXPECT_EQ(app->GetCurrentDifficulty(), 1);
    EXPECT_EQ(window->GetState(), HiscoreWindow::kLocalView);
    EXPECT_FALSE(Press(window, "unknown"));
}

TEST_F(HiscoreTest, FailedTableRequestShowsTheErrorAndOnlyTheWayBack)
{
    // A service address where nothing listens: the request fails at once.
    const std::filesystem::path folder = mHome / "service";
    // Opening a file for writing creates the file but not the folders above it.
    std::filesystem::create_directories(folder);
    FILE* file = std::fopen((folder / kHiscoreServerFile).c_str(), "w");
    std::fputs("http://127.0.0.1:9/hiscore\n", file);
    std::fclose(file);
    THiscoreClient client(kHiscoreGameName, "key", "1.0", (folder.string() + "/").c_str());

    HiscoreWindow* window = Open();
    window->SetClient(&client);
    EXPECT_TRUE(Press(window, "view"));
    EXPECT_EQ(window->GetState(), HiscoreWindow::kRequestingTables);
    EXPECT_TRUE(Shows(window, "server"));
    // Waits at most 500 rounds of 10 ms, about 5 seconds, and stops as soon as the state changes,
    // so a request that never ends fails the assertion below instead of hanging the test.
    for (int i = 0; i < 500 && window->GetState() == HiscoreWindow::kRequestingTables; ++i) {
        window->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(window->GetState(), HiscoreWindow::kError);
    EXPECT_FALSE(window->GetErrorText().IsEmpty());
    EXPECT_TRUE(Shows(window, "error"));
    EXPECT_FALSE(Shows(window, "server"));
    EXPECT_TRUE(Shows(window, "viewlocal"));
    for (const char* name : {"view", "submit", "moreinfo", "categoryleft", "categoryright"})
        EXPECT_FALSE(Shows(window, name)) << name;

    EXPECT_TRUE(Press(window, "viewlocal"));
    EXPECT_EQ(window->GetState(), HiscoreWindow::kLocalView);
    // The client is a local of this test, while the window lasts until the fixture is torn down,
    // so the window must let go of it first.
    window->SetClient(nullptr);
}

}  // namespace
