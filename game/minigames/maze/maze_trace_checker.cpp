/*
 * Follows a finger through the maze and decides whether its trace is allowed. A press starts or
 * resumes the trace, and each drag point is checked as a segment from the last accepted point
 * before it is stored. The live check also opens doors by their triggers and notices the goal,
 * while a later validation walks the stored points against the walls alone. An error ends the
 * attempt, and the next press starts a new one. Status lines, redraws, penalties and completion go
 * out as signals or callbacks along the way.
 */
#include "game/minigames/maze/maze_trace_checker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/math.h"

namespace pelko::maze {

using engine::Vector2;

// An empty board gives unusable metrics, so no point maps to a cell until a board size is set.
MazeTraceChecker::MazeTraceChecker() : metrics_(MazeMetrics::compute({}, 1)) {}

std::string MazeTraceChecker::fallback_text(const std::string& key) {
    static const std::map<std::string, std::string> texts = {
        {"maze.prompt", "Commence au point rouge, puis relie le point vert"},
        {"maze.trigger_prompt", "Active le bouton, puis commence au point rouge"},
        {"maze.start_missing", "Commence au point rouge"},
        {"maze.validate_prompt", "Relie l’autre point"},
        {"maze.rejoin_trace", "Reprends le fil où tu l’as laissé"},
        {"maze.trigger_on", "Porte ouverte !"},
        {"maze.error", "La poudre ne traverse pas les murs"},
        {"maze.narrow_path", "Reste bien sur le chemin"},
        {"maze.door_locked", "Porte fermée : active un bouton"},
        {"maze.trace_again", "Touche le labyrinthe pour recommencer le tracé"},
        {"maze.trace_missing", "Trace d’abord un chemin"},
        {"maze.finish_missing", "Va jusqu’à l’autre point"},
        {"maze.keep_going", "Continue tranquillement"},
        {"common.bravo", "Bravo !"},
    };
    auto it = texts.find(key);
    // An unknown key is returned as its own text.
    return it == texts.end() ? key : it->second;
}

void MazeTraceChecker::set_text_lookup(TextLookup lookup) {
    lookup_ = std::move(lookup);
}

std::string MazeTraceChecker::text(const std::string& key) const {
    return lookup_ ? lookup_(key) : fallback_text(key);
}

// Keeps the key beside the text; set_status() clears it, because its line belongs to no single
// key.
void MazeTraceChecker::set_status_key(const std::string& key) {
    status_key_ = key;
    status_text_ = text(key);
    status_changed.emit(status_text_);
}

void MazeTraceChecker::set_status(const std::string& t) {
    status_key_.clear();
    status_text_ = t;
    status_changed.emit(status_text_);
}

void MazeTraceChecker::prompt_status() {
    set_status_key(maze_.trigger_cells.empty() ? "maze.prompt" : "maze.trigger_prompt");
}

// The grid is repaired before the metrics are computed, as they depend on its side. Progress from
// the previous maze is dropped, including a running burn.
void MazeTraceChecker::set_maze(const MazeLayout& maze) {
    maze_ = maze;
    if (!MazeGenerator::is_valid_grid(maze_.size, maze_.cells)) {
        // A damaged grid plays as a closed one: nothing can be traced through it.
        maze_.size = std::max(maze_.size, 1);
        maze_.cells.assign(size_t(maze_.size) * size_t(maze_.size), 15);
    }
    metrics_ = MazeMetrics::compute(board_size_, maze_.size);
    points_.clear();
    error_points_.clear();
    activated_.clear();
    drawing_active_ = restart_required_ = validated_ = trace_burning_ = false;
    goal_cell_ = last_connected_ = maze_.exit_cell;
    prompt_status();
    redraw();
}

void MazeTraceChecker::set_board_size(Vector2 size) {
    if (size == board_size_) return;
    const MazeMetrics old = metrics_;
    board_size_ = size;
    metrics_ = MazeMetrics::compute(board_size_, maze_.size);
    // The trace and its ring are kept relative to the maze square, so the finger's place on
    // the maze stays the trace's end after a resize.
    const double k = old.maze_side > 0.0 ? metrics_.maze_side / old.maze_side : 1.0;
    // Scales about the maze origin: if the maze side doubles, a point 10 px from the old origin
    // lands 20 px from the new one.
    auto move = [&](Vector2 p) { return metrics_.origin + (p - old.origin) * k; };
    for (Vector2& p : points_) p = move(p);
    for (Vector2& p : error_points_) p = move(p);
    redraw();
}

double MazeTraceChecker::rejoin_distance() const {
    return std::clamp(TRACE_REJOIN_CELL_RATIO * metrics_.cell_size, TRACE_REJOIN_MIN_DISTANCE,
                      TRACE_REJOIN_MAX_DISTANCE);
}

bool MazeTraceChecker::press(Vector2 p) {
    start_trace(p);
    return true;
}

// The points stay, so a later press near the end can pick the trace up again.
bool MazeTraceChecker::release() {
    drawing_active_ = false;
    return true;
}

bool MazeTraceChecker::drag(Vector2 p) {
    if (drawing_active_) append_trace_point(p);
    return true;
}

// Clearing the activated triggers also closes the doors again, since a door is open only while its
// trigger is in that set.
void MazeTraceChecker::reset_trace() {
    points_.clear();
    error_points_.clear();
    restart_required_ = validated_ = drawing_active_ = false;
    activated_.clear();
    goal_cell_ = maze_.exit_cell;
    prompt_status();
    redraw();
}

void MazeTraceChecker::start_trace(Vector2 p) {
    if (trace_burning_) return;
    // After an error or a finished trace, this same press is then judged as a first press and must
    // hit the start cell.
    if (restart_required_ || validated_) reset_trace();
    if (points_.empty()) {
        std::optional<MazeCell> cell = metrics_.cell_from_board_pos(p);
        if (!cell || !(*cell == maze_.start_endpoint_cell)) {
            penalty_applied.emit();
            set_status_key("maze.start_missing");
            return;
        }
        // Snapped to the cell centre, so the trace begins inside the start cell wherever in it the
        // finger landed.
        points_.push_back(metrics_.cell_center(maze_.start_endpoint_cell));
        set_status_key("maze.validate_prompt");
    } else {
        // Written as a negated comparison so that a NaN distance is refused too.
        if (!(p.distance_to(points_.back()) <= rejoin_distance())) {
            penalty_applied.emit();
            set_status_key("maze.rejoin_trace");
            return;
        }
        set_status_key("maze.validate_prompt");
    }
    drawing_active_ = true;
    append_trace_point(p);
}

void MazeTraceChecker::append_trace_point(Vector2 p) {
    if (restart_required_ || trace_burning_ || validated_) return;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // Points far outside are skipped without a penalty; those slightly outside are pulled onto the
    // edge, so grazing the border does not end the trace.
    if (metrics_.distance_outside_maze(p) > DRAG_OUTSIDE_TOLERANCE) return;
    p = metrics_.clamp_to_maze(p);
    if (points_.empty() || p.distance_to(points_.back()) < MIN_TRACE_POINT_DISTANCE) return;
    TraceSegmentResult r = trace_segment_result(points_.back(), p);
    // The rejected point is not stored, so the trace still ends at its last accepted point.
    if (r.blocked) {
        mark_trace_error(r.point, r.locked   ? "maze.door_locked"
                                  : r.narrow ? "maze.narrow_path"
                                             : "maze.error");
        return;
    }
    // The goal centre replaces the finger position. With automatic validation off and the button
    // shown, the trace waits for validate_trace(); otherwise it completes at once.
    if (r.finish_point) {
        points_.push_back(*r.finish_point);
        if (!auto_validate_trace && draw_validate_button) {
            set_status_key("maze.validate_prompt");
            redraw();
        } else {
            complete_trace();
        }
        return;
    }
    points_.push_back(p);
    redraw();
}

bool MazeTraceChecker::door_is_closed(MazeCell a, MazeCell b) const {
    for (const LockedDoor& d : maze_.locked_doors)
        if (((d.a == a && d.b == b) || (d.a == b && d.b == a)) &&
            !activated_.count(d.trigger_index))
            return true;
    return false;
}

TraceSegmentResult MazeTraceChecker::trace_segment_result(Vector2 from_point, Vector2 to_point) {
    return walk_segment(from_point, to_point, Walk::Live);
}

// Samples the segment so that a fast drag cannot skip a wall between two points. With a step of 4
// px, a 10 px segment gives `k` = 3 and samples at one third, two thirds and the end. Live mode
// adds corridor widths, triggers, doors and the goal; Validate mode checks only the maze square
// and the walls, and changes nothing.
TraceSegmentResult MazeTraceChecker::walk_segment(Vector2 a, Vector2 b, Walk mode) {
    TraceSegmentResult r;
    std::optional<MazeCell> current = metrics_.cell_from_board_pos(a);
    if (!current) {
        r.blocked = true;
        r.point = a;
        return r;
    }
    double step = std::max(TRACE_SAMPLE_DISTANCE, TRACE_SAMPLE_CELL_RATIO * metrics_.cell_size);
    int k = std::max(1, int(std::ceil(a.distance_to(b) / step)));
    const bool live = mode == Walk::Live;
    for (int i = 1; i <= k; ++i) {
        // The last sample is the end itself, so a point clamped onto the edge stays inside.
        Vector2 s = i == k ? b : a + (b - a) * (double(i) / k);
        std::optional<MazeCell> cell = metrics_.cell_from_board_pos(s);
        r.point = s;
        if (!cell) {
            r.blocked = true;
            return r;
        }
        // Below tier 4 only walls limit the trace; from there on, leaving the corridor shape is an
        // error even within an open cell.
        if (live && maze_.tier() >= 4 && !point_inside_corridor_area(s, metrics_)) {
            r.blocked = r.narrow = true;
            return r;
        }
        if (live) {
            for (size_t t = 0; t < maze_.trigger_cells.size(); ++t)
                if (maze_.trigger_cells[t] == *cell && !activated_.count(int(t))) {
                    activated_.insert(int(t));
                    set_status_key("maze.trigger_on");
                    redraw();
                }
        }
        if (*cell == *current) continue;
        int dir = -1;
        for (int d = 0; d < 4; ++d)
            if (current->x + DIRS[d].dx == cell->x && current->y + DIRS[d].dy == cell->y) dir = d;
        // A diagonal change of cell, say from (2, 2) to (3, 3), matches no direction and is
        // blocked like a wall.
        if (dir < 0 || !MazeGenerator::is_open(maze_.size, maze_.cells, *current, dir)) {
            r.blocked = true;
            return r;
        }
        if (live && door_is_closed(*current, *cell)) {
            r.blocked = r.locked = true;
            return r;
        }
        current = cell;
        // Entering the goal cell ends the walk, so the rest of the segment is not checked.
        if (live && *current == goal_cell_) {
            r.finish_point = metrics_.cell_center(goal_cell_);
            r.last_cell = goal_cell_;
            return r;
        }
    }
    r.last_cell = current;
    return r;
}

// Accepts a point near a cell centre or near the line between two connected centres. With 52.8 px
// cells and a factor of 1, the limit is half of 28.5 plus a bite of 14, about 28.3 px.
bool MazeTraceChecker::point_inside_corridor_area(Vector2 point, const MazeMetrics& metrics) const {
    const int n = maze_.size;
    if (!MazeGenerator::is_valid_grid(n, maze_.cells)) return false;
    double bite = MazeCorridors::corridor_edge_bite_allowance(metrics.cell_size);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            MazeCell c{x, y};
            Vector2 centre = metrics.cell_center(c);
            if (point.distance_to(centre) <=
                MazeCorridors::node_width(metrics.cell_size, c, maze_.level) * 0.5 + bite)
                return true;
            // Two directions are enough: the passages up and left are covered from the
            // neighbouring cell.
            for (int d : {1, 3}) {  // down, right
                if (!MazeGenerator::is_open(n, maze_.cells, c, d)) continue;
                MazeCell nb{x + DIRS[d].dx, y + DIRS[d].dy};
                double w = MazeCorridors::edge_width(metrics.cell_size, c, nb, maze_.level);
                if (engine::distance_to_segment(point, centre, metrics.cell_center(nb)) <=
                    w * 0.5 + bite)
                    return true;
            }
        }
    return false;
}

void MazeTraceChecker::mark_trace_error(Vector2 point, const std::string& key) {
    penalty_applied.emit();
    error_points_.assign(1, point);
    // Further drags are ignored until the next press resets the trace.
    restart_required_ = true;
    drawing_active_ = false;
    set_status(text(key) + " - " + text("maze.trace_again"));
    redraw();
}

// A trace that is too short only gets a message, while a wrong start, a wrong end or a crossed
// wall costs a penalty and a restart. Triggers and doors are not checked again, as that happened
// while drawing.
void MazeTraceChecker::validate_trace() {
    if (trace_burning_) return;
    if (points_.size() < 2) {
        set_status_key("maze.trace_missing");
        return;
    }
    std::optional<MazeCell> first = metrics_.cell_from_board_pos(points_.front());
    if (!first || !(*first == maze_.start_endpoint_cell)) {
        mark_trace_error(points_.front(), "maze.start_missing");
        return;
    }
    std::optional<MazeCell> last = metrics_.cell_from_board_pos(points_.back());
    if (!last || !(*last == goal_cell_)) {
        mark_trace_error(points_.back(), "maze.finish_missing");
        return;
    }
    for (size_t i = 1; i < points_.size(); ++i) {
        TraceSegmentResult r = walk_segment(points_[i - 1], points_[i], Walk::Validate);
        if (r.blocked) {
            mark_trace_error(r.point, "maze.error");
            return;
        }
    }
    complete_trace();
}

void MazeTraceChecker::complete_trace() {
    // Keeps a repeated validation from announcing the same trace twice.
    if (validated_) return;
    validated_ = true;
    restart_required_ = false;
    drawing_active_ = false;
    error_points_.clear();
    last_connected_ = goal_cell_;
    // A composed line: a change of language leaves the praise as it was shown.
    set_status(text("common.bravo"));
    redraw();
    // Emitted last, so listeners find the finished state and status already in place.
    trace_completed.emit();
}

}  // namespace pelko::maze
