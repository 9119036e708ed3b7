/*
 * Two running values drive everything here: session pressure points and capture pace steps.
 * note_capture raises both, escapes, the kraken and the per-frame update lower them, and neither
 * falls below zero. pressure() folds them into one number of steps, and the step, group bonuses,
 * speed and respawn figures are computed from the current values on each call, so nothing has to
 * be refreshed after a change.
 */
#include "game/minigames/aquarium/aquarium_progression.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace pelko::aquarium {

void AquariumProgression::note_capture(uint64_t now_msec) {
    const AquariumProgressionSettings& s = settings_;
    ++session_capture_total;
    double r = 0.0;
    // A negative time means no capture yet, so the first one earns only the base gains.
    if (last_capture_ticks_msec >= 0) {
        double t = double(int64_t(now_msec) - last_capture_ticks_msec) / 1000.0;
        double w = std::max(s.rapid_capture_window, 0.1);
        // r runs from 1 for an immediate repeat down to 0 at the end of the window. With the
        // default 2.4 s window, a gap of 0.6 s gives 0.75, so the pace gains 0.7 + 1.15 * 0.75 =
        // 1.5625 steps before its cap.
        r = engine::clamp_safe((w - t) / w, 0.0, 1.0);
    }
    capture_pace_bonus_steps =
        engine::clamp_safe(capture_pace_bonus_steps + std::max(s.capture_pace_base_gain, 0.0) +
                               std::max(s.rapid_capture_bonus_gain, 0.0) * r,
                           0.0, std::max(s.max_capture_pace_bonus_steps, 0.0));
    // The maximum is set in steps but the value is kept in points, hence the product: 140 steps of
    // 4 captures cap it at 560 points.
    session_pressure_points = engine::clamp_safe(
        session_pressure_points + std::max(s.session_pressure_gain_per_capture, 0.0) +
            std::max(s.session_pressure_rapid_bonus_gain, 0.0) * r,
        0.0,
        std::max(s.max_session_pressure_steps, 1.0) * std::max(s.captures_per_progress_step, 1.0));
    last_capture_ticks_msec = int64_t(now_msec);
}

void AquariumProgression::note_escape(int n) {
    session_escape_total += n;
    session_pressure_points = std::max(
        session_pressure_points - std::max(settings_.escaped_fish_pressure_loss, 0.0) * n, 0.0);
    capture_pace_bonus_steps = std::max(
        capture_pace_bonus_steps - std::max(settings_.escaped_fish_pace_loss, 0.0) * n, 0.0);
}

void AquariumProgression::note_kraken_arrival(int penalty) {
    session_pressure_points = std::max(
        session_pressure_points - std::max(settings_.escaped_fish_pressure_loss, 0.0) * penalty,
        0.0);
    // Only the pace is wiped; the escape total is left alone, unlike in note_escape.
    capture_pace_bonus_steps = 0.0;
}

void AquariumProgression::update(double delta) {
    // The negated test also turns away a NaN delta, which would otherwise spread into both values.
    if (!(delta > 0.0)) return;
    capture_pace_bonus_steps = std::max(
        capture_pace_bonus_steps - std::max(settings_.capture_pace_decay_per_second, 0.0) * delta,
        0.0);
    session_pressure_points =
        std::max(session_pressure_points -
                     std::max(settings_.session_pressure_decay_per_second, 0.0) * delta,
                 0.0);
}

// Points are converted to steps and the pace is added as it is: 6 points at 4 per step plus a pace
// of 1.5 gives 3.0. The divisor is held at 1 or more, so a zero setting cannot divide by zero.
double AquariumProgression::pressure() const {
    return std::max(session_pressure_points, 0.0) /
               std::max(settings_.captures_per_progress_step, 1.0) +
           std::max(capture_pace_bonus_steps, 0.0);
}

int AquariumProgression::step() const {
    return int(std::floor(pressure()));
}

// The larger of two growth rates wins. With the defaults, 10 points and no pace give 1 + 2.5 *
// 0.035 = 1.0875 by steps but 1 + 10 * 0.1 = 2.0 by points, so the result is 2.0.
double AquariumProgression::speed_multiplier() const {
    double a = 1.0 + pressure() * settings_.speed_progress_per_step;
    double b = 1.0 + std::max(session_pressure_points, 0.0) *
                         std::max(settings_.fish_panic_speed_gain_per_capture, 0.0);
    return engine::clamp_safe(std::max(a, b), 1.0,
                              std::max(settings_.max_speed_progress_multiplier, 1.0));
}

// This is a factor on waiting time, so smaller means faster: a pressure of 10 gives 1 - 0.45 =
// 0.55 with the defaults.
double AquariumProgression::respawn_speedup() const {
    double m = engine::clamp_safe(settings_.min_respawn_progress_speedup, 0.04, 1.0);
    return engine::clamp_safe(1.0 - pressure() * settings_.respawn_progress_speedup_per_step, m,
                              1.0);
}

double AquariumProgression::respawn_interval() const {
    // The floor of 0.18 s matters even with the defaults, where the lowest factor would give 0.85
    // * 0.08 = 0.068 s.
    return std::max(settings_.respawn_interval * respawn_speedup(), 0.18);
}

// Schools gain one group per step, bottom groups one per two steps and floating ones one per
// three, by integer division: step 7 gives 7, 3 and 2 before the caps.
int AquariumProgression::group_bonus(std::string_view category) const {
    int s = step();
    if (category == "school") return std::min(s, settings_.max_school_group_bonus);
    if (category == "bottom") return std::min(s / 2, settings_.max_bottom_group_bonus);
    if (category == "floating") return std::min(s / 3, settings_.max_floating_group_bonus);
    return 0;
}

GroupBonuses AquariumProgression::bonuses() const {
    return {group_bonus("school"), group_bonus("bottom"), group_bonus("floating")};
}

double AquariumProgression::catch_pressure_respawn_delay() const {
    // q reaches 1 at 58% of the maximum pace, 3.48 steps with the defaults, and the delay is then
    // zero. Half of that pace halves the delay.
    double q = engine::clamp_safe(
        capture_pace_bonus_steps /
            std::max(std::max(settings_.max_capture_pace_bonus_steps, 1.0) * 0.58, 1.0),
        0.0, 1.0);
    return std::max(settings_.group_respawn_delay_min * (1.0 - q) * respawn_speedup(), 0.0);
}

}  // namespace pelko::aquarium
