#pragma once
// The viewer's simulated clock: a 64-bit unix time that runs at a chosen number of simulated
// days per real second, can be paused, sped up in steps of x30 and moved by 30 days.
#include <cstdint>
#include <string_view>

namespace pelko::globe {

/// Days moved by the previous and next operations.
inline constexpr double TIME_JUMP_DAYS = 30.0;
/// One simulated second per real second.
inline constexpr double NORMAL_TIME_DAYS_PER_SECOND = 1.0 / 86400.0;
/// Thirty simulated seconds per real second, added per fast press.
inline constexpr double FAST_TIME_DAYS_PER_SECOND = 30.0 / 86400.0;

class SolarClock {
  public:
    /// Present time (UTC unix seconds with fractions), normal speed, multiplier 0.
    void initialize_timeline(double present_unix_time);
    /// Runs the clock by one real frame (seconds); nothing while paused.
    void advance(double frame_seconds);
    /// Moves the simulated time by whole days; speed and multiplier stay.
    void shift_simulated_time(double days);
    /// -30 days.
    void previous_time() { shift_simulated_time(-TIME_JUMP_DAYS); }
    /// +30 days.
    void next_time() { shift_simulated_time(TIME_JUMP_DAYS); }
    /// Speed 0; the multiplier is kept for the next fast press.
    void pause_time();
    /// Multiplier 0, one simulated second per real second.
    void normal_time();
    /// Multiplier + 30, speed multiplier / 86400; no upper limit.
    void fast_time();

    /// Simulated seconds that one real frame covers at the current speed.
    double simulated_seconds_for_frame(double frame_seconds) const;
    /// Days since the element epoch at the simulated time.
    double days_since_epoch() const;

    double simulated_unix_time = 0.0;                               ///< seconds since 1970 UTC
    double timeline_days_per_second = NORMAL_TIME_DAYS_PER_SECOND;  ///< 0 when paused
    int64_t accelerated_speed_multiplier = 0;                       ///< 0 at normal speed, else m
};

/// Radians one planet's mesh turns about its parent's vertical during a frame of the given
/// simulated seconds: 0 without period; positive turns +X toward -Z; negative for a
/// retrograde planet.
double axial_rotation_angle(std::string_view planet_id, double simulated_seconds);

/// The display radius of a planet: the ring's mean radius when the scene has a ring,
/// otherwise the anchor's own distance, at least 0.01 either way.
double orbit_display_radius(bool has_ring, double ring_inner_radius, double ring_outer_radius,
                            double anchor_distance);

}  // namespace pelko::globe
