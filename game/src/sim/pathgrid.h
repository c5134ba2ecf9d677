// The waitress's path finder: a grid of 10-pixel cells over the 800 x 600 floor, blocked under the
// tables, searched best-first by the Manhattan distance to the goal, at most 30 ms per call; the
// path is a list of cell corner points walked one axis at a time.
#pragma once
#include "rect.h"

#include <type_traits>
#include <vector>

constexpr int kPathColumns = 80;
constexpr int kPathRows = 60;
constexpr int kPathCells = kPathColumns * kPathRows;
constexpr int kPathCellSize = 10;
constexpr int kPathSearchBudgetMs = 30;   // real time one call may spend searching
constexpr int kPathMaxFollowPasses = 100; // path points one tick may pass
constexpr float kPathTurnPenalty = 1.0f;  // at a search's start
constexpr float kPathTurnPenaltyDecay = 0.9f;
constexpr int kTableBlockMargin = 15;     // the waitress keeps this far from a table's sides

struct TPathPoint {
    float x = 0.0f;
    float y = 0.0f;
};

enum TPathDirection { kDirNone = -1, kDirUp = 1, kDirLeft = 2, kDirDown = 3, kDirRight = 4 };

class TPathGrid {
public:
    // Allocates the node records once; empty path, no search.
    TPathGrid();
    virtual ~TPathGrid() = default;

    // The cell size; tables align their top edge to it.
    static int GetCellSize() { return kPathCellSize; }

    // Recomputes the blocked cells from each table's GetRect, widened by margin left and right.
    template <typename List>
    void BlockRects(const List& tables, int margin)
    {
        ClearBlocks();
        for (const auto& table : tables) {
            if constexpr (std::is_same_v<std::decay_t<decltype(table)>, TRect>)
                BlockRect(table, margin);
            else
                BlockRect(table->GetRect(), margin);
        }
    }
    // Frees every cell.
    void ClearBlocks();
    // Blocks the cells of one rectangle widened by margin left and right.
    void BlockRect(const TRect& rect, int margin);

    // Starts a new search and runs it for up to 30 ms.
    void FindPath(float fromX, float fromY, float toX, float toY);
    // Continues an unfinished search (position unchanged), or moves (x, y) along the path by
    // dt x speed pixels. True when arrived (search done and path empty).
    bool Follow(float& x, float& y, float dt, float speed);

    // The cell of a point (nearest cell corner), clamped to the grid.
    static int CellOf(float x, float y);
    static int RowOf(int cell) { return cell / kPathColumns; }
    static int ColumnOf(int cell) { return cell % kPathColumns; }
    bool IsBlocked(int cell) const { return mNodes[cell].blocked; }
    bool IsSearchDone() const { return mDone; }
    int GetGoalCell() const { return mGoal; }
    // The points still to walk, next one first.
    std::vector<TPathPoint> GetPath() const;

private:
    struct TNode {
        int parent = -1;
        int index = 0;
        int direction = kDirNone;
        float g = 0.0f;
        int f = 0;  // the heuristic alone (a multiple of 10, exact)
        bool blocked = false;
        bool closed = false;
        bool open = false;
    };

    void StartSearch();
    bool MoveGoalOffBlock();
    static bool InGrid(int row, int column);
    // The last free cell met from (row, column) stepping to the grid's edge, or -1.
    int LastFreeAlong(int row, int column, int rowStep, int columnStep) const;
    // Runs steps until the search ends or the time budget is spent.
    void RunFor(int budgetMs);
    bool Step();
    void Expand(int n, int c, int direction, float base);
    void PushOpen(int n);
    int PopOpen();
    void BuildPath(int cell);
    bool Free(int row, int column) const { return !mNodes[row * kPathColumns + column].blocked; }

    // Path points in reverse: the next point to walk to is the last element.
    std::vector<TPathPoint> mPath;
    int mStart = 0;
    int mGoal = 0;
    int mCurrent = 0;
    float mTurnPenalty = kPathTurnPenalty;
    // Binary heap of cell indices, lowest (f, index) on top.
    std::vector<int> mOpen;
    std::vector<TNode> mNodes;
    bool mDone = false;
};
