#pragma once
// The judging half of the letter-tracing control: pointer input turned into strokes, the
// guided and free-fill checks, the explicit check, the hand demonstration and the idle hints.
// Headless: the control that owns it forwards its size, pointer events and frames to it.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "game/minigames/letters/letter_geometry.h"

namespace pelko::letters {

/// One short burst of sparkles.
struct SparkleEffect {
    engine::Vector2 point;  ///< control pixels
    double age = 0.0;       ///< seconds; below 0 delays the burst
    int seed = 0;           ///< sets the directions
};

class LetterTraceChecker {
  public:
    static constexpr double GUIDE_HIT_RADIUS_MULTIPLIER = 1.36;
    static constexpr double MIN_POINT_DISTANCE = 4.0;        ///< px between stored points
    static constexpr double SPARKLE_DURATION = 0.44;         ///< s
    static constexpr double SUCCESS_MELT_DURATION = 0.72;    ///< s
    static constexpr double TUTORIAL_NO_DURATION = 0.74;     ///< s, the refusal wave
    static constexpr double TUTORIAL_TRACE_DURATION = 2.25;  ///< s to show the whole path
    static constexpr double TUTORIAL_END_PAUSE = 0.28;       ///< s on the finished path
    static constexpr double FREE_FILL_TARGET_RADIUS_MULTIPLIER = 0.36;
    static constexpr double FREE_FILL_BRUSH_RADIUS_MULTIPLIER = 0.7;
    static constexpr double FREE_FILL_REQUIRED_COVERAGE = 0.9;
    static constexpr double IDLE_HINT_DELAY = 10.0;          ///< s, no stroke begun
    static constexpr double NO_PROGRESS_HINT_DELAY = 6.0;    ///< s, once a stroke was begun
    static constexpr double MIN_TRAVEL = 24.0;               ///< px between guide bubbles
    static constexpr double TUTORIAL_TAKEOVER_DELAY = 0.25;  ///< s before a press ends the wave

    using Cell = std::pair<int, int>;

    LetterTraceChecker();

    engine::Signal<int, int> guide_point_hit;  ///< number, total
    engine::Signal<> trace_completed;
    engine::Signal<> trace_failed;
    engine::Signal<> tutorial_started;
    engine::Signal<bool> tutorial_finished;  ///< interrupted

    // Operations of the control.
    /// New control size: rebuilds the geometry and resets the progress; strokes stay.
    void set_size(engine::Vector2 size);
    void set_letter(const std::string& letter);
    void set_reference_path_visible(bool visible);
    void set_reference_alpha(double alpha);
    /// The authored shapes (kept by the caller, may be null); rebuilds the geometry.
    void set_editable_shape_root(const LetterShapeRoot* root);
    void set_trace_enabled(bool enabled);
    void set_guided_trace_mode(bool guided);
    void clear_trace();
    bool validate_trace();
    void play_wrong_tutorial();
    void play_success_melt_animation();

    // Pointer input (left button or any finger); true when consumed.
    bool press(engine::Vector2 p);
    bool release();
    bool drag(engine::Vector2 p);

    /// One frame; `visible` is whether the control and all its parents are shown.
    void update(double delta, bool visible = true);

    // Derived sizes, in pixels.
    double guide_bubble_radius() const;
    double guide_hit_radius() const;
    double trace_wrong_radius() const;
    double validation_radius() const;
    double cell_size() const;
    double target_radius() const;
    double brush_radius() const;
    double free_fill_zone() const;
    double trace_width() const;

    // Path measures.
    double guide_total_length() const;
    engine::Vector2 guide_point_at_fraction(double f) const;
    std::vector<engine::Vector2> guide_sample_points(int count) const;
    double distance_to_guide_path(engine::Vector2 p) const;
    double drawn_length() const;

    // State, for drawing and for the screen.
    const std::string& letter_value() const { return letter_value_; }
    engine::Vector2 size() const { return size_; }
    const LetterGuide& guide() const { return guide_; }
    const std::vector<std::vector<engine::Vector2>>& trace_strokes() const { return strokes_; }
    int current_stroke_index() const { return current_stroke_; }
    bool trace_enabled() const { return trace_enabled_; }
    bool guided_trace_mode() const { return guided_; }
    bool reference_path_visible() const { return reference_visible_; }
    double reference_alpha() const { return reference_alpha_; }
    bool drawing_active() const { return drawing_active_; }
    bool validation_success() const { return validation_success_; }
    const std::set<int>& popped_guide_bubbles() const { return popped_; }
    int next_guide_bubble_index() const { return next_bubble_; }
    double distance_since_last_guide_hit() const { return travel_; }
    const std::set<Cell>& free_fill_target_cells();
    const std::set<Cell>& free_fill_cells() const { return covered_; }
    bool trace_completion_emitted() const { return completion_emitted_; }
    double time_without_progress() const { return idle_time_; }
    bool has_trace_interaction() const { return has_interaction_; }
    bool tutorial_active() const { return tutorial_active_; }
    bool tutorial_show_no() const { return tutorial_show_no_; }
    double tutorial_elapsed() const { return tutorial_elapsed_; }
    double tutorial_trace_progress() const { return tutorial_progress_; }
    bool success_melt_active() const { return melt_active_; }
    double success_melt_progress() const { return melt_progress_; }
    const std::vector<SparkleEffect>& sparkle_effects() const { return sparkles_; }
    /// True once since the last call when something asked for a redraw.
    bool take_redraw_request();

  private:
    void rebuild_guide_points();
    void reset_guide_progress();
    void begin_stroke(engine::Vector2 p);
    void add_trace_point(engine::Vector2 p);
    bool segment_is_wrong(engine::Vector2 o, engine::Vector2 q) const;
    bool advance_guide_progress(engine::Vector2 o, engine::Vector2 q, bool first_point);
    bool bubble_can_be_hit_now(int index, double segment_length, bool first_point) const;
    void pop_guide_bubble();
    void build_free_fill_target_cells();
    void advance_free_fill_progress(engine::Vector2 o, engine::Vector2 q, bool stroke_empty);
    bool free_fill_is_complete();
    void emit_completed();
    void start_wrong_tutorial(bool send_failed, bool show_no);
    void finish_tutorial(bool interrupted);
    void stop_tutorial_silently();
    void discard_attempt();
    int stored_point_count() const;
    Cell cell_of(engine::Vector2 p) const;
    engine::Vector2 clamped(engine::Vector2 p) const;

    std::string letter_value_ = "A";
    engine::Vector2 size_;
    const LetterShapeRoot* shapes_ = nullptr;
    LetterGuide guide_;
    bool targets_built_ = false;
    std::set<Cell> targets_;
    std::set<Cell> covered_;

    bool trace_enabled_ = false;
    bool guided_ = true;
    bool reference_visible_ = false;
    double reference_alpha_ = 0.32;
    std::vector<std::vector<engine::Vector2>> strokes_;
    int current_stroke_ = -1;
    bool drawing_active_ = false;
    bool validation_success_ = false;
    std::set<int> popped_;
    int next_bubble_ = 0;
    double travel_ = 0.0;
    bool completion_emitted_ = false;
    double idle_time_ = 0.0;
    bool has_interaction_ = false;
    bool tutorial_active_ = false;
    bool tutorial_show_no_ = true;
    double tutorial_elapsed_ = 0.0;
    double tutorial_progress_ = 0.0;
    bool melt_active_ = false;
    double melt_progress_ = 0.0;
    std::vector<SparkleEffect> sparkles_;
    bool redraw_ = false;
};

}  // namespace pelko::letters
