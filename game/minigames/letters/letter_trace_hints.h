#pragma once
// What the tracing control shows by itself: the hand demonstration (after a wrong stroke or
// an idle spell), the clock that decides when an idle spell calls for it, and the success
// effects (sparkles on popped bubbles, the melt of a finished letter).
#include <vector>

#include "engine/core/math.h"

namespace pelko::letters {

/// One short burst of sparkles.
struct SparkleEffect {
    engine::Vector2 point;  ///< control pixels
    double age = 0.0;       ///< seconds; below 0 delays the burst
    int seed = 0;           ///< sets the directions
};

/// The hand tracing the letter: an optional refusal wave, the path, a short pause.
class TraceDemonstration {
  public:
    static constexpr double NO_DURATION = 0.74;     ///< s, the refusal wave
    static constexpr double TRACE_DURATION = 2.25;  ///< s to show the whole path
    static constexpr double END_PAUSE = 0.28;       ///< s on the finished path
    static constexpr double TAKEOVER_DELAY = 0.25;  ///< s before a press ends the wave

    void start(bool show_no);
    void stop();
    /// A press may end the demonstration now (the wave has been seen long enough).
    bool may_be_taken_over() const { return !show_no_ || elapsed_ >= TAKEOVER_DELAY; }
    /// Moves the demonstration on; true when it has just reached its end (still active).
    bool step(double delta);

    bool active() const { return active_; }
    bool show_no() const { return show_no_; }
    double elapsed() const { return elapsed_; }
    double trace_progress() const { return progress_; }

  private:
    bool active_ = false;
    bool show_no_ = true;
    double elapsed_ = 0.0;
    double progress_ = 0.0;
};

/// Time since the trace last made progress; due after a longer spell before the first
/// stroke than after one.
class IdleHintClock {
  public:
    static constexpr double IDLE_DELAY = 10.0;        ///< s, no stroke begun
    static constexpr double NO_PROGRESS_DELAY = 6.0;  ///< s, once a stroke was begun

    void reset();
    void interacted() { has_interaction_ = true; }
    void progressed() { idle_time_ = 0.0; }
    /// Counts `delta`; true when the hint is due.
    bool step(double delta);

    double idle_time() const { return idle_time_; }
    bool has_interaction() const { return has_interaction_; }

  private:
    double idle_time_ = 0.0;
    bool has_interaction_ = false;
};

class TraceEffects {
  public:
    static constexpr double SPARKLE_DURATION = 0.44;  ///< s
    static constexpr double MELT_DURATION = 0.72;     ///< s

    void add_sparkle(SparkleEffect sparkle) { sparkles_.push_back(sparkle); }
    void clear_sparkles() { sparkles_.clear(); }
    /// Ages the sparkles and drops the spent ones; true when there were any.
    bool age_sparkles(double delta);

    void start_melt();
    void stop_melt() { melt_active_ = false; }
    /// Moves the melt on; it ends by itself when complete.
    void step_melt(double delta);

    const std::vector<SparkleEffect>& sparkles() const { return sparkles_; }
    bool melt_active() const { return melt_active_; }
    double melt_progress() const { return melt_progress_; }

  private:
    std::vector<SparkleEffect> sparkles_;
    bool melt_active_ = false;
    double melt_progress_ = 0.0;
};

}  // namespace pelko::letters
