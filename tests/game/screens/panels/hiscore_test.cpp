// The high-score screen built by its shipped script: what it shows by high-score mode and state,
// its mode switching, and a failed request to the service.
#include "screens/hiscorewindow.h"

#include "screens/hiscoresubmit.h"

#include "hiscoreclient.h"
#include "net/hiscoreservice.h"
#include "script/windowscriptfixture.h"
#include "text.h"

#include "app/gameapp.h"

#include <chrono>
#include <thread>

namespace {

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
    HiscoreWindow* Open()
    {
        auto* modal = new TModalWindow();
        mManager->PushModal(modal);
        mManager->RunWindowScript(modal, "scripts/highscores.lua");
        TWindow* window = modal->FindChild("hiscorewindow", -1);
        EXPECT_TRUE(window != nullptr && window->IsKindOf(HiscoreWindow::ClassId()));
        return static_cast<HiscoreWindow*>(window);
    }
    static bool Shows(TWindow* window, const char* name)
    {
        TWindow* child = window->FindChild(name, -1);
        return child != nullptr && child->IsVisible();
    }
    // Polls until the window leaves its request states (the service answers at once).
    static void AwaitAnswer(HiscoreWindow* window)
    {
        for (int i = 0; i < 500; ++i) {
            int state = window->GetState();
            if (state != HiscoreWindow::kRequestingTables && state != HiscoreWindow::kRequestingTable) return;
            window->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // A client of the service with a local web score of 4321 that the service would take.
    std::unique_ptr<THiscoreClient> EligibleClientFor(THiscoreService& service)
    {
        std::unique_ptr<THiscoreClient> client = ClientFor(service.Address());
        client->SetProperty(kHiscorePropertyCategory, "webeasy");
        client->AddLocalScore(4321, "web");
        return client;
    }
    HiscoreWindow* OpenWith(THiscoreClient* client)
    {
        HiscoreWindow* window = Open();
        window->SetClient(client);
        window->Refresh();
        return window;
    }
    // A client of the service at address, in a folder of its own.
    std::unique_ptr<THiscoreClient> ClientFor(const std::string& address)
    {
        const std::filesystem::path folder = mHome / "service";
        std::filesystem::create_directories(folder);
        FILE* file = std::fopen((folder / kHiscoreServerFile).c_str(), "w");
        std::fputs((address + "\n").c_str(), file);
        std::fclose(file);
        return std::make_unique<THiscoreClient>(kHiscoreGameName, "key", "1.0", (folder.string() + "/").c_str());
    }
    static std::string Shown(TWindow* window, const char* name)
    {
        TText* text = CastToText(window->FindChild(name, -1));
        return text != nullptr && text->IsVisible() ? text->GetText().CStr() : "<hidden>";
    }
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
    std::unique_ptr<THiscoreClient> client = ClientFor("http://127.0.0.1:9/hiscore");
    HiscoreWindow* window = Open();
    window->SetClient(client.get());
    EXPECT_TRUE(Press(window, "view"));
    EXPECT_EQ(window->GetState(), HiscoreWindow::kRequestingTables);
    EXPECT_TRUE(Shows(window, "server"));
    AwaitAnswer(window);
    ASSERT_EQ(window->GetState(), HiscoreWindow::kError);
    EXPECT_FALSE(window->GetErrorText().IsEmpty());
    EXPECT_TRUE(Shows(window, "error"));
    EXPECT_FALSE(Shows(window, "server"));
    EXPECT_TRUE(Shows(window, "viewlocal"));
    for (const char* name : {"view", "submit", "moreinfo", "categoryleft", "categoryright"})
        EXPECT_FALSE(Shows(window, name)) << name;

    EXPECT_TRUE(Press(window, "viewlocal"));
    EXPECT_EQ(window->GetState(), HiscoreWindow::kLocalView);
    window->SetClient(nullptr);
}

TEST_F(HiscoreTest, OnlineViewScrollsWithinTheTableAndTablesWrap)
{
    THiscoreService service("key");
    for (int i = 1; i <= 23; ++i)
        service.AddRow("webeasy", "player" + std::to_string(i), 10000 - i, std::string(32, 'a'));
    std::unique_ptr<THiscoreClient> client = ClientFor(service.Address());
    client->SetProperty(kHiscorePropertyCategory, "webeasy");
    HiscoreWindow* window = Open();
    window->SetClient(client.get());

    Press(window, "view");
    AwaitAnswer(window);
    ASSERT_EQ(window->GetState(), HiscoreWindow::kOnlineView);
    EXPECT_EQ(Shown(window, "category"), "Today");
    EXPECT_EQ(Shown(window, "1"), "1.");
    EXPECT_EQ(Shown(window, "name10"), "player10");
    EXPECT_TRUE(Shows(window, "scrolldown"));
    EXPECT_FALSE(Shows(window, "scrollup"));

    Press(window, "scrolldown");
    Press(window, "scrolldown");  // scroll 20 is clamped to 18: the last five rows stay
    EXPECT_EQ(window->GetScroll(), 18);
    EXPECT_EQ(Shown(window, "1"), "19.");
    EXPECT_EQ(Shown(window, "name5"), "player23");
    EXPECT_EQ(Shown(window, "name6"), "<hidden>");
    EXPECT_FALSE(Shows(window, "scrolldown"));
    EXPECT_TRUE(Shows(window, "scrollup"));

    Press(window, "categoryright");
    EXPECT_EQ(window->GetTableIndex(), 1);
    AwaitAnswer(window);
    Press(window, "categoryright");  // the last table wraps to the first
    EXPECT_EQ(window->GetTableIndex(), 0);
    EXPECT_EQ(window->GetState(), HiscoreWindow::kRequestingTable);
    AwaitAnswer(window);
    EXPECT_EQ(window->GetState(), HiscoreWindow::kOnlineView);
    window->SetClient(nullptr);
}

TEST_F(HiscoreTest, TheLongestNameOfTheWidestLettersStaysOnOneLine)
{
    THiscoreService service("key");
    std::unique_ptr<THiscoreClient> client = EligibleClientFor(service);
    HiscoreWindow* window = OpenWith(client.get());
    Press(window, "submit");
    TText* edit = CastToText(mManager->GetTopModal()->FindChild("nameedit", -1));
    ASSERT_NE(edit, nullptr);
    for (const char* widest : {"W", "M", "\xC3\x86", "\xC5\x92"}) { // W, M, Æ, Œ
        std::string name;
        for (int i = 0; i < 24; ++i)
            name += widest;
        edit->SetText(TString(name.c_str()));
        EXPECT_EQ(edit->GetTextLine()->GetLines().size(), 1u) << widest;
    }
    window->SetClient(nullptr);
}

TEST_F(HiscoreTest, SubmittedScoreOpensTheOnlineViewWithTheResult)
{
    THiscoreService service("key");
    std::unique_ptr<THiscoreClient> client = EligibleClientFor(service);
    HiscoreWindow* window = OpenWith(client.get());
    EXPECT_TRUE(Shows(window, "submit"));
    EXPECT_TRUE(Shows(window, "eligible"));

    int modals = mManager->GetModalCount();
    Press(window, "submit");
    ASSERT_EQ(mManager->GetModalCount(), modals + 1);
    auto* dialog = static_cast<HiscoreSubmitDialog*>(mManager->GetTopModal());
    EXPECT_EQ(Shown(dialog, "eligiblescore"), "4321");
    CastToText(dialog->FindChild("nameedit", -1))->SetText(TString("Ada"));
    TMessage changed(kTextChanged, TString("nameedit"));
    dialog->OnMessage(&changed);
    TMessage submit(kButtonPress, TString("submittoserver"));
    EXPECT_TRUE(dialog->OnMessage(&submit));
    EXPECT_TRUE(Shows(dialog, "submitconnect"));
    EXPECT_FALSE(Shows(dialog, "nameeditbox"));
    bool polling = true;
    for (int i = 0; i < 500 && polling; ++i) {
        polling = dialog->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(mManager->GetModalCount(), modals);
    EXPECT_EQ(window->GetState(), HiscoreWindow::kRequestingTables);
    EXPECT_EQ(window->GetResult(), HiscoreWindow::kResultMadeTable);
    ASSERT_EQ(service.Submits().size(), 1u);
    AwaitAnswer(window);
    EXPECT_EQ(window->GetState(), HiscoreWindow::kOnlineView);
    EXPECT_TRUE(Shows(window, "congratulations"));
    EXPECT_FALSE(Shows(window, "yourrankglobalinfo"));
    window->SetClient(nullptr);
}

}  // namespace
