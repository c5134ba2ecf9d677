/*
 * Drives a waitress through her hands, her queue of stations, her facing, her reset and her speed
 * setting. The fixture tests act on the waitress inside a fresh set of restaurant pieces: they
 * queue stations that record arrivals, advance time with Update or Walk, then read back visits,
 * positions and facing. Stations are queued by address and are served by later updates, so they
 * have to stay alive while the walk runs. Time moves only through Update, which makes the results
 * independent of the real clock.
 */
#include "sim/waitress.h"

#include <gtest/gtest.h>

#include "actorfixtures.h"

using namespace fixtures;

namespace {

struct WaitressTest : ::testing::Test {
    TRestaurantPieces pieces;
    // Refers into pieces, which therefore has to be declared first.
    TWaitress& waitress = pieces.waitress;

    // Ticks until she has nothing queued (at most the seconds); the number of true returns.
    int Walk(float seconds)
    {
        int served = 0;
        // 10 seconds allow 1000 ticks of 0.01; the limit ends the loop even if the queue never
        // drains.
        for (int tick = 0; tick < static_cast<int>(seconds * 100.0f) && !waitress.GetQueue().empty(); ++tick)
            served += waitress.Update(0.01f, pieces.scoreKeeper, pieces.tutorial) ? 1 : 0;
        return served;
    }
};

} // namespace

TEST_F(WaitressTest, HandsFillInSlotOrderAndAThirdItemIsRefused)
{
    EXPECT_EQ(waitress.GetSpeed(), 300.0f);
    EXPECT_TRUE(waitress.TakeItem(kItemFood, 2));
    EXPECT_TRUE(waitress.TakeItem(kItemDrinks, 5));
    EXPECT_FALSE(waitress.TakeItem(kItemOrder, 1));
    EXPECT_EQ(waitress.GetHand(0).kind, kItemFood);
    EXPECT_EQ(waitress.GetHand(1).kind, kItemDrinks);

    // The result is the removed item's value. Hand 0 is now free while hand 1 still holds the
    // drinks, so the dishes must go into the first free hand, not after the last item.
    EXPECT_EQ(waitress.RemoveItem(kItemFood, 2), 2);  // served from the first hand
    EXPECT_TRUE(waitress.TakeItem(kItemDishes, 0));
    EXPECT_EQ(waitress.GetHand(0).kind, kItemDishes);
    EXPECT_EQ(waitress.GetItemCount(), 2);
}

TEST_F(WaitressTest, RemoveMatchesKindAndValueOrAnyValue)
{
    waitress.TakeItem(kItemOrder, 3);
    waitress.TakeItem(kItemOrder, 7);
    // As an argument -1 matches any value of that kind; as a result it means nothing was removed.
    EXPECT_EQ(waitress.RemoveItem(kItemFood, -1), -1);
    EXPECT_EQ(waitress.RemoveItem(kItemOrder, 5), -1);
    EXPECT_FALSE(waitress.HasItem(kItemOrder, 5));
    EXPECT_TRUE(waitress.HasItem(kItemOrder, 7));
    EXPECT_EQ(waitress.RemoveItem(kItemOrder, -1), 3);
    EXPECT_EQ(waitress.RemoveItem(kItemOrder, -1), 7);
    EXPECT_EQ(waitress.GetItemCount(), 0);
    EXPECT_EQ(waitress.RemoveItem(kItemNone, -1), -1);  // an empty hand is never a match
}

TEST_F(WaitressTest, ServesHerQueueInOrderAndReportsWhenMoreRemain)
{
    TRecordingStation below(300, 300);
    TRecordingStation left(200, 300);
    waitress.QueueStation(&below);
    waitress.QueueStation(&left);
    waitress.QueueStation(&below);
    EXPECT_TRUE(waitress.IsQueued(&left));
    EXPECT_EQ(Walk(10.0f), 2);  // two arrivals with more to come, then the last one
    EXPECT_EQ(below.visits, 2);
    EXPECT_EQ(left.visits, 1);
    EXPECT_FLOAT_EQ(below.arrivals[0].y, 300.0f);
    EXPECT_FLOAT_EQ(left.arrivals[0].x, 200.0f);
    EXPECT_FALSE(waitress.IsQueued(&below));
    EXPECT_EQ(waitress.GetFacing(), kFacingForward);  // standing again
}

TEST_F(WaitressTest, ARefusingStationEmptiesTheQueue)
{
    TRecordingStation refusing(300, 250, false);
    TRecordingStation next(400, 250);
    waitress.QueueStation(&refusing);
    waitress.QueueStation(&next);
    // A refused arrival does not count as served, and the station queued behind it is dropped
    // unvisited.
    EXPECT_EQ(Walk(10.0f), 0);
    EXPECT_EQ(refusing.visits, 1);
    EXPECT_EQ(next.visits, 0);
    EXPECT_TRUE(waitress.GetQueue().empty());
}

TEST_F(WaitressTest, StationsAboveTheLineAreApproachedOnIt)
{
    TRecordingStation high(500, 100);
    waitress.QueueStation(&high);
    Walk(10.0f);
    ASSERT_EQ(high.visits, 1);
    EXPECT_FLOAT_EQ(high.arrivals[0].x, 500.0f);
    EXPECT_FLOAT_EQ(high.arrivals[0].y, static_cast<float>(kWaitressMinY));
}

TEST_F(WaitressTest, FacingFollowsTheDirectionWithVerticalMovesWinning)
{
    TRecordingStation down(300, 400);
    waitress.QueueStation(&down);
    waitress.Update(0.01f, pieces.scoreKeeper, pieces.tutorial);
    EXPECT_EQ(waitress.GetFacing(), kFacingForward);
    // Finishes this leg first, so the next one starts from the lower station and leads upwards.
    Walk(10.0f);

    TRecordingStation up(300, 200);
    waitress.QueueStation(&up);
    waitress.Update(0.01f, pieces.scoreKeeper, pieces.tutorial);
    EXPECT_EQ(waitress.GetFacing(), kFacingBackward);
    Walk(10.0f);

    // Shares its y with the station just reached, so the move has no vertical part and the
    // sideways facing can show.
    TRecordingStation leftward(100, 200);
    waitress.QueueStation(&leftward);
    waitress.Update(0.01f, pieces.scoreKeeper, pieces.tutorial);
    EXPECT_EQ(waitress.GetFacing(), kFacingLeft);
}

TEST_F(WaitressTest, ResetEmptiesHandsAndQueueAndRestoresSpeed)
{
    TRecordingStation station(300, 300);
    waitress.TakeItem(kItemOrder, 1);
    waitress.SetSpeedMultiplier(2.0f);
    waitress.QueueStation(&station);
    waitress.Update(0.1f, pieces.scoreKeeper, pieces.tutorial);
    waitress.Reset();
    EXPECT_EQ(waitress.GetItemCount(), 0);
    EXPECT_TRUE(waitress.GetQueue().empty());
    EXPECT_EQ(waitress.GetSpeedMultiplier(), 1.0f);
    EXPECT_EQ(waitress.GetX(), kWaitressStartX);
    EXPECT_EQ(waitress.GetY(), kWaitressStartY);
}

TEST(WaitressSpeed, ComesFromTheSettingsWithADefault)
{
    // Without the globalConfig element the speed falls back to 300.
    TSettings missing("<other/>");
    EXPECT_EQ(TWaitress(missing).GetSpeed(), 300.0f);
    TSettings set("<globalConfig waiterSpeed=\"212.5\"/>");
    EXPECT_EQ(TWaitress(set).GetSpeed(), 212.5f);
}

TEST_F(WaitressTest, EveryEntryOfAStationQueuedManyTimesIsServed)
{
    TRecordingStation station(300, 250);
    // Repeated entries are not merged: four arrivals follow, and the last leaves nothing queued,
    // so Walk counts 3.
    for (int i = 0; i < 4; ++i)
        waitress.QueueStation(&station);
    EXPECT_EQ(Walk(10.0f), 3);
    EXPECT_EQ(station.visits, 4);
}
