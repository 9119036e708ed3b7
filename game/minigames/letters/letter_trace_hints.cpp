/*
 * Small timers advanced by frame deltas: the melt switches itself off, but the demonstration and
 * the idle clock only report that their time is up, and keep reporting it until the owner stops or
 * resets them.
 */
#include "game/minigames/letters/letter_trace_hints.h"

#include <algorithm>

namespace pelko::letters {

void TraceDemonstration::start(bool show_no) {
    active_ = true;
    show_no_ = show_no;
    elapsed_ = 0.0;
    progress_ = 0.0;
}

void TraceDemonstration::stop() {
    active_ = false;
    elapsed_ = 0.0;
    progress_ = 0.0;
}

bool TraceDemonstration::step(double delta) {
    elapsed_ += delta;
    const double t0 = show_no_ ? NO_DURATION : 0.0;
    if (elapsed_ >= t0) progress_ = std::clamp((elapsed_ - t0) / TRACE_DURATION, 0.0, 1.0);
    // With the wave the whole run lasts 0.74 + 2.25 + 0.28 = 3.27 s, without it 2.53 s.
    return elapsed_ >= t0 + TRACE_DURATION + END_PAUSE;
}

void IdleHintClock::reset() {
    idle_time_ = 0.0;
    has_interaction_ = false;
}

bool IdleHintClock::step(double delta) {
    idle_time_ += delta;
    return idle_time_ >= (has_interaction_ ? NO_PROGRESS_DELAY : IDLE_DELAY);
}

bool TraceEffects::age_sparkles(double delta) {
    // Read before the erase, so the frame that drops the last sparkle still answers true and can
    // be redrawn without it.
    const bool had = !sparkles_.empty();
    for (auto& s : sparkles_) s.age += delta;
    std::erase_if(sparkles_, [](const SparkleEffect& s) { return s.age >= SPARKLE_DURATION; });
    return had;
}

void TraceEffects::start_melt() {
    melt_active_ = true;
    melt_progress_ = 0.0;
}

void TraceEffects::step_melt(double delta) {
    melt_progress_ = std::min(1.0, melt_progress_ + delta / MELT_DURATION);
    if (melt_progress_ >= 1.0) melt_active_ = false;
}

}  // namespace pelko::letters
