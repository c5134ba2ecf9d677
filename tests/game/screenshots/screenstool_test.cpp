// The screens tool run into a scratch folder: a whole 800 x 600 picture of every shipped screen,
// dialog and level state, each covered by its own screen (or a panel over the dimmed level), with
// no picture or text cut off. Screens that fail today are listed with the fault they show.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sim/tutorial.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct TListed {
    bool dimmed = false;
    int uncovered = 0;
    std::string clipped;  // "-" when nothing is cut off
};

// Known faults of the screens, until the screens are finished: picture, what fails, why.
struct TKnownFault {
    const char* picture;
    const char* check;  // "covered" or "clipped"
    const char* reason;
};
const std::vector<TKnownFault> kKnownFaults = {};  // none today: every screen is finished

const TKnownFault* KnownFault(const std::string& picture, const char* check)
{
    for (const TKnownFault& fault : kKnownFaults)
        if (picture == fault.picture && std::string(check) == fault.check)
            return &fault;
    return nullptr;
}

// The pictures a player meets: the menus and dialogs, the levels' states, every tutorial step
// that shows its box.
std::vector<std::string> ExpectedPictures()
{
    std::vector<std::string> names = {"mainmenu",          "chooseplayer",     "highscores-local",
                                      "hiscore-submit",    "highscores-online-error", "chooserestaurant",
                                      "choosedifficulty",  "loading",          "level1-tutorial-intro",
                                      "level1-over-won",   "upgrade-picker",   "upgrade-picker-chosen", "level1-over-lost",
                                      "endless-intro",     "endless-play-busy", "endless-play-upgrade", "endless-game-over"};
    TTutorial tutorial;
    for (int i = 0; i < kTutorialStepCount; ++i) {
        if (tutorial.GetStep(i).boxX < 0.0f)
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "tutorial-step%02d", i);
        names.push_back(name);
    }
    return names;
}

// Width and height from a PNG file's header; zero when it is none.
std::pair<int, int> PngSize(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || header[1] != 'P' || header[2] != 'N')
        return {0, 0};
    auto word = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return {word(16), word(20)};
}

class ScreensTool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gScratch = fs::temp_directory_path() / ("quorvel-screens-" + std::to_string(getpid()));
        fs::create_directories(gScratch / "data");
        const std::string out = (gScratch / "out").string();
        const std::string home = "XDG_DATA_HOME=" + (gScratch / "data").string();
        std::vector<char*> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0)
                environment.push_back(*entry);
        environment.push_back(const_cast<char*>(home.c_str()));
        environment.push_back(nullptr);
        char* argv[] = {const_cast<char*>(QF_SCREENS_TOOL), const_cast<char*>(out.c_str()), nullptr};
        pid_t child = 0;
        gExit = -1;
        if (posix_spawn(&child, QF_SCREENS_TOOL, nullptr, nullptr, argv, environment.data()) == 0) {
            int status = 0;
            waitpid(child, &status, 0);
            gExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::ifstream list(gScratch / "out" / "screens.txt");
        for (std::string line; std::getline(list, line);) {
            std::istringstream fields(line);
            std::string name, coverage;
            fields >> name >> coverage;
            TListed listed;
            listed.dimmed = coverage == "dimmed";
            if (coverage.rfind("uncovered=", 0) == 0)
                listed.uncovered = std::stoi(coverage.substr(10));
            std::getline(fields >> std::ws, listed.clipped);
            listed.clipped = listed.clipped.substr(listed.clipped.find('=') + 1);
            gListed[name] = listed;
        }
    }
    static void TearDownTestSuite()
    {
        std::error_code ignored;
        fs::remove_all(gScratch, ignored);
    }

    static inline fs::path gScratch;
    static inline int gExit = -1;
    static inline std::map<std::string, TListed> gListed;
};

}  // namespace

// One run of the tool serves every check (it takes a few seconds, far more under the sanitizers).
TEST_F(ScreensTool, PicturesAreWholeCoveredByTheirScreenAndCutNothingOff)
{
    ASSERT_EQ(gExit, 0);
    const std::vector<std::string> expected = ExpectedPictures();
    for (const std::string& name : expected) {
        EXPECT_TRUE(gListed.count(name)) << name << " is not listed";
        EXPECT_EQ(PngSize(gScratch / "out" / (name + ".png")), std::make_pair(800, 600)) << name;
    }
    const std::set<std::string> known(expected.begin(), expected.end());
    for (const auto& [name, listed] : gListed)
        EXPECT_TRUE(known.count(name)) << name << " is a picture the test does not know";

    for (const auto& [name, listed] : gListed) {
        const bool covered = listed.dimmed || listed.uncovered == 0;
        if (const TKnownFault* fault = KnownFault(name, "covered")) {
            std::printf("%s: %s\n", name.c_str(), covered ? "covered now, take it off the known faults" : fault->reason);
            continue;
        }
        EXPECT_TRUE(covered) << name << ": " << listed.uncovered << " pixels of an earlier screen show through";
    }
    for (const auto& [name, listed] : gListed) {
        if (const TKnownFault* fault = KnownFault(name, "clipped")) {
            std::printf("%s: %s\n", name.c_str(),
                        listed.clipped == "-" ? "cuts nothing off now, take it off the known faults" : fault->reason);
            continue;
        }
        EXPECT_EQ(listed.clipped, "-") << name;
    }
}
