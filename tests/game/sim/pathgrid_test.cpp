/*
 * Checks the walking grid: which cells are blocked, which cell a goal ends up in, what path is
 * found and how a walker moves along it. Positions are in pixels, and the cells lie 10 apart in 80
 * columns and 60 rows. A test blocks rectangles, calls FindPath and then calls Follow until it
 * returns true for arrival; Follow also carries on a search that has not finished. The search
 * watches the system clock to spread its work over several calls, so the fixture puts a clock of
 * its own in place.
 */
#include "sim/pathgrid.h"

#include "sys/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

uint32_t gNow = 0;
uint32_t gStepMs = 0;

// Each reading advances the clock by gStepMs (0: time stands still and a search runs to its end).
uint32_t FakeClock()
{
    const uint32_t now = gNow;
    gNow += gStepMs;
    return now;
}

class PathGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gNow = 1000;
        gStepMs = 0;
        // The clock source is global, so TearDown has to take it back, or later tests would run on
        // the fake time.
        sys::SetClockSource(&FakeClock);
    }
    void TearDown() override { sys::SetClockSource(nullptr); }

    // The rectangle is left, top, right, bottom, so the column comes first. Shrunk to one point
    // and with margin 0 it blocks just that cell.
    void BlockCell(int row, int column) { mGrid.BlockRect({column * 10, row * 10, column * 10, row * 10}, 0); }
    void BlockColumn(int column) { mGrid.BlockRect({column * 10, 0, column * 10, 590}, 0); }
    void BlockRow(int row, int fromColumn, int toColumn)
    {
        mGrid.BlockRect({fromColumn * 10, row * 10, toColumn * 10, row * 10}, 0);
    }

    // Walks until arrival; false when it takes more than maxTicks.
    bool WalkToEnd(float& x, float& y, int maxTicks = 10000)
    {
        // 0.016 s at 300 pixels a second is 4.8 pixels per tick.
        for (int tick = 0; tick < maxTicks; ++tick) {
            if (mGrid.Follow(x, y, 0.016f, 300.0f))
                return true;
        }
        return false;
    }

    TPathGrid mGrid;
};

// Cells are numbered row by row: row 20, column 30 is 20 * 80 + 30 = 1630.
int Cell(int row, int column)
{
    return row * kPathColumns + column;
}

} // namespace

TEST_F(PathGridTest, BlockedGoalMovesToTheNearestFreeCell)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> cells;  // blocked (row, column); -1 column: whole row span below
        std::vector<int> columns;                // whole columns blocked
        int goal;
    };
    const int r = 20;
    const int c = 30;
    // Each case also blocks the answer of the one before, which brings out the order of
    // preference: above, below, right, left, then the bottom of the column.
    const Case cases[] = {
        {"above", {{r, c}}, {}, Cell(r - 1, c)},
        {"below", {{r, c}, {r - 1, c}}, {}, Cell(r + 1, c)},
        {"right", {{r, c}, {r - 1, c}, {r + 1, c}}, {}, Cell(r, c + 1)},
        {"left", {{r, c}, {r - 1, c}, {r + 1, c}, {r, c + 1}}, {}, Cell(r, c - 1)},
        {"lowest in column", {{r, c}, {r - 1, c}, {r + 1, c}, {r, c + 1}, {r, c - 1}}, {}, Cell(kPathRows - 1, c)},
    };
    for (const Case& test : cases) {
        mGrid.ClearBlocks();
        for (const auto& [row, column] : test.cells)
            BlockCell(row, column);
        mGrid.FindPath(0, 0, c * 10, r * 10);
        EXPECT_EQ(mGrid.GetGoalCell(), test.goal) << test.what;
    }

    // The column below the goal blocked: the highest free cell above.
    mGrid.ClearBlocks();
    for (int row = r - 1; row < kPathRows; ++row)
        BlockCell(row, c);
    BlockCell(r, c + 1);
    BlockCell(r, c - 1);
    mGrid.FindPath(0, 0, c * 10, r * 10);
    // Row 0 is chosen although row 18 is free and nearer: past the direct neighbours, distance no
    // longer decides.
    EXPECT_EQ(mGrid.GetGoalCell(), Cell(0, c));

    // The whole column blocked: the rightmost free cell of the row, then the leftmost.
    mGrid.ClearBlocks();
    BlockColumn(c);
    BlockCell(r, c + 1);
    BlockCell(r, c - 1);
    mGrid.FindPath(0, 0, c * 10, r * 10);
    EXPECT_EQ(mGrid.GetGoalCell(), Cell(r, kPathColumns - 1));
    // This adds to the blocks already there. Columns 0 to 28 of the row stay free, and the far end
    // is taken again.
    BlockRow(r, c, kPathColumns - 1);
    mGrid.FindPath(0, 0, c * 10, r * 10);
    EXPECT_EQ(mGrid.GetGoalCell(), Cell(r, 0));
}

TEST_F(PathGridTest, GoalThatCannotBeFreedGivesArrivalInPlace)
{
    BlockColumn(30);
    // The blocked column and row cross at the goal (300, 200), so neither offers a substitute
    // cell.
    BlockRow(20, 0, kPathColumns - 1);
    mGrid.FindPath(100, 100, 300, 200);
    EXPECT_TRUE(mGrid.IsSearchDone());
    EXPECT_TRUE(mGrid.GetPath().empty());
    float x = 100;
    float y = 100;
    // An empty path counts as arrival, so the walker does not wait for a goal it cannot get.
    EXPECT_TRUE(mGrid.Follow(x, y, 0.016f, 300.0f));
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 100);
}

TEST_F(PathGridTest, SameCellAndDiagonalFirstPoint)
{
    // Points go to the nearest cell: 103 and 98 both give column 10, 97 and 102 both row 10. The
    // path is that one cell's point.
    mGrid.FindPath(103, 97, 98, 102);
    const std::vector<TPathPoint> path = mGrid.GetPath();
    ASSERT_EQ(path.size(), 1u);
    EXPECT_FLOAT_EQ(path[0].x, 100);
    EXPECT_FLOAT_EQ(path[0].y, 100);

    float x = 103;
    float y = 97;
    EXPECT_FALSE(mGrid.Follow(x, y, 1.0f, 2.0f));  // vertical first
    EXPECT_FLOAT_EQ(x, 103);
    EXPECT_FLOAT_EQ(y, 99);
    // 1 is left vertically and 3 horizontally, well within the budget of 10.
    EXPECT_TRUE(mGrid.Follow(x, y, 1.0f, 10.0f));
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 100);
}

TEST_F(PathGridTest, TiesGoToTheLowerCellIndex)
{
    mGrid.FindPath(50, 50, 70, 70);
    const std::vector<TPathPoint> path = mGrid.GetPath();
    // Right first, then down, though other routes are equally long: the cell to the right of the
    // start is 5 * 80 + 6 = 406, the one below it 6 * 80 + 5 = 485.
    const std::vector<std::pair<float, float>> expected = {{50, 50}, {60, 50}, {70, 50}, {70, 60}, {70, 70}};
    ASSERT_EQ(path.size(), expected.size());
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_FLOAT_EQ(path[i].x, expected[i].first) << i;
        EXPECT_FLOAT_EQ(path[i].y, expected[i].second) << i;
    }
}

TEST_F(PathGridTest, SmallBudgetCoversExactlyItsLengthAroundCorners)
{
    mGrid.FindPath(50, 50, 120, 140);
    float x = 50;
    float y = 50;
    const float budget = 0.016f * 300.0f;
    float walked = 0;
    for (int tick = 0; tick < 1000; ++tick) {
        const float beforeX = x;
        const float beforeY = y;
        const bool arrived = mGrid.Follow(x, y, 0.016f, 300.0f);
        // Adding both axes makes a tick that turns a corner still measure the whole budget.
        const float step = std::fabs(x - beforeX) + std::fabs(y - beforeY);
        walked += step;
        // The last step is shorter and has to leave before the length check: 160 pixels are 33
        // steps of 4.8 and a rest of 1.6.
        if (arrived)
            break;
        ASSERT_NEAR(step, budget, 1e-3f) << "tick " << tick;
    }
    EXPECT_FLOAT_EQ(x, 120);
    EXPECT_FLOAT_EQ(y, 140);
    EXPECT_NEAR(walked, 70 + 90, 1e-2f);
}

TEST_F(PathGridTest, LargeBudgetIsReducedByTheWholeDisplacement)
{
    mGrid.FindPath(0, 0, 0, 30);
    float x = 0;
    float y = 0;
    EXPECT_FALSE(mGrid.Follow(x, y, 1.0f, 25.0f));
    EXPECT_FLOAT_EQ(y, 20);  // 10, then 15 left of which 10 are walked, then 15 - 20 < 0
}

TEST_F(PathGridTest, MarginBeyondTheRightEdgeDoesNotWrap)
{
    mGrid.BlockRect({770, 100, 790, 100}, kTableBlockMargin);
    EXPECT_TRUE(mGrid.IsBlocked(Cell(10, 79)));
    EXPECT_TRUE(mGrid.IsBlocked(Cell(10, 76)));
    EXPECT_FALSE(mGrid.IsBlocked(Cell(10, 75)));
    // Column 80 of row 10 would have the number 880, which is row 11, column 0. The margin has to
    // be cut at the edge, or it would block the opposite side of the floor.
    EXPECT_FALSE(mGrid.IsBlocked(Cell(11, 0)));
    EXPECT_FALSE(mGrid.IsBlocked(Cell(11, 1)));
}

TEST_F(PathGridTest, PointsOutsideTheGridAreClamped)
{
    EXPECT_EQ(TPathGrid::CellOf(-50, -50), 0);
    EXPECT_EQ(TPathGrid::CellOf(5000, 5000), kPathCells - 1);
    // NaN gives column 0 and a huge value the last row. Converting either to an integer without a
    // range check would be undefined behaviour.
    EXPECT_EQ(TPathGrid::CellOf(NAN, 1e30f), Cell(kPathRows - 1, 0));
    EXPECT_EQ(TPathGrid::CellOf(794, 594), Cell(59, 79));
    mGrid.FindPath(-50, -50, 5000, 5000);
    EXPECT_TRUE(mGrid.IsSearchDone());
    const std::vector<TPathPoint> path = mGrid.GetPath();
    ASSERT_FALSE(path.empty());
    EXPECT_FLOAT_EQ(path.back().x, 790);
    EXPECT_FLOAT_EQ(path.back().y, 590);
}

TEST_F(PathGridTest, SearchSpreadsOverTicksAndAvoidsTables)
{
    struct TFakeTable {
        TRect rect;
        // BlockRects asks only for GetRect from the objects pointed to; further down it takes
        // plain rectangles too.
        TRect GetRect() const { return rect; }
    };
    // A wall across the floor with one gap at the right.
    std::vector<TFakeTable> storage = {{{0, 300, 600, 320}}, {{640, 300, 790, 320}}};
    // These pointers lead into storage, which must not grow from here on.
    std::vector<const TFakeTable*> tables = {&storage[0], &storage[1]};
    // The walls include their ends at 600 and 640, so the gap is columns 61 to 63.
    mGrid.BlockRects(tables, 0);
    gStepMs = 1;  // every step costs a millisecond
    mGrid.FindPath(100, 100, 100, 500);
    EXPECT_FALSE(mGrid.IsSearchDone());
    float x = 100;
    float y = 100;
    int searchingTicks = 0;
    while (!mGrid.IsSearchDone() && searchingTicks < 1000) {
        // Follow continues the search here and leaves the walker in place, even on the tick that
        // completes it.
        EXPECT_FALSE(mGrid.Follow(x, y, 0.016f, 300.0f));
        EXPECT_FLOAT_EQ(y, 100);
        ++searchingTicks;
    }
    EXPECT_GT(searchingTicks, 1);
    const std::vector<TPathPoint> path = mGrid.GetPath();
    ASSERT_FALSE(path.empty());
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_FALSE(mGrid.IsBlocked(TPathGrid::CellOf(path[i].x, path[i].y))) << i;
        if (i > 0) {
            // One cell along one axis between neighbouring points: the path has no diagonal steps.
            EXPECT_FLOAT_EQ(std::fabs(path[i].x - path[i - 1].x) + std::fabs(path[i].y - path[i - 1].y), 10.0f) << i;
        }
    }
    EXPECT_TRUE(WalkToEnd(x, y));
    EXPECT_FLOAT_EQ(x, 100);
    EXPECT_FLOAT_EQ(y, 500);

    // Blocking again replaces the old cells.
    mGrid.BlockRects(std::vector<TRect>{}, kTableBlockMargin);
    // This point lay inside the first wall. BlockRect adds to the blocks, whereas BlockRects
    // starts afresh.
    EXPECT_FALSE(mGrid.IsBlocked(TPathGrid::CellOf(100, 310)));
}

TEST_F(PathGridTest, UnreachableGoalLeadsToTheLastCellTaken)
{
    // A closed box around a free goal.
    mGrid.BlockRect({380, 280, 420, 280}, 0);
    mGrid.BlockRect({380, 320, 420, 320}, 0);
    mGrid.BlockRect({380, 290, 380, 310}, 0);
    mGrid.BlockRect({420, 290, 420, 310}, 0);
    // The goal cell inside the box is free, so it is not moved to a substitute; the search runs
    // out of reachable cells instead.
    mGrid.FindPath(100, 100, 400, 300);
    EXPECT_TRUE(mGrid.IsSearchDone());
    const std::vector<TPathPoint> path = mGrid.GetPath();
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(path.back().x == 400 && path.back().y == 300);
    float x = 100;
    float y = 100;
    // The walker still arrives, at the end of the path it was given.
    EXPECT_TRUE(WalkToEnd(x, y));
    EXPECT_FLOAT_EQ(x, path.back().x);
    EXPECT_FLOAT_EQ(y, path.back().y);
}
