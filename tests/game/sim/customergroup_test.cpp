/*
 * Runs customer groups through their states in small time steps and compares hearts, state, tip
 * and seats with values worked out from the fixture's known times. MakeGroup starts a group in the
 * queue with six hearts and all multipliers at 1. After changing a multiplier, a test calls
 * RecomputeInterval or enters a new state before it reads the interval. Update moves the timers
 * and returns false once the group is gone, which is how the tests see a group leave.
 */
#include "sim/customergroup.h"

#include <gtest/gtest.h>

#include "actorfixtures.h"

#include "data/customerconfig.h"
#include "sim/customer.h"

#include <climits>
#include <string>

using namespace fixtures;

namespace {

// Gives each test its own score keeper and tutorial, which every Update call needs, so coins and
// tutorial state never carry over between tests.
struct CustomerGroupTest : ::testing::Test {
    TRestaurantPieces pieces;

    // Ticks in 10 ms steps for the seconds; false as soon as the group is gone.
    bool Run(TCustomerGroup& group, float seconds)
    {
        // Half a tick is added before the cut to int, so a product that lands just under a whole
        // number still gives the full count: 2.05 s is 205 ticks.
        for (int tick = 0; tick < static_cast<int>(seconds * 100.0f + 0.5f); ++tick) {
            if (!group.Update(0.01f, pieces.scoreKeeper, pieces.tutorial))
                return false;
        }
        return true;
    }
};

} // namespace

TEST_F(CustomerGroupTest, AQueuedGroupLosesAHeartPerIntervalAndWalksOutAtZero)
{
    auto group = MakeGroup({0, 1});
    // Waiting costs a heart per second in the fixture; the multiplier of 2 stretches that to 2 s.
    group->SetMaitredMultiplier(2.0f);
    group->RecomputeInterval();
    EXPECT_FLOAT_EQ(group->GetInterval(), 2.0f);
    EXPECT_EQ(group->GetHearts(), kInitialHearts);
    // The extra 0.05 s carries the run past the 2 s mark even if the summed ticks fall slightly
    // short of it.
    ASSERT_TRUE(Run(*group, 2.05f));
    EXPECT_EQ(group->GetHearts(), 5);
    EXPECT_EQ(group->GetQueueMood(), 0);
    ASSERT_TRUE(Run(*group, 2.0f));
    EXPECT_EQ(group->GetHearts(), 4);
    EXPECT_EQ(group->GetQueueMood(), 1);
    // Now 10.15 s in all: hearts went at 2, 4, 6, 8 and 10 s, which leaves 6 - 5 = 1. The next one
    // goes at 12 s, inside the last run, and a queued group is then gone at once.
    ASSERT_TRUE(Run(*group, 6.1f));
    EXPECT_EQ(group->GetHearts(), 1);
    EXPECT_EQ(group->GetQueueMood(), 2);
    EXPECT_FALSE(Run(*group, 2.1f));
}

TEST_F(CustomerGroupTest, ASeatedGroupDitchesAndIsGoneAfterTheDitchingInterval)
{
    auto group = MakeGroup({2});
    // Being ready costs a heart per second, so five are lost by 5.05 s and the sixth at 6 s.
    group->SetState(kGroupReady, true);
    ASSERT_TRUE(Run(*group, 5.05f));
    EXPECT_EQ(group->GetHearts(), 1);
    // At zero hearts a seated group is not removed straight away: Update still returns true while
    // the 0.5 s of ditching runs.
    ASSERT_TRUE(Run(*group, 1.05f));
    EXPECT_EQ(group->GetState(), kGroupDitching);
    EXPECT_FALSE(Run(*group, 0.6f));
    // The setting is a positive 50; the group hands it out negated, ready to be added to a score.
    EXPECT_EQ(group->GetLeavePenalty(), -50);
}

TEST_F(CustomerGroupTest, HeartsAreCappedAtTen)
{
    auto group = MakeGroup({0});
    group->AddHearts(3);
    EXPECT_EQ(group->GetHearts(), 9);
    // 9 + 5 would be 14, so this step meets the cap from below and the next one starts on it.
    group->AddHearts(5);
    EXPECT_EQ(group->GetHearts(), kMaxHearts);
    group->AddHearts(1);
    EXPECT_EQ(group->GetHearts(), kMaxHearts);
}

TEST_F(CustomerGroupTest, EarlyServiceEarnsTimeMoodButLeavingTheQueueNever)
{
    auto group = MakeGroup({0});
    group->SetState(kGroupDeciding, true);  // out of the queue at once: no bonus
    EXPECT_EQ(group->GetHearts(), kInitialHearts);

    group->SetState(kGroupReady, true);
    group->SetStereoMultiplier(3.0f);  // stretches the state, not the bonus window
    group->RecomputeInterval();
    EXPECT_FLOAT_EQ(group->GetInterval(), 3.0f);
    // 0.4 s is inside the 0.5 s bonus window, so the group earns the two hearts of timeMood.
    ASSERT_TRUE(Run(*group, 0.4f));
    group->SetState(kGroupOrdered, true);
    EXPECT_EQ(group->GetHearts(), kInitialHearts + 2);

    // 0.6 s is past the window of 0.5 s but well inside 1.5 s. If the multiplier of 3 stretched
    // the window too, this change would earn hearts and the check below would fail.
    ASSERT_TRUE(Run(*group, 0.6f));
    group->SetState(kGroupEating, true);  // too late
    EXPECT_EQ(group->GetHearts(), kInitialHearts + 2);

    auto tutored = MakeGroup({0});
    // The second argument says whether leaving a state early may earn hearts. With false even an
    // immediate change earns none.
    tutored->SetState(kGroupReady, false);
    tutored->SetState(kGroupOrdered, false);  // no bonus while the tutorial runs
    EXPECT_EQ(tutored->GetHearts(), kInitialHearts);
}

TEST_F(CustomerGroupTest, TheFloorOfMinMsAppliesAfterEveryMultiplier)
{
    TGroupType type = GroupType();
    // 100 ms x 0.5 is 50 ms, which the floor lifts to 300 ms. With the floor applied before the
    // multiplier the result would be 150 ms.
    type.minMS = 300.0f;
    type.states[kGroupEating].durationMS = 100.0f;
    auto group = MakeGroup({0}, type);
    group->SetTimeMultiplier(0.5f);
    group->SetState(kGroupEating, true);
    EXPECT_FLOAT_EQ(group->GetInterval(), 0.3f);
    ASSERT_TRUE(Run(*group, 0.29f));
    EXPECT_EQ(group->GetState(), kGroupEating);
    ASSERT_TRUE(Run(*group, 0.02f));
    EXPECT_EQ(group->GetState(), kGroupCheck);
}

TEST_F(CustomerGroupTest, TimedStatesRunThroughToTheTipAndReportToTheTutorial)
{
    // The active tutorial stops the loss of hearts but not the timed states, which still move on
    // by themselves.
    pieces.tutorial.SetActive(true);
    auto group = MakeGroup({0, 1, 2});
    group->SetState(kGroupDeciding, false);
    ASSERT_TRUE(Run(*group, 1.01f));
    EXPECT_EQ(group->GetState(), kGroupReady);
    group->SetState(kGroupEating, false);
    EXPECT_FLOAT_EQ(group->GetStateProgress(), 0.0f);
    ASSERT_TRUE(Run(*group, 1.0f));
    EXPECT_NEAR(group->GetStateProgress(), 0.5f, 0.01f);
    ASSERT_TRUE(Run(*group, 1.01f));
    EXPECT_EQ(group->GetState(), kGroupCheck);
    EXPECT_EQ(group->GetStateProgress(), 0.0f);  // the check has no duration
    // Without the tutorial five seconds at the check would cost five of the six hearts.
    ASSERT_TRUE(Run(*group, 5.0f));
    EXPECT_EQ(group->GetHearts(), kInitialHearts);  // the tutorial never costs hearts
    group->SetState(kGroupScoring, false);
    // The coin is made when scoring ends, so the run has to pass the 0.5 s of that state before
    // the list is read.
    ASSERT_TRUE(Run(*group, 0.51f));
    EXPECT_EQ(group->GetState(), kGroupLeaving);
    ASSERT_EQ(pieces.scoreKeeper.GetCoins().size(), 1u);
    // The sum is 30: 6 x 2 and the 3 left over from 6 x 0.5 make 15 for the hearts, and three
    // customers at a base tip of 5 make another 15.
    EXPECT_EQ(pieces.scoreKeeper.GetCoins().front().tip, 6 * 2 + 3 * 5 + 3);  // 6 hearts x 2.5, truncated
    EXPECT_FALSE(Run(*group, 0.6f));
}

TEST_F(CustomerGroupTest, DrinksHoldTheTimersAndAddTheirHeartsWhenFinished)
{
    auto group = MakeGroup({0, 1});
    group->SetState(kGroupOrdered, true);
    ASSERT_TRUE(Run(*group, 0.5f));
    group->StartDrinks(3);
    EXPECT_TRUE(group->AreDrinksPending());
    // One long step is enough: there are no animation files here, so the drinks count as finished
    // in the first update, which pays out the three hearts.
    ASSERT_TRUE(group->Update(0.7f, pieces.scoreKeeper, pieces.tutorial));
    EXPECT_FALSE(group->AreDrinksPending());
    EXPECT_EQ(group->GetHearts(), kInitialHearts + 3);
    // The timer stands at 0.5 + 0.45 = 0.95 s, just short of a lost heart. Had the 0.7 s counted,
    // it would be at 1.65 s and one heart would be gone. The next 0.1 s takes it past 1 s.
    ASSERT_TRUE(Run(*group, 0.45f));
    EXPECT_EQ(group->GetHearts(), kInitialHearts + 3);  // the 0.7 s of drinking did not count
    ASSERT_TRUE(Run(*group, 0.1f));
    EXPECT_EQ(group->GetHearts(), kInitialHearts + 2);
}

TEST_F(CustomerGroupTest, TipAndPenaltyAreTruncated)
{
    auto group = MakeGroup({0, 1, 2});
    // Six hearts give a whole 30, so a seventh is added to get a fraction that can be cut off.
    group->AddHearts(1);
    EXPECT_EQ(group->GetTip(), 32);  // 7 x 2.5 + 3 x 5 = 32.5
}

// Values of customer.xml beyond the int range (or not numbers at all) saturate: the tip, the
// penalty and the hearts a group earns stay in range.
TEST_F(CustomerGroupTest, OutOfRangeTipsPenaltiesAndMoodsSaturate)
{
    struct TCase {
        const char* value;
        int tip, penalty;
    };
    // The penalty is negated, so its limits are the reverse of the tip's: a huge setting gives the
    // largest tip and the lowest penalty. Something that is not a number counts as 0.
    for (const TCase& c : {TCase{"1e12", INT_MAX, INT_MIN}, TCase{"-1e12", INT_MIN, INT_MAX}, TCase{"1e40", INT_MAX, INT_MIN},
                           TCase{"nan", 0, 0}}) {
        SCOPED_TRACE(c.value);
        const std::string text = std::string("<customerConfig><groupDefaults leavePenalty=\"") + c.value +
                                 "\" moodTip=\"" + c.value + "\" baseTip=\"" + c.value + "\" timeMood=\"" + c.value +
                                 "\" colorMood=\"" + c.value + "\"/></customerConfig>";
        TCustomerConfig config(text.c_str());
        // The state times stay those of the fixture, and only the values under test are taken from
        // the parsed text.
        TGroupType type = GroupType();
        const TGroupType read = config.GetGroupType(TString("any"));
        type.leavePenalty = read.leavePenalty;
        type.moodTip = read.moodTip;
        type.baseTip = read.baseTip;
        type.timeMood = read.timeMood;
        auto group = MakeGroup({0, 1}, type);
        EXPECT_EQ(group->GetLeavePenalty(), c.penalty);
        EXPECT_EQ(group->GetTip(), c.tip);
        group->SetState(kGroupReady, true);
        group->SetState(kGroupOrdered, true);  // left within the happy time: timeMood hearts
        EXPECT_GE(group->GetHearts(), 0);
        EXPECT_LE(group->GetHearts(), 10);
        // Added to a count above zero this would overflow an int, so the cap must hold without
        // forming that sum.
        group->AddHearts(INT_MAX);
        EXPECT_EQ(group->GetHearts(), 10);
    }
}

TEST_F(CustomerGroupTest, TheGrabbedCustomerSitsNearestTheMouseAndTheOthersFollow)
{
    auto table = MakeTable(2, 4, {5, 5, 5, 5});
    auto group = MakeGroup({0, 1, 2});
    group->MoveTo({100, 300});
    const TCustomer* grabbed = group->GetCustomers()[1].get();
    ASSERT_TRUE(group->FindCustomerAt({100, 300}));  // everyone stands on the queue point
    // With all three on one point the first in the list is picked.
    EXPECT_EQ(group->GetHoveredCustomer(), group->GetCustomers()[0].get());
    EXPECT_FALSE(group->FindCustomerAt({10, 10}));
    EXPECT_EQ(group->GetHoveredCustomer(), group->GetCustomers()[0].get());  // kept
    group->ClearRollover();

    // Hover the second customer alone.
    group->PlaceAtTable({0, 0}, *table);
    group->MoveTo({100, 300});
    // Moves this one customer 50 px aside without walking, so that a hit at the new point can only
    // be his.
    const_cast<TCustomer*>(grabbed)->SetTarget({150, 300}, false, false);
    ASSERT_TRUE(group->FindCustomerAt({150, 300}));
    ASSERT_EQ(group->GetHoveredCustomer(), grabbed);

    // The mouse is a few pixels off chair 3, so the hovered customer takes that chair. The others
    // follow in list order, with both lists wrapping round: customer 2 gets chair 0, customer 0
    // gets chair 1, and chair 2 stays free.
    group->PlaceAtTable({table->GetChairs()[3]->GetX() - 3, table->GetChairs()[3]->GetY() + 2}, *table);
    EXPECT_TRUE(group->IsAtTable());
    EXPECT_EQ(group->GetTableNumber(), 2);
    EXPECT_EQ(grabbed->GetSeat(), 3);
    EXPECT_EQ(group->GetCustomers()[2]->GetSeat(), 0);
    EXPECT_EQ(group->GetCustomers()[0]->GetSeat(), 1);
    for (int seat = 0; seat < 4; ++seat)
        EXPECT_EQ(table->GetChairs()[seat]->IsTaken(), seat != 2) << seat;
    // The first placement is instant, and seated customers show the seated pose.
    EXPECT_EQ(grabbed->GetX(), static_cast<float>(table->GetChairs()[3]->GetX()));
    EXPECT_EQ(grabbed->GetState(), kGroupOrdered);
    EXPECT_EQ(group->GetHeartRow().y, table->GetHeartPoint().y);

    // Moving to a point takes the group off its table again: the pose goes back to waiting, and
    // the hearts sit above the new point instead of at the table's own anchor.
    group->MoveTo({100, 300});
    EXPECT_FALSE(group->IsAtTable());
    EXPECT_EQ(grabbed->GetState(), kGroupWaiting);
    EXPECT_EQ(group->GetHeartRow().y, 300 - kHeartRowRise);
}
