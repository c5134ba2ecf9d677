#include "sim/customer.h"

#include <gtest/gtest.h>

TEST(Customer, PlacedWithoutWalkingTakesPointAndFacingAtOnce)
{
    TCustomer customer(1, "customers/test");
    customer.SetTarget({100, 200}, true, false);
    EXPECT_EQ(customer.GetX(), 100.0f);
    EXPECT_EQ(customer.GetY(), 200.0f);
    EXPECT_TRUE(customer.IsFacing());
    EXPECT_FALSE(customer.Update(0.02f));  // already there
}

TEST(Customer, WalkingTurnsHalfwayToTheTarget)
{
    TCustomer customer(0, "customers/test");
    customer.SetTarget({100, 0}, false, false);
    customer.SetTarget({300, 0}, true, true);
    while (customer.Update(0.01f)) {
        EXPECT_EQ(customer.IsFacing(), customer.GetX() > 200.0f) << customer.GetX();
    }
    EXPECT_EQ(customer.GetX(), 300.0f);
    EXPECT_TRUE(customer.IsFacing());
}

TEST(Customer, StepsFourteenPixelsPerTickOnEachAxisAndSnaps)
{
    TCustomer customer(7, "customers/test");  // an unknown colour uses the red folder
    customer.SetTarget({0, 0}, false, false);
    customer.SetTarget({30, -20}, false, true);
    const float expected[][2] = {{14, -14}, {28, -20}, {30, -20}};
    for (const auto& point : expected) {
        ASSERT_TRUE(customer.Update(0.02f));
        EXPECT_FLOAT_EQ(customer.GetX(), point[0]);
        EXPECT_FLOAT_EQ(customer.GetY(), point[1]);
    }
    EXPECT_FALSE(customer.Update(0.02f));
}

TEST(Customer, FinishedDrinksAndAngerCloudsEndInUpdate)
{
    // Without animation files every one-shot animation has already ended.
    TCustomer customer(2, "customers/test");
    customer.SetState(3);
    customer.Drink();
    customer.SetAngry(false);
    EXPECT_TRUE(customer.IsDrinking());
    EXPECT_TRUE(customer.IsAngry());
    customer.Update(0.02f);
    EXPECT_FALSE(customer.IsDrinking());
    EXPECT_FALSE(customer.IsAngry());
    EXPECT_EQ(customer.GetState(), 3);
}

// Food served while the customer drinks: the eating pose takes over, and the drink is over with it
// (else its group, waiting for every drink to end, would eat for ever).
TEST(Customer, ANewStateEndsADrink)
{
    TCustomer customer(2, "customers/test");
    customer.SetState(3);
    customer.Drink();
    ASSERT_TRUE(customer.IsDrinking());
    customer.SetState(4);
    EXPECT_FALSE(customer.IsDrinking());
}

TEST(Customer, RolloverLeavesForTheStateAndTheMood)
{
    TCustomer customer(3, "customers/test");
    customer.SetMood(2);
    customer.SetRollover(true);
    customer.SetMood(1);  // remembered while the rollover shows
    EXPECT_TRUE(customer.HasRollover());
    customer.SetRollover(false);
    EXPECT_FALSE(customer.HasRollover());
    EXPECT_EQ(customer.GetMood(), 1);
    EXPECT_EQ(customer.GetState(), 0);
}
