#pragma once
// Hand-made grids for the maze tests.
#include "game/minigames/maze/maze_layout.h"

namespace maze_test {

/// Opens the passage between two neighbouring cells of a grid of side `n`.
inline void open_between(int n, pelko::maze::WallMask& cells, pelko::maze::MazeCell a,
                         pelko::maze::MazeCell b) {
    for (const auto& d : pelko::maze::DIRS)
        if (a.x + d.dx == b.x && a.y + d.dy == b.y) {
            cells[size_t(a.y * n + a.x)] &= ~d.bit;
            cells[size_t(b.y * n + b.x)] &= ~d.opposite;
        }
}

/// A 4 × 4 serpentine from (0, 0) along each row to the goal (0, 3). With a door: an extra
/// passage (0, 0)–(0, 1) to a trigger at (0, 1), and a door between (1, 0) and (2, 0).
inline pelko::maze::MazeLayout serpentine(int level, bool with_door) {
    pelko::maze::MazeLayout m;
    m.size = 4;
    m.level = level;
    m.cells.assign(16, 15);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) open_between(4, m.cells, {x, y}, {x + 1, y});
    open_between(4, m.cells, {3, 0}, {3, 1});
    open_between(4, m.cells, {0, 1}, {0, 2});
    open_between(4, m.cells, {3, 2}, {3, 3});
    m.start_endpoint_cell = {0, 0};
    m.exit_cell = {0, 3};
    if (with_door) {
        open_between(4, m.cells, {0, 0}, {0, 1});
        m.trigger_cells = {{0, 1}};
        m.locked_doors = {{{1, 0}, {2, 0}, 0}};
    }
    return m;
}

}  // namespace maze_test
