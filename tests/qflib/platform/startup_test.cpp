// Start-up and shutdown: options, derived names, data folders, the instance lock, the version,
// the log, and the order of the teardown.
#include <filesystem>

#include "platform_fixture.h"
#include "qfbuildinfo.h"
#include "sys/instancelock.h"
#include "windowmanager.h"

namespace {

namespace fs = std::filesystem;

// The tests here go from the parts of start-up that need no platform, such as options, names,
// folders and the lock, to a whole platform that is started, given another display, shut down or
// started without its host window. The plain tests make their own folders and environment; the
// PlatformTest ones take a running platform from the fixture and may delete or replace it, as long
// as its pointers stay valid for TearDown.
TEST(EngineOptionsTest, OptionsAreWholeTokens)
{
    struct Case {
        const char* line;
        uint64_t parent;
        bool link;
    };
    // The window number is hexadecimal in either case. Junk, an empty value and zero all give 0,
    // which means no parent. Text before or after an option name makes it another token, quotes
    // around a token are dropped, and an unknown option is passed over.
    const Case cases[] = {
        {"-wnd=1a2b", 0x1a2b, false},
        {"-orvex -wnd=1A2B", 0x1a2b, true},
        {"-wnd=1a2b -wnd=ff", 0x1a2b, false}, // the first one counts
        {"-wnd=zz", 0, false},
        {"-wnd=", 0, false},
        {"-wnd=0", 0, false},
        {"x-wnd=12 -orvexx", 0, false},
        {"\"-orvex\" -host=evil.exe", 0, true},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        TEngineOptions options = ParseEngineOptions(c.line);
        EXPECT_EQ(options.parentWindow, c.parent) << c.line;
        EXPECT_EQ(options.hostLink, c.link) << c.line;
    }
}

TEST(EngineOptionsTest, CommandLinesSplitAndJoinBack)
{
    const char* argv[] = {"-wnd=12", "a b", "", "plain"};
    // Arguments that are empty or hold a blank get quotes, without which the split would lose or
    // break them.
    std::string line = JoinCommandLine(4, argv);
    EXPECT_EQ(line, "-wnd=12 \"a b\" \"\" plain");
    EXPECT_EQ(SplitCommandLine(line.c_str()), (std::vector<std::string>{"-wnd=12", "a b", "", "plain"}));

    // Quotes cannot travel inside a token; an argument of quotes alone stays an (empty) argument.
    const char* quoted[] = {"-anon", "\"", "1", "say \"hi\""};
    line = JoinCommandLine(4, quoted);
    // Four arguments go in and four come out, so the 1 keeps its position.
    EXPECT_EQ(SplitCommandLine(line.c_str()), (std::vector<std::string>{"-anon", "", "1", "say hi"}));
}

TEST(PlatformNamesTest, InstanceNameDropsSeparatorsAndCase)
{
    // The colon goes along with the backslashes, but the dot stays.
    EXPECT_STREQ(DeriveInstanceName("C:\\Games\\X\\Game.exe").CStr(), "cgamesxgame.exe");
    EXPECT_STREQ(DeriveInstanceName("/opt/Games/quorvel").CStr(), "optgamesquorvel");
}

TEST(PlatformNamesTest, ByteOrderReaders)
{
    // Four different bytes, so a reader with the wrong order cannot pass by chance.
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ReadU16BE(bytes), 0x1234);
    EXPECT_EQ(ReadU16LE(bytes), 0x3412);
    EXPECT_EQ(ReadU32LE(bytes), 0x78563412u);
}

TEST(UserDataFolderTest, BuildsTheFolderOrSaysWhatItNeeds)
{
    std::string home = "/tmp/qf-userdata-" + std::to_string(getpid());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    char buffer[kMaxPathText];
    EXPECT_EQ(GetUserDataFolder(false, nullptr, buffer, sizeof buffer), -1);
    EXPECT_EQ(GetUserDataFolder(false, "Game", nullptr, 10), -1);
    std::string expected = home + "/Quillfen/Game/";
    // With too small a buffer the result is the length needed, counting the final slash but not
    // the terminator. Passing that number back as the size therefore still fails; it takes one
    // more byte to get 0.
    int needed = GetUserDataFolder(false, "Game", buffer, 4);
    EXPECT_EQ(needed, static_cast<int>(expected.size()));
    EXPECT_EQ(GetUserDataFolder(false, "Game", buffer, needed), needed); // no room for the terminator
    EXPECT_EQ(GetUserDataFolder(false, "Game", buffer, needed + 1), 0);
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(GetUserDataFolder(true, "Game", buffer, sizeof buffer), -1); // no shared folder here
    const char* oldHome = getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    // With neither variable set there is no place to build the folder from, so the result is an
    // error and not a relative path. HOME is put back afterwards for the tests that follow.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    EXPECT_EQ(GetUserDataFolder(false, "Game", buffer, sizeof buffer), -1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    fs::remove_all(home);
}

TEST(InstanceLockTest, SecondHolderIsToldAndALinkIsNeverFollowed)
{
    std::string folder = "/tmp/qf-lock-" + std::to_string(getpid());
    fs::create_directories(folder);
    using Outcome = sys::TInstanceLock::TOutcome;
    Outcome outcome;
    auto first = sys::TInstanceLock::Acquire(folder, "game_MUTEX", &outcome);
    EXPECT_EQ(outcome, Outcome::kAcquired);
    // The second attempt comes from the same process and is still refused, so the lock belongs to
    // its holder and not to the process.
    EXPECT_EQ(sys::TInstanceLock::Acquire(folder, "game_MUTEX", &outcome), nullptr);
    EXPECT_EQ(outcome, Outcome::kHeldElsewhere);
    first.reset();
    // The lock is a temporary here and is released at the end of the statement. The lock file
    // stays on disk, which lets the next check read its permissions: read and write for the owner
    // alone.
    EXPECT_NE(sys::TInstanceLock::Acquire(folder, "game_MUTEX", &outcome), nullptr);
    EXPECT_EQ((fs::status(folder + "/game_MUTEX.lock").permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);

    // A link in the lock's place is an error of its own, kFailed, and is not taken for another
    // running instance.
    fs::create_symlink("/tmp/elsewhere", folder + "/linked_MUTEX.lock");
    EXPECT_EQ(sys::TInstanceLock::Acquire(folder, "linked_MUTEX", &outcome), nullptr);
    EXPECT_EQ(outcome, Outcome::kFailed);
    // A name that would lead out of the folder gets no lock.
    EXPECT_EQ(sys::TInstanceLock::Acquire(folder, "../escape", &outcome), nullptr);
    fs::remove_all(folder);
}

TEST_F(PlatformTest, StartUpSetsFoldersVersionAndLog)
{
    // Unlike the result of GetUserDataFolder, these paths have no slash at the end.
    std::string expected = std::string(getenv("XDG_DATA_HOME")) + "/Quillfen/" + QF_PRODUCT_NAME;
    EXPECT_EQ(std::string(mPlatform->GetUserDataDir().CStr()), expected);
    // There is no shared data folder here, so the common one is the same as the user's.
    EXPECT_EQ(std::string(mPlatform->GetCommonDataDir().CStr()), expected);
    EXPECT_EQ(std::string(mPlatform->GetVersion().CStr()), QF_PRODUCT_VERSION);
    EXPECT_EQ(std::string(GetLogPath().CStr()), expected + "/logfile.txt");
    std::string log = Log();
    EXPECT_NE(log.find(std::string(QF_PRODUCT_NAME) + ", version " + QF_PRODUCT_VERSION + "."), std::string::npos);
    EXPECT_NE(log.find("User data dir: " + expected), std::string::npos);
    // The cursor thread runs at the priority it was given, and the log says so.
    EXPECT_NE(log.find("Started thread; thread priority not raised to 15"), std::string::npos);
    EXPECT_EQ(log.find("set thread priority"), std::string::npos);
    EXPECT_EQ(GetPlatform(), mPlatform);
    EXPECT_NE(mPlatform->GetWindowManager()->GetScript(), nullptr);
    EXPECT_TRUE(mPlatform->IsEmbedded());
    EXPECT_EQ(mWindows.Find(mWindow)->params.parent, kHostWindow);
    EXPECT_TRUE(mWindows.Find(mWindow)->params.child);
}

TEST_F(PlatformTest, ShutdownStopsTheCursorThreadBeforeTheDisplayGoesAndEmptiesTheSlot)
{
    // The cursor thread counts up on its own, so the test waits for the first update, for at most
    // 200 * 5 ms = 1 second.
    mDisplay->mCursorUpdates = 0;
    for (int i = 0; i < 200 && mDisplay->mCursorUpdates == 0; ++i)
        sys::SleepMs(5);
    EXPECT_GT(mDisplay->mCursorUpdates, 0); // the cursor thread polls the display
    // The counter is static because the display object is gone by the time it is read.
    TStubDisplayHandler::sCallsAfterDelete = 0;
    delete mPlatform;
    // Cleared so that the delete in TearDown does nothing.
    mPlatform = nullptr;
    EXPECT_EQ(GetPlatform(), nullptr);
    EXPECT_TRUE(TStubDisplayHandler::sDeleted);
    // Gives a thread that was still running the time to make a late call and be counted.
    sys::SleepMs(30);
    EXPECT_EQ(TStubDisplayHandler::sCallsAfterDelete, 0);
    EXPECT_FALSE(mWindows.IsOwnWindow(mWindow));
}

TEST_F(PlatformTest, ReplacingTheDisplayHandlerDeletesThePreviousOne)
{
    auto* next = new TStubDisplayHandler();
    EXPECT_FALSE(TStubDisplayHandler::sDeleted);
    mPlatform->SetDisplayHandler(next);
    EXPECT_TRUE(TStubDisplayHandler::sDeleted);
    EXPECT_EQ(mPlatform->GetDisplayHandler(), next);
    // The old stub is deleted, so the fixture's pointer moves to the new one.
    mDisplay = next;
}

TEST_F(PlatformTest, MissingHostWindowFallsBackToAWindowOfItsOwn)
{
    // The fixture's platform has to go first, since GetPlatform holds a single one.
    delete mPlatform;
    TPlatformData* data = CreatePlatformData(nullptr, nullptr, "", 1, true);
    data->mParentWindow = 0xdead; // no such window
    mData = data;
    mPlatform = new TPlatform(data);
    mPlatform->CreateAppWindow();
    mWindow = mPlatform->GetWindow();
    ASSERT_NE(mWindow, 0u);
    EXPECT_FALSE(mWindows.Find(mWindow)->params.child);
    // The data asked for an embedded platform; the fallback has to take that back and clear the
    // parent, or later code would still act on a host that is not there.
    EXPECT_FALSE(mPlatform->IsEmbedded());
    EXPECT_EQ(mPlatform->GetParentWindow(), 0u);
    EXPECT_NE(Log().find("CreateAppWindow: host window dead does not exist"), std::string::npos);
    // The stub went with the first platform, and the new one was given no display.
    mDisplay = nullptr;
}

} // namespace
