/*
 * Paints one frame of the maze board from back to front, reading nothing but a MazeBoardView and
 * keeping no state between calls. draw_maze_board stacks its shapes so that a later one covers an
 * earlier one, which makes the order of the calls part of the picture. The helpers take their
 * sizes from the cell size or the corridor width, many of them held between pixel limits so that
 * small and large boards stay readable. Both public drawing functions return at once when the view
 * has no valid grid, so the helpers may dereference the maze freely.
 */
#include "game/minigames/maze/maze_board_drawing.h"

#include <algorithm>
#include <cmath>

namespace pelko::maze {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

namespace {

double polyline_length(const std::vector<Vector2>& pts) {
    double total = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) total += pts[i - 1].distance_to(pts[i]);
    return total;
}

// Looking only right and down visits each open passage once, from its left or upper cell. The
// board is drawn by two passes of this function, first with `rim` true and then false, so the
// lighter floor lies over the rim.
void draw_corridors(ui::ShapePainter& p, const MazeBoardView& v, bool rim, const Color& c) {
    const MazeLayout& m = *v.maze;
    const int n = m.size;
    const double cell = v.metrics.cell_size;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const MazeCell here{x, y};
            const Vector2 centre = v.metrics.cell_center(here);
            for (int d : {3, 1}) {  // right, then down
                if (!MazeGenerator::is_open(n, m.cells, here, d)) continue;
                const MazeCell nb{x + DIRS[d].dx, y + DIRS[d].dy};
                p.line(centre, v.metrics.cell_center(nb),
                       MazeCorridors::edge_width(cell, here, nb, m.level, rim), c);
            }
            // The node width is a diameter, hence the half. The disc fills the corner where
            // passages meet and rounds off dead ends.
            p.disc(centre, MazeCorridors::node_width(cell, here, m.level, rim) * 0.5, c);
        }
}

// A door is a bar across the passage between its two cells: `along` is the unit vector from one to
// the other and `across` is the same vector turned a quarter. With a passage 40 wide the bar
// reaches 26.4 to each side of the middle, is 8.8 thick and carries a dot of radius 5.6.
void draw_doors(ui::ShapePainter& p, const MazeBoardView& v) {
    const MazeLayout& m = *v.maze;
    for (const LockedDoor& d : m.locked_doors) {
        const double pw = MazeCorridors::edge_width(v.metrics.cell_size, d.a, d.b, m.level);
        const Vector2 a = v.metrics.cell_center(d.a), b = v.metrics.cell_center(d.b);
        const Vector2 mid = (a + b) * 0.5;
        Vector2 along = b - a;
        const double len = along.length();
        // Two cells with the same centre would divide by zero; the x axis stands in for the
        // missing direction.
        along = len > 0.0 ? along / len : Vector2(1, 0);
        const Vector2 across(-along.y, along.x);
        // `trigger_index` uses the same numbering as `trigger_cells` in draw_triggers, so a hit
        // trigger turns green together with its doors. An open door is still drawn, only fainter.
        const bool open = v.activated_triggers.count(d.trigger_index) > 0;
        p.line(mid - across * (0.66 * pw), mid + across * (0.66 * pw), std::max(5.0, 0.22 * pw),
               open ? Color(0.36, 0.78, 0.42, 0.42) : Color(0.62, 0.22, 0.16, 0.92));
        p.disc(mid, std::max(4.0, 0.14 * pw), Color(0.16, 0.1, 0.06, 0.6));
    }
}

void draw_triggers(ui::ShapePainter& p, const MazeBoardView& v, double w) {
    // A corridor 50 wide gives a radius of 17; the limits take over below about 35 and above about
    // 82.
    const double r = std::clamp(0.34 * w, 12.0, 28.0);
    const MazeLayout& m = *v.maze;
    for (size_t i = 0; i < m.trigger_cells.size(); ++i) {
        const Vector2 c = v.metrics.cell_center(m.trigger_cells[i]);
        const bool on = v.activated_triggers.count(int(i)) > 0;
        p.disc(c, 1.25 * r, Color(0.15, 0.1, 0.04, 0.26));
        p.disc(c, r, on ? Color(0.4, 0.86, 0.45) : Color(1.0, 0.78, 0.2));
        p.ring(c, r, 3.0, Color(0.18, 0.1, 0.04, 0.72));
        p.disc(c, 0.36 * r, on ? Color(1, 1, 1, 0.62) : Color(0.48, 0.22, 0.04, 0.62));
    }
}

// The discs at the points close the notches that separate line segments leave at a bend, and round
// both ends.
void draw_polyline(ui::ShapePainter& p, const std::vector<Vector2>& pts, const Color& c,
                   double width) {
    for (size_t i = 1; i < pts.size(); ++i) p.line(pts[i - 1], pts[i], width, c);
    for (const Vector2& q : pts) p.disc(q, width * 0.5, c);
}

// Draws the trace from its first point up to a share of its length, cutting the last segment where
// the share ends. With segments of 30 and 50 and a fraction of 0.5, 40 is wanted: the first
// segment is drawn whole and the second is cut at (40 - 30) / 50 = 0.2 of its length. `pts` must
// hold at least one point, because the early exit reads the front.
void draw_fraction(ui::ShapePainter& p, const std::vector<Vector2>& pts, double fraction,
                   const Color& c, double width) {
    const double total = polyline_length(pts);
    const double wanted = total * std::clamp(fraction, 0.0, 1.0);
    if (total <= 0.01 || wanted <= 0.01) {
        p.disc(pts.front(), width * 0.5, c);
        return;
    }
    double run = 0.0;
    p.disc(pts.front(), width * 0.5, c);
    for (size_t i = 1; i < pts.size() && run < wanted; ++i) {
        const double piece = pts[i - 1].distance_to(pts[i]);
        // Repeated or nearly equal points are skipped, which keeps the division below away from
        // zero.
        if (piece <= 0.01) continue;
        if (run + piece <= wanted) {
            p.line(pts[i - 1], pts[i], width, c);
            p.disc(pts[i], width * 0.5, c);
        } else {
            const Vector2 cut = pts[i - 1] + (pts[i] - pts[i - 1]) * ((wanted - run) / piece);
            p.line(pts[i - 1], cut, width, c);
            p.disc(cut, width * 0.5, c);
        }
        // After a cut this carries `run` past `wanted`, and that ends the loop.
        run += piece;
    }
}

// The brick sits up and to the right of the cell's centre. Crack points are given as shares of the
// brick, so they scale with it.
void draw_cracked_wall(ui::ShapePainter& p, Vector2 centre, double w) {
    const Vector2 size(0.82 * w, 0.62 * w);
    const Vector2 mid = centre + Vector2(0.26 * w, -0.38 * w);
    const Rect2 brick(mid - size * 0.5, size);
    p.rect(brick, Color(0.44, 0.34, 0.25, 0.88));
    p.rect_outline(brick, std::max(2.0, 0.06 * w), Color(0.22, 0.14, 0.08, 0.88));
    auto at = [&](double fx, double fy) {
        return brick.position + Vector2(fx * size.x, fy * size.y);
    };
    const Color crack(0.16, 0.1, 0.06, 0.82);
    const double cw = std::max(2.0, 0.05 * w);
    p.line(at(0.44, 0.10), at(0.58, 0.45), cw, crack);
    p.line(at(0.58, 0.45), at(0.40, 0.88), cw, crack);
    p.line(at(0.58, 0.45), at(0.78, 0.68), std::max(1.5, 0.035 * w), crack);
}

// The ring and the hand share one rhythm of about two seconds, a little out of phase. `pulse` runs
// from 0.16 to 1, so the radius swings between 0.612 and 0.78 of the corridor width.
void draw_start_hint(ui::ShapePainter& p, const MazeBoardView& v, Vector2 start, double w) {
    const double s = v.clock_seconds;
    const double bob = std::sin(3.2 * s) * std::clamp(0.16 * w, 5.0, 12.0);
    const double pulse = 0.58 + 0.42 * std::sin(3.2 * s + 0.7);
    const double radius = w * (0.58 + 0.2 * pulse);
    p.disc(start, radius, Color(1.0, 0.94, 0.34, 0.18));
    p.ring(start, radius, std::max(3.0, 0.08 * w), Color(1.0, 0.86, 0.25, 0.62));
    const double side = std::clamp(2.35 * w, 62.0, 118.0);
    Vector2 c = start + Vector2(0.98 * w, 0.88 * w + bob);
    // Half the picture plus 4 pixels: a centre this far from each edge keeps the whole hand on the
    // board.
    const double keep = side * 0.5 + 4.0;
    const Vector2 lo = v.metrics.board_origin + Vector2(keep, keep);
    const Vector2 hi =
        v.metrics.board_origin + Vector2(v.metrics.side - keep, v.metrics.side - keep);
    // On a board smaller than the picture `hi` falls below `lo`; taking the larger of the two
    // keeps the range in order.
    c = {engine::clamp_safe(c.x, lo.x, std::max(lo.x, hi.x)),
         engine::clamp_safe(c.y, lo.y, std::max(lo.y, hi.y))};
    p.picture(v.hand, Rect2(c - Vector2(side, side) * 0.5, {side, side}), Color(1, 1, 1, 0.84));
}

// Reads `boom_point` without a test, so the caller must have checked that it is set.
void draw_boom(ui::ShapePainter& p, const MazeBoardView& v) {
    const double a = std::clamp(v.boom_alpha, 0.0, 1.0);
    const double r = v.boom_radius;
    const Vector2 c = *v.boom_point;
    p.disc(c, 0.58 * r, Color(1.0, 0.82, 0.12, 0.2 * a));
    const Color outer(1.0, 0.67, 0.08, 0.85 * a);
    p.ring(c, r, 5.0, outer);
    p.ring(c, 0.62 * r, 3.0, Color(1.0, 0.92, 0.32, 0.64 * a));
    // Twelve rays, 30 degrees apart, with even ones ending at 0.86 and odd ones at 0.98 of the
    // radius.
    for (int i = 0; i < 12; ++i) {
        const Vector2 dir = Vector2::from_angle(engine::PI / 6.0 * i);
        p.line(c + dir * (0.28 * r), c + dir * ((i % 2 == 0 ? 0.86 : 0.98) * r), 3.0, outer);
    }
    p.text(c.x, c.y + 0.12 * r, 0.84 * r, "PAF", int(std::clamp(0.36 * r, 16.0, 34.0)),
           Color(0.36, 0.14, 0.04, 0.9 * a));
}

// The null and empty tests come first, since the grid check needs a maze to look into.
bool has_grid(const MazeBoardView& v) {
    return v.maze && v.maze->size > 0 && !v.maze->cells.empty() &&
           MazeGenerator::is_valid_grid(v.maze->size, v.maze->cells);
}

}  // namespace

double trace_width(double cell_size) {
    return std::clamp(0.18 * cell_size, 8.0, 28.0);
}

// Speaks only of the trace's state; whether a picture and a grid exist is tested in
// draw_maze_start_hint.
bool start_hint_visible(const MazeBoardView& v) {
    return v.points.empty() && !v.validated && !v.burning && !v.drawing;
}

// Walks the segments until the wanted length falls inside one, by the same measure as
// draw_fraction, so the spark sits on the end of the glowing part. No points give a default
// Vector2.
Vector2 trace_point_at_fraction(const std::vector<Vector2>& pts, double fraction) {
    if (pts.empty()) return {};
    const double wanted = polyline_length(pts) * std::clamp(fraction, 0.0, 1.0);
    double run = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double piece = pts[i - 1].distance_to(pts[i]);
        if (piece <= 0.01) continue;
        if (run + piece >= wanted)
            return pts[i - 1] + (pts[i] - pts[i - 1]) * ((wanted - run) / piece);
        run += piece;
    }
    // Reached when all segments were too short to count, or when skipped ones leave `run` just
    // under `wanted`.
    return wanted <= 0.0 ? pts.front() : pts.back();
}

void draw_maze_board(ui::ShapePainter& p, const MazeBoardView& v) {
    if (!has_grid(v)) return;
    const MazeMetrics& mm = v.metrics;
    const double c = mm.cell_size;
    const double w = MazeCorridors::base_corridor_width(c);
    const Rect2 board(mm.board_origin, {mm.side, mm.side});
    p.rect(Rect2(board.position + Vector2(7, 9), board.size), Color(0.05, 0.12, 0.11, 0.18));
    p.rect(board, Color(0.12, 0.23, 0.21));
    p.rect(board.grow(-5.0), Color(0.19, 0.36, 0.31));
    draw_corridors(p, v, true, Color(0.52, 0.68, 0.51));
    draw_corridors(p, v, false, Color(0.93, 0.92, 0.76));
    draw_doors(p, v);
    draw_triggers(p, v, w);
    if (v.points.size() >= 2) {
        const double tw = trace_width(c);
        // A negative progress means no fuse, so the trace is one line, blue or, once validated,
        // gold. From 0 up, a dark line shows the whole trace, the glowing share lies over it and
        // the spark marks its end.
        if (v.burn_progress < 0.0) {
            draw_polyline(p, v.points,
                          v.validated ? Color(1.0, 0.74, 0.18) : Color(0.2, 0.49, 0.88), tw);
        } else {
            draw_polyline(p, v.points, Color(0.34, 0.2, 0.08, 0.55), 0.86 * tw);
            draw_fraction(p, v.points, v.burn_progress, Color(1.0, 0.55, 0.08), 1.05 * tw);
            const Vector2 spark = trace_point_at_fraction(v.points, v.burn_progress);
            const double ms = v.clock_seconds * 1000.0;
            p.disc(spark, 0.62 * tw * (0.75 + 0.25 * std::sin(0.035 * ms)),
                   Color(1.0, 0.93, 0.3, 0.82));
            p.disc(spark, 0.34 * tw, Color(1.0, 0.25, 0.03, 0.86));
        }
    }
    for (const Vector2& e : v.error_points) {
        const double r = std::clamp(0.34 * c, 18.0, 48.0);
        p.disc(e, r, Color(0.96, 0.18, 0.15, 0.14));
        p.ring(e, r, 5.0, Color(0.96, 0.18, 0.15));
    }
    draw_cracked_wall(p, mm.cell_center(v.boom_cell), w);
    const Vector2 goal = mm.cell_center(v.maze->exit_cell);
    p.disc(goal, 0.48 * w, Color(0.32, 0.72, 0.36, 0.28));
    p.disc(goal, 0.28 * w, Color(0.32, 0.72, 0.36));
    const Vector2 start = mm.cell_center(v.maze->start_endpoint_cell);
    p.disc(start, 0.34 * w, Color(1, 1, 1, 0.65));
    p.disc(start, 0.24 * w, Color(0.92, 0.25, 0.35));
    // Both tests are needed: draw_boom dereferences the point, and an alpha of 0 would paint
    // nothing.
    if (v.boom_alpha > 0.0 && v.boom_point) draw_boom(p, v);
}

void draw_maze_start_hint(ui::ShapePainter& p, const MazeBoardView& v) {
    if (!start_hint_visible(v) || !v.hand || !has_grid(v)) return;
    draw_start_hint(p, v, v.metrics.cell_center(v.maze->start_endpoint_cell),
                    MazeCorridors::base_corridor_width(v.metrics.cell_size));
}

}  // namespace pelko::maze
