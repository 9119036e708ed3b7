#pragma once
// How the aquarium's pace follows the child's catching in one visit: the capture pace b and
// the session pressure p rise with captures, decay with time and fall with escapes; from them
// come the progression step, the speed multiplier and the respawn speed-up.
#include <cstdint>
#include <string_view>

#include "game/minigames/aquarium/aquarium_roles.h"

namespace pelko::aquarium {

struct AquariumProgressionSettings {
    double captures_per_progress_step = 4.0;
    int max_school_group_bonus = 140;
    int max_bottom_group_bonus = 48;
    int max_floating_group_bonus = 32;
    double max_speed_progress_multiplier = 6.5;
    double speed_progress_per_step = 0.035;
    double fish_panic_speed_gain_per_capture = 0.1;
    double respawn_progress_speedup_per_step = 0.045;
    double min_respawn_progress_speedup = 0.08;
    double rapid_capture_window = 2.4;
    double capture_pace_base_gain = 0.7;
    double rapid_capture_bonus_gain = 1.15;
    double capture_pace_decay_per_second = 0.22;
    double max_capture_pace_bonus_steps = 6.0;
    double session_pressure_gain_per_capture = 1.0;
    double session_pressure_rapid_bonus_gain = 0.65;
    double session_pressure_decay_per_second = 0.18;
    double max_session_pressure_steps = 140.0;
    double escaped_fish_pressure_loss = 2.75;
    double escaped_fish_pace_loss = 0.85;
    double respawn_interval = 0.85;
    double group_respawn_delay_min = 2.5;
};

class AquariumProgression {
  public:
    explicit AquariumProgression(AquariumProgressionSettings settings = {}) : settings_(settings) {}

    /// A capture at the monotonic time `now_msec`.
    void note_capture(uint64_t now_msec);
    /// `n` members swam away.
    void note_escape(int n);
    /// The kraken arrived: the pressure falls by `penalty` escapes' worth and the pace is lost.
    void note_kraken_arrival(int penalty);
    /// The per-frame decay.
    void update(double delta);

    double pressure() const;
    int step() const;
    double speed_multiplier() const;
    double respawn_speedup() const;
    double respawn_interval() const;
    int group_bonus(std::string_view category) const;
    GroupBonuses bonuses() const;
    double catch_pressure_respawn_delay() const;

    double session_pressure_points = 0.0;   ///< p.
    double capture_pace_bonus_steps = 0.0;  ///< b.
    int64_t last_capture_ticks_msec = -1;
    int session_capture_total = 0;
    int session_escape_total = 0;

    const AquariumProgressionSettings& settings() const { return settings_; }

  private:
    AquariumProgressionSettings settings_;
};

}  // namespace pelko::aquarium
