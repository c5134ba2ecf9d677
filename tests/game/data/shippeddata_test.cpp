// The data files the build ships, read back through the game's own reader.
#include "data/customerconfig.h"
#include "data/datafiles.h"
#include "data/datatext.h"
#include "data/globalsettings.h"
#include "data/xmlchildren.h"
#include "screens/chooserestaurant.h"
#include "sim/layout.h"
#include "sim/level.h"
#include "sim/powerups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The reader the program makes: keyed by the settings file beside it (the user's is left out).
const TDataFiles& Shipped()
{
    // Made on the first call and shared by all the tests, so the settings file is read for the key
    // just once.
    static const TDataFiles files = TDataFiles::FromSettings(QF_RUNTIME_DIR "/", "");
    return files;
}

// Data file names are relative, so each test runs with the runtime folder as the current folder
// and puts the old one back afterwards.
class ShippedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(QF_RUNTIME_DIR);
    }
    void TearDown() override { std::filesystem::current_path(mPrevious); }

    std::filesystem::path mPrevious;
};

// The seat counts of a shipped layout's tables.
std::vector<int> TableSeats(const TString& name)
{
    // A new layout on each call, so tables of one file can't mix with those of another.
    TLayout layout;
    layout.Load(name, Shipped());
    std::vector<int> seats;
    for (const TTablePlacement& table : layout.TablePlacements())
        seats.push_back(table.seatCount);
    return seats;
}

int Largest(const std::vector<int>& values)
{
    // An empty list gives 0: max_element would return the end iterator, which must not be
    // dereferenced.
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

TXmlNode* Path(TXmlNode* node, std::initializer_list<const char*> names)
{
    // Once a name is not found the node stays null through the remaining steps, so the result is
    // null for any broken path.
    for (const char* name : names)
        node = node ? node->FindChild(name) : nullptr;
    return node;
}

std::set<std::string> GroupTypeIds()
{
    TXmlNode document;
    document.ParseString(Shipped().Read(kCustomerConfigFile).CStr());
    std::set<std::string> ids;
    // Takes every child of groupTypes whatever its element name, as the customer reader does; a
    // repeated id is kept once.
    for (const TXmlChild& child : ListChildren(Path(&document, {"customerConfig", "groupTypes"})))
        ids.insert(child.node->GetAttribute("id").CStr());
    return ids;
}

} // namespace

TEST_F(ShippedData, EveryConfigurationFileDeciphersToItsRoot)
{
    const std::pair<const char*, const char*> files[] = {
        {kGlobalSettingsFile, "globalConfig"}, {kCustomerConfigFile, "customerConfig"}, {kPowerupsFile, "powerups"},
        {kCareerFile, "careerMode"},           {kEndlessFile, "endlessMode"},
    };
    for (const auto& [file, root] : files) {
        TXmlNode document;
        document.ParseString(Shipped().Read(file).CStr());
        // A file that fails to read or decipher gives empty text, which parses to a document
        // without the root, so this one check covers both failures.
        EXPECT_NE(document.FindChild(root), nullptr) << file;
    }
}

TEST_F(ShippedData, SettingsCustomersAndPowerupsArePlayable)
{
    TXmlNode settings;
    LoadGlobalSettings(settings, Shipped());
    EXPECT_GT(ReadWaiterSpeed(settings), 0.0f);
    // The previous closing time is given as 0, so a positive result can only come from the file.
    const TLevelTimings timings = ReadLevelTimings(settings, 0.0f, true);
    EXPECT_GT(timings.foodReady, 0.0f);
    EXPECT_GT(timings.closingTime, 0.0f);
    EXPECT_GT(timings.drinkRefresh, 0.0f);
    const TScoreSettings score = ReadScoreSettings(settings);
    // Starts at kActionTicket because kActionNone scores 0.
    for (int kind = kActionTicket; kind < kActionKindCount; ++kind)
        EXPECT_GT(score.actionPoints[kind], 0) << kind;

    TCustomerConfig customers(Shipped().Read(kCustomerConfigFile).CStr());
    for (const std::string& id : GroupTypeIds()) {
        const TGroupType type = customers.GetGroupType(id.c_str());
        EXPECT_TRUE(IsSafeDataName(type.graphicType)) << id;
        EXPECT_GT(type.patience, 0.0f) << id;
        // These states must be passive and have a time until the group is mad. The values are
        // already scaled, so a patience of 0 would fail here as well.
        for (int state : {kGroupWaiting, kGroupReady, kGroupOrdered, kGroupCheck}) {
            EXPECT_TRUE(type.states[state].passive) << id << " " << state;
            EXPECT_GT(type.states[state].madMS, 0.0f) << id << " " << state;
        }
        // These are judged by duration, which a slowness of 0 would bring down to 0 for an active
        // state.
        for (int state : {kGroupDeciding, kGroupEating, kGroupScoring, kGroupLeaving, kGroupDitching})
            EXPECT_GT(type.states[state].durationMS, 0.0f) << id << " " << state;
    }

    TPowerups powerups;
    powerups.Load(Shipped());
    std::set<std::string> names;
    for (const TPowerup& powerup : powerups.GetPowerups()) {
        names.insert(powerup.name.CStr());
        EXPECT_FALSE(powerup.levels.empty()) << powerup.name.CStr();
    }
    // Comparing whole sets catches an extra or renamed power-up as well as a missing one.
    EXPECT_EQ(names, (std::set<std::string>{"shoes", "stereo", "maitred", "oven", "drinks", "podium"}));
}

TEST_F(ShippedData, CareerLevelsRiseAndFitTheirLayouts)
{
    const std::set<std::string> types = GroupTypeIds();
    TXmlNode document;
    document.ParseString(Shipped().Read(kCareerFile).CStr());
    TLevel level(kLevelModeCareer, Shipped());
    int stage = 0;
    int levelsSeen = 0;
    for (const TXmlChild& stageNode : ListChildren(Path(&document, {"careerMode", "stages"}))) {
        int index = 0;
        // Starts again at 0 for each stage, so goals must rise within a stage but may drop at the
        // start of the next.
        int previousGoal = 0;
        for (const TXmlChild& levelNode : ListChildren(stageNode.node->FindChild("levels"))) {
            // The level is loaded by position while the loop walks the same file's nodes, so stage
            // and index must advance with every node, or the loaded goals and the node's layout
            // would belong to different levels.
            level.Load(stage, index);
            const std::string where = std::to_string(stage) + "-" + std::to_string(index);
            EXPECT_GT(level.GetGoal(), previousGoal) << where;
            EXPECT_GT(level.GetExpertGoal(), level.GetGoal()) << where;
            EXPECT_FALSE(level.GetIntroText().IsEmpty()) << where;
            EXPECT_TRUE(IsSafeDataName(level.GetDoodle())) << where;
            previousGoal = level.GetGoal();
            // The largest table decides, as a group sits at one table: four customers need a table
            // with at least four seats.
            const int seats = Largest(TableSeats(levelNode.node->GetAttribute("layoutFile")));
            EXPECT_GE(seats, 2) << where;
            for (const TXmlChild& group : ListChildren(levelNode.node->FindChild("groups"))) {
                EXPECT_EQ(types.count(group.node->GetAttribute("groupType").CStr()), 1u) << where;
                // A randomGroup lists no customers and is counted as 3; other groups count the
                // children of customerIDs.
                const size_t count = group.name == "randomGroup" ? 3 : group.node->FindChild("customerIDs")->ChildCount();
                EXPECT_GE(count, 1u) << where;
                EXPECT_LE(static_cast<int>(count), seats) << where;
            }
            ++index;
            ++levelsSeen;
        }
        ++stage;
    }
    // Without these minimums an empty or misnamed list would skip the loops above and pass.
    EXPECT_GE(stage, 2);
    EXPECT_GE(levelsSeen, 8);
}

TEST_F(ShippedData, EndlessDifficultiesGrowOneTableAtATime)
{
    const std::set<std::string> types = GroupTypeIds();
    TXmlNode document;
    document.ParseString(Shipped().Read(kEndlessFile).CStr());
    TXmlNode* levels = Path(&document, {"endlessMode", "endlessStages", "endlessStage", "endlessLevels"});
    const std::vector<TXmlChild> difficulties = ListChildren(levels);
    // Stops the test on a different count, as the code below loads exactly the indexes 0 to 2.
    ASSERT_EQ(difficulties.size(), 3u);
    for (const TXmlChild& difficulty : difficulties) {
        std::vector<int> seats = TableSeats(difficulty.node->GetAttribute("layoutFile"));
        // Only the starting layout is tested for size; the upgrades are compared by their number
        // of tables.
        EXPECT_GE(Largest(seats), kRandomGroupMinCustomers + kRandomGroupExtraCustomers - 1);
        for (const TXmlChild& upgrade : ListChildren(difficulty.node->FindChild("tableUpgrades"))) {
            const std::vector<int> more = TableSeats(upgrade.node->GetText());
            EXPECT_EQ(more.size(), seats.size() + 1) << upgrade.node->GetText().CStr();
            // Each upgrade is measured against the one before it, not the start: from 4 tables the
            // chain must go 5, 6, 7.
            seats = more;
        }
        const std::vector<TXmlChild> subLevels = ListChildren(difficulty.node->FindChild("subLevels"));
        EXPECT_FALSE(subLevels.empty());
        for (const TXmlChild& subLevel : subLevels) {
            EXPECT_GT(DataTextToInt(subLevel.node->GetAttribute("goal")), 0);
            for (const TXmlChild& group : ListChildren(subLevel.node->FindChild("randomGroups")))
                EXPECT_EQ(types.count(group.node->GetAttribute("groupType").CStr()), 1u);
        }
    }
    TLevel level(kLevelModeEndless, Shipped());
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        level.Load(0, difficulty);
        EXPECT_GT(level.GetGoal(), 0);
        EXPECT_EQ(level.GetStarCount(), kDefaultStars);
        // An upgrade must be on offer straight after loading, before any table has been added.
        EXPECT_TRUE(level.HasTableUpgrade());
    }
}

// The chooser's every restaurant is a stage of both modes: a missing stage is a level without
// customers that never ends.
TEST_F(ShippedData, EveryRestaurantOfTheChooserHasLevelsInBothModes)
{
    TLevel career(kLevelModeCareer, Shipped());
    TLevel endless(kLevelModeEndless, Shipped());
    for (int restaurant = 0; restaurant < ChooseRestaurant::kRestaurantCount; ++restaurant) {
        for (int difficulty = 0; difficulty < 3; ++difficulty) {
            // The second number is a level index in career mode and a difficulty in endless mode,
            // so each career stage needs at least three levels with a goal.
            career.Load(restaurant, difficulty);
            EXPECT_GT(career.GetGoal(), 0) << restaurant << " " << difficulty;
            endless.Load(restaurant, difficulty);
            EXPECT_GT(endless.GetGoal(), 0) << restaurant << " " << difficulty;
        }
    }
}

TEST_F(ShippedData, EveryLayoutKeepsItsTablesInsideTheGrid)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("assets/layouts")) {
        // The layout loader takes a bare name, so the folder and the extension are taken off.
        const std::string name = entry.path().stem().string();
        TLayout layout;
        layout.Load(name.c_str(), Shipped());
        for (int row = 0; row < kLayoutRows; ++row) {
            for (int column = 0; column < kLayoutColumns; ++column) {
                // A tall table may be drawn as a column of digits: its top one places it.
                const char cell = layout.GetCell(row, column);
                // Compares with the cell above, so a '4' drawn in rows 9 to 11 is tested at row 9
                // only. The row > 0 test keeps the lookup inside the grid.
                if (row > 0 && layout.GetCell(row - 1, column) == cell)
                    continue;
                if (cell == '4') {
                    EXPECT_LE(row, 11) << name;
                }
                // A '6' has to start at least one row higher than the lowest row allowed for a
                // '4'.
                if (cell == '6') {
                    EXPECT_LE(row, 10) << name;
                }
            }
        }
        EXPECT_FALSE(TableSeats(name.c_str()).empty()) << name;
        ++files;
    }
    // Guards against a nearly empty folder, where the loop would check little or nothing and still
    // pass.
    EXPECT_GE(files, 5);
}
