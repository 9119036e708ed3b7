// Setting up the largest maze: 220 growing-tree candidates of 14 × 14 cells, each scored,
// then endpoints, doors and triggers. It runs synchronously in the frame a maze starts.
#include <benchmark/benchmark.h>

#include "game/minigames/maze/maze_layout.h"

namespace {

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
        auto grid = pelko::maze::MazeGenerator::generate_branchy_maze(14, seed++);
        benchmark::DoNotOptimize(pelko::maze::MazeGenerator::maze_difficulty_score(14, grid, 10));
    }
}
BENCHMARK(BM_SingleCandidate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
