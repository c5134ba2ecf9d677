/*
 * Drives the restaurant's stations and the cook by hand: a test puts items in the waitress's
 * hands, sends her to a station through Arrive and moves time on with Update calls of chosen
 * lengths. The cart and the ticket station reach the counter through SetPlateList, so that call
 * has to come before an arrival that should start cooking. Stations report to the shared tutorial,
 * which some tests first walk forward to the step they need. Most durations lie just short of or
 * just past a limit, so changing a time given to a station means working out the steps after it
 * again.
 */
#include <gtest/gtest.h>

#include "actorfixtures.h"

#include "sim/cook.h"
#include "sim/dishcart.h"
#include "sim/drinkstation.h"
#include "sim/foodplate.h"
#include "sim/podium.h"
#include "sim/ticketstation.h"

using namespace fixtures;

namespace {

// GoogleTest builds a new fixture for each test, so items in hand, busy plates and tutorial
// progress do not carry over.
struct StationsTest : ::testing::Test {
    TRestaurantPieces pieces;
    // Refers into pieces, so pieces has to stay declared above it.
    TWaitress& waitress = pieces.waitress;
    // Stations hold on to this list's address after SetPlateList. They are locals of the test
    // bodies, so they are gone before the fixture destroys the list.
    TFoodPlateList plates;

    StationsTest()
    {
        // The plate test's tick counts are built on this cooking time of 2 s.
        CreateFoodPlates(plates, 2.0f);
    }
    // True means the arrival did something; false means the station refused it or the waitress had
    // nothing for it.
    bool Arrive(TStation& station) { return station.OnWaitressArrive(waitress, pieces.scoreKeeper, pieces.tutorial); }
    int BusyPlates() const
    {
        int busy = 0;
        for (const auto& plate : plates)
            busy += plate->IsBusy() ? 1 : 0;
        return busy;
    }
};

} // namespace

TEST_F(StationsTest, TheCounterHoldsTwentyPlatesAtFourPlaces)
{
    ASSERT_EQ(plates.size(), static_cast<size_t>(kFoodPlateCount));
    const int xs[] = {390, 440, 490, 540};
    // The places are filled in turn: i % 4 puts plates 0, 4 and 8 at x 390 and plate 5 at x 440.
    for (size_t i = 0; i < plates.size(); ++i) {
        TIntPoint point;
        plates[i]->GetPosition(point);
        EXPECT_EQ(point.x, xs[i % 4]) << i;
        EXPECT_EQ(point.y, kFoodPlateY);
    }
}

TEST_F(StationsTest, TheDishCartTakesEverythingInOneArrivalAndEmptiesWhenFull)
{
    TDishCart cart(kDishCartX, kDishCartY);
    waitress.TakeItem(kItemDishes, 1);
    waitress.TakeItem(kItemDrinks, 3);
    ASSERT_TRUE(Arrive(cart));
    EXPECT_EQ(waitress.GetItemCount(), 0);
    EXPECT_EQ(cart.GetItemCount(), 2);
    EXPECT_EQ(cart.GetFrame(), kDishCartFullFrame);
    // 0.6 + 0.3 = 0.9 s leaves the full cart as it is; the next 0.2 s makes 1.1 s and empties it.
    cart.Update(0.6f, waitress);
    cart.Update(0.3f, waitress);
    EXPECT_EQ(cart.GetItemCount(), 2);
    cart.Update(0.2f, waitress);
    EXPECT_EQ(cart.GetItemCount(), 0);
    EXPECT_EQ(cart.GetFrame(), kDishCartEmptyFrame);

    waitress.TakeItem(kItemDishes, 1);
    ASSERT_TRUE(Arrive(cart));
    for (int i = 0; i < 10; ++i)
        cart.Update(1.0f, waitress);
    EXPECT_EQ(cart.GetFrame(), kDishCartOneItemFrame);  // a single item stays
    EXPECT_FALSE(Arrive(cart));  // nothing to drop
}

TEST_F(StationsTest, FoodDroppedAtTheCartIsCookedAgain)
{
    TDishCart cart(kDishCartX, kDishCartY);
    cart.SetPlateList(&plates);
    // With plate 0 taken by table 9, the dropped food has to go to the next free plate, 1, and
    // keep its own table number, 3.
    plates[0]->StartCooking(9);
    waitress.TakeItem(kItemFood, 3);
    ASSERT_TRUE(Arrive(cart));
    EXPECT_TRUE(plates[1]->IsCooking());
    EXPECT_EQ(plates[1]->GetTableNumber(), 3);
}

TEST_F(StationsTest, TheTicketStationHandsInEveryOrderAndKeepsWhatNoPlateCanTake)
{
    TTicketStation tickets;
    tickets.SetPlateList(&plates);
    pieces.tutorial.SetActive(true);
    // Timed steps need more than 2 s, so 2.5 s passes one in a single update. Other steps get
    // their own event, with table 0 standing in where any key will do. The loop ends only because
    // every pass moves the tutorial on.
    while (pieces.tutorial.GetCurrentStep() < 19) {
        const TTutorialStep& step = pieces.tutorial.GetStep(pieces.tutorial.GetCurrentStep());
        if (step.kind == kTutorialTimed)
            pieces.tutorial.Update(2.5f);
        else
            pieces.tutorial.OnEvent(step.kind, step.key == kTutorialAnyKey ? 0 : step.key);
    }
    // The orders are for tables 0 and 1 and go to plates 0 and 1 in that order, in a single
    // arrival.
    waitress.TakeItem(kItemOrder, 0);
    waitress.TakeItem(kItemOrder, 1);
    ASSERT_TRUE(Arrive(tickets));
    EXPECT_EQ(BusyPlates(), 2);
    EXPECT_EQ(plates[1]->GetTableNumber(), 1);
    EXPECT_EQ(pieces.tutorial.GetCurrentStep(), 20);  // the first order passed step 19
    EXPECT_TRUE(pieces.tutorial.GetStep(22).done);    // the second one came early for step 22
    EXPECT_FALSE(Arrive(tickets));  // no order in hand

    // Occupies the whole counter, the two plates already busy included, so the next order finds no
    // room.
    for (const auto& plate : plates)
        plate->StartCooking(5);
    waitress.TakeItem(kItemOrder, 2);
    EXPECT_FALSE(Arrive(tickets));
    EXPECT_TRUE(waitress.HasItem(kItemOrder, 2));  // kept until a plate is free
    // Plate 7 is now the one free plate, so the kept order for table 2 can land nowhere else.
    plates[7]->Cancel();
    ASSERT_TRUE(Arrive(tickets));
    EXPECT_EQ(plates[7]->GetTableNumber(), 2);
}

TEST_F(StationsTest, TheDrinkStationRefillsAndRefusesWhileRefilling)
{
    TDrinkStation drinks;
    EXPECT_FALSE(drinks.HitTest({kDrinkStationX, kDrinkStationY}, pieces.tutorial));  // disabled
    // Time spent disabled does not count towards a refill.
    drinks.Update(10.0f);
    EXPECT_FALSE(drinks.IsReady());
    drinks.Enable(3.0f, 2);
    // 2.0 s of the 3 s refill is too early; 1.5 s more makes 3.5 s and the drinks are ready.
    drinks.Update(2.0f);
    EXPECT_FALSE(Arrive(drinks));  // refilling
    drinks.Update(1.5f);
    ASSERT_TRUE(drinks.IsReady());
    waitress.TakeItem(kItemOrder, 0);
    waitress.TakeItem(kItemOrder, 1);
    EXPECT_FALSE(Arrive(drinks));  // both hands full
    waitress.RemoveItem(kItemOrder, 0);
    ASSERT_TRUE(Arrive(drinks));
    // Key -1 matches drinks of any value. The value returned is the 2 that was given to Enable.
    EXPECT_EQ(waitress.RemoveItem(kItemDrinks, -1), 2);
    EXPECT_FALSE(drinks.IsReady());
    // Taking the drinks starts a new 3 s refill, and 2.9 s falls just short of it.
    drinks.Update(2.9f);
    EXPECT_FALSE(drinks.IsReady());
}

TEST_F(StationsTest, ThePodiumCheersEveryGroupOncePerCycle)
{
    TPodium podium;
    EXPECT_FALSE(Arrive(podium));  // disabled
    // The times are 2 s of charging, 1 s of effect and 0.5 s of delay before it; the last number
    // is the hearts each group gains.
    podium.Enable(2.0f, 1.0f, 0.5f, 2);
    TGroupList groups;
    groups.push_back(MakeGroup({0}));
    TCustomerGroup* first = groups.back().get();
    // Kept out of the list until the delay is already running. The raw pointer stays good after
    // the move, since moving a unique_ptr leaves the group where it is.
    auto owned = MakeGroup({1});
    TCustomerGroup* second = owned.get();
    ASSERT_TRUE(Arrive(podium));
    podium.Update(0.3f, groups);
    ASSERT_TRUE(Arrive(podium));  // waiting: the delay starts again
    // 0.6 s since the first arrival would be past the 0.5 s delay, but only 0.3 s has passed since
    // the second one.
    podium.Update(0.3f, groups);
    EXPECT_TRUE(podium.IsWaiting());
    groups.push_back(std::move(owned));
    // Now 0.6 s after the restart. The hearts go to the groups in the list at this moment, so the
    // late one gets its 2 as well.
    podium.Update(0.3f, groups);
    EXPECT_TRUE(podium.IsActive());
    EXPECT_EQ(first->GetHearts(), kInitialHearts + 2);
    EXPECT_EQ(second->GetHearts(), kInitialHearts + 2);
    podium.Update(1.1f, groups);
    ASSERT_TRUE(podium.IsCharging());
    EXPECT_FALSE(Arrive(podium));  // refused while charging
    podium.Update(2.1f, groups);
    EXPECT_TRUE(podium.IsWaiting());  // repeats
    podium.Update(0.6f, groups);
    EXPECT_EQ(first->GetHearts(), kInitialHearts + 4);

    podium.StopEffect();
    EXPECT_FALSE(podium.IsActive());
    podium.Update(2.1f, groups);
    podium.Update(0.1f, groups);
    EXPECT_FALSE(podium.IsWaiting());  // the cycle ran out and does not start again
    EXPECT_EQ(first->GetHearts(), kInitialHearts + 4);
}

TEST_F(StationsTest, APlateReportsReadyFoodOnceAndIsPickedUpIntoAFreeHand)
{
    pieces.tutorial.SetActive(true);
    while (pieces.tutorial.GetCurrentStep() < 6) {
        const TTutorialStep& step = pieces.tutorial.GetStep(pieces.tutorial.GetCurrentStep());
        pieces.tutorial.OnEvent(step.kind, step.key);
    }
    TFoodPlate& plate = *plates[0];
    plate.StartCooking(1);
    // 99 ticks of 0.02 s make 1.98 s, just under the 2 s. The next tick of 0.021 s goes past the
    // limit by 1 ms, so float rounding in the sum cannot hold the plate back.
    for (int tick = 0; tick < 99; ++tick)
        plate.Update(0.02f, pieces.tutorial);
    EXPECT_TRUE(plate.IsCooking());
    EXPECT_FALSE(Arrive(plate));  // not ready yet
    plate.Update(0.021f, pieces.tutorial);
    EXPECT_TRUE(plate.IsReady());
    EXPECT_EQ(pieces.tutorial.GetCurrentStep(), 7);
    plate.Update(0.02f, pieces.tutorial);
    EXPECT_EQ(pieces.tutorial.GetCurrentStep(), 7);  // reported once

    waitress.TakeItem(kItemDishes, 0);
    waitress.TakeItem(kItemDishes, 1);
    EXPECT_FALSE(Arrive(plate));  // both hands full
    waitress.RemoveItem(kItemDishes, 0);
    ASSERT_TRUE(Arrive(plate));
    EXPECT_TRUE(waitress.HasItem(kItemFood, 1));
    EXPECT_FALSE(plate.IsBusy());
    EXPECT_EQ(pieces.tutorial.GetCurrentStep(), 8);
    EXPECT_FALSE(plate.HitTest({390, 148}, pieces.tutorial));  // only a ready plate can be clicked
}

TEST_F(StationsTest, TheCookFadesInWhileAnythingCooksAndOutOverHalfASecond)
{
    TCook cook;
    cook.Update(0.1f, plates);
    EXPECT_EQ(cook.GetFade(), 0.0f);
    plates[3]->StartCooking(0);
    cook.Update(0.3f, plates);
    EXPECT_TRUE(cook.IsCooking());
    // 0.6 s of cooking ends at exactly 1: the fade is capped there.
    cook.Update(0.3f, plates);
    EXPECT_EQ(cook.GetFade(), 1.0f);
    plates[3]->Cancel();
    // 0.25 s is half of the 0.5 s fade-out, so 1 falls to 0.5.
    cook.Update(0.25f, plates);
    EXPECT_NEAR(cook.GetFade(), 0.5f, 1e-6f);
    cook.Update(0.25f, plates);
    EXPECT_EQ(cook.GetFade(), 0.0f);
    cook.Draw();  // nothing to draw at fade 0
}
