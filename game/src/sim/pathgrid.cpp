/*
 * Finds a route across the floor grid and walks a point along it, spreading a long search over
 * several calls. FindPath turns both ends into cells, shifts a blocked goal and starts the search;
 * Follow continues it until mDone is set and then spends dt x speed pixels on the path. The open
 * list is ordered by distance to the goal, while the travelled cost g decides which parent a cell
 * keeps. Open list, node records and turn penalty carry the search between calls, so FindPath must
 * come before Follow.
 */
#include "sim/pathgrid.h"

#include "platform.h"
#include "sys/clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Engine time (stands still during page pauses), or the monotonic clock without a platform.
int32_t NowMs()
{
    if (TPlatform* platform = GetPlatform())
        return platform->GetTime();
    return static_cast<int32_t>(sys::TimeMs());
}

// A coordinate made safe for the integer cell arithmetic: NaN and far values land off the grid's
// edge, where the clamp takes over.
int TruncateCoordinate(float v)
{
    constexpr float kLimit = 100000.0f;
    // Written negated so that NaN, which fails every such comparison, takes this branch instead of
    // reaching the cast, where it would be undefined.
    if (!(v > -kLimit))
        return -static_cast<int>(kLimit);
    if (v > kLimit)
        return static_cast<int>(kLimit);
    return static_cast<int>(v);
}

// Returns the target itself once the budget covers the gap, so Follow can compare coordinates
// exactly.
float MoveToward(float from, float to, float budget)
{
    if (to > from)
        return std::min(to, from + budget);
    return std::max(to, from - budget);
}

} // namespace

TPathGrid::TPathGrid() : mNodes(kPathCells)
{
    mOpen.reserve(kPathCells);
    mPath.reserve(kPathCells);
    ClearBlocks();
}

void TPathGrid::ClearBlocks()
{
    for (int i = 0; i < kPathCells; ++i) {
        mNodes[i].blocked = false;
        mNodes[i].index = i;
    }
}

// Steps one cell at a time with the same rounding as CellOf; blocks add up until ClearBlocks. Left
// 200, right 260, top 100, bottom 150 and margin 15 give x from 185 to 275 and y from 100 to 150,
// so columns 19 to 28 and rows 10 to 15.
void TPathGrid::BlockRect(const TRect& rect, int margin)
{
    for (int y = rect.top; y < rect.bottom + 5; y += kPathCellSize) {
        const int row = (y + 5) / kPathCellSize;
        if (row < 0 || row >= kPathRows)
            continue;
        for (int x = rect.left - margin; x < rect.right + margin + 5; x += kPathCellSize) {
            const int column = (x + 5) / kPathCellSize;
            // Beyond the right edge must not wrap into the next row.
            if (column < 0 || column >= kPathColumns)
                continue;
            mNodes[row * kPathColumns + column].blocked = true;
        }
    }
}

int TPathGrid::CellOf(float x, float y)
{
    // Adding 5 before the division rounds to the nearest corner: y 14 gives row 1 and y 15 gives
    // row 2.
    const int row = std::clamp((TruncateCoordinate(y) + 5) / kPathCellSize, 0, kPathRows - 1);
    const int column = std::clamp((TruncateCoordinate(x) + 5) / kPathCellSize, 0, kPathColumns - 1);
    return row * kPathColumns + column;
}

std::vector<TPathPoint> TPathGrid::GetPath() const
{
    return std::vector<TPathPoint>(mPath.rbegin(), mPath.rend());
}

void TPathGrid::FindPath(float fromX, float fromY, float toX, float toY)
{
    mDone = false;
    mOpen.clear();
    mPath.clear();
    mStart = CellOf(fromX, fromY);
    mGoal = CellOf(toX, toY);
    StartSearch();
}

bool TPathGrid::InGrid(int row, int column)
{
    return row >= 0 && row < kPathRows && column >= 0 && column < kPathColumns;
}

int TPathGrid::LastFreeAlong(int row, int column, int rowStep, int columnStep) const
{
    int found = -1;
    for (; InGrid(row, column); row += rowStep, column += columnStep) {
        if (Free(row, column))
            found = row * kPathColumns + column;
    }
    return found;
}

// Meant for a blocked goal. Changes mGoal on success; false means that the goal's whole row and
// column are blocked.
bool TPathGrid::MoveGoalOffBlock()
{
    const int row = RowOf(mGoal);
    const int column = ColumnOf(mGoal);
    // A free neighbour: above, below, right, left.
    static constexpr int kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : kNeighbours) {
        if (InGrid(row + step[0], column + step[1]) && Free(row + step[0], column + step[1])) {
            mGoal = (row + step[0]) * kPathColumns + column + step[1];
            return true;
        }
    }
    // Else the farthest free cell down the goal's column, then up it, then along its row.
    static constexpr int kScans[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& step : kScans) {
        const int found = LastFreeAlong(row, column, step[0], step[1]);
        if (found >= 0) {
            mGoal = found;
            return true;
        }
    }
    return false;
}

void TPathGrid::StartSearch()
{
    if (mNodes[mGoal].blocked && !MoveGoalOffBlock()) {
        // With no free cell to head for, the path stays empty and the next Follow reports arrival
        // without moving.
        mDone = true;
        return;
    }
    const int goalRow = RowOf(mGoal);
    const int goalColumn = ColumnOf(mGoal);
    // Parent, g and direction may be left over from the last search; they are overwritten when a
    // cell is first opened, before anything reads them.
    for (int i = 0; i < kPathCells; ++i) {
        TNode& node = mNodes[i];
        node.closed = false;
        node.open = false;
        node.f = (std::abs(goalRow - RowOf(i)) + std::abs(goalColumn - ColumnOf(i))) * kPathCellSize;
    }
    TNode& start = mNodes[mStart];
    start.parent = -1;
    start.g = 0.0f;
    start.direction = kDirNone;
    // The start goes in even when its cell is blocked, since Expand tests only neighbours, so a
    // walker inside a table's margin can get out.
    PushOpen(mStart);
    mCurrent = mStart;
    mTurnPenalty = kPathTurnPenalty;
    RunFor(kPathSearchBudgetMs);
}

// When the time is spent, mDone stays false and the next call resumes from the same open list. If
// the list empties before the goal is met, mCurrent is the last cell expanded and the path leads
// there.
void TPathGrid::RunFor(int budgetMs)
{
    const int32_t started = NowMs();
    while (NowMs() - started < budgetMs) {
        if (Step()) {
            mDone = true;
            BuildPath(mCurrent);
            return;
        }
    }
}

bool TPathGrid::Step()
{
    if (mOpen.empty())
        return true;
    mCurrent = PopOpen();
    TNode& current = mNodes[mCurrent];
    current.closed = true;
    if (mCurrent == mGoal)
        return true;
    const int row = RowOf(mCurrent);
    const int column = ColumnOf(mCurrent);
    auto visit = [&](int neighbour, int direction) {
        // A turn costs extra. The start has no direction, so its free neighbours all get g 11; on
        // the next step going straight gives 21 and turning 21.9, the penalty having decayed to
        // 0.9.
        const float base = current.g + (current.direction != direction ? mTurnPenalty : 0.0f);
        Expand(neighbour, mCurrent, direction, base);
    };
    if (row > 0)
        visit(mCurrent - kPathColumns, kDirUp);
    if (column > 0)
        visit(mCurrent - 1, kDirLeft);
    if (row < kPathRows - 1)
        visit(mCurrent + kPathColumns, kDirDown);
    if (column < kPathColumns - 1)
        visit(mCurrent + 1, kDirRight);
    mTurnPenalty *= kPathTurnPenaltyDecay;
    return false;
}

void TPathGrid::Expand(int n, int c, int direction, float base)
{
    TNode& node = mNodes[n];
    if (node.blocked)
        return;
    const float newG = base + static_cast<float>(kPathCellSize);
    if (mNodes[c].parent == n)
        return;
    // A closed cell reached more cheaply falls through to be pushed again with its new parent; at
    // equal cost it stays as it is.
    if (node.closed) {
        if (node.g <= newG)
            return;
        node.closed = false;
    } else if (node.open) {
        // Its place in the open list depends on f alone, which never changes during a search.
        if (newG < node.g) {
            node.parent = c;
            node.g = newG;
            node.direction = direction;
        }
        return;
    }
    node.g = newG;
    node.parent = c;
    node.direction = direction;
    PushOpen(n);
}

void TPathGrid::PushOpen(int n)
{
    mNodes[n].open = true;
    mOpen.push_back(n);
    // Sift up by hand: the comparison reads f from the node records.
    size_t child = mOpen.size() - 1;
    while (child > 0) {
        const size_t parent = (child - 1) / 2;
        const int a = mOpen[parent];
        const int fa = mNodes[a].f;
        const int fn = mNodes[n].f;
        // Ties on f go to the lower cell index, so the order is total; PopOpen must compare the
        // same way.
        if (fa < fn || (fa == fn && a < n))
            break;
        mOpen[child] = a;
        child = parent;
    }
    mOpen[child] = n;
}

int TPathGrid::PopOpen()
{
    const int top = mOpen.front();
    mNodes[top].open = false;
    const int last = mOpen.back();
    mOpen.pop_back();
    const size_t size = mOpen.size();
    if (size == 0)
        return top;
    const int fl = mNodes[last].f;
    size_t at = 0;
    for (;;) {
        size_t child = 2 * at + 1;
        if (child >= size)
            break;
        if (child + 1 < size) {
            const int l = mOpen[child];
            const int r = mOpen[child + 1];
            const int fl2 = mNodes[l].f;
            const int fr = mNodes[r].f;
            if (fr < fl2 || (fr == fl2 && r < l))
                ++child;
        }
        const int c = mOpen[child];
        const int fc = mNodes[c].f;
        if (fl < fc || (fl == fc && last < c))
            break;
        mOpen[at] = c;
        at = child;
    }
    mOpen[at] = last;
    return top;
}

// Follows the parents back to the start, so the goal comes first in mPath and the start cell's
// corner last, where Follow can pop it cheaply.
void TPathGrid::BuildPath(int cell)
{
    mPath.clear();
    // Parents always have a lower cost, so the chain ends; the cap guards the invariant.
    for (int steps = 0; cell >= 0 && steps < kPathCells; ++steps) {
        mPath.push_back({static_cast<float>(ColumnOf(cell) * kPathCellSize),
                         static_cast<float>(RowOf(cell) * kPathCellSize)});
        cell = mNodes[cell].parent;
    }
}

// Walks y first, then x, toward each point. From (47, 312) the first point is the start cell's
// corner, (50, 310). A call that finishes the search still returns false, so movement begins with
// the next one.
bool TPathGrid::Follow(float& x, float& y, float dt, float speed)
{
    if (!mDone) {
        RunFor(kPathSearchBudgetMs);
        return false;
    }
    const float startX = x;
    const float startY = y;
    float budget = dt * speed;
    for (int pass = 0; pass < kPathMaxFollowPasses && budget > 0.0f && !mPath.empty(); ++pass) {
        const TPathPoint p = mPath.back();
        if (p.y != y)
            y = MoveToward(y, p.y, budget);
        else if (p.x != x)
            x = MoveToward(x, p.x, budget);
        if (x == p.x && y == p.y)
            mPath.pop_back();
        // The whole displacement of this call, not this pass's step.
        budget -= std::hypot(x - startX, y - startY);
    }
    return mPath.empty();
}
