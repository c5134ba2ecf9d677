/*
 * Plays tables through seating, service and departure without the rest of the restaurant. Seat
 * hands a group over to a table, Run lets time pass in small ticks, and Arrive stands for the
 * waitress reaching the table; what she holds and the state of the group decide what an arrival
 * does. The tests play the kitchen themselves by changing the items in her hands. Points, hearts
 * and chair colours are then checked against the sums the seating and service should give.
 */
#include "sim/table.h"

#include <gtest/gtest.h>

#include "actorfixtures.h"

using namespace fixtures;

namespace {

constexpr int kRed = 0;
constexpr int kBlue = 1;

struct TableTest : ::testing::Test {
    TRestaurantPieces pieces;
    // Stays empty: Update asks for a plate list, but here the food is put straight into the
    // waitress's hands.
    TFoodPlateList plates;

    // Seats a group of the colours at the table as the input does.
    TCustomerGroup* Seat(TTable& table, std::vector<int> colours)
    {
        // The table takes over the group, so the raw pointer returned is good only while the table
        // still holds it.
        std::unique_ptr<TCustomerGroup> owned = MakeGroup(colours);
        TCustomerGroup* group = owned.get();
        // The order follows a drag: the group is previewed, placed at the first chair's point,
        // then seated, and only then starts deciding. Seating clears the preview again.
        table.SetPreviewGroup(group);
        group->PlaceAtTable({table.GetChairs()[0]->GetX(), table.GetChairs()[0]->GetY()}, table);
        table.SeatGroup(std::move(owned), pieces.scoreKeeper);
        group->SetState(kGroupDeciding, !pieces.tutorial.IsActive());
        return group;
    }
    // Ticks the table in 10 ms steps; false as soon as an update returns false.
    bool Run(TTable& table, float seconds)
    {
        // Adding 0.5 rounds to the nearest tick. 1.01 s times 100 may come out slightly below 101
        // in float, and plain truncation would then lose the last tick.
        for (int tick = 0; tick < static_cast<int>(seconds * 100.0f + 0.5f); ++tick) {
            if (!table.Update(0.01f, pieces.waitress, plates, pieces.scoreKeeper, pieces.tutorial))
                return false;
        }
        return true;
    }
    bool Arrive(TTable& table) { return table.OnWaitressArrive(pieces.waitress, pieces.scoreKeeper, pieces.tutorial); }
};

} // namespace

TEST_F(TableTest, ChairsComeFromThePictureAndTheTableAlignsToThePathGrid)
{
    // Two colours for four seats: the chairs beyond the list start without a colour.
    auto table = MakeTable(0, 4, {kRed, kBlue}, 400, 405);
    EXPECT_EQ(table->GetKindSeatCount(), 4);
    EXPECT_EQ(table->GetSeatCount(), 4);
    EXPECT_EQ(table->GetChairs()[1]->GetColour(), kBlue);
    EXPECT_EQ(table->GetChairs()[2]->GetColour(), kChairNoColour);  // the layout named fewer colours
    EXPECT_TRUE(table->GetChairs()[0]->IsMirrored());
    EXPECT_FALSE(table->GetChairs()[1]->IsMirrored());
    EXPECT_EQ(table->GetPosition().y, 400);  // 405 - 30 - 20 = 355 moved up to 350
    // The layout's own y is kept beside the aligned one, 405 against 400.
    EXPECT_EQ(table->GetLayoutY(), 405);
    TIntPoint station;
    table->GetPosition(station);
    EXPECT_EQ(station.x, 400);
    EXPECT_EQ(station.y, 350);
    TIntPoint marker;
    table->GetMarkerPoint(marker);
    EXPECT_EQ(marker.y, 370);

    auto twoTop = MakeTable(1, 2, {}, 400, 400);
    const TTableShape four = TableShape(4);
    // A table of the two-seat kind with the four-seat shape: the shape, not the kind, sets the
    // number of seats.
    TTable extra(1, 2, {}, 400, 400, &four);
    EXPECT_EQ(extra.GetSeatCount(), 4);  // every chair anchor is a seat
    EXPECT_EQ(twoTop->GetSeatCount(), 2);
    EXPECT_EQ(extra.GetNearestSeat({460, 430}), 2);
    bool mirrored = true;
    // An index past the last chair is answered, not refused: the place has x 0, and scoring such a
    // chair gives false.
    EXPECT_EQ(extra.GetSeatPlace(9, mirrored).x, 0);  // past the last chair
    EXPECT_FALSE(extra.ScoreChair(9, kRed, pieces.scoreKeeper));
    // Without a shape there are no chairs, so no seat can be the nearest and the answer is -1.
    TTable bare(2, 2, {}, 0, 0, nullptr);
    EXPECT_EQ(bare.GetNearestSeat({0, 0}), -1);
}

TEST_F(TableTest, ChairColourChainsPayGrowingBonusesAndRepaint)
{
    auto table = MakeTable(0, 2, {kBlue, kChairNoColour});
    TChair& chair = *table->GetChairs()[0];
    // Each match pays its streak times 100: 100, 200, 300 and 300 again, for running totals of
    // 100, 300, 600 and 900.
    const int streaks[] = {1, 2, 3, 3};  // capped at maxChairBonusMultiplier 3
    int score = 0;
    for (int streak : streaks) {
        EXPECT_TRUE(table->ScoreChair(0, kBlue, pieces.scoreKeeper));
        EXPECT_EQ(chair.GetStreak(), streak);
        score += streak * 100;
        EXPECT_EQ(pieces.scoreKeeper.GetScore(), score);
    }
    // A mismatch repaints the chair in the new colour and sets its streak to 0, so the next red
    // customer starts again at 1.
    EXPECT_FALSE(table->ScoreChair(0, kRed, pieces.scoreKeeper));
    EXPECT_EQ(chair.GetColour(), kRed);
    EXPECT_EQ(chair.GetStreak(), 0);
    EXPECT_TRUE(table->ScoreChair(0, kRed, pieces.scoreKeeper));
    EXPECT_EQ(chair.GetStreak(), 1);

    EXPECT_FALSE(table->ScoreChair(1, kBlue, pieces.scoreKeeper));  // a colourless chair takes the colour
    EXPECT_EQ(table->GetChairs()[1]->GetColour(), kBlue);
}

TEST_F(TableTest, SeatingScoresEveryChairOnceAndGivesColourHearts)
{
    auto table = MakeTable(0, 4, {kBlue, kBlue, kRed, kRed});
    TCustomerGroup* group = Seat(*table, {kBlue, kBlue, kBlue});
    // Seats 0, 1 and 2: two blue chairs match, the red one turns blue.
    EXPECT_EQ(group->GetHearts(), kInitialHearts + 2);
    // 100 for each of the two matching chairs. Streaks belong to a chair, so the second match pays
    // 100 and not 200.
    EXPECT_EQ(pieces.scoreKeeper.GetScore(), 200);
    EXPECT_EQ(table->GetChairs()[2]->GetColour(), kBlue);
    // The flags go out on the whole table, the empty fourth chair included.
    for (const auto& chair : table->GetChairs())
        EXPECT_FALSE(chair->GetShowFlag());
    EXPECT_EQ(table->GetGroup(), group);
    EXPECT_EQ(table->GetPreviewGroup(), nullptr);
}

TEST_F(TableTest, ServiceStepsRunInOrderFromOrderToClearedTable)
{
    // Chairs without a colour match nobody, so seating adds no points or hearts to what is checked
    // below.
    auto table = MakeTable(0, 2, {});
    TCustomerGroup* group = Seat(*table, {kRed, kBlue});
    EXPECT_FALSE(Arrive(*table));  // deciding: nothing to do
    // 101 ticks, just past the time the group takes to decide.
    ASSERT_TRUE(Run(*table, 1.01f));
    ASSERT_EQ(group->GetState(), kGroupReady);

    ASSERT_TRUE(Arrive(*table));
    EXPECT_EQ(group->GetState(), kGroupOrdered);
    EXPECT_TRUE(pieces.waitress.HasItem(kItemOrder, 0));
    EXPECT_FALSE(Arrive(*table));  // no food in hand yet

    // Stands in for the ticket station and the counter: the order for table 0 leaves her hands and
    // its food comes into them.
    pieces.waitress.RemoveItem(kItemOrder, 0);
    pieces.waitress.TakeItem(kItemFood, 0);
    // One tick lets the table notice its food in her hands before IsFoodCarried is asked.
    ASSERT_TRUE(Run(*table, 0.01f));
    EXPECT_TRUE(table->IsFoodCarried());
    ASSERT_TRUE(Arrive(*table));
    EXPECT_EQ(group->GetState(), kGroupEating);
    EXPECT_EQ(pieces.waitress.GetItemCount(), 0);

    ASSERT_TRUE(Run(*table, 2.01f));
    ASSERT_EQ(group->GetState(), kGroupCheck);
    // Taking the check already counts the group as served and leaves a plate at both used seats,
    // while the group is still at the table.
    ASSERT_TRUE(Arrive(*table));
    EXPECT_EQ(group->GetState(), kGroupScoring);
    EXPECT_TRUE(table->IsDirty());
    EXPECT_TRUE(table->IsPlateLeft(0));
    EXPECT_TRUE(table->IsPlateLeft(1));
    EXPECT_EQ(pieces.scoreKeeper.GetServed(), 1);

    // The table lets the group go during this run, so the group pointer must not be read from here
    // on.
    ASSERT_TRUE(Run(*table, 1.1f));  // scoring, leaving: gone without penalty
    EXPECT_EQ(table->GetGroup(), nullptr);
    EXPECT_TRUE(table->IsPlateLeft(0));  // the plates stay until the table is cleared
    for (const auto& chair : table->GetChairs()) {
        EXPECT_FALSE(chair->IsTaken());
        EXPECT_TRUE(chair->GetShowFlag());
    }
    EXPECT_EQ(pieces.scoreKeeper.GetPointChanges(), 0);

    // With the group gone, an arrival picks up the dishes under the table's number and clears the
    // plates and the dirty mark together.
    ASSERT_TRUE(Arrive(*table));
    EXPECT_TRUE(pieces.waitress.HasItem(kItemDishes, 0));
    EXPECT_FALSE(table->IsDirty());
    EXPECT_FALSE(table->IsPlateLeft(0));
    EXPECT_FALSE(Arrive(*table));  // a clean free table has nothing for her
}

TEST_F(TableTest, DrinksAreHandedOverOnlyWhenTheGroupHasNoStepOfItsOwn)
{
    auto table = MakeTable(0, 2, {});
    TCustomerGroup* group = Seat(*table, {kRed});
    ASSERT_TRUE(Run(*table, 1.01f));
    // The drink's value, 4, is the number of hearts it gives, as the check after the next tick
    // shows.
    pieces.waitress.TakeItem(kItemDrinks, 4);
    // The order comes first: a drink is handed over only when the group's state has no use for the
    // waitress.
    ASSERT_TRUE(Arrive(*table));  // takes the order and keeps the drink
    EXPECT_EQ(group->GetState(), kGroupOrdered);
    EXPECT_TRUE(pieces.waitress.HasItem(kItemDrinks, -1));

    ASSERT_TRUE(Arrive(*table));  // ordered, no food in hand: the drink
    EXPECT_FALSE(pieces.waitress.HasItem(kItemDrinks, -1));
    ASSERT_TRUE(Run(*table, 0.01f));
    EXPECT_EQ(group->GetHearts(), kInitialHearts + 4);

    auto empty = MakeTable(1, 2, {});
    pieces.waitress.TakeItem(kItemDrinks, 4);
    EXPECT_FALSE(Arrive(*empty));  // nobody to drink it
    EXPECT_TRUE(pieces.waitress.HasItem(kItemDrinks, -1));
}

TEST_F(TableTest, ADitchingGroupCostsThePenaltyAndDropsItsFood)
{
    auto table = MakeTable(0, 2, {});
    TCustomerGroup* group = Seat(*table, {kRed});
    // Skips deciding and ordering, so the group is already waiting for food that never reaches it.
    group->SetState(kGroupOrdered, true);
    pieces.waitress.TakeItem(kItemFood, 0);
    pieces.scoreKeeper.AwardAction(kActionCheck, 0, 0);
    pieces.scoreKeeper.AwardAction(kActionCheck, 0, 0);  // 20 + 40 points to lose
    bool stillThere = true;
    // Allows up to 10 s for the group's patience to run out and stops at the first update that
    // returns false.
    for (int second = 0; second < 10 && stillThere; ++second)
        stillThere = Run(*table, 1.0f);
    EXPECT_FALSE(stillThere);
    EXPECT_EQ(table->GetGroup(), nullptr);
    // The two chained checks made 60 points; the penalty of 50 leaves 10.
    EXPECT_EQ(pieces.scoreKeeper.GetScore(), 10);
    // Food meant for a group that has left is taken out of her hands too.
    EXPECT_FALSE(pieces.waitress.HasItem(kItemFood, 0));
}

TEST_F(TableTest, HitTestAsksTheTutorialForEveryStepTheTableOffers)
{
    // Number 1 matters: the step reached below takes an order at table 1, and another table would
    // still be refused.
    auto table = MakeTable(1, 2, {});
    const TIntPoint inside{400, 380};
    const TIntPoint outside{400, 500};
    EXPECT_TRUE(table->HitTest(inside, pieces.tutorial));
    EXPECT_FALSE(table->HitTest(outside, pieces.tutorial));
    const TRect drop = table->GetDropRect();
    // The drop area is larger than the table's picture, reaching further to the left and further
    // down.
    EXPECT_EQ(drop.left, table->GetRect().left - kDropRectLeftWiden);
    EXPECT_EQ(drop.bottom, table->GetRect().bottom + kTableRise);

    pieces.tutorial.SetActive(true);
    TCustomerGroup* group = Seat(*table, {kRed});
    EXPECT_TRUE(table->HitTest(inside, pieces.tutorial));  // deciding offers nothing
    // A ready group offers its order, so the click now depends on the tutorial. Its state is set
    // directly and no tutorial event is sent, which leaves the tutorial at step 0.
    group->SetState(kGroupReady, false);
    EXPECT_FALSE(table->HitTest(inside, pieces.tutorial));  // step 0 does not take orders
    // Passes steps 0 to 3 with their own events. The group stays ready meanwhile, so the changed
    // answer comes from the tutorial alone.
    while (pieces.tutorial.GetCurrentStep() < 4) {
        const TTutorialStep& step = pieces.tutorial.GetStep(pieces.tutorial.GetCurrentStep());
        pieces.tutorial.OnEvent(step.kind, step.key);
    }
    EXPECT_TRUE(table->HitTest(inside, pieces.tutorial));
}
