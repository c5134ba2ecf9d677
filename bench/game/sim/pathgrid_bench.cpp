// Whole path searches on the waitress's grid: a furnished floor like the biggest shipped layout,
// the worst case of an unreachable goal (the whole floor is searched), and a search plus the walk.
#include "sim/pathgrid.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Table rectangles (picture and chairs) of a six-table floor: three columns, two rows.
std::vector<TRect> FurnishedFloor()
{
    std::vector<TRect> rects;
    for (int column = 0; column < 3; ++column) {
        const int left = 210 + column * 175;
        rects.push_back({left, 230, left + 90, 300});
        rects.push_back({left, 410, left + 90, 520});
    }
    return rects;
}

void BenchFurnishedSearch(benchmark::State& state)
{
    TPathGrid grid;
    grid.BlockRects(FurnishedFloor(), kTableBlockMargin);
    // From the counter at the top left to the far table's station and back.
    bool forward = true;
    for (auto _ : state) {
        if (forward)
            grid.FindPath(300, 190, 640, 560);
        else
            grid.FindPath(640, 560, 300, 190);
        forward = !forward;
        benchmark::DoNotOptimize(grid.IsSearchDone());
    }
}
BENCHMARK(BenchFurnishedSearch)->Unit(benchmark::kMicrosecond);

void BenchUnreachableGoal(benchmark::State& state)
{
    TPathGrid grid;
    // A closed box around the goal: every reachable cell is taken once.
    grid.BlockRect({380, 280, 420, 280}, 0);
    grid.BlockRect({380, 320, 420, 320}, 0);
    grid.BlockRect({380, 290, 380, 310}, 0);
    grid.BlockRect({420, 290, 420, 310}, 0);
    for (auto _ : state) {
        grid.FindPath(10, 10, 400, 300);
        benchmark::DoNotOptimize(grid.IsSearchDone());
    }
}
BENCHMARK(BenchUnreachableGoal)->Unit(benchmark::kMicrosecond);

void BenchSearchAndWalk(benchmark::State& state)
{
    TPathGrid grid;
    grid.BlockRects(FurnishedFloor(), kTableBlockMargin);
    for (auto _ : state) {
        grid.FindPath(300, 190, 640, 560);
        float x = 300;
        float y = 190;
        while (!grid.Follow(x, y, 0.016f, 300.0f)) {
        }
        benchmark::DoNotOptimize(x + y);
    }
}
BENCHMARK(BenchSearchAndWalk)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
