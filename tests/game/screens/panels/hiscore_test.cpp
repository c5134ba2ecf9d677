// The high-score screen built by its shipped script: what it shows by high-score mode and state,
// its mode switching, failed requests and submits to the service.
#include "screens/hiscorewindow.h"

#include "screens/hiscoresubmit.h"

#include "hiscoreclient.h"
#include "net/hiscoreservice.h"
#include "stringtable.h"
#include "script/windowscriptfixture.h"
#include "text.h"

#include "app/gameapp.h"
#include "app/portalbuild.h"

#include <chrono>
#include <map>
#include <thread>

namespace {

// Drives the high-score window and its submit dialog through their messages and checks which child
// windows show, which state the window is in and what reached the service. Open builds the screen
// by running its script, and the helpers below press buttons by message and wait for answers in
// bounded polling loops. The tests that go on-line use a client pointed at an address by a file on
// disk, which the window holds only as a raw pointer. A test therefore makes the service first,
// then the client, then the window, and takes the client away from the window at the end.
class HiscoreTest : public WindowScriptTest {
protected:
    // The window type has to be registered before Open runs the script, as the script creates the
    // window by that type name. The base set-up comes first because mManager is used here.
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        TGameApp::Create();
        mManager->RegisterWindowType("HiscoreWindow", &HiscoreWindow::CreateInstance);
    }
    // Undoes SetUp in reverse order. The command line is cleared for every test, so the "-anon 1"
    // of one test can't reach the next, even when that test stopped early at a failed ASSERT.
    void TearDown() override
    {
        SetGameCommandLine(nullptr);
        TGameApp::Destroy();
        WindowScriptTest::TearDown();
    }
    // The kind check comes before the static_cast because the cast itself checks nothing. EXPECT
    // only records the failure, so the pointer is still returned to the test.
    HiscoreWindow* Open()
    {
        auto* modal = new TModalWindow();
        mManager->PushModal(modal);
        mManager->RunWindowScript(modal, "scripts/highscores.lua");
        TWindow* window = modal->FindChild("hiscorewindow", -1);
        EXPECT_TRUE(window != nullptr && window->IsKindOf(HiscoreWindow::ClassId()));
        return static_cast<HiscoreWindow*>(window);
    }
    // A child that can't be found counts as not shown, the same as a hidden one. An EXPECT_TRUE on
    // it therefore proves both that the name exists and that it is visible.
    static bool Shows(TWindow* window, const char* name)
    {
        TWindow* child = window->FindChild(name, -1);
        return child != nullptr && child->IsVisible();
    }
    // Polls until the window leaves its request states (the service answers at once).
    static void AwaitAnswer(HiscoreWindow* window)
    {
        // At most 500 rounds of 5 ms, so about 2.5 seconds of sleeping. Running out of rounds is
        // not reported here: a caller that depends on the answer has to check the state itself.
        // Both request states count as waiting, so a request for the list followed by one for a
        // table is waited for in one call.
        for (int i = 0; i < 500; ++i) {
            int state = window->GetState();
            if (state != HiscoreWindow::kRequestingTables && state != HiscoreWindow::kRequestingTable) return;
            window->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // A client of the service at address, in a folder of its own.
    std::unique_ptr<THiscoreClient> ClientFor(const std::string& address)
    {
        // The folder must exist before fopen can create the file in it. Each call uses the same
        // folder and "w" empties the file, so a later client in the same test replaces the
        // address.
        const std::filesystem::path folder = mHome / "service";
        std::filesystem::create_directories(folder);
        FILE* file = std::fopen((folder / kHiscoreServerFile).c_str(), "w");
        std::fputs((address + "\n").c_str(), file);
        // Closing flushes the address to disk before the client is made with this folder. The
        // folder is passed with a trailing slash, and "key" is the same key the tests give to
        // THiscoreService.
        std::fclose(file);
        return std::make_unique<THiscoreClient>(kHiscoreGameName, "key", "1.0", (folder.string() + "/").c_str());
    }
    // A hidden text gives "<hidden>" and not an empty string, so a test can tell it from a text
    // that is visible but has nothing in it.
    static std::string Shown(TWindow* window, const char* name)
    {
        TText* text = CastToText(window->FindChild(name, -1));
        return text != nullptr && text->IsVisible() ? text->GetText().CStr() : "<hidden>";
    }
    // Hands the message straight to the window, with no mouse position and no look at the button
    // itself, so it works whether or not the button shows. The result says that the window took
    // the message, not that anything changed: a press ignored during a request still returns true.
    static bool Press(TWindow* window, const char* button)
    {
        TMessage message(kButtonPress, TString(button));
        return window->OnMessage(&message);
    }
    // Opens the submit dialog over the window and types the name into its form.
    HiscoreSubmitDialog* OpenSubmit(HiscoreWindow* window, const char* name)
    {
        // The count is compared after the press because the cast below relies on the new top modal
        // being the submit dialog.
        int modals = mManager->GetModalCount();
        Press(window, "submit");
        EXPECT_EQ(mManager->GetModalCount(), modals + 1);
        auto* dialog = static_cast<HiscoreSubmitDialog*>(mManager->GetTopModal());
        CastToText(dialog->FindChild("nameedit", -1))->SetText(TString(name));
        // The text is set from code and not typed, so the dialog is told of the change by the
        // message an edit would send.
        TMessage changed(kTextChanged, TString("nameedit"));
        dialog->OnMessage(&changed);
        return dialog;
    }
    // Runs frames (the dialog's poll task among the top modal's tasks) until the submit is done
    // or refused.
    void AwaitSubmit(HiscoreSubmitDialog* dialog)
    {
        // The order of the conditions matters: a finished submit closes the dialog, so the top
        // modal is compared by pointer first and Shows looks into the dialog only while it is
        // still open. As in AwaitAnswer, running out of rounds is left for the caller to notice.
        for (int i = 0; i < 500 && mManager->GetTopModal() == dialog && !Shows(dialog, "submiterror"); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // A client of the service on its "webeasy" table, with an unsubmitted score of 4321; with an
    // account, the player's account is remembered from an earlier submit.
    std::unique_ptr<THiscoreClient> ClientWithScore(THiscoreService& service, bool account = false)
    {
        std::unique_ptr<THiscoreClient> client = ClientFor(service.Address());
        client->SetProperty(kHiscorePropertyCategory, "webeasy");
        if (account) {
            // The score of 100 exists only to be submitted under the account. It has to be sent
            // and answered before 4321 is added, so that 4321 is the score still waiting when the
            // screen opens.
            client->AddLocalScore(100, "web");
            EXPECT_TRUE(client->SubmitScore("chef", "secret", true));
            char message[kHiscoreMessageSize] = {};
            for (int i = 0; i < 500 && client->Poll(message, sizeof message, nullptr) == kHiscorePollPending; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        client->AddLocalScore(4321, "web");
        return client;
    }
    // The screen following the client.
    HiscoreWindow* OpenFor(THiscoreClient* client)
    {
        // Open builds the screen before it knows this client, when "submit" and "eligible" are
        // hidden. Refresh makes the visible windows follow the client's unsubmitted score.
        HiscoreWindow* window = Open();
        window->SetClient(client);
        window->Refresh();
        return window;
    }
};

// The part of the submit form that shows in both account modes. Tests check it as a group: all
// hidden while an error shows, all back after "submiterrorok".
const char* const kFormWindows[] = {"header", "playertext", "yourscore", "eligiblescore", "nameeditbox",
                                    "submittoserver", "submitcancel"};
// The account part of the same form, shown in the normal mode and hidden when scores are
// anonymous.
const char* const kAccountWindows[] = {"yourqfaccount", "nametext", "passtext", "accounteditbox", "passeditbox",
                                       "remember"};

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
    // Set before Open, so the screen is already built under this mode. On a screen that is already
    // open, a change of mode needs a Refresh to show.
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
    // Left from 0 wraps to 2, then two steps right go 2 to 0 to 1. The game mode stays the same
    // throughout, whereas the on-line view moves on to another mode at the ends of the difficulty
    // range.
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
    // The press only starts the request. Its failure is picked up by the polling in AwaitAnswer,
    // so the requesting state can be checked here first.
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
    // The client is a local that ends with this test, while the window stays with the manager, so
    // the window must let go of the pointer first.
    window->SetClient(nullptr);
}

TEST_F(HiscoreTest, OnlineViewScrollsWithinTheTableAndTablesWrap)
{
    THiscoreService service("key");
    // Scores fall as i rises, from 9999 for player1 to 9977 for player23, so each player's number
    // is also the rank expected on screen.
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
    // Row n of the screen shows rank scroll + n. With the scroll at 18, row 1 is rank 19 and row 5
    // is rank 23, the last one; row 6 would be rank 24, which doesn't exist, so it is hidden.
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
    // Coming back to the first table requests it again, and the state is the one for a single
    // table, not for the list of tables.
    EXPECT_EQ(window->GetState(), HiscoreWindow::kRequestingTable);
    AwaitAnswer(window);
    EXPECT_EQ(window->GetState(), HiscoreWindow::kOnlineView);
    window->SetClient(nullptr);
}

TEST_F(HiscoreTest, TheLongestNameOfTheWidestLettersStaysOnOneLine)
{
    THiscoreService service("key");
    std::unique_ptr<THiscoreClient> client = ClientWithScore(service);
    HiscoreWindow* window = OpenFor(client.get());
    Press(window, "submit");
    TText* edit = CastToText(mManager->GetTopModal()->FindChild("nameedit", -1));
    ASSERT_NE(edit, nullptr);
    for (const char* widest : {"W", "M", "\xC3\x86", "\xC5\x92"}) { // W, M, Æ, Œ
        std::string name;
        // Counts letters, not bytes: the last two letters take two bytes each in UTF-8, so their
        // names are 48 bytes long and still have to fit on one line.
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
    std::unique_ptr<THiscoreClient> client = ClientWithScore(service);
    HiscoreWindow* window = OpenFor(client.get());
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
    // Polls the dialog directly instead of running frames. The loop ends as soon as Poll returns
    // false, and the dialog isn't touched after that, since a successful submit closes it.
    for (int i = 0; i < 500 && polling; ++i) {
        polling = dialog->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(mManager->GetModalCount(), modals);
    // Closing the dialog has already set the screen requesting its tables and recorded the result,
    // before the screen itself is polled.
    EXPECT_EQ(window->GetState(), HiscoreWindow::kRequestingTables);
    EXPECT_EQ(window->GetResult(), HiscoreWindow::kResultMadeTable);
    // One submit only, however many times the dialog was polled for its answer.
    ASSERT_EQ(service.Submits().size(), 1u);
    AwaitAnswer(window);
    EXPECT_EQ(window->GetState(), HiscoreWindow::kOnlineView);
    EXPECT_TRUE(Shows(window, "congratulations"));
    EXPECT_FALSE(Shows(window, "yourrankglobalinfo"));
    window->SetClient(nullptr);
}

// The on-line view steps through every game mode and difficulty in both directions, asks the
// service for the table again under the new mode, and drops the last submit's result.
TEST_F(HiscoreTest, OnlineViewStepsThroughTheModesAndRequestsTheTableAgain)
{
    const char* const labels[] = {"gamemode1",        "endlesswebeasy", "endlesswebmedium", "endlesswebhard",
                                  "endlesseasy",      "endlessmedium",  "endlesshard"};
    // Each label gets a text that contains its own key, so the text on screen shows exactly which
    // key the window looked up.
    for (const char* label : labels)
        mPlatform->GetStringTable()->SetEntry(TString(label), TString("mode ") + label);
    THiscoreService service("key");
    std::unique_ptr<THiscoreClient> client = ClientFor(service.Address());
    client->SetProperty(kHiscorePropertyCategory, "webeasy");
    HiscoreWindow* window = Open();
    window->SetClient(client.get());
    TGameApp* app = TGameApp::Get();
    app->SetCurrentDifficulty(0);
    // Puts the screen in the state that follows a successful submit without going through the
    // dialog, so that there is a result for the first step to drop.
    window->OnSubmitted(true);
    AwaitAnswer(window);
    ASSERT_EQ(window->GetState(), HiscoreWindow::kOnlineView);
    ASSERT_TRUE(Shows(window, "congratulations"));

    // A button to press, with the mode, difficulty and label expected after it. The steps run in
    // order on one window, each starting where the one before ended.
    struct Step {
        const char* button;
        int mode;
        int difficulty;
        const char* label;
    };
    // Seven stops make a full circle, walked once each way: three web difficulties, three download
    // difficulties and one for career. Career is a single stop, but its difficulty still depends
    // on the direction. Going right it is entered at 0, so web endless follows at 0; going left it
    // is entered at 2, so download endless follows at 2.
    const Step steps[] = {
        {"gamemoderight", kGameModeWebEndless, 1, "endlesswebmedium"},
        {"gamemoderight", kGameModeWebEndless, 2, "endlesswebhard"},
        {"gamemoderight", kGameModeDownloadEndless, 0, "endlesseasy"},
        {"gamemoderight", kGameModeDownloadEndless, 1, "endlessmedium"},
        {"gamemoderight", kGameModeDownloadEndless, 2, "endlesshard"},
        {"gamemoderight", kGameModeCareer, 0, "gamemode1"},
        {"gamemoderight", kGameModeWebEndless, 0, "endlesswebeasy"},
        {"gamemodeleft", kGameModeCareer, 2, "gamemode1"},
        {"gamemodeleft", kGameModeDownloadEndless, 2, "endlesshard"},
        {"gamemodeleft", kGameModeDownloadEndless, 1, "endlessmedium"},
        {"gamemodeleft", kGameModeDownloadEndless, 0, "endlesseasy"},
        {"gamemodeleft", kGameModeWebEndless, 2, "endlesswebhard"},
        {"gamemodeleft", kGameModeWebEndless, 1, "endlesswebmedium"},
        {"gamemodeleft", kGameModeWebEndless, 0, "endlesswebeasy"},
    };
    for (const Step& step : steps) {
        // Taken before both presses. The count must grow by exactly one, which shows that the
        // second press sent nothing and that the list of tables wasn't requested again.
        const size_t requests = service.Requests().size();
        EXPECT_TRUE(Press(window, step.button));
        EXPECT_EQ(window->GetState(), HiscoreWindow::kRequestingTable) << step.label;
        EXPECT_TRUE(Press(window, step.button)) << "ignored while the table is on its way";
        EXPECT_EQ(app->GetCurrentGameMode(), step.mode) << step.label;
        EXPECT_EQ(app->GetCurrentDifficulty(), step.difficulty) << step.label;
        EXPECT_STREQ(app->GetHiscoreCategory().CStr(), HiscoreCategoryFor(step.mode, step.difficulty)) << step.label;
        // The label already names the new mode while its table is still being requested.
        EXPECT_EQ(Shown(window, "gamemode"), std::string("mode ") + step.label);
        AwaitAnswer(window);
        EXPECT_EQ(window->GetState(), HiscoreWindow::kOnlineView) << step.label;
        EXPECT_EQ(service.Requests().size(), requests + 1) << step.label;
        EXPECT_EQ(window->GetResult(), HiscoreWindow::kResultNone);
        EXPECT_FALSE(Shows(window, "congratulations")) << step.label;
        EXPECT_TRUE(Shows(window, "categoryright")) << step.label;
    }
    window->SetClient(nullptr);
}

// A refused submit shows the service's words as they are; "submiterrorok" brings the form back
// with what was typed, and a second try goes through.
TEST_F(HiscoreTest, RefusedSubmitShowsTheErrorAndOkGoesBackToTheForm)
{
    THiscoreService service("key");
    std::unique_ptr<THiscoreClient> client = ClientWithScore(service);
    HiscoreWindow* window = OpenFor(client.get());
    HiscoreSubmitDialog* dialog = OpenSubmit(window, "Ada");
    // Counted with the dialog open, so a closed dialog later shows as one modal fewer.
    const int modals = mManager->GetModalCount();

    service.SetFault(THiscoreService::Fault::kMessage, "That name is taken");
    // Submitting adds one task to the dialog, the one that polls for the answer. The count must
    // return to this value after the refusal, or the dialog would go on polling a request that has
    // ended.
    const int tasks = dialog->GetTaskCount();
    EXPECT_TRUE(Press(dialog, "submittoserver"));
    EXPECT_EQ(dialog->GetTaskCount(), tasks + 1);
    EXPECT_TRUE(Shows(dialog, "submitconnect"));
    AwaitSubmit(dialog);
    ASSERT_EQ(mManager->GetTopModal(), dialog) << "a refused submit keeps the dialog open";
    EXPECT_EQ(dialog->GetTaskCount(), tasks) << "polling ended";
    EXPECT_EQ(Shown(dialog, "submiterror"), "That name is taken");
    EXPECT_TRUE(Shows(dialog, "submiterrorok"));
    EXPECT_FALSE(Shows(dialog, "submitconnect"));
    for (const char* name : kFormWindows)
        EXPECT_FALSE(Shows(dialog, name)) << name;
    // The screen below isn't told of a refused submit: it stays in the local view and requests
    // nothing.
    EXPECT_EQ(window->GetState(), HiscoreWindow::kLocalView);

    EXPECT_TRUE(Press(dialog, "submiterrorok"));
    EXPECT_FALSE(Shows(dialog, "submiterror"));
    EXPECT_FALSE(Shows(dialog, "submiterrorok"));
    EXPECT_FALSE(Shows(dialog, "submitconnect"));
    for (const char* name : kFormWindows)
        EXPECT_TRUE(Shows(dialog, name)) << name;
    for (const char* name : kAccountWindows)
        EXPECT_TRUE(Shows(dialog, name)) << name;
    EXPECT_EQ(Shown(dialog, "nameedit"), "Ada");

    // The fault stays set on the service until it is cleared, so this comes before the second try.
    service.SetFault(THiscoreService::Fault::kNone);
    EXPECT_TRUE(Press(dialog, "submittoserver"));
    AwaitSubmit(dialog);
    EXPECT_EQ(mManager->GetModalCount(), modals - 1) << "the second try closed the dialog";
    // AwaitSubmit stops once the dialog is no longer on top, so the screen is caught here still
    // waiting for its tables.
    EXPECT_EQ(window->GetState(), HiscoreWindow::kRequestingTables);
    EXPECT_EQ(window->GetResult(), HiscoreWindow::kResultMadeTable);
    window->SetClient(nullptr);
}

// "-anon 1" keeps the service but no accounts: no "moreinfo", no markers on players' rows, and a
// submit goes under the typed name only, even for a player with an account remembered earlier.
TEST_F(HiscoreTest, AnonymousScoresModeSubmitsWithoutAnAccount)
{
    SetGameCommandLine("-anon 1");
    TGameApp* app = TGameApp::Get();
    app->SetHiscoreMode(HiscoreModeFromCommandLine(0));
    ASSERT_EQ(app->GetHiscoreMode(), 1);
    THiscoreService service("key");
    // A score of 9000 lies above the 4321 submitted below, so this is the row expected at "name1"
    // afterwards.
    service.AddRow("webeasy", "someone", 9000, std::string(32, 'b'));
    std::unique_ptr<THiscoreClient> client = ClientWithScore(service, true);
    HiscoreWindow* window = OpenFor(client.get());
    for (const char* name : {"view", "submit", "info", "eligible", "rightpanel", "local"})
        EXPECT_TRUE(Shows(window, name)) << name;
    EXPECT_FALSE(Shows(window, "moreinfo"));

    HiscoreSubmitDialog* dialog = OpenSubmit(window, "Ada");
    for (const char* name : kFormWindows)
        EXPECT_TRUE(Shows(dialog, name)) << name;
    for (const char* name : kAccountWindows)
        EXPECT_FALSE(Shows(dialog, name)) << name;
    // Preparing the remembered account already sent a submit, so the new one is counted from here
    // and not from zero.
    const size_t submits = service.Submits().size();
    EXPECT_TRUE(Press(dialog, "submittoserver"));
    AwaitSubmit(dialog);
    const std::vector<THiscoreService::TSubmit> sent = service.Submits();
    ASSERT_EQ(sent.size(), submits + 1);
    // A map allows lookup by attribute name. For "password" the test uses count, because
    // operator[] would insert an empty value and hide the difference between an absent attribute
    // and an empty one.
    std::map<std::string, std::string> record;
    for (const auto& [name, value] : sent.back().attributes)
        record[name] = value;
    EXPECT_EQ(record["name"], "Ada");
    EXPECT_EQ(record.count("password"), 0u) << "no hidden account's password goes out";
    char account[kHiscoreMessageSize] = {};
    char password[kHiscoreMessageSize] = {};
    ASSERT_TRUE(client->GetAccount(account, sizeof account, password, sizeof password));
    EXPECT_STREQ(account, "chef") << "the remembered account stays for the normal mode";

    AwaitAnswer(window);
    ASSERT_EQ(window->GetState(), HiscoreWindow::kOnlineView);
    EXPECT_EQ(Shown(window, "name1"), "someone");
    EXPECT_FALSE(Shows(window, "p1_1")) << "no player markers without accounts";
    EXPECT_FALSE(Shows(window, "moreinfo"));
    // Refresh redraws the rows already received under the new mode, so no answer has to be awaited
    // before the marker shows.
    app->SetHiscoreMode(0);
    window->Refresh();
    EXPECT_TRUE(Shows(window, "p1_1")) << "the same row marked with accounts";
    window->SetClient(nullptr);
}

}  // namespace
