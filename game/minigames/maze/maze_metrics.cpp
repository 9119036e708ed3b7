/*
 * Converts between board pixels and maze cells and derives the corridor widths. MazeMetrics fits a
 * centred square into the board, takes a margin off it and divides the rest into cells; the point
 * functions all work from the resulting origin and side. MazeCorridors keeps no state: a width
 * starts from the cell size, is scaled by a factor computed from position and level, and is capped
 * last so that neighbouring rims stay apart.
 */
#include "game/minigames/maze/maze_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pelko::maze {

using engine::Vector2;

// A 400 x 300 board with 5 cells per side gives a square of 300 at (50, 0), a margin of 18, a maze
// side of 264 and cells of 52.8 px. Non-finite sizes count as 0, and the lower limits keep
// `cell_size` above zero for later divisions.
MazeMetrics MazeMetrics::compute(Vector2 board_size, int n) {
    MazeMetrics m;
    double w = std::isfinite(board_size.x) ? board_size.x : 0.0;
    double h = std::isfinite(board_size.y) ? board_size.y : 0.0;
    m.size = std::max(n, 1);
    m.usable = w > 1.0 && h > 1.0;
    m.side = std::max(0.0, std::min(w, h));
    m.board_origin = {(w - m.side) * 0.5, (h - m.side) * 0.5};
    double margin = std::max(18.0, 0.045 * m.side);
    m.maze_side = std::max(1.0, m.side - 2.0 * margin);
    m.cell_size = m.maze_side / m.size;
    m.origin = m.board_origin + Vector2{margin, margin};
    return m;
}

Vector2 MazeMetrics::cell_center(MazeCell c) const {
    return origin + Vector2{(c.x + 0.5) * cell_size, (c.y + 0.5) * cell_size};
}

std::optional<MazeCell> MazeMetrics::cell_from_board_pos(Vector2 p) const {
    if (!usable || !std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    Vector2 d = p - origin;
    if (d.x < 0.0 || d.y < 0.0 || d.x > maze_side || d.y > maze_side) return std::nullopt;
    // A point exactly on the right or bottom edge divides to `size`, so the clamp puts it in the
    // last cell.
    return MazeCell{std::clamp(int(d.x / cell_size), 0, size - 1),
                    std::clamp(int(d.y / cell_size), 0, size - 1)};
}

Vector2 MazeMetrics::clamp_to_maze(Vector2 p) const {
    return {std::clamp(p.x, origin.x, origin.x + maze_side),
            std::clamp(p.y, origin.y, origin.y + maze_side)};
}

// Takes the larger axis, not the diagonal: 3 px too far right and 4 px too low gives 4, not 5.
double MazeMetrics::distance_outside_maze(Vector2 p) const {
    double dx = std::max({origin.x - p.x, p.x - (origin.x + maze_side), 0.0});
    double dy = std::max({origin.y - p.y, p.y - (origin.y + maze_side), 0.0});
    return std::max(dx, dy);
}

double MazeCorridors::base_corridor_width(double cell_size) {
    return std::clamp(0.54 * cell_size, 18.0, 62.0);
}

double MazeCorridors::corridor_edge_bite_allowance(double cell_size) {
    return std::clamp(TRACE_EDGE_BITE_ALLOWANCE_RATIO * cell_size, TRACE_EDGE_BITE_ALLOWANCE_MIN,
                      TRACE_EDGE_BITE_ALLOWANCE_MAX);
}

// A fixed hash of the inputs, so the same cell has the same width on each call without storing it.
// Cell (0, 0) with salt 11 at level 3 gives `h` = 731 and a factor of about 1.01. The lower bound
// falls from 0.82 at tier 4 to 0.56 from tier 9 on. Clamping the level keeps the sums within 64
// bits.
double MazeCorridors::corridor_width_scale(int x, int y, int salt, int maze_level) {
    int64_t level = std::clamp<int64_t>(maze_level, -1000000, 1000000000);
    int64_t v = (int64_t(x) + 17) * 928371 + (int64_t(y) + 31) * 689287 + (level + 5) * 283923 +
                int64_t(salt) * 1013;
    int64_t h = (v < 0 ? -v : v) % 1000;
    double tier = double(level + 1);
    double m = std::clamp(0.82 - 0.06 * (tier - 4.0), 0.56, 0.82);
    return m + (1.08 - m) * double(h) / 999.0;
}

double MazeCorridors::corridor_node_width(double width, MazeCell c, int maze_level) {
    if (maze_level + 1 < 4) return width;
    return width * corridor_width_scale(c.x, c.y, 11, maze_level);
}

// Taking the smaller coordinates makes the result independent of the order of `a` and `b`.
// Separate salts let the passages right and down from one cell differ in width.
double MazeCorridors::corridor_edge_width(double width, MazeCell a, MazeCell b, int maze_level) {
    if (maze_level + 1 < 4) return width;
    bool horizontal = a.y == b.y;
    return width * corridor_width_scale(std::min(a.x, b.x), std::min(a.y, b.y),
                                        horizontal ? 37 : 73, maze_level);
}

double MazeCorridors::rim_extra(double cell_size) {
    return engine::clamp_safe(0.3 * cell_size, 0.0, 8.0);
}

double MazeCorridors::corridor_cap(double cell_size) {
    return std::max(1.0, cell_size - 3.0 - rim_extra(cell_size));
}

namespace {
// Corridor and rim are capped together, so the rim keeps its extra width over the corridor.
double capped(double corridor, double rim_width, double cell_size, bool rim) {
    const double cap = MazeCorridors::corridor_cap(cell_size);
    if (!rim) return std::min(corridor, cap);
    return std::min(rim_width, cap + MazeCorridors::rim_extra(cell_size));
}
}  // namespace

// The rim is scaled by the same factor as the corridor before both are capped. With 20 px cells
// and a factor of 1, the corridor shrinks from 18 to 11 and the rim from 24 to 17, which leaves 3
// px between neighbours.
double MazeCorridors::node_width(double cell_size, MazeCell c, int maze_level, bool rim) {
    const double w = base_corridor_width(cell_size);
    return capped(corridor_node_width(w, c, maze_level),
                  corridor_node_width(w + rim_extra(cell_size), c, maze_level), cell_size, rim);
}

double MazeCorridors::edge_width(double cell_size, MazeCell a, MazeCell b, int maze_level,
                                 bool rim) {
    const double w = base_corridor_width(cell_size);
    return capped(corridor_edge_width(w, a, b, maze_level),
                  corridor_edge_width(w + rim_extra(cell_size), a, b, maze_level), cell_size, rim);
}

}  // namespace pelko::maze
