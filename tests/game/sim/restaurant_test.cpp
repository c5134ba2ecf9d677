// The restaurant's tick, level end, upgrades and input on a real restaurant with its real tables
// and groups over the shipped data and art, with a host that records what the view would show.
#include "sim/restaurant.h"

#include <gtest/gtest.h>

#include "actorfixtures.h"
#include "platform/display/dxcontext.h"
#include "platform/display/dxdisplayhandler.h"
#include "shippedplatform.h"
#include "shippedrestaurant.h"

#include "data/datafiles.h"
#include "sim/customer.h"

#include <cstring>
#include <set>
#include <string>

using namespace fixtures;

namespace {

// Records what the restaurant tells its view.
struct TRecordingHost : TRestaurantHost {
    // Panels are counted rather than flagged, so one that opens twice shows as 2. The counts start
    // at zero for each test but run on when a test opens several restaurants.
    void ShowLevelIntro() override { ++intros; }
    void ShowLevelOver(bool passed, bool gameOver) override
    {
        ++levelOvers;
        lastPassed = passed;
        lastGameOver = gameOver;
    }
    void SubmitScore(int) override { ++submits; }
    void ShowStarLost(int) override { ++starsLost; }
    // Keeps only the latest request, so it tells whether the mouse is held now, not how often it
    // was taken.
    void CapturePointer(bool take) override { captured = take; }
    void GroupSeated() override { ++seated; }
    void SetFade(float alpha) override { fade = alpha; }

    int intros = 0;
    int levelOvers = 0;
    bool lastPassed = false;
    bool lastGameOver = false;
    int submits = 0;
    int starsLost = 0;
    bool captured = false;
    int seated = 0;
    // Starts at -1, which is no alpha, so a level that set no fade cannot pass for a dimmed one.
    float fade = -1.0f;
};

class RestaurantTest : public ::testing::Test {
protected:
    // The shipped first level of the mode, started with its stars and playing.
    TRestaurant& Open(int mode)
    {
        // A second call replaces the restaurant, and references taken from the first one are then
        // dead.
        restaurant = StartShippedRestaurant(mode, files, settings, host);
        restaurant->ResetStars();
        return *restaurant;
    }
    // Ticks of ms milliseconds each with the level clock running.
    void Run(int ticks, uint32_t ms)
    {
        restaurant->Pause(false);
        for (int i = 0; i < ticks; ++i) {
            // The shared clock moves before the tick, so the first tick already has time to
            // account for. Run(1200, 100) makes 120 seconds.
            gShippedNow += ms;
            restaurant->Tick();
        }
    }
    // Ticks of 100 ms while the level fades out.
    void FadeOut()
    {
        restaurant->Pause(false);
        // Stops at the first tick in another phase, so the caller can see the phase that follows
        // the fade. The limit of 100 ticks, 10 seconds, lets a fade that does not end fail the
        // test instead of hanging it.
        for (int i = 0; i < 100 && restaurant->GetPhase().phase == kPhaseFadeOut; ++i) {
            gShippedNow += 100;
            restaurant->Tick();
        }
    }
    // A group of two of the shipped regulars with the fixture's times.
    static TGroupType Regulars()
    {
        TGroupType type = GroupType();
        std::strcpy(type.graphicType, "regular");
        return type;
    }
    // A group at the end of the queue, in its place.
    TCustomerGroup& Wait(const TGroupType& type = Regulars())
    {
        // The restaurant takes ownership, so the reference is good only until the group leaves or
        // the level starts again.
        TCustomerGroup& group = restaurant->AddWaitingGroup(MakeGroup({0, 1}, type));
        restaurant->LayoutQueue();
        return group;
    }
    // Shipped regulars with the default times: a ditching group leaves on its next tick.
    static TGroupType Impatient()
    {
        TGroupType type;
        std::strcpy(type.graphicType, "regular");
        return type;
    }
    // Groups at the end of the queue that walk out (placing them puts them in state 0 first).
    void WalkOut(int count, const TGroupType& type = Impatient())
    {
        // All groups are added before any starts to leave: each Wait lays out the whole queue,
        // which would put groups already ditching back into state 0.
        std::vector<TCustomerGroup*> groups;
        for (int i = 0; i < count; ++i)
            groups.push_back(&Wait(type));
        for (TCustomerGroup* group : groups)
            group->SetState(kGroupDitching, true);
    }
    // Picks the group up and drops it on the table.
    void Seat(TCustomerGroup& group, TTable& table)
    {
        // Goes through the mouse handlers, so the hold, the preview and the host are used just as
        // in play. An ASSERT that fails in here ends only this helper, not the test that called
        // it.
        PickUp(group);
        restaurant->MouseMove(Middle(table.GetDropRect()));
        restaurant->MouseUp();
        ASSERT_EQ(table.GetGroup(), &group);
    }
    static TIntPoint Middle(const TRect& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
    // Picks the group up by its first customer.
    void PickUp(const TCustomerGroup& group)
    {
        // The rectangle comes from the customer's picture. Without one it would be empty and its
        // middle would hit nothing, so that is checked before the press.
        const TRect rect = group.GetCustomers().front()->GetRect();
        ASSERT_LT(rect.left, rect.right) << "the customer has a picture";
        ASSERT_TRUE(restaurant->MouseDown(Middle(rect)));
        ASSERT_EQ(restaurant->GetHold().group, &group);
    }

    TShippedPlatform shipped{"quorvel-restaurant"};  // declared first: it outlives the restaurant
    TDataFiles files = TDataFiles::FromSettings(QF_RUNTIME_DIR "/", "");  // the shipped key
    TSettings settings{kGlobalSettings};
    // Members are destroyed in reverse order, so the files, settings and host declared above the
    // restaurant are still there while it is torn down.
    TRecordingHost host;
    std::unique_ptr<TRestaurant> restaurant;
};

} // namespace

TEST_F(RestaurantTest, ALevelStartLaysOutTwentyPlatesAndTheStationsInClickOrder)
{
    TRestaurant& r = Open(kLevelModeCareer);
    ASSERT_EQ(r.GetPlates().size(), 20u);
    // Twenty plates share four places at x 390, 440, 490 and 540, five to each. A plate at 490
    // counts in slot (490 - 390) / 50 = 2.
    int atX[4] = {};
    for (const auto& plate : r.GetPlates()) {
        TIntPoint point;
        plate->GetPosition(point);
        EXPECT_EQ(point.y, 148);
        // These checks stop the test before an unexpected x could index outside the four counters.
        ASSERT_EQ((point.x - 390) % 50, 0);
        ASSERT_GE(point.x, 390);
        ASSERT_LE(point.x, 540);
        ++atX[(point.x - 390) / 50];
    }
    for (int count : atX)
        EXPECT_EQ(count, 5);

    const auto& stations = r.GetStations();
    ASSERT_FALSE(r.GetTables().empty());
    // The four besides the tables are the ticket station in front and the dish cart, drink station
    // and podium at the end.
    ASSERT_EQ(stations.size(), r.GetTables().size() + 4);
    EXPECT_EQ(stations.front(), &r.GetTicketStation());
    auto table = r.GetTables().begin();
    // The ticket station takes index 0, so table number n stands at index n + 1.
    for (size_t i = 1; i <= r.GetTables().size(); ++i, ++table) {
        EXPECT_EQ(stations[i], table->get());
        EXPECT_EQ((*table)->GetNumber(), static_cast<int>(i - 1)) << "tables are numbered in layout order";
    }
    EXPECT_EQ(stations[stations.size() - 3], &r.GetDishCart());
    EXPECT_EQ(stations[stations.size() - 2], &r.GetDrinkStation());
    EXPECT_EQ(stations.back(), &r.GetPodium());
}

TEST_F(RestaurantTest, TablesAreNewOnlyWhereTheFloorBeforeHadNone)
{
    TRestaurant& r = Open(kLevelModeCareer);
    for (const auto& table : r.GetTables())
        EXPECT_TRUE(table->IsNew()) << "the first floor is all new";
    // Starting the level again compares its layout with the tables already on the floor, and each
    // place was taken before.
    r.StartLevel();
    for (const auto& table : r.GetTables())
        EXPECT_FALSE(table->IsNew()) << "the same layout again brings nothing new";
}

TEST_F(RestaurantTest, AnUpgradeTableJoinsTheFloorTheWaitressAndTheStations)
{
    TRestaurant& r = Open(kLevelModeEndless);
    // The upgrade needs a place in the layout that has no table yet.
    ASSERT_TRUE(r.HasNewTable());
    const size_t tables = r.GetTables().size();
    r.ApplyPowerup(TString(kTablePowerup));
    ASSERT_EQ(r.GetTables().size(), tables + 1);
    // The new table goes to the end of the list, so the tables already there keep their numbers.
    const TTable& added = *r.GetTables().back();
    EXPECT_EQ(added.GetNumber(), static_cast<int>(tables)) << "numbered after the tables there";
    for (const auto& table : r.GetTables()) {
        // Two tables with the same layout coordinates would be the same place filled twice, so
        // only the added table may match itself.
        const bool samePlace = table->GetLayoutX() == added.GetLayoutX() && table->GetLayoutY() == added.GetLayoutY();
        EXPECT_EQ(samePlace, table.get() == &added) << "no table is made twice";
    }
    EXPECT_EQ(r.GetStations().size(), tables + 5);
    // It follows the old tables and comes before the dish cart. With 4 tables before, the list has
    // 9 stations and the new table is at index 5.
    EXPECT_EQ(r.GetStations()[tables + 1], &added);
}

TEST_F(RestaurantTest, ALevelStartEndsAnyHoldAndGivesTheMouseBack)
{
    TRestaurant& r = Open(kLevelModeEndless);
    TCustomerGroup& group = Wait();
    PickUp(group);
    EXPECT_TRUE(host.captured);
    // The start destroys the waiting groups, and the hold points at one of them, so it has to be
    // emptied too. The local reference to the group must not be used after this line.
    r.StartLevel();
    EXPECT_EQ(r.GetHold().state, kDragNone);
    EXPECT_EQ(r.GetHold().group, nullptr);
    EXPECT_TRUE(r.GetGroups().empty());
    EXPECT_FALSE(host.captured) << "the capture was released";
}

TEST_F(RestaurantTest, AGroupDroppedOnAFreeTableSitsDownThereAndLeavesTheQueue)
{
    TRestaurant& r = Open(kLevelModeEndless);
    TCustomerGroup& group = Wait();
    // A second group waits behind the first, so that the queue has someone to move up.
    Wait();
    PickUp(group);
    TTable& table = *r.GetTables().front();
    const TIntPoint drop = Middle(table.GetDropRect());
    EXPECT_FALSE(r.MouseMove(drop));
    // The hold and the table each record the preview, and the two have to agree. The table gets
    // the group itself only on release.
    EXPECT_EQ(r.GetHold().preview, &table);
    EXPECT_EQ(table.GetPreviewGroup(), &group);
    EXPECT_FALSE(r.MouseUp());
    EXPECT_EQ(table.GetGroup(), &group);
    EXPECT_EQ(group.GetState(), kGroupDeciding);
    EXPECT_EQ(host.seated, 1);
    EXPECT_FALSE(host.captured);
    EXPECT_EQ(r.GetGroups().size(), 1u);
    EXPECT_EQ(r.GetHold().group, nullptr);
    EXPECT_EQ(r.GetGroups().front()->GetPosition().y, kQueueFrontY) << "the queue closed up";
}

TEST_F(RestaurantTest, AClickSendsTheWaitressOnlyWhilePlaying)
{
    TRestaurant& r = Open(kLevelModeEndless);
    TIntPoint cart;
    r.GetDishCart().GetPosition(cart);
    // The intro stops the clock and refuses clicks, so the same press on the cart is tried once
    // now and once in play.
    r.EnterIntro();
    EXPECT_EQ(host.intros, 1);
    EXPECT_TRUE(r.GetClock().IsStopped());
    EXPECT_FALSE(r.MouseDown(cart));
    EXPECT_TRUE(r.GetWaitress().GetQueue().empty());

    // Run restarts the clock, and 40 ticks of 16 ms give 640 ms, enough to reach the playing
    // phase.
    Run(40, 16);  // through the intro and the brightening
    ASSERT_EQ(r.GetPhase().phase, kPhasePlaying);
    EXPECT_TRUE(r.MouseDown(cart));
    ASSERT_EQ(r.GetWaitress().GetQueue().size(), 1u);
    EXPECT_EQ(r.GetWaitress().GetQueue().front(), &r.GetDishCart());
}

TEST_F(RestaurantTest, UpgradesBoughtBetweenLevelsWorkInTheNextLevel)
{
    TRestaurant& r = Open(kLevelModeCareer);
    // Loads two shoe levels with known speeds, so the expected numbers do not depend on the
    // shipped data.
    r.GetPowerups().LoadText(R"(<powerups><shoes><powerupLevels>
        <powerupLevel name="Sneakers"><numProps Speed="1.2"/></powerupLevel>
        <powerupLevel name="Runners"><numProps Speed="1.4"/></powerupLevel>
        </powerupLevels></shoes></powerups>)");
    r.CompleteLevel();
    r.ApplyPowerup(TString("shoes"));
    r.ApplyPowerup(TString("shoes"));
    EXPECT_FLOAT_EQ(r.GetWaitress().GetSpeedMultiplier(), 1.4f);
    ASSERT_TRUE(r.GoToNextLevel());
    // GoToNextLevel only begins the change; the next level is set up when the fade out has ended.
    FadeOut();
    ASSERT_EQ(r.GetPhase().phase, kPhaseFadeIn);
    // Setting up the level must neither put the waitress back to her plain speed nor count as
    // another purchase: the shoes stay at level 2.
    EXPECT_FLOAT_EQ(r.GetWaitress().GetSpeedMultiplier(), 1.4f);
    EXPECT_EQ(r.GetPowerups().GetPowerups().front().level, 2);
    EXPECT_FALSE(r.GetTutorial().IsActive());
}

TEST_F(RestaurantTest, TheLastStarLostEndsAnEndlessGameOnceWhateverElseLeavesThatTick)
{
    TRestaurant& r = Open(kLevelModeEndless);
    ASSERT_TRUE(r.IsEndless());
    const int stars = r.GetStars();
    ASSERT_GT(stars, 0);
    // Keeps the stars + 1 groups that walk out below within the number of visible places.
    ASSERT_LT(stars, kVisibleQueueGroups);
    Run(1, 16);  // the level's first group comes (an arrival places the queue anew)
    const size_t arrived = r.GetGroups().size();
    // One more group than there are stars: with 5 stars, 6 want to leave, the fifth ends the game
    // and the sixth is still in the queue after the tick.
    WalkOut(stars + 1);
    Run(1, 16);
    EXPECT_EQ(r.GetPhase().phase, kPhaseOver);
    EXPECT_EQ(r.GetStars(), 0) << "the tick stops at the game's end";
    EXPECT_EQ(r.GetGroups().size(), arrived + 1);
    EXPECT_EQ(host.levelOvers, 1) << "one panel over the level";
    EXPECT_TRUE(host.lastGameOver);
    EXPECT_EQ(host.submits, 1);
    EXPECT_TRUE(r.GetClock().IsStopped());
    EXPECT_FLOAT_EQ(host.fade, kDimmedFade);
}

// The score stands above the level's start, so the penalty shows in full, or only down to the
// start, below which a level's score never falls.
TEST_F(RestaurantTest, AGroupWalkingOutOfTheQueueCostsItsLeavePenaltyDownToTheLevelsStart)
{
    struct Case {
        int above;  // points above the level's start before the group leaves
        int after;  // points above the start after it left
    };
    // With a penalty of 100, 500 points fall to 400, while 60 would fall to -40 and stop at 0.
    for (const Case& c : {Case{500, 400}, Case{60, 0}}) {
        TRestaurant& r = Open(kLevelModeCareer);
        TGroupType type = Impatient();
        type.leavePenalty = 100.0f;
        // The level's start score need not be zero, so both expectations are measured from it.
        const int start = r.GetScoreKeeper().GetLevelStartScore();
        r.GetScoreKeeper().AddPoints(c.above, 0.0f, 0.0f);
        ASSERT_EQ(r.GetScoreKeeper().GetScore(), start + c.above);
        WalkOut(1, type);
        Run(1, 1000);
        EXPECT_TRUE(r.GetGroups().empty());
        EXPECT_EQ(r.GetScoreKeeper().GetScore(), start + c.after) << c.above;
    }
}

TEST_F(RestaurantTest, GroupsThatWalkOutOrDitchATableAreCountedAsLostUntilTheLevelRestarts)
{
    TRestaurant& r = Open(kLevelModeCareer);
    ASSERT_FALSE(r.IsEndless());
    ASSERT_GE(r.GetTables().size(), 2u);
    WalkOut(1);
    auto table = r.GetTables().begin();
    for (int i = 0; i < 2; ++i, ++table) {
        std::unique_ptr<TCustomerGroup> owned = MakeGroup({0, 1}, Impatient());
        // The plain pointer is taken before the move, which leaves owned empty. The state is set
        // only after seating, because sitting down gives the group a state of its own.
        TCustomerGroup* ditcher = owned.get();
        (*table)->SeatGroup(std::move(owned), r.GetScoreKeeper());
        ditcher->SetState(kGroupDitching, true);
    }
    Run(1, 100);
    EXPECT_EQ(r.GetScoreKeeper().GetLost(), 3) << "one from the queue, two from their tables";
    r.CompleteLevel();
    ASSERT_TRUE(r.RestartLevel());
    // The restart takes effect at the end of the fade, so the count is read only after it.
    FadeOut();
    EXPECT_EQ(r.GetScoreKeeper().GetLost(), 0) << "a restarted level counts again from nothing";
}

TEST_F(RestaurantTest, ATableThatLosesItsGroupCancelsEveryPlateCookingOrReadyForIt)
{
    TRestaurant& r = Open(kLevelModeCareer);
    ASSERT_GE(r.GetTables().size(), 2u);
    TTable& lost = *r.GetTables().front();
    // The second table keeps its group and serves as the control: its plate must survive the
    // cancelling.
    TTable& kept = **std::next(r.GetTables().begin());
    std::unique_ptr<TCustomerGroup> ditching = MakeGroup({0, 1}, Impatient());
    TCustomerGroup* ditcher = ditching.get();
    lost.SeatGroup(std::move(ditching), r.GetScoreKeeper());
    ditcher->SetState(kGroupDitching, true);
    // These guests have the fixture's times and are not ditching, so they are still seated after
    // the tick.
    kept.SeatGroup(MakeGroup({0, 1}, Regulars()), r.GetScoreKeeper());
    const TFoodPlateList& plates = r.GetPlates();
    plates[0]->StartCooking(lost.GetNumber());
    plates[1]->StartCooking(lost.GetNumber());
    // Updating the plate directly finishes its cooking without a restaurant tick, which would
    // already let the ditching group go.
    plates[1]->Update(60.0f, r.GetTutorial());
    ASSERT_TRUE(plates[1]->IsReady());
    plates[2]->StartCooking(kept.GetNumber());
    Run(1, 100);
    ASSERT_EQ(lost.GetGroup(), nullptr) << "the group left its table";
    EXPECT_FALSE(plates[0]->IsBusy()) << "cooking";
    EXPECT_FALSE(plates[1]->IsBusy()) << "ready";
    EXPECT_TRUE(plates[2]->IsBusy()) << "another table's";
}

TEST_F(RestaurantTest, AnUnattendedEndlessShiftFillsTheQueueAndEndsInGameOver)
{
    TRestaurant& r = Open(kLevelModeEndless);
    size_t mostWaiting = 0;
    const int startStars = r.GetStars();
    int ticks = 0;
    r.Pause(false);
    // The loop ends at game over or after 72000 ticks of 16 ms, about 19 minutes of play, so a
    // shift that does not end fails instead of running on.
    for (int tick = 0; tick < 60 * 60 * 20 && r.GetPhase().phase != kPhaseOver; ++tick) {
        gShippedNow += 16;
        r.Tick();
        // The peak is kept because groups leave again, so the queue's length at the end would not
        // show how full it was.
        mostWaiting = std::max(mostWaiting, r.GetGroups().size());
        ++ticks;
    }
    EXPECT_GT(mostWaiting, 0u) << "groups arrived";
    EXPECT_GT(startStars, 0);
    // 600 ticks of 16 ms are 9.6 seconds.
    EXPECT_GT(ticks, 60 * 10) << "groups wait a while before they leave";
    EXPECT_EQ(r.GetPhase().phase, kPhaseOver);
    EXPECT_LE(r.GetStars(), 0);
    EXPECT_EQ(host.levelOvers, 1) << "the level-over panel is open";
}

TEST_F(RestaurantTest, AnEndlessRestartRebuildsTheTablesEvenWhileAGroupIsHeldOverOne)
{
    TRestaurant& r = Open(kLevelModeEndless);
    ASSERT_FALSE(r.GetTables().empty());
    const size_t tables = r.GetTables().size();
    TCustomerGroup& group = Wait();
    PickUp(group);
    r.MouseMove(Middle(r.GetTables().front()->GetDropRect()));
    // The hold now points at a table that the restart will replace, so the hold has to be cleared
    // along with the old tables.
    ASSERT_EQ(r.GetHold().preview, r.GetTables().front().get());
    // One star is taken away first, so the full count at the end shows that the restart gives it
    // back.
    r.LoseStar();
    r.CompleteLevel();
    ASSERT_TRUE(r.RestartLevel());
    FadeOut();
    EXPECT_EQ(r.GetPhase().phase, kPhaseFadeIn);
    EXPECT_EQ(r.GetTables().size(), tables);
    EXPECT_EQ(r.GetHold().state, kDragNone);
    EXPECT_EQ(r.GetStars(), r.GetLevel().GetStarCount());
}

// While the player reads the tutorial's first steps one group waits, however long; the next two
// come for the two seatings after the first meal, the rest after the tour.
TEST_F(RestaurantTest, TheTutorialLevelSendsGroupsOnlyForTheStepsThatSeatThem)
{
    TRestaurant& r = Open(kLevelModeCareer);
    TTutorial& tutorial = r.GetTutorial();
    ASSERT_TRUE(tutorial.IsActive());
    ASSERT_EQ(r.GetTables().size(), 2u);
    // Passes the current step by its own event until the tutorial reaches the step.
    auto passTo = [&](int last) {
        // Stops as soon as the step is reached or the tutorial ends. Timed steps are passed by
        // running half a second over their time, the others by sending their own event, with key 0
        // where any key will do.
        while (tutorial.IsActive() && tutorial.GetCurrentStep() < last) {
            const TTutorialStep& step = tutorial.GetStep(tutorial.GetCurrentStep());
            if (step.kind == kTutorialTimed)
                tutorial.Update(kTutorialTimedSeconds + 0.5f);
            else
                tutorial.OnEvent(step.kind, step.key == kTutorialAnyKey ? 0 : step.key);
        }
    };
    Run(1200, 100);  // two minutes on step 1
    EXPECT_EQ(tutorial.GetCurrentStep(), 1);
    ASSERT_EQ(r.GetGroups().size(), 1u);
    // Seating the group at the second table carries the tutorial from step 1 to step 3.
    Seat(*r.GetGroups().front(), *std::next(r.GetTables().begin(), 1)->get());
    EXPECT_EQ(tutorial.GetCurrentStep(), 3);
    passTo(15);
    // A single tick is enough: the group's arrival time has passed, and only the tutorial step was
    // holding it back.
    Run(1, 100);
    ASSERT_EQ(r.GetGroups().size(), 1u) << "the second group was due long ago";
    Run(1200, 100);
    ASSERT_EQ(r.GetGroups().size(), 2u) << "the third comes after its own delay, and no more";
    // The first meal's group still sits at the second table, so this one goes to the first.
    Seat(*r.GetGroups().front(), *r.GetTables().front());
    EXPECT_EQ(tutorial.GetCurrentStep(), 16);
    passTo(17);  // the first meal's table is still taken here
    // Of the two groups waiting one was seated, and two more minutes at this step bring nobody
    // new.
    Run(1200, 100);
    EXPECT_EQ(r.GetGroups().size(), 1u);
    passTo(kTutorialStepCount);
    ASSERT_FALSE(tutorial.IsActive());
    // With the tutorial over, the next group, by now overdue, comes on the first tick.
    Run(1, 100);
    EXPECT_EQ(r.GetGroups().size(), 2u);
}

// Each restaurant of the career is a branch of the diner with a sign of its own colour on the
// kitchen wall; an endless level has none.
TEST_F(RestaurantTest, EachCareerRestaurantHangsItsOwnSign)
{
    constexpr TIntPoint kSignBoard{352, 83};  // on the board, left of its lettering
    auto signColour = [&](int mode, int stage) {
        // Builds the level itself because the stage has to be chosen, which Open does not offer.
        // Each call replaces the restaurant of the one before.
        auto level = std::make_unique<TLevel>(mode, files);
        level->Load(stage, 0);
        restaurant = std::make_unique<TRestaurant>(settings, std::move(level), files, host);
        restaurant->StartLevel();
        TPlatform* platform = shipped.GetPlatform();
        EXPECT_TRUE(platform->BeginDraw(false));
        restaurant->Draw();
        platform->EndDraw(true);
        auto* handler = static_cast<TDxDisplayHandler*>(platform->GetDisplayHandler());
        // Reads the finished frame from the back buffer and drops the top byte, so only the colour
        // is compared.
        return handler->mData->mDxContext->GetBackBuffer()->Row(kSignBoard.y)[kSignBoard.x] & 0x00FFFFFFu;
    };
    // The endless level shows the same spot without a sign, so a career colour equal to it would
    // mean that no sign was drawn.
    const uint32_t endless = signColour(kLevelModeEndless, 0);
    std::set<uint32_t> colours;
    for (int stage = 0; stage < 5; ++stage) {
        const uint32_t colour = signColour(kLevelModeCareer, stage);
        EXPECT_NE(colour, endless) << "restaurant " << stage + 1;
        colours.insert(colour);
    }
    // A set keeps equal colours once, so five entries mean that no two restaurants share one.
    EXPECT_EQ(colours.size(), 5u);
}

TEST_F(RestaurantTest, AMissedCareerGoalCostsAStarAndTheLastOneEndsTheGame)
{
    TRestaurant& r = Open(kLevelModeCareer);
    const int stars = r.GetStars();
    // The goal has to be above zero, or a level without any points would meet it.
    ASSERT_GT(r.GetLevel().GetGoal(), 0);
    // Counting from 1 leaves one star: with 5 stars, 4 are lost here and the missed goal takes the
    // fifth.
    for (int i = 1; i < stars; ++i)
        r.LoseStar();
    r.CompleteLevel();
    EXPECT_EQ(r.GetStars(), 0);
    EXPECT_FALSE(host.lastPassed);
    EXPECT_TRUE(host.lastGameOver);
    EXPECT_EQ(host.submits, 1);
    EXPECT_EQ(host.levelOvers, 1);
}
