#pragma once
// The kraken's rules for one visit: when it is due, how hard it is, what it costs, and where its
// circles go. Pure numbers; the screen calls them and does the saving.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace pelko::aquarium {

struct AquariumKrakenSettings {
    int kraken_first_stage_capture_gate = 40;
    int kraken_stage_capture_step = 40;
    int kraken_retry_capture_gap = 40;
    double kraken_min_capture_quality_ratio = 0.8;
    int kraken_min_taps = 3;
    int kraken_max_taps = 10;
    double kraken_base_approach_time = 16.0;
    double kraken_min_approach_time = 13.0;
    double kraken_fade_in_time = 3.5;
    int kraken_tap_cost_fish = 1;
    int kraken_failure_fish_penalty = 12;
    double kraken_hitbox_warning_time = 10.0;
    double kraken_hitbox_base_size = 118.0;
    double kraken_hitbox_min_size = 44.0;
    double kraken_hitbox_margin = 68.0;
    double kraken_hitbox_min_distance = 160.0;
    double kraken_target_scale_min = 1.25;
    double kraken_target_scale_max = 2.35;
    double kraken_lunge_duration = 0.38;
    double kraken_lunge_scale_multiplier = 2.25;
    double kraken_swallow_warning_time = 3.0;
    double kraken_swallow_max_darkness = 0.72;
    double kraken_game_over_shake_duration = 0.72;
    double kraken_game_over_shake_angle = 0.075;
    double kraken_game_over_shake_offset = 30.0;
    double kraken_game_over_impact_darkness = 0.88;
};

/// The visit's kraken schedule.
class AquariumKrakenSchedule {
  public:
    explicit AquariumKrakenSchedule(AquariumKrakenSettings settings = {}) : s_(settings) {}

    int max_stage() const;
    int capture_gate_for_stage(int stage) const;
    double difficulty_ratio(int session_captures) const;
    int required_taps() const;
    double approach_duration(int session_captures) const;
    int tap_cost() const;
    bool has_capture_quality(int session_captures, int session_escapes) const;
    /// Circle size (px) at difficulty d.
    double hitbox_size(double d) const;
    /// Least spacing of circle centres (px) at difficulty d.
    double hitbox_min_distance(double d) const;
    /// The fish taken on arrival.
    int arrival_penalty() const;
    /// A visit starts: stage 0 and the first gate; then the gate is scheduled as after an arrival.
    void start_visit(int64_t lifetime_captures);
    /// Moves the gate on; returns the new lifetime gate (to be saved).
    int64_t schedule_next(bool repelled, int session_captures, int64_t lifetime_captures);
    /// Centres of `count` circles of size `s` inside `area`.
    std::vector<engine::Vector2> place_circles(int count, double s, double d,
                                               const engine::Rect2& area,
                                               engine::Random& rng) const;

    const AquariumKrakenSettings& settings() const { return s_; }
    int stage = 0;
    int next_session_capture_at = 40;
    int64_t next_capture_at = 40;

  private:
    AquariumKrakenSettings s_;
};

}  // namespace pelko::aquarium
