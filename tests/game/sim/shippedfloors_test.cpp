// The shipped floors: every layout leaves the waitress a way to every table and station and the
// door free, and every restaurant of the career plays floors of its own.
#include <gtest/gtest.h>

#include "shippedplatform.h"

#include "data/datafiles.h"
#include "sim/dishcart.h"
#include "sim/drinkstation.h"
#include "sim/layout.h"
#include "sim/level.h"
#include "sim/pathgrid.h"
#include "sim/podium.h"
#include "sim/queueinput.h"
#include "sim/table.h"
#include "sim/ticketstation.h"
#include "sim/waitress.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

constexpr int kCareerRestaurants = 5;
constexpr int kCareerLevels = 5;
constexpr int kNearGoalCells = 3;      // a goal moved off a table stays this close to its station
constexpr int kTableGap = 10;          // tables and their chairs keep this far apart
constexpr int kQueueRight = 200;       // the queue and its heart rows (up to nine hearts) keep left of this
constexpr int kStarsTop = 540;         // the stars' row at the bottom of the screen
constexpr int kCounterPlateX[] = {390, 440, 490, 540};
constexpr int kCounterPlateY = 148;

using TTables = std::vector<std::unique_ptr<TTable>>;

TTables MakeTables(const std::vector<TTablePlacement>& placements)
{
    TTables tables;
    for (const TTablePlacement& p : placements)
        tables.push_back(std::make_unique<TTable>(static_cast<int>(tables.size()), p.seatCount, p.colours, p.x, p.y));
    return tables;
}

struct TPlace {
    std::string name;
    TIntPoint at;
};

// Every point the waitress is sent to on this floor, and the door the groups come in by.
std::vector<TPlace> Places(const TTables& tables)
{
    std::vector<TPlace> places;
    for (const auto& table : tables) {
        TIntPoint at;
        table->GetPosition(at);
        places.push_back({"table " + std::to_string(table->GetNumber()), at});
    }
    for (int x : kCounterPlateX)
        places.push_back({"counter at " + std::to_string(x), {x, kCounterPlateY}});
    places.push_back({"ticket station", {kTicketStationX, kTicketStationY}});
    places.push_back({"dish cart", {kDishCartX, kDishCartY}});
    places.push_back({"drink station", {kDrinkStationX, kDrinkStationY}});
    places.push_back({"podium", {kPodiumWalkX, kPodiumWalkY}});
    places.push_back({"door", {kQueueX, kQueueFrontY}});
    return places;
}

// Whether the waitress, walking around the tables as she does, gets from her start to the place.
::testing::AssertionResult Reaches(TPathGrid& grid, const TPlace& place)
{
    const float toY = static_cast<float>(std::max(place.at.y, kWaitressMinY));
    grid.FindPath(kWaitressStartX, kWaitressStartY, static_cast<float>(place.at.x), toY);
    float x = kWaitressStartX;
    float y = kWaitressStartY;
    for (int i = 0; i < 10000 && !grid.Follow(x, y, 0.1f, 1000.0f); ++i) {
    }
    const int goal = grid.GetGoalCell();
    const int wanted = TPathGrid::CellOf(static_cast<float>(place.at.x), toY);
    const int reached = TPathGrid::CellOf(x, y);
    if (reached != goal)
        return ::testing::AssertionFailure() << place.name << " is walled in";
    const int off = std::abs(TPathGrid::RowOf(goal) - TPathGrid::RowOf(wanted)) +
                    std::abs(TPathGrid::ColumnOf(goal) - TPathGrid::ColumnOf(wanted));
    if (off > kNearGoalCells)
        return ::testing::AssertionFailure() << place.name << " is reached only " << off << " cells away";
    return ::testing::AssertionSuccess();
}

bool Overlap(const TRect& a, const TRect& b, int gap)
{
    return a.left < b.right + gap && b.left < a.right + gap && a.top < b.bottom + gap && b.top < a.bottom + gap;
}

class ShippedFloors : public ::testing::Test {
protected:
    TShippedPlatform shipped{"quorvel-floors"};  // declared first: it outlives the tables
    TDataFiles files = TDataFiles::FromSettings(QF_RUNTIME_DIR "/", "");  // the shipped key
};

} // namespace

TEST_F(ShippedFloors, EveryLayoutLeavesEveryTableAndStationAndTheDoorInReach)
{
    int layouts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(QF_RUNTIME_DIR "/assets/layouts")) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++layouts;
        TLayout layout;
        layout.Load(TString(name.c_str()), files);
        const TTables tables = MakeTables(layout.TablePlacements());
        ASSERT_FALSE(tables.empty());
        for (size_t i = 0; i < tables.size(); ++i) {
            const TRect rect = tables[i]->GetRect();
            EXPECT_GE(rect.left, kQueueRight) << "table " << i << " stands in the queue";
            EXPECT_LE(rect.bottom, kStarsTop) << "table " << i << " stands under the stars";
            for (size_t j = i + 1; j < tables.size(); ++j)
                EXPECT_FALSE(Overlap(rect, tables[j]->GetRect(), kTableGap)) << "tables " << i << " and " << j;
        }
        TPathGrid grid;
        grid.BlockRects(tables, kTableBlockMargin);
        for (const TPlace& place : Places(tables))
            EXPECT_TRUE(Reaches(grid, place));
    }
    EXPECT_GT(layouts, 0) << "the run-time tree holds no layouts";
}

// Five restaurants of five levels, each level on a floor no other restaurant plays; every
// restaurant's first level (the tutorial's) serves its first two tables where the first one's does.
TEST_F(ShippedFloors, EveryRestaurantPlaysFloorsOfItsOwn)
{
    TLevel level(kLevelModeCareer, files);
    std::vector<std::vector<std::vector<TTablePlacement>>> floors(kCareerRestaurants);
    for (int stage = 0; stage < kCareerRestaurants; ++stage) {
        level.Load(stage, 0);
        for (int i = 0; i < kCareerLevels; ++i) {
            floors[stage].push_back(level.LayoutTables());
            EXPECT_FALSE(floors[stage].back().empty()) << "restaurant " << stage + 1 << " level " << i + 1;
            level.NextLevel();
        }
    }
    auto same = [](const std::vector<TTablePlacement>& a, const std::vector<TTablePlacement>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].seatCount != b[i].seatCount || a[i].x != b[i].x || a[i].y != b[i].y || a[i].colours != b[i].colours)
                return false;
        }
        return true;
    };
    const std::vector<TTablePlacement>& tour = floors[0][0];
    ASSERT_GE(tour.size(), 2u);
    for (int a = 0; a < kCareerRestaurants; ++a) {
        SCOPED_TRACE("restaurant " + std::to_string(a + 1));
        const std::vector<TTablePlacement>& first = floors[a][0];
        ASSERT_GE(first.size(), 2u);
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(first[t].x, tour[t].x);
            EXPECT_EQ(first[t].y, tour[t].y);
            EXPECT_EQ(first[t].seatCount, tour[t].seatCount);
        }
        for (int b = a + 1; b < kCareerRestaurants; ++b)
            for (int i = 0; i < kCareerLevels; ++i)
                for (int j = 0; j < kCareerLevels; ++j)
                    EXPECT_FALSE(same(floors[a][i], floors[b][j])) << "level " << i + 1 << " and restaurant "
                                                                   << b + 1 << "'s level " << j + 1;
    }
}
