// The actors on a platform with the software display and the shipped art: the table pictures give a
// chair for every seat, and a whole service is drawn frame by frame.
#include <gtest/gtest.h>

#include "actorfixtures.h"
#include "animation.h"
#include "platform.h"
#include "shippedplatform.h"
#include "texture.h"

#include "sim/cook.h"
#include "sim/customer.h"
#include "sim/dishcart.h"
#include "sim/drinkstation.h"
#include "sim/podium.h"
#include "sim/ticketstation.h"
#include "sim/tutorial.h"

#include <string>

using namespace fixtures;

namespace {

// Gives each test a platform with the shipped art and a way to run it frame by frame. Step moves
// only the animations; the actors' own time moves through their Update, which the tests call
// themselves with a matching 0.016 s.
class ShippedArtTest : public ::testing::Test {
protected:
    // One 16 ms frame of the animations.
    void Step() { shipped.Step(16); }
    // One frame of every actor.
    void DrawFrame(std::initializer_list<TTable*> tables)
    {
        Step();
        // A failure here leaves only this function, not the test that called it.
        ASSERT_TRUE(mPlatform->BeginDraw(false));
        for (TTable* table : tables)
            table->Draw();
        pieces->waitress.Draw();
        pieces->waitress.DrawQueueMarkers();
        pieces->scoreKeeper.DrawPopups();
        pieces->tutorial.Draw();
        mPlatform->EndDraw(true);
    }

    TShippedPlatform shipped{"quorvel-actors"};  // declared first: it outlives the actors
    // Members are initialised in the order of declaration, so this must stay below shipped.
    TPlatform* mPlatform = shipped.GetPlatform();
    // Empty until a test fills it; DrawFrame dereferences it, so a test must create the pieces
    // before its first frame.
    std::unique_ptr<TRestaurantPieces> pieces;
};

} // namespace

TEST_F(ShippedArtTest, EveryTablePictureHasAChairForEverySeat)
{
    for (int seats : {2, 4, 6}) {
        // Each size gets as many colours as it has seats, and the seat count must come out the
        // same.
        TTable table(0, seats, std::vector<int>(seats, 1), 400, 400);
        EXPECT_EQ(table.GetSeatCount(), seats) << seats;
        TIntPoint station;
        table.GetPosition(station);
        EXPECT_EQ(station.y % kPathCellSize, 0);  // the picture's top lies on the path grid
    }
}

// The tutorial's text box is drawn centred on each step's point: it must stay on the screen.
TEST_F(ShippedArtTest, EveryTutorialBoxLiesOnTheScreen)
{
    std::shared_ptr<TTexture> box = TTexture::Get("ui/tutorialbox", 0);
    ASSERT_TRUE(box);
    const float halfWidth = box->GetWidth() / 2.0f;
    const float halfHeight = box->GetHeight() / 2.0f;
    TTutorial tutorial;
    for (int i = 0; i < kTutorialStepCount; ++i) {
        const TTutorialStep& step = tutorial.GetStep(i);
        // A step with a negative boxX is left out of the check.
        if (step.boxX < 0.0f)
            continue;
        // The point is the centre, so half the size is taken off or added on each side: a box 200
        // wide centred at x 90 would start at -10 and fail.
        EXPECT_GE(step.boxX - halfWidth, 0.0f) << i;
        EXPECT_LE(step.boxX + halfWidth, 800.0f) << i;
        EXPECT_GE(step.boxY - halfHeight, 0.0f) << i;
        EXPECT_LE(step.boxY + halfHeight, 600.0f) << i;
    }
}

TEST_F(ShippedArtTest, AWholeServiceIsDrawnFrameByFrame)
{
    pieces = std::make_unique<TRestaurantPieces>();
    pieces->tutorial.SetActive(true);
    TFoodPlateList plates;
    CreateFoodPlates(plates, 0.2f);
    TTicketStation tickets;
    // The ticket station and the cart get the address of the same list that the table and the cook
    // are given in their updates, so the plates must be declared before them.
    tickets.SetPlateList(&plates);
    TDishCart cart(kDishCartX, kDishCartY);
    cart.SetPlateList(&plates);
    TDrinkStation drinks;
    drinks.Enable(0.1f, 2);
    TPodium podium;
    podium.Enable(1.0f, 1.0f, 0.1f, 1);
    TCook cook;
    TTable table(0, 4, {0, 1, 2, 5}, 400, 400);
    TTable other(1, 2, {3, 4}, 250, 300);
    pieces->waitress.BlockTables(std::vector<TTable*>{&table, &other});

    std::unique_ptr<TCustomerGroup> owned = MakeGroup({0, 1, 2});
    // Kept because ownership moves into the table at SeatGroup, while the test still sets and
    // reads the group's state afterwards.
    TCustomerGroup* group = owned.get();
    group->MoveTo({60, 400});
    TGroupList groups;
    groups.push_back(MakeGroup({3, 4}));
    TCustomerGroup* queued = groups.back().get();
    queued->MoveTo({60, 480});
    group->FindCustomerAt({60, 400});
    group->PlaceAtTable({380, 380}, table);
    // One frame is drawn with the group as a preview, before it is seated, so that this way of
    // drawing the table runs too.
    table.SetPreviewGroup(group);
    DrawFrame({&table});
    table.SeatGroup(std::move(owned), pieces->scoreKeeper);
    group->SetState(kGroupDeciding, false);

    // The table comes twice: once before the ticket and drink stations and once after them.
    TStation* route[] = {&table, &tickets, &drinks, &table, &cart};
    int next = 0;
    // 2000 ticks of 0.016 s make 32 s of service.
    for (int tick = 0; tick < 2000; ++tick) {
        const float dt = 0.016f;
        // The next stop is queued only when the queue is empty, so the waitress gets the route one
        // station at a time and in order.
        if (pieces->waitress.GetQueue().empty() && next < 5)
            pieces->waitress.QueueStation(route[next++]);
        pieces->waitress.Update(dt, pieces->scoreKeeper, pieces->tutorial);
        for (const auto& plate : plates)
            plate->Update(dt, pieces->tutorial);
        table.Update(dt, pieces->waitress, plates, pieces->scoreKeeper, pieces->tutorial);
        tickets.Update(dt, pieces->waitress);
        drinks.Update(dt);
        cart.Update(dt, pieces->waitress);
        podium.Update(dt, groups);
        cook.Update(dt, plates);
        queued->Update(dt, pieces->scoreKeeper, pieces->tutorial);
        pieces->scoreKeeper.Update(dt);
        pieces->tutorial.Update(dt);
        DrawFrame({&table, &other});
        tickets.Draw();
        cook.Draw();
        for (const auto& plate : plates)
            plate->Draw();
        cart.Draw();
        drinks.Draw();
        podium.Draw();
        queued->Draw(false);
    }
    // Since each stop waits for an empty queue, reaching 5 also means that the first four have
    // left it.
    EXPECT_EQ(next, 5);
    // The states are compared by order, so a group that has gone beyond ordering passes as well.
    EXPECT_GE(group->GetState(), kGroupOrdered);
    EXPECT_FALSE(mPlatform->IsIn2d());
}

TEST_F(ShippedArtTest, ADrinkEndsWithItsAnimationAndTheSeatedPoseReturns)
{
    TCustomer customer(1, "customers/business");
    customer.SetState(kGroupOrdered);
    customer.Drink();
    int frames = 0;
    // The limit of 1000 frames, 16 s, turns a drink that never ends into a failed check and not an
    // endless loop.
    for (; frames < 1000 && customer.IsDrinking(); ++frames) {
        Step();
        customer.Update(0.016f);
    }
    // More than one frame must pass, so a drink that ended at once would fail.
    EXPECT_GT(frames, 1);
    EXPECT_FALSE(customer.IsDrinking());
    // Drinking must leave the state set before it untouched.
    EXPECT_EQ(customer.GetState(), kGroupOrdered);
}

TEST_F(ShippedArtTest, AnEmptyHandedWaitressStartsAnIdleAnimationAfterThreeSeconds)
{
    pieces = std::make_unique<TRestaurantPieces>();
    TWaitress& waitress = pieces->waitress;
    auto stand = [&](float seconds) {
        // The cast drops the part frame: 2.9 s gives 181 frames or 2.896 s, and the further 0.2 s
        // gives 12 frames, which brings the total to 3.088 s, just past the three seconds.
        for (int frame = 0; frame < static_cast<int>(seconds / 0.016f); ++frame) {
            Step();
            waitress.Update(0.016f, pieces->scoreKeeper, pieces->tutorial);
        }
    };
    stand(2.9f);
    EXPECT_FALSE(waitress.GetIdlePlayer().IsPlaying());
    stand(0.2f);
    EXPECT_TRUE(waitress.GetIdlePlayer().IsPlaying());

    waitress.Reset();
    // The idle player is reset as well, so the animation started above can't be mistaken for a new
    // one.
    waitress.GetIdlePlayer().Reset();
    waitress.TakeItem(kItemDrinks, 1);
    // 312 frames, well beyond three seconds, so only the drinks in her hands can account for the
    // missing idle animation.
    stand(5.0f);
    EXPECT_FALSE(waitress.GetIdlePlayer().IsPlaying());
}
