#pragma once
// Turns presses and drags on the maze board into the trace and judges every new piece: open
// passages only, closed doors until their trigger is touched, and from tier 4 the corridor
// shape. Headless: the screen forwards board events and listens to the signals.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "game/minigames/maze/maze_layout.h"
#include "game/minigames/maze/maze_metrics.h"

namespace pelko::maze {

/// The verdict on one piece of trace.
struct TraceSegmentResult {
    bool blocked = false;
    engine::Vector2 point;                        ///< where it was blocked
    bool narrow = false;                          ///< left the corridor shape
    bool locked = false;                          ///< met a closed door
    std::optional<engine::Vector2> finish_point;  ///< goal centre when the goal was reached
    std::optional<MazeCell> last_cell;            ///< cell reached by an unblocked piece
};

class MazeTraceChecker {
  public:
    static constexpr double TRACE_SAMPLE_DISTANCE = 6.0;       ///< px, least sample spacing
    static constexpr double TRACE_SAMPLE_CELL_RATIO = 0.08;    ///< of a cell, sample spacing
    static constexpr double TRACE_REJOIN_MIN_DISTANCE = 24.0;  ///< px
    static constexpr double TRACE_REJOIN_MAX_DISTANCE = 48.0;  ///< px
    static constexpr double TRACE_REJOIN_CELL_RATIO = 0.32;    ///< of a cell
    static constexpr double MIN_TRACE_POINT_DISTANCE = 3.0;    ///< px between trace points
    static constexpr double DRAG_OUTSIDE_TOLERANCE = 18.0;     ///< px outside still clamped

    /// Looks a status key up; the default gives the French texts.
    using TextLookup = std::function<std::string(const std::string& key)>;

    MazeTraceChecker();

    engine::Signal<> penalty_applied;                   ///< one fault's timer penalty
    engine::Signal<const std::string&> status_changed;  ///< the status line's new text
    engine::Signal<> trace_completed;                   ///< the maze is solved
    engine::Signal<> redraw_requested;

    bool auto_validate_trace = true;    ///< reaching the goal completes at once
    bool draw_validate_button = false;  ///< a validate button is shown

    /// French text of a maze status key; the key itself when unknown.
    static std::string fallback_text(const std::string& key);
    void set_text_lookup(TextLookup lookup);

    /// A new maze: its trace, ring, flags and triggers start afresh.
    void set_maze(const MazeLayout& maze);
    void set_board_size(engine::Vector2 size);
    /// While the fuse burns, presses, drags and the validate button are ignored.
    void set_trace_burning(bool burning) { trace_burning_ = burning; }

    // Board input; every event is consumed.
    bool press(engine::Vector2 p);
    bool release();
    bool drag(engine::Vector2 p);

    void start_trace(engine::Vector2 local_pos);
    void append_trace_point(engine::Vector2 local_pos);
    void reset_trace();
    void mark_trace_error(engine::Vector2 point, const std::string& key);
    void validate_trace();
    TraceSegmentResult trace_segment_result(engine::Vector2 from_point, engine::Vector2 to_point);
    bool point_inside_corridor_area(engine::Vector2 point, const MazeMetrics& metrics) const;
    void complete_trace();

    /// The status line from a key (looked up again on a change of language).
    void set_status_key(const std::string& key);
    /// A composed status line, left as it is on a change of language.
    void set_status(const std::string& text);

    double rejoin_distance() const;
    const MazeMetrics& metrics() const { return metrics_; }
    const MazeLayout& maze() const { return maze_; }
    const std::vector<engine::Vector2>& drawn_points() const { return points_; }
    bool drawing_active() const { return drawing_active_; }
    bool trace_restart_required() const { return restart_required_; }
    bool trace_validated() const { return validated_; }
    bool trace_burning() const { return trace_burning_; }
    const std::vector<engine::Vector2>& trace_error_points() const { return error_points_; }
    const std::set<int>& activated_triggers() const { return activated_; }
    MazeCell trace_goal_cell() const { return goal_cell_; }
    MazeCell last_connected_cell() const { return last_connected_; }
    /// Key of the status line, empty when it shows a composed text.
    const std::string& status_key() const { return status_key_; }
    const std::string& status_text() const { return status_text_; }

  private:
    enum class Walk { Live, Validate };
    TraceSegmentResult walk_segment(engine::Vector2 a, engine::Vector2 b, Walk mode);
    bool door_is_closed(MazeCell a, MazeCell b) const;
    std::string text(const std::string& key) const;
    void prompt_status();
    void redraw() { redraw_requested.emit(); }

    MazeLayout maze_;
    engine::Vector2 board_size_;
    MazeMetrics metrics_;
    TextLookup lookup_;
    std::vector<engine::Vector2> points_;
    bool drawing_active_ = false;
    bool restart_required_ = false;
    bool validated_ = false;
    bool trace_burning_ = false;
    std::vector<engine::Vector2> error_points_;
    std::set<int> activated_;
    MazeCell goal_cell_;
    MazeCell last_connected_;
    std::string status_key_;
    std::string status_text_;
};

}  // namespace pelko::maze
