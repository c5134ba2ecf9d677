// The auto-player's parts: its pace, its command line, its lines and stall rule, and its floor
// choices on a real restaurant over the shipped data and art, each choice played as the input
// it stands for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/actorfixtures.h"
#include "sim/shippedplatform.h"
#include "sim/shippedrestaurant.h"

#include "data/datafiles.h"
#include "sim/customer.h"
#include "sim/restaurant.h"

#include "options.h"
#include "pacing.h"
#include "report.h"
#include "strategy.h"

using namespace fixtures;

namespace {

// A change is answered no sooner than 0.4 s after it shows, and only while it still shows; a
// second action waits 0.7 s after the first.
TEST(AutoplayPacing, ReactionTimeAndActionGap)
{
    TPacing pacing;
    const uint64_t a = ChangeKey(1, 7, 0);
    const uint64_t b = ChangeKey(1, 7, 1);  // the same thing in another state is another change
    EXPECT_NE(a, b);
    pacing.See(10.0, {a});
    EXPECT_FALSE(pacing.HasReacted(10.39, a));
    EXPECT_TRUE(pacing.HasReacted(10.4, a));
    EXPECT_FALSE(pacing.HasReacted(10.4, b)) << "never seen";
    pacing.See(10.5, {b});
    pacing.See(10.6, {a, b});
    EXPECT_FALSE(pacing.HasReacted(10.9, a)) << "it went and came back: it shows anew";
    EXPECT_TRUE(pacing.HasReacted(10.9, b));

    EXPECT_TRUE(pacing.CanAct(0.0)) << "the first action waits for nothing";
    pacing.Acted(20.0);
    EXPECT_FALSE(pacing.CanAct(20.69));
    EXPECT_TRUE(pacing.CanAct(20.7));
    pacing.Forget();
    EXPECT_FALSE(pacing.HasReacted(30.0, b));
    EXPECT_FALSE(pacing.CanAct(20.5)) << "a new screen keeps the gap";
}

TEST(AutoplayOptions, CommandLines)
{
    struct TCase {
        std::vector<std::string> arguments;
        bool valid;
        int mode;
        int restaurant;
        int difficulty;
        uint32_t seed;
    };
    const TCase cases[] = {
        {{"--career", "1"}, true, kAutoplayCareer, 1, 0, 1},
        {{"--career", "5", "--seed", "42"}, true, kAutoplayCareer, 5, 0, 42},
        {{"--seed", "7", "--endless", "hard"}, true, kAutoplayEndless, 1, 2, 7},
        {{"--endless", "medium", "--memory"}, true, kAutoplayEndless, 1, 1, 1},
        {{"--minutes", "30"}, true, kAutoplayMinutes, 1, 0, 1},
        {{"--career", "0"}, false, 0, 0, 0, 0},
        {{"--career", "6"}, false, 0, 0, 0, 0},
        {{"--career", "-1"}, false, 0, 0, 0, 0},
        {{"--career"}, false, 0, 0, 0, 0},
        {{"--endless", "Easy"}, false, 0, 0, 0, 0},
        {{"--minutes", "0"}, false, 0, 0, 0, 0},
        {{"--minutes", "1.5"}, false, 0, 0, 0, 0},
        {{"--seed", "4294967296", "--career", "1"}, false, 0, 0, 0, 0},
        {{"--career", "1", "--endless", "easy"}, false, 0, 0, 0, 0},
        {{"--seed", "3"}, false, 0, 0, 0, 0},
        {{}, false, 0, 0, 0, 0},
        {{"career", "1"}, false, 0, 0, 0, 0},
    };
    for (const TCase& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments)
            line += argument + " ";
        SCOPED_TRACE(line);
        TAutoplayOptions options;
        std::string error;
        ASSERT_EQ(ParseAutoplayOptions(c.arguments, &options, &error), c.valid) << error;
        if (!c.valid) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.mode, c.mode);
        EXPECT_EQ(options.restaurant, c.restaurant);
        EXPECT_EQ(options.difficulty, c.difficulty);
        EXPECT_EQ(options.seed, c.seed);
    }
}

TEST(AutoplayReport, LinesAndTheStallRule)
{
    TCareerLevelResult level;
    level.restaurant = 1;
    level.level = 3;
    level.won = true;
    level.score = 990;
    level.goal = 950;
    level.expert = 1425;
    level.served = 8;
    level.lost = 2;
    level.seconds = 104.98;
    EXPECT_EQ(CareerLine(level), "career 1 level 3: won score 990 goal 950 expert 1425 served 8 lost 2 time 104");
    level.won = false;
    EXPECT_EQ(CareerLine(level).substr(0, 23), "career 1 level 3: lost ");
    TEndlessResult shift;
    shift.difficulty = "hard";
    shift.score = 1802;
    shift.served = 7;
    shift.lost = 3;
    shift.seconds = 74.2;
    EXPECT_EQ(EndlessLine(shift), "endless hard: over score 1802 served 7 lost 3 time 74");

    TStallWatch watch;
    EXPECT_FALSE(watch.IsStalled(1000.0)) << "nothing watched yet";
    watch.Observe(0.0, 1);
    watch.Observe(59.9, 1);
    EXPECT_FALSE(watch.IsStalled(59.9));
    watch.Observe(60.0, 2);
    EXPECT_FALSE(watch.IsStalled(119.9)) << "a change restarts the minute";
    EXPECT_TRUE(watch.IsStalled(120.0));
}

class AutoplayFloor : public ::testing::Test {
protected:
    // The shipped first endless level (no tutorial to gate the input), playing.
    void SetUp() override
    {
        restaurant = StartShippedRestaurant(kLevelModeEndless, files, settings, host);
        restaurant->ResetStars();
        restaurant->Pause(false);
        for (int i = 0; i < 100 && restaurant->GetPhase().phase != kPhasePlaying; ++i) {
            gShippedNow += 16;
            restaurant->Tick();
        }
        ASSERT_EQ(restaurant->GetPhase().phase, kPhasePlaying);
        ASSERT_TRUE(restaurant->GetGroups().empty());
    }
    // A waiting group of the shipped regulars in the given colours.
    TCustomerGroup& Wait(std::vector<int> colours)
    {
        TGroupType type = GroupType();
        std::strcpy(type.graphicType, "regular");
        TCustomerGroup& group = restaurant->AddWaitingGroup(MakeGroup(std::move(colours), type));
        restaurant->LayoutQueue();
        return group;
    }
    // The action as the player makes it: press, move, release.
    void Play(const TFloorAction& action)
    {
        restaurant->MouseMove(action.from);
        restaurant->MouseDown(action.from);
        restaurant->MouseMove(action.to);
        restaurant->MouseUp();
    }

    TShippedPlatform shipped{"autoplay-floor"};  // declared first: it outlives the restaurant
    TDataFiles files = TDataFiles::FromSettings(QF_RUNTIME_DIR "/", "");
    TSettings settings{kGlobalSettings};
    TRestaurantHost host;
    std::unique_ptr<TRestaurant> restaurant;
    TFloorStrategy strategy;
};

// The front group goes first, to the free table with the fewest seats that takes it; played as a
// drag, the choice seats it there. A group too big for every free table lets the next one by.
TEST_F(AutoplayFloor, TheLongestWaitingGroupIsDraggedToTheBestFittingTable)
{
    TCustomerGroup& first = Wait({0, 1});
    Wait({2});
    const TTable* best = BestTable(*restaurant, {0, 1});
    ASSERT_NE(best, nullptr);
    for (const auto& table : restaurant->GetTables()) {
        if (table->GetSeatCount() >= 2) {
            EXPECT_LE(best->GetSeatCount(), table->GetSeatCount()) << "the fewest seats that take two";
        }
    }
    std::vector<TFloorAction> actions = strategy.Choose(*restaurant);
    ASSERT_FALSE(actions.empty());
    ASSERT_EQ(actions.front().kind, kFloorDrag);
    Play(actions.front());
    EXPECT_EQ(best->GetGroup(), &first);

    EXPECT_EQ(BestTable(*restaurant, std::vector<int>(kMaxGroupSize, 0)), nullptr) << "no table seats eight";
    Play(strategy.Choose(*restaurant).front());  // the group of one behind it
    ASSERT_TRUE(restaurant->GetGroups().empty());
    const TCustomerGroup& eight = Wait(std::vector<int>(kMaxGroupSize, 0));
    const TCustomerGroup& last = Wait({3});
    actions = strategy.Choose(*restaurant);
    ASSERT_FALSE(actions.empty());
    Play(actions.front());
    EXPECT_TRUE(last.IsAtTable()) << "the group behind the one no table takes sits down";
    EXPECT_FALSE(eight.IsAtTable());
}

// Each step of the service, chosen and played as a click, sends the waitress to the right
// station: the check first, then the order to take, then the ticket station with the order.
TEST_F(AutoplayFloor, ServiceClicksSendTheWaitressWhereTheStepIs)
{
    Wait({0, 1});
    Play(strategy.Choose(*restaurant).front());
    Wait({0});
    Play(strategy.Choose(*restaurant).front());
    std::vector<const TTable*> seated;
    for (const auto& table : restaurant->GetTables()) {
        if (table->GetGroup() != nullptr)
            seated.push_back(table.get());
    }
    ASSERT_EQ(seated.size(), 2u);
    seated[0]->GetGroup()->SetState(kGroupReady, false);
    seated[1]->GetGroup()->SetState(kGroupCheck, false);

    auto clickAndExpect = [&](const TStation* station) {
        std::vector<TFloorAction> actions = strategy.Choose(*restaurant);
        ASSERT_FALSE(actions.empty());
        ASSERT_EQ(actions.front().kind, kFloorClick);
        const size_t queued = restaurant->GetWaitress().GetQueue().size();
        Play(actions.front());
        ASSERT_EQ(restaurant->GetWaitress().GetQueue().size(), queued + 1);
        EXPECT_EQ(restaurant->GetWaitress().GetQueue().back(), station);
    };
    clickAndExpect(seated[1]);  // the check
    clickAndExpect(seated[0]);  // the order
    EXPECT_EQ(PlanHands(*restaurant).orders, 1) << "the order will be in her hand";
    EXPECT_EQ(PlanHands(*restaurant).Free(), 1);
    EXPECT_TRUE(strategy.Choose(*restaurant).empty()) << "two stations queued: she has enough to do";
}

}  // namespace

namespace {

// The shipped data as the auto-player measured it: restaurant 1's career goals rise from level
// to level up to its last level, and an endless shift starts slower the easier it is.
TEST(AutoplayShippedData, CareerGoalsRiseAndEndlessArrivalsFollowTheDifficulty)
{
    TShippedPlatform shipped{"autoplay-data"};
    const TDataFiles files = TDataFiles::FromSettings(QF_RUNTIME_DIR "/", "");
    TLevel career(kLevelModeCareer, files);
    career.Load(0, 0);
    int levels = 1;
    for (int goal = career.GetGoal(); !career.IsLastLevel(); ++levels) {
        career.NextLevel();
        EXPECT_GT(career.GetGoal(), goal) << "level " << levels + 1;
        goal = career.GetGoal();
    }
    EXPECT_EQ(levels, 5);

    struct TQueue : TGroupQueue {
        void AddGroup(const TGroupArrival&) override {}
        void SetTimeMultiplier(float) override {}
    } queue;
    float gap = 1e9f;
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        TLevel endless(kLevelModeEndless, files);
        endless.Load(0, difficulty);
        endless.Begin();
        // The gap after the first arrival, the shift's opening pace.
        for (int tick = 0; tick < 1000 && !endless.Update(0.1f, queue); ++tick) {
        }
        EXPECT_GT(endless.GetNextGroupDelay(), 0.0f);
        EXPECT_LT(endless.GetNextGroupDelay(), gap) << DifficultyName(difficulty);
        gap = endless.GetNextGroupDelay();
    }
}

}  // namespace
