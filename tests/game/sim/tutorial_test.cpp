#include "sim/tutorial.h"

#include <gtest/gtest.h>

#include "actorfixtures.h"
#include "shippedplatform.h"
#include "texture.h"

#include "data/datafiles.h"
#include "sim/foodplate.h"
#include "sim/queueinput.h"
#include "sim/restaurant.h"
#include "sim/table.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

// Groups come only for the steps that seat them: the first for the first seating, two more for
// the two seatings after the first meal, the rest once the tour is over.
TEST_F(TutorialTest, HoldsArrivalsUntilAStepAheadSeatsAGroup)
{
    struct TCase {
        int step;
        int waiting;
        bool holds;
    };
    const TCase cases[] = {
        {0, 0, false}, {0, 1, true},   // the first group arrives, and alone
        {1, 1, true},  {2, 1, true},   // picked up and carried: no second one
        {3, 0, true},  {14, 0, true},  // the first meal and the message after it
        {15, 0, false}, {15, 1, false}, {15, 2, true},
        {16, 0, false}, {16, 1, true},
        {17, 0, true},  {36, 0, true},  // both tables are served
    };
    for (const TCase& c : cases) {
        TTutorial fresh;
        fresh.SetActive(true);
        AdvanceTo(fresh, c.step);
        ASSERT_EQ(fresh.GetCurrentStep(), c.step);
        EXPECT_EQ(fresh.HoldsArrivals(c.waiting), c.holds) << "step " << c.step << ", " << c.waiting << " waiting";
    }
    AdvanceTo(tutorial, kTutorialStepCount);
    EXPECT_FALSE(tutorial.IsActive());
    EXPECT_FALSE(tutorial.HoldsArrivals(5));
}

TEST(Tutorial, InactiveAllowsEverythingAndIgnoresEvents)
{
    TTutorial tutorial;
    tutorial.OnEvent(kTutorialGroupArrived, -1);
    EXPECT_EQ(tutorial.GetCurrentStep(), 0);
    EXPECT_TRUE(tutorial.Allows(kTutorialClearTable, 0));
    EXPECT_TRUE(tutorial.CanDragGroups());
}

namespace {

using fixtures::TShippedPlatform;

constexpr float kArrowHalfLength = 29.0f;  // the arrow picture is 58 px long, pointing down unturned
constexpr int kArrowReach = 120;           // an arrow names what lies this far beyond its tip
// The HUD board behind the coin jar and the level, goal and score lines (game.lua).
constexpr TRect kHudBoard{0, 0, 310, 100};
// The bottom of the pick-up counter's front in the diner's background picture.
constexpr int kCounterBottom = 180;
// The queue's places an arrow shows: the first three groups, each a small figure left of its point
// and a heart row (six hearts) right of it, from 60 px above the point down to 20 px above it.
constexpr int kQueueShownPlaces = 3;
constexpr TRect kQueuePlace{-44, -60, 100, -20};

struct TTarget {
    std::string name;
    TRect rect;
    int table = -1;  // the table's number, -1 for the other objects
};

// Level 1 of each restaurant (the parameter) as the player meets it: the career restaurant over
// the shipped data, art and layout, with every object an arrow may point at.
class TutorialOnLevelOne : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        auto level = std::make_unique<TLevel>(kLevelModeCareer, files);
        level->Load(GetParam(), 0);
        restaurant = std::make_unique<TRestaurant>(settings, std::move(level), files, host);
        restaurant->StartLevel();
        ASSERT_TRUE(restaurant->GetTutorial().IsActive());
        ASSERT_GE(restaurant->GetTables().size(), 2u) << "the tour serves tables 0 and 1";
        for (const auto& table : restaurant->GetTables())
            targets.push_back({"table " + std::to_string(table->GetNumber()), table->GetRect(), table->GetNumber()});
        TTutorial idle;  // allows every station action
        targets.push_back({"ticket station", HitRect(restaurant->GetTicketStation(), idle)});
        targets.push_back({"dish cart", HitRect(restaurant->GetDishCart(), idle)});
        // The pick-up counter at each of its places: a ready plate's tray and the counter below it.
        std::set<int> places;
        for (const auto& shipped : restaurant->GetPlates()) {
            TIntPoint at;
            shipped->GetPosition(at);
            if (!places.insert(at.x).second)
                continue;
            TFoodPlate plate(0.0f, at.x, at.y);
            plate.StartCooking(0);
            plate.Update(0.1f, idle);
            const TRect tray = HitRect(plate, idle);
            targets.push_back({"counter at " + std::to_string(at.x), {tray.left, tray.top, tray.right, kCounterBottom}});
        }
        targets.push_back({"HUD", kHudBoard});
        targets.push_back({"queue", {kQueueX + kQueuePlace.left,
                                     kQueueFrontY - (kQueueShownPlaces - 1) * kQueueSpacing + kQueuePlace.top,
                                     kQueueX + kQueuePlace.right, kQueueFrontY + kQueuePlace.bottom}});
        box = TTexture::Get("ui/tutorialbox", 0);
        ASSERT_NE(box, nullptr);
    }

    // The bounding rectangle of the screen points the station takes a click at.
    static TRect HitRect(const TStation& station, const TTutorial& tutorial)
    {
        TRect rect{800, 600, 0, 0};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (station.HitTest({x, y}, tutorial))
                    rect = Union(rect, {x, y, x + 1, y + 1});
        EXPECT_LT(rect.left, rect.right) << "the station takes no click";
        return rect;
    }
    static TRect Union(const TRect& a, const TRect& b)
    {
        return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    }
    static bool Overlap(const TRect& a, const TRect& b)
    {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }
    TRect BoxOf(const TTutorialStep& step) const
    {
        const int halfWidth = box->GetWidth() / 2;
        const int halfHeight = box->GetHeight() / 2;
        const int x = static_cast<int>(step.boxX);
        const int y = static_cast<int>(step.boxY);
        return {x - halfWidth, y - halfHeight, x + halfWidth, y + halfHeight};
    }
    // The first object on the arrow's line within its reach beyond the tip, or null. The arrow
    // points down unturned; the angle turns it as the drawing does (pi / 2 points left).
    const TTarget* PointedAt(const TTutorialArrow& arrow) const
    {
        const float dx = -std::sin(arrow.angle);
        const float dy = std::cos(arrow.angle);
        for (int distance = 0; distance <= kArrowReach; ++distance) {
            const float along = kArrowHalfLength + static_cast<float>(distance);
            const int x = static_cast<int>(std::lround(arrow.x + dx * along));
            const int y = static_cast<int>(std::lround(arrow.y + dy * along));
            for (const TTarget& target : targets) {
                if (target.rect.Contains(x, y))
                    return &target;
            }
        }
        return nullptr;
    }

    TShippedPlatform shipped{"quorvel-tutorial"};  // declared first: it outlives the restaurant
    TDataFiles files = TDataFiles::FromSettings(QF_RUNTIME_DIR "/", "");  // the shipped key
    fixtures::TSettings settings{fixtures::kGlobalSettings};
    TRestaurantHost host;
    std::unique_ptr<TRestaurant> restaurant;
    std::vector<TTarget> targets;
    std::shared_ptr<TTexture> box;
};

} // namespace

// Every step's box leaves its table and what its arrows point at in sight, and every arrow
// points at a table, the counter, the ticket station, the cart, the HUD or the queue.
TEST_P(TutorialOnLevelOne, BoxesLeaveInSightWhatTheStepIsAboutAndArrowsPointAtObjects)
{
    const TTutorial& tutorial = restaurant->GetTutorial();
    for (int i = 0; i < kTutorialStepCount; ++i) {
        const TTutorialStep& step = tutorial.GetStep(i);
        if (step.boxX < 0.0f)
            continue;
        SCOPED_TRACE("step " + std::to_string(i));
        const TRect stepBox = BoxOf(step);
        for (const TTarget& target : targets) {
            if (target.table >= 0 && target.table == step.key) {
                EXPECT_FALSE(Overlap(stepBox, target.rect)) << "the box covers its " << target.name;
            }
        }
        for (const TTutorialArrow& arrow : step.arrows) {
            if (arrow.x < 0.0f)
                continue;
            const TTarget* target = PointedAt(arrow);
            if (target == nullptr) {
                ADD_FAILURE() << "the arrow at " << arrow.x << "," << arrow.y << " points at nothing";
                continue;
            }
            EXPECT_FALSE(Overlap(stepBox, target->rect)) << "the box covers the " << target->name << " its arrow points at";
            if (step.key >= 0 && target->table >= 0) {
                EXPECT_EQ(target->table, step.key) << "the arrow points at another table than the step's";
            }
        }
    }
}

// Every restaurant's career starts with the tour.
INSTANTIATE_TEST_SUITE_P(EveryRestaurant, TutorialOnLevelOne, ::testing::Range(0, 5));
