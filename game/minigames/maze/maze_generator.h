#pragma once
// Perfect mazes: two seeded generators, a difficulty score and the choice of the best of
// several candidates for a level. Pure and stateless.
#include <cstdint>
#include <vector>

#include "game/minigames/maze/maze_types.h"

namespace pelko::maze {

/// Difficulty settings of the maze screen, with their defaults.
struct MazeDifficultySettings {
    bool choose_dead_end_endpoints = true;  ///< start and goal at the ends of a longest path
    int maze_seed_attempts_base = 4;        ///< candidates at level 0
    int maze_seed_attempts_per_level = 2;   ///< more candidates per level
    int maze_seed_attempts_max = 220;       ///< at most this many candidates
    int maze_extra_size_every_levels = 2;   ///< from level 7, one more cell per this many levels
};

class MazeGenerator {
  public:
    /// Maze side for levels 0 to 6.
    static constexpr int SIZES[7] = {4, 5, 6, 7, 9, 10, 12};
    static constexpr int MIN_SIZE = 4;
    static constexpr int MAX_SIZE = 14;

    /// Depth-first carved maze of side `size`.
    static WallMask generate_maze(int size, int64_t seed_value = 1);
    /// Growing-tree maze of side `size`, with many branches.
    static WallMask generate_branchy_maze(int size, int64_t seed_value = 1);
    /// The best-scored of `attempts` candidates (at least one) for the level.
    static WallMask generate_maze_for_level(int size, int64_t seed_value, int current_level = 0,
                                            int attempts = 1);

    /// Score of a grid for a level; minus infinity when the corners are not connected.
    static double maze_difficulty_score(int size, const WallMask& cells, int current_level);
    /// How many branch cells a maze of this side should have at this level.
    static int target_branch_count_for_level(int size, int current_level);
    /// Side branches along a path, weighted by their depth.
    static double off_solution_branch_score(int size, const WallMask& cells,
                                            const std::vector<MazeCell>& solution_path);
    /// Breadth-first path from start to goal, both included; empty when unreachable.
    static std::vector<MazeCell> solution_path(int size, const WallMask& cells, MazeCell start,
                                               MazeCell goal);
    /// Whether (0, 0) and (n - 1, n - 1) are connected.
    static bool has_solution(int size, const WallMask& cells);
    /// Generates `count` depth-first mazes over every side; false when one is not connected.
    static bool debug_generate_many(int count);

    static int maze_size_for_level(int level, const MazeDifficultySettings& settings = {});
    static int seed_attempts_for_level(int level, const MazeDifficultySettings& settings = {});

    /// Number of clear wall bits of a cell; 0 outside the grid.
    static int open_degree(int size, const WallMask& cells, MazeCell c);
    static bool is_dead_end(int size, const WallMask& cells, MazeCell c);
    static int branch_cell_count(int size, const WallMask& cells);
    /// Steps through open passages from `from` to every cell (-1 unreachable), row-major.
    static std::vector<int> distances_from(int size, const WallMask& cells, MazeCell from);
    /// Whether the passage from `c` in direction `dir` (index into DIRS) is open.
    static bool is_open(int size, const WallMask& cells, MazeCell c, int dir);
    /// True when the grid has n × n entries for a side in range.
    static bool is_valid_grid(int size, const WallMask& cells);
};

/// Rounds to the nearest whole number, halves upward.
int round_half_up(double v);

}  // namespace pelko::maze
