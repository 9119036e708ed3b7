#pragma once
// One maze as the screen plays it: grid, start and goal, locked doors and their triggers.
#include <cstdint>
#include <vector>

#include "game/minigames/maze/maze_endpoint.h"
#include "game/minigames/maze/maze_generator.h"
#include "game/minigames/maze/maze_types.h"

namespace pelko::maze {

struct MazeLayout {
    int size = 0;                         ///< side n
    int level = 0;                        ///< level the maze was made for (tier = level + 1)
    WallMask cells;                       ///< the grid
    MazeCell start_endpoint_cell;         ///< the red start point
    MazeCell exit_cell;                   ///< the green goal
    std::vector<MazeCell> trigger_cells;  ///< cells that open doors, by position
    std::vector<LockedDoor> locked_doors;

    int tier() const { return level + 1; }

    /// Sets up a whole new maze for a level: side, best candidate, endpoints and doors.
    static MazeLayout new_maze(int level, int64_t seed, const MazeDifficultySettings& settings,
                               const MazeEndpointHints* hints);

    /// Start and goal for the grid (hints first, then the two ends of a longest path).
    void select_endpoints(const MazeDifficultySettings& settings, const MazeEndpointHints* hints);
    /// Locked doors and triggers from tier 5 on.
    void setup_level_challenges();
    /// Door positions along the solution `path` (the pure choice): indices into `path`, each
    /// door between `path[i - 1]` and `path[i]`. Meant for a `path` of at least 6 cells (the
    /// levels with doors have them); one shorter than 4 cells gets no door.
    std::vector<int> door_indices_for_path(const std::vector<MazeCell>& path, int wanted) const;
    /// Cells that could open a door with the doors at `doors` closed.
    int trigger_candidate_count(const std::vector<MazeCell>& path,
                                const std::vector<int>& doors) const;
    /// Cells reachable from the start without crossing a door at `doors`, breadth-first.
    std::vector<MazeCell> reachable_without_doors(const std::vector<MazeCell>& path,
                                                  const std::vector<int>& doors) const;
    /// The solution path from start to goal.
    std::vector<MazeCell> solution() const;
    int current_branch_cell_count() const;
    int current_target_branch_count() const;
};

}  // namespace pelko::maze
