#pragma once
// MinigameTimingBar: times one round of a mini-game and turns the time left at the end into
// score points saved under the game's score id. The owner ticks it every frame, so a paused
// owner pauses the round; it is usually kept hidden.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/gui/controls.h"

namespace pelko {

/// Scoring of a round (adjustable per instance).
struct TimingBarSettings {
    /// Score id under which points are saved ("" saves nothing).
    std::string game_id;
    /// Points for a remaining-time ratio of at least the upper threshold.
    int64_t perfect_points = 2;
    /// Points for a ratio of at least `half_threshold`.
    int64_t fast_points = 1;
    /// Points below `half_threshold`.
    int64_t slow_points = -1;
    /// Upper threshold of the remaining-time ratio (the one used is never below half).
    double perfect_threshold = 0.75;
    /// Lower threshold of the remaining-time ratio.
    double half_threshold = 0.5;
    /// Share of the time limit that one wrong answer costs (kept within 0..1).
    double wrong_answer_penalty_ratio = 0.1;
};

class MinigameTimingBar : public engine::ProgressBar {
  public:
    MinigameTimingBar();
    explicit MinigameTimingBar(std::string name);

    TimingBarSettings settings;
    /// Seconds of the round; 0 until a round is started.
    double time_limit = 0.0;
    /// Seconds left.
    double time_left = 0.0;
    /// The clock runs; owners may clear it to stop the clock.
    bool running = false;

    /// Emitted at most once per round, when the time left reaches 0.
    engine::Signal<> timed_out;

    /// Starts (or restarts) a round; a blank id and a non-positive limit keep the previous ones.
    void start_round(std::string_view game_id = {}, double limit = -1.0);
    /// Advances the clock by `seconds` while running.
    void tick(double seconds);
    /// Takes the penalty share of the limit off the time left while running.
    void apply_wrong_answer_penalty();
    /// Stops the clock and scores the remaining time; saves non-zero points under the id.
    int64_t finish_round();
    /// Stops the clock without a time-out for this round; with `reset_to_full`, refills.
    void cancel_round(bool reset_to_full = false);
    /// Time left over the limit, 0..1 (1 without a limit).
    double remaining_ratio() const;
    /// The upper threshold in use: max(perfect, half).
    double upper_threshold() const;
    /// " +2", " -1" or "" for 0.
    static std::string score_suffix(int64_t points);
    /// Fill colour for a remaining-time ratio.
    engine::Color fill_color_for(double ratio) const;
    /// True once the time-out of this round was reported (or the round cancelled).
    bool is_timeout_reported() const { return timeout_reported_; }

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _enter_tree() override;
    void _draw() override;

  private:
    void refresh_display();
    void report_timeout_if_due();
    bool timeout_reported_ = false;
};

}  // namespace pelko
