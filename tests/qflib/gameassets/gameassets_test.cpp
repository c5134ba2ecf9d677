// The game's built assets as the engine sees them: every picture of the manifest loads as a
// texture, and every animation loads and runs each function the game plays without a script
// error, the one-shot ones ending and the poses running on.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../animation/animfixtures.h"
#include "animation.h"
#include "task.h"
#include "texture.h"

namespace {

constexpr int kTickMs = 16;
constexpr int kRunMs = 6000;  // longer than any one-shot animation of the game

// Functions the game waits for the end of (a drink ends the drinking, an idle turn gives way to
// walking, a puff or a cook's move is started again only when the last one is over).
const std::set<std::string> kOneShots = {
    "cook/cook.xml:Chop", "cook/cook.xml:StirFry", "customers/*:Drink", "mabo/idle.xml:Idle1",
    "mabo/idle.xml:Idle2", "mabo/idle.xml:Idle3", "ui/angersmoke.xml:DoAnim", "ui/heartgrow.xml:DoAnim",
    "ui/foodpoof.xml:DoAnim", "ui/upgradeanim.xml:DoAnim", "furniture/ticketstation.xml:DoAnim"};

struct TManifestEntry {
    std::string kind;
    std::string name;
    std::map<std::string, std::string> keys;
};

std::vector<TManifestEntry> ReadManifest()
{
    std::vector<TManifestEntry> entries;
    std::ifstream in(QF_GAME_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        line = line.substr(0, line.find(" -- "));
        std::istringstream words(line);
        TManifestEntry entry;
        if (!(words >> entry.kind >> entry.name))
            continue;
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            if (eq != std::string::npos)
                entry.keys[word.substr(0, eq)] = word.substr(eq + 1);
        }
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> items;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty())
            items.push_back(item);
    return items;
}

bool IsOneShot(const std::string& file, const std::string& function)
{
    const std::string wildcard = file.rfind("customers/", 0) == 0 ? "customers/*" : file;
    return kOneShots.count(wildcard + ":" + function) > 0;
}

int32_t gNow = 0;
int32_t Now()
{
    return gNow;
}

struct GameAssetsTest : ::testing::Test {
    fixtures::TDisplayFixture display;
    fixtures::TAnimationFiles logFolder;
    std::unique_ptr<fixtures::TLogCapture> log;
    TTaskList tasks;
    std::vector<TManifestEntry> manifest = ReadManifest();

    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(QF_GAME_ASSETS) + "ui/jar.png"))
            GTEST_SKIP() << "the game assets were not built";
        display.env.folder = QF_GAME_ASSETS;
        log = std::make_unique<fixtures::TLogCapture>(logFolder);
        gNow = 1000;
        SetPlatformTimeSource(&Now);
        SetAnimationTaskList(&tasks);
    }
    void TearDown() override
    {
        SetAnimationTaskList(nullptr);
        SetPlatformTimeSource(nullptr);
    }
    // Runs the task list tick by tick for ms; false once the player stopped playing.
    bool RunFor(TAnimationPlayer& player, int ms)
    {
        for (int t = 0; t < ms; t += kTickMs) {
            gNow += kTickMs;
            tasks.RunTasks(0);
            EXPECT_GE(player.GetCurrentFrame(), 0);
            EXPECT_LT(player.GetCurrentFrame(), player.GetFrameCount());
            if (!player.IsPlaying())
                return false;
        }
        return true;
    }
};

TEST_F(GameAssetsTest, EveryPictureLoadsAsATexture)
{
    for (const TManifestEntry& entry : manifest) {
        if (entry.kind != "texture")
            continue;
        auto texture = TTexture::Get(entry.name.c_str(), 0);
        ASSERT_TRUE(texture) << entry.name;
        EXPECT_GT(texture->GetWidth(), 0) << entry.name;
    }
}

TEST_F(GameAssetsTest, EveryAnimationPlaysItsFunctions)
{
    for (const TManifestEntry& entry : manifest) {
        if (entry.kind != "anim")
            continue;
        auto texture = TAnimatedTexture::Get(entry.name.c_str(), "", "");
        ASSERT_TRUE(texture) << entry.name;
        ASSERT_GT(texture->GetFrameCount(), 0) << entry.name;
        std::vector<std::string> functions = Split(entry.keys.count("functions") ? entry.keys.at("functions") : "");
        if (functions.empty())
            functions.push_back("DoAnim");
        for (const std::string& function : functions) {
            SCOPED_TRACE(entry.name + " " + function);
            TAnimationPlayer player;
            ASSERT_TRUE(player.Load(entry.name.c_str(), "", ""));
            player.Play(function.c_str(), false);
            const bool stillPlaying = RunFor(player, kRunMs);
            if (IsOneShot(entry.name, function)) {
                EXPECT_FALSE(stillPlaying);
            }
            EXPECT_FALSE(log->HasScriptErrors()) << log->Text();
        }
    }
}

TEST_F(GameAssetsTest, CustomerColoursShareTheReferenceFrames)
{
    // Every colour takes the reference animation's registration points and anchors, so its
    // sheet must have the same frames.
    for (const TManifestEntry& entry : manifest) {
        if (entry.kind != "anim" || !entry.keys.count("sameframes"))
            continue;
        auto body = TAnimatedTexture::Get(entry.name.c_str(), "", "");
        auto reference = TAnimatedTexture::Get(entry.keys.at("sameframes").c_str(), "red/anim", "");
        ASSERT_TRUE(body && reference) << entry.name;
        EXPECT_EQ(body->GetFrameCount(), reference->GetFrameCount()) << entry.name;
        EXPECT_EQ(body->GetBoundingRect(), reference->GetBoundingRect()) << entry.name;
    }
}

TEST_F(GameAssetsTest, TicketStationEndsItsTurnOnTheRestingFrame)
{
    TAnimationPlayer player;
    ASSERT_TRUE(player.Load("furniture/ticketstation.xml", "", ""));
    player.Play("DoAnim", false);
    RunFor(player, kRunMs);
    EXPECT_EQ(player.GetCurrentFrame(), player.GetFrameCount() - 1);
}

TEST_F(GameAssetsTest, TableAnchorsPutEveryChairBesideItsTable)
{
    for (const char* file : {"restaurants/diner/tables/2top.xml", "restaurants/diner/tables/4top.xml",
                             "restaurants/diner/tables/6top.xml"}) {
        auto table = TAnimatedTexture::Get(file, "", "");
        ASSERT_TRUE(table) << file;
        const TRect rect = table->GetFrameRect(0);
        const int middle = rect.left + (rect.right - rect.left) / 2;
        int chairs = 0, left = 0, x = 0, y = 0;
        while (table->GetFrameAnchor(0, ("chair" + std::to_string(chairs + 1)).c_str(), &x, &y)) {
            ++chairs;
            left += x <= middle ? 1 : 0;
            EXPECT_TRUE(x < rect.left || x > rect.right) << file << " chair " << chairs << " stands on the table";
        }
        EXPECT_EQ(left * 2, chairs) << file;  // half the chairs on each side, the left ones mirrored
    }
}

} // namespace
