/*
 * Runs a TLevel through career and endless play and checks its goals, texts, group arrivals,
 * speed-ups and table layouts. A level built from config text already holds its first level; Begin
 * starts the customer queue, and calls to Update with a time step then push due groups into a
 * TFakeQueue, whose recorded arrivals the tests inspect. After a Restart the tests call Begin
 * again before expecting groups. Layouts are read from enciphered files in a scratch folder.
 */
#include "gametestfiles.h"

#include "sim/level.h"

#include "sys/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps copies of what Update hands over, so a test can look at an arrival after the level has
// moved on. Setting holding makes HoldsArrivals return true, which keeps due groups outside.
struct TFakeQueue : TGroupQueue {
    void AddGroup(const TGroupArrival& arrival) override { groups.push_back(arrival); }
    void SetTimeMultiplier(float multiplier) override { multipliers.push_back(multiplier); }
    bool HoldsArrivals() const override { return holding; }
    std::vector<TGroupArrival> groups;
    bool holding = false;
    std::vector<float> multipliers;
};

// Only vip is a known type here, so groups of type none or plain in the levels below fall back to
// the defaults and get the graphic plain.
const char kCustomers[] = R"(<customerConfig><groupDefaults graphicType="plain" patience="1" slowness="1"/>
<groupTypes><t id="vip" graphicType="vip"/></groupTypes></customerConfig>)";

// Load counts stages and levels from 0. The first diner_stage holds level 0, an element that is no
// level, and level 1 with file names that climb out of their folder. Since other_stage is passed
// over, Load(1, n) means the second diner_stage, where level2 lacks the underscore and y_level3
// therefore has index 1.
const char kCareer[] = R"(<careerMode><stages>
<diner_stage><levels>
  <diner_level1 minimumTip="500" bonusGoal="800" layoutFile="first" bgState="3" doodle="heart">
    <text><intro>Hello there</intro><succeed>Well done</succeed><fail>Try again</fail></text>
    <groups>
      <group queueTimeMS="2000" groupType="vip"><customerIDs><c>red</c><c>blue</c></customerIDs></group>
      <group queueTimeMS="5000" groupType="none">
        <customerIDs><c>green</c><c>yellow</c><c>purple</c><c>red</c><c>blue</c>
                     <c>green</c><c>yellow</c><c>purple</c><c>red</c><c>blue</c></customerIDs></group>
      <group queueTimeMS="3000"><customerIDs><c>pink</c><c>Red</c></customerIDs></group>
    </groups>
  </diner_level1>
  <notes/>
  <diner_level2 minimumTip="900" bonusGoal="1200" layoutFile="../second" doodle="../../secret"/>
</levels></diner_stage>
<other_stage/>
<diner_stage><levels><x_level1 minimumTip="1"/><level2 minimumTip="2"/><y_level3 minimumTip="3"/></levels></diner_stage>
</stages></careerMode>)";

// The multiplier starts at 1.0 and drops by 0.1 every 30 s until 0.5. The sub-level goals 100, 0
// and 250 give a first goal, one to skip and one to repeat.
const char kEndless[] = R"(<endlessMode><endlessStages><endlessStage numStars="5"><endlessLevels>
  <endlessLevel numStars="0" difficultyIncreaseMS="30000" startingTimeMultiplier="1.0" timeMultiplierDecrease="0.1"
                timeMultiplierMinimum="0.5" layoutFile="first">
    <text><intro>Endless</intro></text>
    <tableUpgrades><u>second</u><u>third</u></tableUpgrades>
    <subLevels>
      <subLevel goal="100"><randomGroups>
        <randomGroup frequency="1" queueTimeMS="1000" groupType="vip"/>
        <randomGroup frequency="0" queueTimeMS="1000" groupType="never"/>
        <randomGroup frequency="1" queueTimeMS="1000" groupType="plain"/>
      </randomGroups></subLevel>
      <subLevel goal="0"/>
      <subLevel goal="250"/>
    </subLevels>
  </endlessLevel>
  <endlessLevel numStars="2"/>
</endlessLevels></endlessStage></endlessStages></endlessMode>)";

// Ticks of dt until a group arrives; -1 when none comes within limit ticks.
int TicksUntilArrival(TLevel& level, TFakeQueue& queue, float dt, int limit = 100000)
{
    // Update returns true on the tick that lets a group in, and that tick is included in the
    // count.
    for (int tick = 1; tick <= limit; ++tick) {
        if (level.Update(dt, queue))
            return tick;
    }
    return -1;
}

} // namespace

TEST(Level, CareerGroupsArriveOnScheduleWithTheirColours)
{
    TLevel level(kLevelModeCareer, kCareer, kCustomers);
    EXPECT_EQ(level.GetGoal(), 500);
    EXPECT_EQ(level.GetExpertGoal(), 800);
    // The sum of the three queue times, 2 + 5 + 3 s; the third counts although its group never
    // arrives.
    EXPECT_FLOAT_EQ(level.GetLevelLength(), 10.0f);
    EXPECT_EQ(level.GetStarCount(), kDefaultStars);
    level.Begin();
    EXPECT_FALSE(level.IsQueueEmpty());

    TFakeQueue queue;
    // Strictly more than the delay: 2 s of 0.5 s ticks is not yet enough.
    EXPECT_EQ(TicksUntilArrival(level, queue, 0.5f), 5);
    ASSERT_EQ(queue.groups.size(), 1u);
    EXPECT_EQ(queue.groups[0].count, 2);
    EXPECT_EQ(queue.groups[0].colours[0], 0);
    EXPECT_EQ(queue.groups[0].colours[1], 1);
    EXPECT_STREQ(queue.groups[0].type.graphicType, "vip");
    // The delay starts from zero after an arrival: ten ticks reach 5 s and the eleventh passes it.
    // Carrying over the 0.5 s by which the first group was late would give 10.
    EXPECT_EQ(TicksUntilArrival(level, queue, 0.5f), 11);

    // Ten colour words make a group of eight; the unknown type takes the defaults.
    ASSERT_EQ(queue.groups.size(), 2u);
    EXPECT_EQ(queue.groups[1].count, kMaxGroupCustomers);
    // The eighth word is purple, number 4; the last two words are dropped.
    EXPECT_EQ(queue.groups[1].colours[7], 4);
    EXPECT_STREQ(queue.groups[1].type.graphicType, "plain");

    // A group of unknown colour words is skipped when due, so the queue still runs out.
    EXPECT_EQ(TicksUntilArrival(level, queue, 0.5f, 100), -1);
    // Colour words are matched with their case, so Red is as unknown as pink.
    EXPECT_EQ(queue.groups.size(), 2u);
    EXPECT_TRUE(level.IsQueueEmpty());
}

// A group the queue holds back waits at the door however long, and its successor keeps its own
// delay from the moment it is let in.
TEST(Level, AHeldBackGroupComesOnTheFirstTickTheQueueTakesIt)
{
    TLevel level(kLevelModeCareer, kCareer, kCustomers);
    level.Begin();
    TFakeQueue queue;
    queue.holding = true;
    // 100 ticks are 50 s, far past the 2 s delay, yet the group is neither handed over nor
    // dropped.
    EXPECT_EQ(TicksUntilArrival(level, queue, 0.5f, 100), -1);
    EXPECT_TRUE(queue.groups.empty());
    EXPECT_FALSE(level.IsQueueEmpty());
    queue.holding = false;
    EXPECT_EQ(TicksUntilArrival(level, queue, 0.5f), 1);
    // The same eleven ticks as without holding: the 50 s at the door do not count towards the
    // second group's 5 s.
    EXPECT_EQ(TicksUntilArrival(level, queue, 0.5f), 11);
    EXPECT_EQ(queue.groups.size(), 2u);
}

TEST(Level, CareerTextsAndNextLevel)
{
    TLevel level(kLevelModeCareer, kCareer, kCustomers);
    EXPECT_EQ(level.GetIntroText(), "Hello there");
    EXPECT_EQ(level.GetResultText(true), "Well done");
    EXPECT_EQ(level.GetResultText(false), "Try again");
    EXPECT_EQ(level.GetDoodle(), "heart");
    EXPECT_EQ(level.GetBackgroundState(), 3);
    EXPECT_EQ(level.GetLevelNumberText(), "1");
    EXPECT_EQ(level.GetLevelTitleText(), "1 - 1");

    // The element after level 1 is not a level: level 1 is played again under the next number.
    EXPECT_TRUE(level.IsLastLevel());
    level.NextLevel();
    EXPECT_EQ(level.GetGoal(), 500);
    EXPECT_EQ(level.GetLevelTitleText(), "1 - 2");

    // Levels count only elements with "_level" after the first character; stages only diner_stage.
    level.Load(1, 1);
    EXPECT_EQ(level.GetGoal(), 3);
    EXPECT_TRUE(level.IsLastLevel());
    level.NextLevel();
    EXPECT_EQ(level.GetGoal(), 3);
    level.Load(1, 0);
    EXPECT_TRUE(level.IsLastLevel()) << "level2 is no level name";
    // The next element is no level, so x_level1 stays; y_level3 behind it is not looked for.
    level.NextLevel();
    EXPECT_EQ(level.GetGoal(), 1);

    // A missing stage or level: no groups, goals 0.
    level.Load(5, 0);
    // Begin on a level that was not found leaves an empty queue, so the level does not wait for
    // groups.
    level.Begin();
    EXPECT_TRUE(level.IsQueueEmpty());
    EXPECT_EQ(level.GetGoal(), 0);
    EXPECT_TRUE(level.GetIntroText().IsEmpty());
    EXPECT_EQ(level.GetBackgroundState(), 0);
}

TEST(Level, DoodleThatCouldLeaveItsFolderIsRefused)
{
    std::string text = kCareer;
    TLevel level(kLevelModeCareer, text.c_str(), kCustomers);
    // Index 1 is diner_level2, since notes is not counted. Its goal of 900 shows that the level
    // did load and only the doodle name was turned away.
    level.Load(0, 1);
    EXPECT_EQ(level.GetGoal(), 900);
    EXPECT_TRUE(level.GetDoodle().IsEmpty());
}

TEST(Level, EndlessFirstGroupAtOnceAndSpeedUps)
{
    TLevel level(kLevelModeEndless, kEndless, kCustomers);
    EXPECT_EQ(level.GetStarCount(), 5);  // the stage's; the level's 0 does not replace it
    EXPECT_EQ(level.GetGoal(), 100);
    EXPECT_EQ(level.GetExpertGoal(), 0);
    EXPECT_EQ(level.GetBackgroundState(), kEndlessBackgroundState);
    EXPECT_EQ(level.GetIntroText(), "Endless");
    level.Begin();
    TFakeQueue queue;
    // A tick of 16 ms is enough although the groups ask for 1 s: the first endless group does not
    // wait.
    EXPECT_TRUE(level.Update(0.016f, queue));
    ASSERT_EQ(queue.groups.size(), 1u);
    // The random groups list no customers in the config; their size comes out as 2 or 3.
    EXPECT_GE(queue.groups[0].count, 2);
    EXPECT_LE(queue.groups[0].count, 3);

    // Speed-ups every 30 s: 0.9, 0.8, ... down to 0.5 and no further.
    std::vector<float> seen;
    // 215 s hold seven intervals of 30 s with 5 s to spare, enough for the six speed-ups compared
    // below.
    for (int second = 0; second < 7 * 30 + 5; ++second) {
        level.Update(1.0f, queue);
    }
    ASSERT_GE(queue.multipliers.size(), 6u);
    // The second 0.5 means that the queue is still told of a speed-up at the minimum, with the
    // value held there.
    const float expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.5f};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(queue.multipliers[i], expected[i], 1e-5f) << i;
    EXPECT_NEAR(level.GetTimeMultiplier(), 0.5f, 1e-5f);
    EXPECT_NEAR(queue.groups.back().timeMultiplier, 0.5f, 1e-5f);

    // This level's own 2 is not 0, so it wins over the stage's 5.
    level.Load(0, 1);
    EXPECT_EQ(level.GetStarCount(), 2);
}

TEST(Level, RandomGroupsFollowTheirFrequencies)
{
    // A fixed seed makes the draws, and so the outcome, repeatable.
    sys::SeedRandom(12345);
    TLevel level(kLevelModeEndless, kEndless, kCustomers);
    level.Begin();
    TFakeQueue queue;
    // Ticks of 1.5 s exceed the 1 s queue time, so 2000 of them bring a large sample.
    for (int i = 0; i < 2000; ++i)
        level.Update(1.5f, queue);
    int vip = 0;
    int plain = 0;
    for (const TGroupArrival& group : queue.groups) {
        const std::string graphic = group.type.graphicType;
        vip += graphic == "vip";
        plain += graphic == "plain";
    }
    EXPECT_EQ(vip + plain, static_cast<int>(queue.groups.size()));  // frequency 0 never comes
    // For 2000 groups the share has a standard deviation of about 0.011, so 0.05 leaves wide room.
    // With no groups at all the division gives NaN, which fails the check as well.
    EXPECT_NEAR(static_cast<double>(vip) / queue.groups.size(), 0.5, 0.05);
}

TEST(Level, SubLevelGoalsAddUpAndRepeatTheLast)
{
    TLevel level(kLevelModeEndless, kEndless, kCustomers);
    EXPECT_EQ(level.GetGoal(), 100);
    EXPECT_TRUE(level.NextSubLevel());  // the sub-level of goal 0 is skipped
    // Goals are running totals: 100 + 250.
    EXPECT_EQ(level.GetGoal(), 350);
    EXPECT_TRUE(level.NextSubLevel());
    // The list is used up, so its last goal is added once more: 350 + 250.
    EXPECT_EQ(level.GetGoal(), 600);
    EXPECT_EQ(level.GetLevelNumberText(), "3");
    EXPECT_EQ(level.GetLevelTitleText(), "3");

    // A restart starts over on the first sub-level's goal at speed 1.
    level.Restart();
    EXPECT_EQ(level.GetGoal(), 100);
    EXPECT_EQ(level.GetLevelNumberText(), "1");
    EXPECT_FLOAT_EQ(level.GetTimeMultiplier(), 1.0f);
    EXPECT_TRUE(level.HasTableUpgrade());

    // Without any sub-level of a positive goal nothing advances.
    TLevel empty(kLevelModeEndless, "<endlessMode/>", kCustomers);
    EXPECT_FALSE(empty.NextSubLevel());
    EXPECT_EQ(empty.GetGoal(), 0);
    TLevel career(kLevelModeCareer, kCareer, kCustomers);
    // A career level has no sub-levels, and the refused call must leave its goal alone.
    EXPECT_FALSE(career.NextSubLevel());
    EXPECT_EQ(career.GetGoal(), 500);
}

TEST(Level, CareerRestartReplaysTheGroupsAndResetsMultipliers)
{
    TLevel level(kLevelModeCareer, kCareer, kCustomers);
    level.SetStereoMultiplier(1.3f);
    level.SetMaitredMultiplier(1.2f);
    level.Begin();
    TFakeQueue queue;
    EXPECT_EQ(TicksUntilArrival(level, queue, 0.5f), 5);
    EXPECT_FLOAT_EQ(queue.groups[0].stereoMultiplier, 1.3f);
    EXPECT_FLOAT_EQ(queue.groups[0].maitredMultiplier, 1.2f);
    level.Restart();
    level.Begin();
    EXPECT_EQ(TicksUntilArrival(level, queue, 0.5f), 5);
    // This is the first career group again, with 2 customers; the second one would have 8.
    EXPECT_EQ(queue.groups[1].count, 2);
    EXPECT_FLOAT_EQ(queue.groups[1].stereoMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(queue.groups[1].maitredMultiplier, 1.0f);
}

namespace {

// Builds a layout of kLayoutRows lines, 16 characters each, with dashes everywhere but in rows 4
// and 8.
std::string Rows(const char* row4, const char* row8)
{
    std::string out;
    for (int row = 0; row < kLayoutRows; ++row)
        out += std::string(row == 4 ? row4 : row == 8 ? row8 : "----------------") + "\n";
    return out;
}

} // namespace

TEST(Level, LayoutsAndTableUpgrades)
{
    TScratchFolder folder;
    // Each layout repeats the tables of the one before and adds one: a 2 in column 9, then a 4 in
    // row 8. Digits make tables; r and b do not, as the single table of the first layout shows.
    folder.WriteEnciphered("assets/layouts/first.txt", Rows("-r2b------------", "----------------"));
    folder.WriteEnciphered("assets/layouts/second.txt", Rows("-r2b-----2------", "----------------"));
    folder.WriteEnciphered("assets/layouts/third.txt", Rows("-r2b-----2------", "-4--------------"));
    folder.WriteEnciphered(kEndlessFile, kEndless);
    folder.WriteEnciphered(kCustomerConfigFile, kCustomers);
    {
        // The level, its customers and its layouts all read through the reader it was given.
        TLevel level(kLevelModeEndless, folder.Files());
        std::vector<TTablePlacement> tables = level.LayoutTables();
        ASSERT_EQ(tables.size(), 1u);
        // Captures tables by reference, so a table pushed later counts as present in the next
        // call.
        const auto there = [&](int x, int y) {
            return std::any_of(tables.begin(), tables.end(), [&](const TTablePlacement& t) { return t.x == x && t.y == y; });
        };

        std::vector<TTablePlacement> added = level.NextUpgradeTables(there);
        ASSERT_EQ(added.size(), 1u);
        // Columns are 35 apart starting at 180, so column 9 lies at 495.
        EXPECT_EQ(added[0].x, 180 + 35 * 9);
        tables.push_back(added[0]);

        // The upgrade's layout stays: its tables are the level's floor now.
        EXPECT_EQ(level.LayoutTables().size(), 2u);

        // The third layout has three tables, and two of them are there already.
        EXPECT_EQ(level.NextUpgradeTables(there).size(), 1u);
        EXPECT_FALSE(level.HasTableUpgrade());
        EXPECT_TRUE(level.NextUpgradeTables(there).empty());

        // A restart brings the level's own layout and upgrades back.
        level.Restart();
        EXPECT_TRUE(level.HasTableUpgrade());
        EXPECT_EQ(level.LayoutTables().size(), 1u);
    }

    // A layout name with a path in it loads nothing.
    TLevel career(kLevelModeCareer, kCareer, kCustomers, folder.Files());
    career.Load(0, 1);
    EXPECT_TRUE(career.LayoutTables().empty());
}
