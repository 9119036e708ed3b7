#pragma once
// The judging half of the letter-tracing control. It wires five jobs together, each kept in
// its own part: pointer input turned into strokes (TraceStrokes), the guided and free-fill
// checks (GuidedTraceProgress, FreeFillProgress), the explicit check (validate_trace, here),
// the hand demonstration and the idle hints (TraceDemonstration, IdleHintClock), and the
// success effects (TraceEffects). Headless: the control that owns it forwards its size,
// pointer events and frames to it.
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "game/minigames/letters/letter_geometry.h"
#include "game/minigames/letters/letter_trace_hints.h"
#include "game/minigames/letters/letter_trace_measures.h"
#include "game/minigames/letters/letter_trace_progress.h"
#include "game/minigames/letters/letter_trace_strokes.h"

namespace pelko::letters {

class LetterTraceChecker {
  public:
    using Cell = FreeFillProgress::Cell;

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
    double guide_bubble_radius() const { return sizes().guide_bubble_radius(); }
    double guide_hit_radius() const { return sizes().guide_hit_radius(); }
    double trace_wrong_radius() const { return sizes().trace_wrong_radius(); }
    double validation_radius() const { return sizes().validation_radius(); }
    double cell_size() const { return sizes().cell_size(); }
    double target_radius() const { return sizes().target_radius(); }
    double brush_radius() const { return sizes().brush_radius(); }
    double free_fill_zone() const { return sizes().free_fill_zone(); }
    double trace_width() const { return sizes().trace_width(); }

    // Path measures.
    double guide_total_length() const;
    engine::Vector2 guide_point_at_fraction(double f) const;
    std::vector<engine::Vector2> guide_sample_points(int count) const;
    double distance_to_guide_path(engine::Vector2 p) const;
    double drawn_length() const { return strokes_.drawn_length(); }

    // State, for drawing and for the screen.
    const std::string& letter_value() const { return letter_value_; }
    engine::Vector2 size() const { return size_; }
    const LetterGuide& guide() const { return guide_; }
    const std::vector<std::vector<engine::Vector2>>& trace_strokes() const {
        return strokes_.strokes();
    }
    int current_stroke_index() const { return strokes_.current_index(); }
    bool trace_enabled() const { return trace_enabled_; }
    bool guided_trace_mode() const { return guided_; }
    bool reference_path_visible() const { return reference_visible_; }
    double reference_alpha() const { return reference_alpha_; }
    bool drawing_active() const { return strokes_.drawing; }
    bool validation_success() const { return validation_success_; }
    const std::set<int>& popped_guide_bubbles() const { return guided_progress_.popped(); }
    int next_guide_bubble_index() const { return guided_progress_.next(); }
    double distance_since_last_guide_hit() const { return guided_progress_.travel(); }
    const std::set<Cell>& free_fill_target_cells();
    const std::set<Cell>& free_fill_cells() const { return free_fill_.covered(); }
    bool trace_completion_emitted() const { return completion_emitted_; }
    double time_without_progress() const { return idle_.idle_time(); }
    bool has_trace_interaction() const { return idle_.has_interaction(); }
    bool tutorial_active() const { return demo_.active(); }
    bool tutorial_show_no() const { return demo_.show_no(); }
    double tutorial_elapsed() const { return demo_.elapsed(); }
    double tutorial_trace_progress() const { return demo_.trace_progress(); }
    bool success_melt_active() const { return effects_.melt_active(); }
    double success_melt_progress() const { return effects_.melt_progress(); }
    const std::vector<SparkleEffect>& sparkle_effects() const { return effects_.sparkles(); }
    /// True once since the last call when something asked for a redraw.
    bool take_redraw_request();
    /// True once since the last call when only the hand demonstration moved: a frame of it
    /// alone redraws nothing else (a whole redraw, asked above, covers it too).
    bool take_demonstration_redraw_request();

  private:
    TraceSizes sizes() const { return {size_, guided_}; }
    void rebuild_guide_points();
    void reset_guide_progress();
    void begin_stroke(engine::Vector2 p);
    void add_trace_point(engine::Vector2 p);
    bool segment_is_wrong(engine::Vector2 o, engine::Vector2 q) const;
    bool advance_guide_progress(engine::Vector2 o, engine::Vector2 q, bool first_point);
    void pop_guide_bubble();
    void advance_free_fill_progress(engine::Vector2 o, engine::Vector2 q, bool stroke_empty);
    bool free_fill_is_complete();
    void emit_completed();
    void start_wrong_tutorial(bool send_failed, bool show_no);
    void finish_tutorial(bool interrupted);
    void discard_attempt();
    engine::Vector2 clamped(engine::Vector2 p) const;

    std::string letter_value_ = "A";
    engine::Vector2 size_;
    const LetterShapeRoot* shapes_ = nullptr;
    LetterGuide guide_;

    bool trace_enabled_ = false;
    bool guided_ = true;
    bool reference_visible_ = false;
    double reference_alpha_ = 0.32;
    bool validation_success_ = false;
    bool completion_emitted_ = false;
    bool redraw_ = false;
    bool demo_redraw_ = false;

    TraceStrokes strokes_;
    GuidedTraceProgress guided_progress_;
    FreeFillProgress free_fill_;
    TraceDemonstration demo_;
    IdleHintClock idle_;
    TraceEffects effects_;
};

}  // namespace pelko::letters
