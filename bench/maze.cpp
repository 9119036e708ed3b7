// Setting up the largest maze: 220 growing-tree candidates of 14 × 14 cells, each scored,
// then endpoints, doors and triggers. It runs synchronously in the frame a maze starts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/math.h"
#include "game/minigames/maze/maze_layout.h"
#include "game/minigames/maze/maze_trace_checker.h"

namespace {

// Times maze generation at three scales (one scored candidate, the full search for a level, and a
// complete maze with its doors), then sets two costs against simple floors. The plain benchmarks
// step the seed on each iteration, so they average over many mazes instead of repeating one. The
// two ratio benchmarks keep their own clocks and time the real work and its floor in turn; their
// result is the counter, since the harness's time covers both halves.
void BM_GenerateLargestMaze(benchmark::State& state) {
    const int level = 10;  // side 14, 220 candidates
    const int n = pelko::maze::MazeGenerator::maze_size_for_level(level);
    const int attempts = pelko::maze::MazeGenerator::seed_attempts_for_level(level);
    int64_t seed = 1;
    for (auto _ : state) {
        auto grid = pelko::maze::MazeGenerator::generate_maze_for_level(n, seed++, level, attempts);
        benchmark::DoNotOptimize(grid.data());
    }
}
BENCHMARK(BM_GenerateLargestMaze)->Unit(benchmark::kMillisecond);

void BM_NewLargestMazeWithDoors(benchmark::State& state) {
    pelko::maze::MazeDifficultySettings settings;
    int64_t seed = 1;
    for (auto _ : state) {
        auto maze = pelko::maze::MazeLayout::new_maze(12, seed++, settings, nullptr);
        benchmark::DoNotOptimize(maze.locked_doors.data());
    }
}
BENCHMARK(BM_NewLargestMazeWithDoors)->Unit(benchmark::kMillisecond);

void BM_SingleCandidate(benchmark::State& state) {
    int64_t seed = 1;
    for (auto _ : state) {
        // Carving and scoring are timed together, as the cost of one attempt in the search.
        auto grid = pelko::maze::MazeGenerator::generate_branchy_maze(14, seed++);
        benchmark::DoNotOptimize(pelko::maze::MazeGenerator::maze_difficulty_score(14, grid, 10));
    }
}
BENCHMARK(BM_SingleCandidate)->Unit(benchmark::kMicrosecond);

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The largest maze set-up against its floor, 220 plain depth-first carves of the same side,
// timed in turn in every iteration so both share the machine's state.
void BM_LargestSetUpOverPlainCarves(benchmark::State& state) {
    const int level = 10;
    const int n = pelko::maze::MazeGenerator::maze_size_for_level(level);
    const int attempts = pelko::maze::MazeGenerator::seed_attempts_for_level(level);
    double setup = 0.0, floor = 0.0;
    int64_t seed = 1;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto grid = pelko::maze::MazeGenerator::generate_maze_for_level(n, seed, level, attempts);
        benchmark::DoNotOptimize(grid.data());
        setup += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < attempts; ++i) {
            // Seeds stay distinct between iterations while attempts is at most 1000: with 220
            // attempts, seed 1 covers 1000 to 1219 and seed 2 covers 2000 to 2219.
            auto plain = pelko::maze::MazeGenerator::generate_maze(n, seed * 1000 + i);
            benchmark::DoNotOptimize(plain.data());
        }
        floor += seconds_since(t0);
        ++seed;
    }
    // Above 1 means the search, with its scoring, costs more than the same number of plain carves.
    state.counters["x_plain_carves"] = floor > 0.0 ? setup / floor : 0.0;
}
BENCHMARK(BM_LargestSetUpOverPlainCarves)->Unit(benchmark::kMillisecond);

// One drag event at tier 9 (the corridor shape over 14 × 14 cells) against as many bare
// point-to-segment distances as the shape test could make for it.
void BM_TierNineDragOverBareDistances(benchmark::State& state) {
    pelko::maze::MazeDifficultySettings settings;
    const auto maze = pelko::maze::MazeLayout::new_maze(8, 7, settings, nullptr);
    pelko::maze::MazeTraceChecker checker;
    // Board size and maze are both set before the metrics are read, since the cell centres used
    // below depend on them.
    checker.set_board_size({1000, 1000});
    checker.set_maze(maze);
    const auto& m = checker.metrics();
    const auto path = maze.solution();
    const engine::Vector2 a = m.cell_center(path[0]);
    // Half-way from the first cell of the solution to the second, so the drag stays on the open
    // way between them. The solution must have at least two cells.
    const engine::Vector2 b = a + (m.cell_center(path[1]) - a) * 0.5;
    // The step never falls below 6 units. With cells of 50 whose centres lie 50 apart, 0.08 × 50 =
    // 4 is raised to 6, the drag is 25 long, and 25 / 6 rounds up to 5 samples.
    const double step = std::max(6.0, 0.08 * m.cell_size);
    const int samples = std::max(1, int(std::ceil(a.distance_to(b) / step)));
    // For 5 samples on a side of 14 this makes 5 × 14 × 14 × 3 = 2940 distances.
    const int distances = samples * maze.size * maze.size * 3;
    double drag = 0.0, floor = 0.0, sink = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto r = checker.trace_segment_result(a, b);
        benchmark::DoNotOptimize(r.blocked);
        drag += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        // i walks the cells row by row and starts over after 196: i = 15 is cell (1, 1), i = 196
        // is (0, 0) again. The literal 14 has to match the side of the maze made above.
        for (int i = 0; i < distances; ++i)
            sink += engine::distance_to_segment(b, a, m.cell_center({i % 14, (i / 14) % 14}));
        // Using the sum keeps the compiler from dropping the floor loop as dead code.
        benchmark::DoNotOptimize(sink);
        floor += seconds_since(t0);
    }
    state.counters["x_bare_distances"] = floor > 0.0 ? drag / floor : 0.0;
}
BENCHMARK(BM_TierNineDragOverBareDistances)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
