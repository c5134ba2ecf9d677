// Copies of the run folder with one file damaged at a time (missing, garbage, cut in half). The
// real program on the in-memory back ends: a file the game cannot go on without ends it with a
// message box and exit code 1; a damaged file of the start-up is logged by name while the menu
// comes up, and the game quits 0 when its host closes the channel. The level's data files, read
// when a level starts, are damaged under the game's main callback in this process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/gameapp.h"
#include "app/gamemain.h"
#include "screens/fullscreenwindow.h"
#include "screens/mainmenu.h"
#include "script/windowscriptfixture.h"
#include "stringtable.h"
#include "wire/hostrecord.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr auto kWait = std::chrono::seconds(20);  // generous: the suite runs in parallel
constexpr int kCannotGoOnExit = 1;

enum class TDamage { kMissing, kGarbage, kCut };

struct TCase {
    const char* name;  // the test's name
    const char* file;  // relative to the run folder
    TDamage damage;
    bool fatal;          // the game cannot go on: message box and exit code 1
    const char* logged;  // the log (and a fatal case's message box) holds this
};

// Neither text, script, XML, cipher text nor any binary format the game reads.
constexpr char kGarbage[] = "\x7f garbage ( not what this file holds \x01\x02\xff";

// The data key of no shipped file (valid base64 of 42 bytes).
constexpr char kWrongKey[] = "datakey=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n";

const TCase kStartUpCases[] = {
    {"MainLoopMissing", "assets/scripts/mainloop.lua", TDamage::kMissing, true, "cannot find script scripts/mainloop.lua"},
    {"MainLoopGarbage", "assets/scripts/mainloop.lua", TDamage::kGarbage, true, "scripts/mainloop.lua:1:"},
    {"MainLoopCut", "assets/scripts/mainloop.lua", TDamage::kCut, true, "scripts/mainloop.lua"},
    {"MainMenuMissing", "assets/scripts/mainmenu.lua", TDamage::kMissing, true, "cannot read assets/scripts/mainmenu.lua"},
    {"MainMenuGarbage", "assets/scripts/mainmenu.lua", TDamage::kGarbage, true, "assets/scripts/mainmenu.lua:1:"},
    {"MainMenuCut", "assets/scripts/mainmenu.lua", TDamage::kCut, true, "assets/scripts/mainmenu.lua:"},
    {"StringsMissing", "assets/strings.xml", TDamage::kMissing, false, "String table"},
    {"FontGarbage", "assets/fonts/komikaaxis.mvec", TDamage::kGarbage, false, "fonts/komikaaxis.mvec: damaged"},
    {"FontCut", "assets/fonts/komikaaxis.mvec", TDamage::kCut, false, "fonts/komikaaxis.mvec: damaged"},
    {"MusicMissing", "assets/audio/music/mainmenumusic.ogg", TDamage::kMissing, false,
     "OGG file not found: audio/music/mainmenumusic.ogg"},
    {"MusicGarbage", "assets/audio/music/mainmenumusic.ogg", TDamage::kGarbage, false,
     "OGG file could not be opened: audio/music/mainmenumusic.ogg: not Ogg Vorbis"},
    {"MusicCut", "assets/audio/music/mainmenumusic.ogg", TDamage::kCut, false, "OGG file audio/music/mainmenumusic.ogg: "},
    {"CursorCut", "assets/cursor/arrow.png", TDamage::kCut, false, "cursor/arrow.png: libpng error"},
    {"CursorGarbage", "assets/cursor/arrow.png", TDamage::kGarbage, false, "cursor/arrow.png: libpng error: not a PNG"},
};

// Read when a level starts; the readers' defaults stand in.
const TCase kLevelCases[] = {
    {"GlobalSettingsMissing", "assets/config/global.xml", TDamage::kMissing, false,
     "Data file assets/config/global.xml: cannot be read"},
    {"GlobalSettingsGarbage", "assets/config/global.xml", TDamage::kGarbage, false,
     "Data file assets/config/global.xml: does not decipher"},
    {"CustomersCut", "assets/config/customer.xml", TDamage::kCut, false,
     "Data file assets/config/customer.xml: does not decipher"},
    {"CareerMissing", "assets/config/career.xml", TDamage::kMissing, false, "Data file assets/config/career.xml: cannot"},
    {"LayoutGarbage", "assets/layouts/diner1.txt", TDamage::kGarbage, false,
     "Data file assets/layouts/diner1.txt: does not decipher"},
    {"WrongDataKey", "quorvel.cfg", TDamage::kGarbage, false, "Data file assets/config/global.xml: does not decipher"},
};

void PrintTo(const TCase& c, std::ostream* out) { *out << c.name; }

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The run folder again: folders made anew, files linked (so the copy is cheap and the program's
// own folder is the copy's), except the damaged one.
void CopyRunFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory()) {
            fs::create_directories(target);
            continue;
        }
        std::error_code error;
        fs::create_hard_link(entry.path(), target, error);
        if (error)
            fs::copy_file(entry.path(), target);
    }
}

void Damage(const fs::path& file, TDamage damage)
{
    const std::string content = ReadAll(file);
    fs::remove(file);  // a linked file is replaced, never written through
    if (damage == TDamage::kMissing)
        return;
    std::ofstream out(file, std::ios::binary);
    if (file.filename() == "quorvel.cfg")
        out << kWrongKey;
    else if (damage == TDamage::kCut)
        out << content.substr(0, content.size() / 2);
    else
        out << std::string(kGarbage, sizeof kGarbage - 1) << std::string(300, '#');
}

// A damaged copy of the run folder under a temporary folder of the case.
fs::path MakeDamagedCopy(const TCase& c, const fs::path& home)
{
    fs::remove_all(home);
    const fs::path run = home / "run";
    CopyRunFolder(fs::path(QF_GAME).parent_path(), run);
    Damage(run / c.file, c.damage);
    return run;
}

fs::path CaseHome(const TCase& c) { return fs::temp_directory_path() / ("qf-damaged-" + std::string(c.name) + "-" + std::to_string(getpid())); }

class DamagedFiles : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override
    {
        mHome = CaseHome(GetParam());
        mRun = MakeDamagedCopy(GetParam(), mHome);
        fs::create_directories(mHome / "data");
        fs::create_directories(mHome / "runtime");
        fs::permissions(mHome / "runtime", fs::perms::owner_all);
    }
    void TearDown() override
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mHost >= 0)
            close(mHost);
        std::error_code ignored;
        fs::remove_all(mHome, ignored);
    }

    // Starts the copy's program with the in-memory back ends and a host channel.
    void Start()
    {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
        mHost = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);  // else the game holds the host end open too
        posix_spawn_file_actions_adddup2(&actions, fds[1], hostwire::kGameFd);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("XDG_", 0) != 0 && entry.rfind("QUORVEL_", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("XDG_DATA_HOME=" + (mHome / "data").string());
        env.push_back("XDG_RUNTIME_DIR=" + (mHome / "runtime").string());
        env.push_back("QUORVEL_BACKENDS=memory");
        env.push_back(std::string(hostwire::kFdVariable) + "=" + std::to_string(hostwire::kGameFd));
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = (mRun / "quorvel").string(), link = "-orvex";
        char* argv[] = {program.data(), link.data(), nullptr};
        ASSERT_EQ(posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
    }
    std::string Log() const { return ReadAll(mHome / "data" / "Quillfen" / "Quorvel" / "logfile.txt"); }
    // Waits for the log to hold the text; false on time-out.
    bool AwaitLogged(const std::string& text) const
    {
        for (auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < kWait;) {
            if (Log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The exit code, or -1 when the program did not end in time (or ended by a signal).
    int AwaitExit()
    {
        for (auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < kWait;) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    fs::path mHome, mRun;
    pid_t mPid = -1;
    int mHost = -1;
};

TEST_P(DamagedFiles, FailLoudlyNamingTheFile)
{
    const TCase& c = GetParam();
    Start();
    if (c.fatal) {
        EXPECT_EQ(AwaitExit(), kCannotGoOnExit) << Log();
        const std::string log = Log();
        const size_t box = log.find("Message box: The game cannot go on: ");
        ASSERT_NE(box, std::string::npos) << log;
        EXPECT_NE(log.find(c.logged, box), std::string::npos) << "the box names the file: " << log.substr(box);
        return;
    }
    EXPECT_TRUE(AwaitLogged(c.logged)) << Log();
    EXPECT_TRUE(AwaitLogged("WaitForCloseMessage")) << "the menu is up: " << Log();
    close(mHost);  // the host is gone: the game quits
    mHost = -1;
    EXPECT_EQ(AwaitExit(), 0) << Log();
    EXPECT_EQ(Log().find("The game cannot go on"), std::string::npos);
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(RunFolder, DamagedFiles, ::testing::ValuesIn(kStartUpCases), CaseName);

// The game's main callback in this process, run from a damaged copy; a restart from the host
// starts a level, which reads the level's data files.
class DamagedLevelFiles : public WindowScriptTest, public ::testing::WithParamInterface<TCase> {
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        mCopyHome = CaseHome(GetParam());
        const std::string program = MakeDamagedCopy(GetParam(), mCopyHome).string() + "/";
        std::filesystem::current_path(program);
        TPlatformData* data = mPlatform->GetData();
        std::snprintf(data->mProgramFolder, sizeof data->mProgramFolder, "%s", program.c_str());
        std::snprintf(data->mAssetsFolder, sizeof data->mAssetsFolder, "%sassets/", program.c_str());
        ASSERT_TRUE(mPlatform->GetStringTable()->Load((program + "assets/strings.xml").c_str()));
    }
    void TearDown() override
    {
        TGameApp::Destroy();
        SetPreloadCheck(nullptr);
        WindowScriptTest::TearDown();
        std::error_code ignored;
        fs::remove_all(mCopyHome, ignored);
    }
    fs::path mCopyHome;
};

TEST_P(DamagedLevelFiles, AreLoggedByNameAndTheLevelStillStarts)
{
    TGameApp::Create();
    RegisterGameWindowTypes(mManager);
    ServeRestartRequest(mManager);
    EXPECT_NE(mRoot->FindChild("gamewindow", kAnyDepth), nullptr) << Log();
    Frame(3);
    EXPECT_TRUE(Logged(GetParam().logged)) << Log();
    while (mManager->GetModalCount() > 1)
        mManager->PopModal();
    Frame();
}

INSTANTIATE_TEST_SUITE_P(RunFolder, DamagedLevelFiles, ::testing::ValuesIn(kLevelCases), CaseName);

} // namespace
