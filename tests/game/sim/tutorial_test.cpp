#include "sim/tutorial.h"

#include <gtest/gtest.h>

namespace {

// Feeds the current step's own event until the tutorial reaches the step (or stops).
void AdvanceTo(TTutorial& tutorial, int step)
{
    while (tutorial.IsActive() && tutorial.GetCurrentStep() < step) {
        const TTutorialStep& current = tutorial.GetStep(tutorial.GetCurrentStep());
        if (current.kind == kTutorialTimed)
            tutorial.Update(2.5f);
        else
            tutorial.OnEvent(current.kind, current.key == kTutorialAnyKey ? 0 : current.key);
    }
}

struct TutorialTest : ::testing::Test {
    TTutorial tutorial;
    void SetUp() override { tutorial.SetActive(true); }
};

} // namespace

TEST_F(TutorialTest, OnlyTableServiceStepsAreGatedBeforeTheFirstPickUp)
{
    AdvanceTo(tutorial, 1);
    for (int kind : {kTutorialOrderHandedIn, kTutorialFoodPickedUp, kTutorialDishesToCart, kTutorialGroupLeft})
        EXPECT_TRUE(tutorial.Allows(kind, 1)) << kind;
    for (int kind : {kTutorialTakeOrder, kTutorialServeFood, kTutorialTakeCheck, kTutorialClearTable})
        EXPECT_FALSE(tutorial.Allows(kind, 1)) << kind;
}

TEST_F(TutorialTest, GroupsMoveOnlyWhenAskedAndSitOnlyAtTheNamedTable)
{
    EXPECT_FALSE(tutorial.CanDragGroups());  // step 0 waits for a group to arrive
    AdvanceTo(tutorial, 1);
    EXPECT_TRUE(tutorial.CanDragGroups());
    AdvanceTo(tutorial, 2);
    EXPECT_TRUE(tutorial.CanDragGroups());
    EXPECT_FALSE(tutorial.CanSeatAt(0));
    EXPECT_TRUE(tutorial.CanSeatAt(1));
    tutorial.OnEvent(kTutorialSeatGroup, 0);  // the wrong table does not count
    EXPECT_EQ(tutorial.GetCurrentStep(), 2);
    tutorial.OnEvent(kTutorialSeatGroup, 1);
    EXPECT_EQ(tutorial.GetCurrentStep(), 3);
    EXPECT_FALSE(tutorial.CanDragGroups());
    AdvanceTo(tutorial, 15);
    EXPECT_TRUE(tutorial.CanSeatAt(0));  // any table
}

TEST_F(TutorialTest, TakingAnOrderNeedsTheStepOfThatTable)
{
    AdvanceTo(tutorial, 4);
    EXPECT_FALSE(tutorial.Allows(kTutorialTakeOrder, 0));
    EXPECT_TRUE(tutorial.Allows(kTutorialTakeOrder, 1));
    AdvanceTo(tutorial, 18);
    EXPECT_TRUE(tutorial.Allows(kTutorialTakeOrder, 0));
    EXPECT_FALSE(tutorial.Allows(kTutorialTakeOrder, 1));
    EXPECT_FALSE(tutorial.Allows(kTutorialServeFood, 0));
    AdvanceTo(tutorial, 26);
    EXPECT_TRUE(tutorial.Allows(kTutorialServeFood, 0));
}

TEST_F(TutorialTest, ClearingIsAllowedWhileTheGroupLeavesOrTheTableIsCleared)
{
    AdvanceTo(tutorial, 11);  // waits for the group to leave
    EXPECT_TRUE(tutorial.Allows(kTutorialClearTable, 1));
    AdvanceTo(tutorial, 13);
    EXPECT_FALSE(tutorial.Allows(kTutorialClearTable, 1));
}

TEST_F(TutorialTest, EarlyEventsMarkTheFirstLaterStepOnly)
{
    AdvanceTo(tutorial, 23);  // food of table 1
    tutorial.OnEvent(kTutorialFoodPickedUp, 0);  // marks step 24 only
    tutorial.OnEvent(kTutorialFoodPickedUp, 0);  // step 24 again: step 25 still waits
    tutorial.OnEvent(kTutorialFoodReady, 1);
    EXPECT_EQ(tutorial.GetCurrentStep(), 25);

    TTutorial other;
    other.SetActive(true);
    AdvanceTo(other, 3);
    other.OnEvent(kTutorialTakeOrder, 1);
    other.OnEvent(kTutorialOrderHandedIn, 1);
    other.OnEvent(kTutorialReadyToOrder, 1);
    EXPECT_EQ(other.GetCurrentStep(), 6);  // steps 4 and 5 had already happened
    other.OnEvent(kTutorialGroupArrived, -1);  // matches no step: ignored
    EXPECT_EQ(other.GetCurrentStep(), 6);
}

TEST_F(TutorialTest, TimedStepsPassAfterTwoSeconds)
{
    AdvanceTo(tutorial, 14);
    ASSERT_EQ(tutorial.GetCurrentStep(), 14);
    tutorial.Update(1.0f);
    tutorial.Update(1.0f);
    EXPECT_EQ(tutorial.GetCurrentStep(), 14);  // not more than 2 s yet
    tutorial.Update(0.01f);
    EXPECT_EQ(tutorial.GetCurrentStep(), 15);
    tutorial.Update(5.0f);  // a step of another kind never passes by time
    EXPECT_EQ(tutorial.GetCurrentStep(), 15);
}

TEST_F(TutorialTest, EndsAfterTheLastStepAndLiftsEveryRestriction)
{
    AdvanceTo(tutorial, 36);
    ASSERT_TRUE(tutorial.IsActive());
    tutorial.Update(2.5f);
    EXPECT_FALSE(tutorial.IsActive());
    EXPECT_EQ(tutorial.GetCurrentStep(), kTutorialStepCount);
    EXPECT_TRUE(tutorial.Allows(kTutorialServeFood, 3));
    EXPECT_TRUE(tutorial.Allows(kTutorialTakeOrder, 3));
    EXPECT_TRUE(tutorial.CanDragGroups());
    EXPECT_TRUE(tutorial.CanSeatAt(5));
    tutorial.OnEvent(kTutorialGroupArrived, -1);  // nothing happens once it has ended
    tutorial.Update(3.0f);
    tutorial.Draw();
    EXPECT_FALSE(tutorial.IsActive());
}

TEST(Tutorial, InactiveAllowsEverythingAndIgnoresEvents)
{
    TTutorial tutorial;
    tutorial.OnEvent(kTutorialGroupArrived, -1);
    EXPECT_EQ(tutorial.GetCurrentStep(), 0);
    EXPECT_TRUE(tutorial.Allows(kTutorialClearTable, 0));
    EXPECT_TRUE(tutorial.CanDragGroups());
}
