/*
 * Drives the control as a host page would and watches what reaches a real child process, which is
 * mostly a shell script that writes its findings into the game folder. The usual path is to make a
 * folder and a control, load parameters or set a site, create the window, which starts the game,
 * then pump until the expected state is seen. Parameters and site have to be in place before the
 * window is created. Close ends the game, and files the game writes are read only once it has
 * ended or the awaited line is there.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include <fstream>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

using namespace quorvelctl;
using namespace ctltest;

namespace {

const com::TRect kRect{0, 0, 800, 600};

// Each string is one name=value assignment, such as "Orvex=1", so a test can hand Load the
// parameters a page would give.
com::TComPtr<pagehost::TPageBag> MakeBag(std::initializer_list<const char*> assignments)
{
    auto bag = com::TComPtr<pagehost::TPageBag>::Attach(new pagehost::TPageBag());
    for (const char* assignment : assignments)
        bag->AddAssignment(assignment);
    return bag;
}

// Calls every method by name through GetIDsOfNames and Invoke, then compares the records the game
// received, in order, with the expected codes.
TEST(ControlMethods, EachMethodPostsItsCode)
{
    TGameFolder folder;
    // The game's end of the channel is descriptor 3. cat copies it raw to the file until the
    // channel closes, so the file holds the records exactly as they were sent.
    folder.UseScript("exec cat <&3 > records.bin");
    TControlPtr control = MakeControl(folder);
    // This call must leave no trace: the expected list starts with code 6 from GameContinue, and
    // an early record with code 7 would break the comparison.
    EXPECT_EQ(control->GameStart(), com::S_OK) << "no game yet: dropped, still a success";
    control->CreateControlWindow(0, kRect);

    struct Case {
        const char16_t* name;
        int32_t dispId;
        int code; // -1: nothing is posted
    };
    // LoadGame is a known method that succeeds but posts nothing. The last row shows that names
    // are matched without regard to case: "gamemenu" gives id 2 and code 1, as GameMenu does.
    const Case cases[] = {
        {u"GameContinue", 1, 6}, {u"GameMenu", 2, 1},     {u"MuteOn", 3, 2},       {u"MuteOff", 4, 3},
        {u"PauseOn", 5, 4},      {u"PauseOff", 6, 5},     {u"GameStart", 7, 7},    {u"RestartGame", 8, 8},
        {u"SessionStart", 9, 9}, {u"LoadGame", 10, -1},   {u"CustomReturn", 11, 10}, {u"gamemenu", 2, 1},
    };
    std::vector<TRecord> expected;
    for (const Case& c : cases) {
        int32_t dispId = 0;
        ASSERT_EQ(control->GetIDsOfNames(c.name, &dispId), com::S_OK);
        EXPECT_EQ(dispId, c.dispId);
        // Every method gets a text argument, even those that have no use for one; the last field
        // of the expected record stays 0.
        const com::TVariant xml{com::TVariant::kText, u"<any>text</any>"};
        EXPECT_EQ(control->Invoke(dispId, &xml, 1, nullptr), com::S_OK);
        if (c.code >= 0)
            expected.push_back({kWmUser, static_cast<uint32_t>(c.code), 0});
    }
    int32_t dispId = 0;
    EXPECT_EQ(control->GetIDsOfNames(u"Format", &dispId), com::DISP_E_UNKNOWNNAME);
    // The ids in the table end at 11, so 12 is the first one past them.
    EXPECT_EQ(control->Invoke(12, nullptr, 0, nullptr), com::DISP_E_MEMBERNOTFOUND);

    // Close comes before the file is read: it sends the quit record and returns with the game
    // ended, so cat has written everything by then.
    control->Close();
    expected.push_back({kWmQuit, 0, 0});
    EXPECT_TRUE(control->HasGameEnded());
    EXPECT_EQ(ReadRecords(folder.GameFolder() / "records.bin"), expected);
}

// The bag lacks three parameters. Load adds two of them to the bag itself as empty texts, which a
// page can then read back, and takes the given ones into Params.
TEST(ControlParameters, MissingOnesAreWrittenBackEmpty)
{
    TGameFolder folder;
    TControlPtr control = MakeControl(folder);
    auto bag = MakeBag({"Orvex=1", "HideLogos=yes"});
    ASSERT_EQ(control->Load(bag.Get(), nullptr), com::S_OK);

    for (const char16_t* written : {u"DownloadUrl", u"AnonymousScores"}) {
        ASSERT_TRUE(bag->Find(written));
        EXPECT_EQ(*bag->Find(written), u"");
    }
    EXPECT_EQ(bag->Find(u"GameData"), nullptr) << "GameData gets no default";
    EXPECT_EQ(control->Params().mOrvex, u"1");
    EXPECT_EQ(control->Params().mHideLogos, u"yes");
    EXPECT_EQ(control->Params().mDownloadUrl, u"");
}

TEST(ControlLauncher, GameStartsInItsFolderWithWholeArguments)
{
    TGameFolder folder;
    // The script records one argument per line, its working folder and the descriptor number it
    // was told, and then tests that descriptor 3 really is a socket.
    folder.UseScript("printf '%s\\n' \"$@\" > args.txt; pwd > cwd.txt; echo \"$QUORVEL_HOST_FD\" > fd.txt;"
                     " test -S /dev/fd/3 && echo socket > channel.txt");
    // The host has a value of its own here, so reading "3" in the game proves that the launcher
    // replaced the inherited 7.
    setenv("QUORVEL_HOST_FD", "7", 1);
    char hostFolder[4096];
    ASSERT_TRUE(getcwd(hostFolder, sizeof hostFolder));

    TControlPtr control = MakeControl(folder);
    // Were the arguments to pass through a shell, the part after the semicolon would run and
    // create the file "escaped" next to the game folder.
    auto bag = MakeBag({"DownloadUrl=http://a.example/x", "GameData=abc; touch ../escaped", "Orvex=1"});
    control->Load(bag.Get(), nullptr);
    control->CreateControlWindow(0, kRect);
    // The script exits by itself, so once the end is seen all four files are complete.
    ASSERT_TRUE(PumpUntil(*control.Get(), [&] { return control->HasGameEnded(); }));

    const fs::path game = folder.GameFolder();
    EXPECT_EQ(ReadLines(game / "args.txt"),
              (std::vector<std::string>{"-wnd=0", "-url=http://a.example/x", "abc; touch ../escaped", "-orvex"}));
    // The expected path has its symbolic links resolved, since the temporary folder may be reached
    // through one.
    EXPECT_EQ(ReadLines(game / "cwd.txt"), std::vector<std::string>{fs::canonical(game).string()});
    EXPECT_EQ(ReadLines(game / "fd.txt"), std::vector<std::string>{"3"});
    EXPECT_EQ(ReadLines(game / "channel.txt"), std::vector<std::string>{"socket"});
    EXPECT_FALSE(fs::exists(folder.Root() / "escaped"));
    char nowFolder[4096];
    ASSERT_TRUE(getcwd(nowFolder, sizeof nowFolder));
    EXPECT_STREQ(nowFolder, hostFolder) << "the host's folder is left alone";
    // The environment belongs to the whole test process, so the value is removed for the tests
    // that follow.
    unsetenv("QUORVEL_HOST_FD");
}

TEST(ControlLauncher, AGameThatCannotStartShowsTheSorryText)
{
    struct Case {
        const char* what;
        bool makeFile;
    };
    for (const Case c : {Case{"missing program", false}, Case{"program not executable", true}}) {
        TGameFolder folder;
        // A newly created file has no execute permission, so the program is found but cannot be
        // run.
        if (c.makeFile)
            std::ofstream(folder.GameProgram()) << "not a program\n";
        TControlPtr control = MakeControl(folder);
        EXPECT_FALSE(control->HasGameEnded());
        EXPECT_STREQ(CQuillfenQuorvelControl::StatusText(control->HasGameEnded()), "Loading Quorvel...");
        control->CreateControlWindow(0, kRect);
        // The failure is awaited by pumping, as a host would learn of it, and not read from the
        // result of CreateControlWindow.
        ASSERT_TRUE(PumpUntil(*control.Get(), [&] { return control->HasGameEnded(); })) << c.what;
        EXPECT_STREQ(CQuillfenQuorvelControl::StatusText(control->HasGameEnded()), "Sorry, the game cannot run.");
        // A method called after the game has failed is still a success for the page.
        EXPECT_EQ(control->PauseOn(), com::S_OK);
        control->Close();
    }
}

TEST(ControlLauncher, AGameThatWillNotQuitIsEndedAfterTheTimeLimit)
{
    TGameFolder folder;
    // An ignored signal stays ignored across exec, so sleep does not react to TERM either. exec
    // also keeps the process id, so the number written by the shell is that of sleep.
    folder.UseScript("trap '' TERM; echo $$ > pid.txt; exec sleep 600");
    TControlPtr control = MakeControl(folder, 200);
    control->CreateControlWindow(0, kRect);
    const fs::path pidFile = folder.GameFolder() / "pid.txt";
    // Waiting for the line makes sure that the trap is set before Close; an earlier Close could
    // meet a shell that still obeys TERM.
    ASSERT_TRUE(PumpUntil(*control.Get(), [&] { return ReadLines(pidFile).size() == 1; }));
    const pid_t pid = std::stoi(ReadLines(pidFile)[0]);

    control->Close();
    EXPECT_TRUE(control->HasGameEnded());
    // Signal 0 only asks whether the process exists. It would succeed for a dead process not yet
    // waited for, so -1 shows that it was reaped too.
    EXPECT_EQ(kill(pid, 0), -1) << "the game process is gone and reaped";
}

TEST(ControlRelay, OnlyTheGamesPageCallsReachThePage)
{
    TGameFolder folder;
    folder.UseTestGame();
    TControlPtr control = MakeControl(folder);
    TTestPage page;
    control->SetClientSite(page.mSite.Get());
    control->CreateControlWindow(0, kRect);

    // The game sends two texts that are no page calls (one over-long) before SessionReady.
    ASSERT_TRUE(PumpUntil(*control.Get(), [&] { return !page.mScripts.empty(); }));
    EXPECT_EQ(page.mScripts, std::vector<std::string>{"SessionReady(\"<data></data>\")"});

    control->GameStart();
    // Waits for at least three scripts and not exactly three, so that a surplus one is caught by
    // the comparison below instead of stalling the wait.
    ASSERT_TRUE(PumpUntil(*control.Get(), [&] { return page.mScripts.size() >= 3 && control->HasGameEnded(); }));
    EXPECT_EQ(page.mScripts, (std::vector<std::string>{
                                  "SessionReady(\"<data></data>\")",
                                  "ScoreSubmit(\"<game><score>120</score><time>95</time></game>\")",
                                  "GameEnd(\"<gamedata></gamedata>\")",
                              }));
    control->Close();
}

TEST(ControlObject, AnswersItsInterfacesAndClosesAtOnceWhenNeverActivated)
{
    TGameFolder folder;
    TControlPtr control = MakeControl(folder);
    const com::TGuid answered[] = {IID_IQuillfenQuorvelControl, com::IID_IDispatch,  com::IID_IUnknown,
                                   com::IID_IPersistPropertyBag, com::IID_IPersist,  com::IID_IOleObject,
                                   com::IID_IOleWindow,         com::IID_IObjectSafety, com::IID_IMessageSource};
    for (const com::TGuid& iid : answered) {
        com::TComPtr<com::IUnknown> object;
        EXPECT_EQ(control->QueryInterface(iid, object.ReceiveVoid()), com::S_OK);
        EXPECT_TRUE(object);
    }
    // Starts as a non-null pointer, so the null found afterwards shows that a refused query clears
    // the result.
    void* none = &folder;
    EXPECT_EQ(control->QueryInterface(com::IID_IClassFactory, &none), com::E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    uint32_t supported = 0, enabled = 0;
    EXPECT_EQ(control->GetInterfaceSafetyOptions(com::IID_IDispatch, &supported, &enabled), com::S_OK);
    EXPECT_EQ(control->SetInterfaceSafetyOptions(com::IID_IDispatch, ~0u, ~0u), com::S_OK);
    // No window has been created yet, so GetWindow has to fail.
    com::WindowHandle window = 1;
    EXPECT_EQ(control->GetWindow(&window), com::E_FAIL);

    control->Close();
    EXPECT_FALSE(control->HasGameEnded()) << "nothing was started, so nothing was waited for";
}

TEST(ControlModule, FactoryMakesControlsAndKnowsWhenItCanUnload)
{
    com::TComPtr<com::IClassFactory> factory;
    // An interface id is passed where a class id belongs, which stands for any class the module
    // does not know.
    EXPECT_EQ(DllGetClassObject(IID_IQuillfenQuorvelControl, com::IID_IClassFactory, factory.ReceiveVoid()),
              com::CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(DllGetClassObject(CLSID_QuillfenQuorvelControl, com::IID_IClassFactory, factory.ReceiveVoid()),
              com::S_OK);
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);

    com::TComPtr<com::IDispatch> control;
    com::TComPtr<com::IUnknown> outer;
    // Any non-null outer object asks for aggregation; the factory merely serves as one at hand.
    EXPECT_EQ(factory->CreateInstance(factory.Get(), com::IID_IDispatch, control.ReceiveVoid()),
              com::CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, com::IID_IDispatch, control.ReceiveVoid()), com::S_OK);
    auto persist = control.As<com::IPersist>(com::IID_IPersist);
    com::TGuid classId{};
    ASSERT_TRUE(persist);
    EXPECT_EQ(persist->GetClassID(&classId), com::S_OK);
    EXPECT_TRUE(classId == CLSID_QuillfenQuorvelControl);

    // The module may unload only when nothing made by it is alive. With the factory gone the
    // control still holds it, and since persist is a second reference to that same control, both
    // must be released before the answer turns to S_OK.
    factory.Reset();
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
    control.Reset();
    persist.Reset();
    EXPECT_EQ(DllCanUnloadNow(), com::S_OK);
}

} // namespace
