#pragma once
// The board geometry of a maze: where the maze square lies on the board, the cell of a point,
// and the corridor widths shared by the trace check and the drawing.
#include <optional>

#include "engine/core/math.h"
#include "game/minigames/maze/maze_types.h"

namespace pelko::maze {

struct MazeMetrics {
    double side = 0.0;             ///< the largest square inside the board
    engine::Vector2 board_origin;  ///< top left of that square
    engine::Vector2 origin;        ///< top left of the maze square
    double maze_side = 1.0;        ///< side of the maze square
    double cell_size = 1.0;        ///< pixels per cell
    int size = 1;                  ///< cells per side
    bool usable = false;           ///< the board is more than 1 px wide and high

    /// Geometry of a maze of side `n` on a board of `board_size` pixels.
    static MazeMetrics compute(engine::Vector2 board_size, int n);

    engine::Vector2 cell_center(MazeCell c) const;
    /// The cell under a board point; none outside the maze square or on an unusable board.
    std::optional<MazeCell> cell_from_board_pos(engine::Vector2 p) const;
    /// The board point clamped into the maze square.
    engine::Vector2 clamp_to_maze(engine::Vector2 p) const;
    /// How far a point lies outside the maze square (0 inside), per axis at most.
    double distance_outside_maze(engine::Vector2 p) const;
};

/// Corridor widths of one maze; the factors are fixed per level and cell.
struct MazeCorridors {
    static constexpr double TRACE_EDGE_BITE_ALLOWANCE_RATIO = 0.24;
    static constexpr double TRACE_EDGE_BITE_ALLOWANCE_MIN = 14.0;  ///< px
    static constexpr double TRACE_EDGE_BITE_ALLOWANCE_MAX = 36.0;  ///< px

    /// clamp(0.54 × cell, 18, 62) px.
    static double base_corridor_width(double cell_size);
    /// clamp(0.24 × cell, 14, 36) px.
    static double corridor_edge_bite_allowance(double cell_size);
    /// The per-cell factor from tier 4 on (m .. 1.08).
    static double corridor_width_scale(int x, int y, int salt, int maze_level);
    /// Width of a cell's node for a given base width.
    static double corridor_node_width(double width, MazeCell c, int maze_level);
    /// Width of the passage between two neighbours for a given base width.
    static double corridor_edge_width(double width, MazeCell a, MazeCell b, int maze_level);

    /// How much wider the drawn rim is than the corridor: 8 px, less on tiny cells.
    static double rim_extra(double cell_size);
    /// The widest corridor that still leaves 3 px of wall between two neighbouring rims.
    static double corridor_cap(double cell_size);
    /// A node's width as drawn and as the shape test accepts it: the corridor, or its rim.
    static double node_width(double cell_size, MazeCell c, int maze_level, bool rim = false);
    /// A passage's width as drawn and accepted: the corridor, or its rim.
    static double edge_width(double cell_size, MazeCell a, MazeCell b, int maze_level,
                             bool rim = false);
};

}  // namespace pelko::maze
