#pragma once
// The whole maze board drawn in code from the screen's state: light corridors on a dark board,
// doors and triggers, the trace or the burning fuse, the error ring, the cracked wall, the goal,
// the start and the "PAF" burst; on a layer of its own, the start's pointing hand. The corridor
// widths are the ones the trace check accepts.
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/math.h"
#include "engine/image/texture.h"
#include "game/minigames/maze/maze_layout.h"
#include "game/minigames/maze/maze_metrics.h"
#include "game/ui/shape_painter.h"

namespace pelko::maze {

/// What one drawing pass reads.
struct MazeBoardView {
    const MazeLayout* maze = nullptr;
    MazeMetrics metrics;
    std::vector<engine::Vector2> points;  ///< the trace
    std::set<int> activated_triggers;
    std::vector<engine::Vector2> error_points;
    bool validated = false;
    bool burning = false;
    bool drawing = false;
    double burn_progress = -1.0;  ///< share of the trace still glowing, -1 without a fuse
    MazeCell boom_cell;           ///< the cracked wall's cell
    std::optional<engine::Vector2> boom_point;
    double boom_radius = 0.0;
    double boom_alpha = 0.0;
    std::shared_ptr<const engine::Texture> hand;  ///< the start hint's picture, may be absent
    double clock_seconds = 0.0;                   ///< monotonic clock
};

/// Whether the start hint shows (so its own layer is redrawn every frame).
bool start_hint_visible(const MazeBoardView& v);
/// The point at a share of the trace's length from its first point.
engine::Vector2 trace_point_at_fraction(const std::vector<engine::Vector2>& points,
                                        double fraction);
/// Width of the trace line for a cell size.
double trace_width(double cell_size);

/// Everything but the start hint, which moves alone and so is drawn on a layer of its own.
void draw_maze_board(ui::ShapePainter& p, const MazeBoardView& v);
/// The start hint alone: its pulsing ring and the pointing hand, when it shows.
void draw_maze_start_hint(ui::ShapePainter& p, const MazeBoardView& v);

}  // namespace pelko::maze
