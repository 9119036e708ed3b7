/*
 * Keeps one simulated date and moves it by real frame time multiplied by the current speed. The
 * speed methods store a rate, and advance() applies it through simulated_seconds_for_frame(), so
 * changing speed does not itself move the date. The free functions turn simulated seconds into a
 * planet's spin and choose the radius of its displayed orbit.
 */
#include "game/minigames/globe/solar_clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/minigames/globe/solar_ephemeris.h"

namespace pelko::globe {

void SolarClock::initialize_timeline(double present_unix_time) {
    simulated_unix_time = std::isfinite(present_unix_time) ? present_unix_time : J2000_UNIX_TIME;
    timeline_days_per_second = NORMAL_TIME_DAYS_PER_SECOND;
    accelerated_speed_multiplier = 0;
}

void SolarClock::advance(double frame_seconds) {
    if (timeline_days_per_second == 0.0) return;
    simulated_unix_time += simulated_seconds_for_frame(frame_seconds);
}

void SolarClock::shift_simulated_time(double days) {
    simulated_unix_time += days * SECONDS_PER_DAY;
}

void SolarClock::pause_time() {
    timeline_days_per_second = 0.0;
}

void SolarClock::normal_time() {
    accelerated_speed_multiplier = 0;
    timeline_days_per_second = NORMAL_TIME_DAYS_PER_SECOND;
}

void SolarClock::fast_time() {
    accelerated_speed_multiplier += 30;
    // Two presses from normal speed give multiplier 60 and 60 / 86400 days per second, so a 0.5 s
    // frame then covers 30 simulated seconds.
    timeline_days_per_second =
        FAST_TIME_DAYS_PER_SECOND * double(accelerated_speed_multiplier) / 30.0;
}

double SolarClock::simulated_seconds_for_frame(double frame_seconds) const {
    // A stalled or bogus frame time must not throw the date to infinity.
    if (!std::isfinite(frame_seconds) || frame_seconds <= 0.0) return 0.0;
    return frame_seconds * timeline_days_per_second * SECONDS_PER_DAY;
}

double SolarClock::days_since_epoch() const {
    return globe::days_since_epoch(simulated_unix_time);
}

double axial_rotation_angle(std::string_view planet_id, double simulated_seconds) {
    double period = axial_rotation_period_days(planet_id);
    if (period == 0.0 || simulated_seconds == 0.0 || !std::isfinite(simulated_seconds)) return 0.0;
    double angle =
        2.0 * std::numbers::pi * simulated_seconds / (std::abs(period) * SECONDS_PER_DAY);
    return period < 0.0 ? -angle : angle;
}

double orbit_display_radius(bool has_ring, double ring_inner_radius, double ring_outer_radius,
                            double anchor_distance) {
    double r = has_ring ? (ring_inner_radius + ring_outer_radius) * 0.5 : anchor_distance;
    // std::max would return a NaN passed as its first argument, so non-finite radii become 0
    // before the lower bound is applied.
    if (!std::isfinite(r)) r = 0.0;
    return std::max(r, 0.01);
}

}  // namespace pelko::globe
