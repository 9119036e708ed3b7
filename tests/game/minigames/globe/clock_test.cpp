/*
 * Checks how frame times become a simulated date and how that date drives the planets' spin. The
 * clock scales each frame by its current rate, which the speed controls change, while the 30-day
 * steps move the date directly. Spin angles are worked out from the simulated seconds of a frame,
 * so they follow the rate and ignore the steps. Most tests start at J2000, where days_since_epoch
 * is 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/core/clock.h"
#include "game/minigames/globe/solar_clock.h"
#include "game/minigames/globe/solar_ephemeris.h"

using namespace pelko::globe;

namespace {

SolarClock started_at(double unix_time) {
    SolarClock c;
    c.initialize_timeline(unix_time);
    return c;
}

}  // namespace

TEST(SolarClock, StartsAtThePresentAtNormalSpeed) {
    engine::ManualClock wall(1'767'225'600.25);
    SolarClock c;
    // Leaves a raised multiplier and a zero rate behind, so the checks show that
    // initialize_timeline resets both.
    c.fast_time();
    c.pause_time();
    c.initialize_timeline(wall.unix_time());
    EXPECT_DOUBLE_EQ(c.simulated_unix_time, 1'767'225'600.25);
    EXPECT_DOUBLE_EQ(c.timeline_days_per_second, 1.0 / 86400.0);
    EXPECT_EQ(c.accelerated_speed_multiplier, 0);
}

TEST(SolarClock, NormalSpeedKeepsEveryFrameAtPresentDayValues) {
    // A 32-bit float would drop a 1/60 s step at 1.7e9 s; the clock must not.
    SolarClock c = started_at(1'767'225'600.0);
    // Near 1.77e9 a double moves in steps of about 2.4e-7 s, so each 1/60 s rounds by some 1.6e-8
    // s. Over 600 frames that is about 9.5e-6 s, just inside the tolerance.
    for (int i = 0; i < 600; ++i) c.advance(1.0 / 60.0);
    EXPECT_NEAR(c.simulated_unix_time, 1'767'225'610.0, 1e-5);
}

TEST(SolarClock, SpeedTransitions) {
    SolarClock c = started_at(J2000_UNIX_TIME);
    // Each press adds 30 to the multiplier: 30, 60, 90, 120.
    for (int i = 0; i < 4; ++i) c.fast_time();
    EXPECT_EQ(c.accelerated_speed_multiplier, 120);
    EXPECT_DOUBLE_EQ(c.timeline_days_per_second, 120.0 / 86400.0);
    c.advance(2.0);
    EXPECT_DOUBLE_EQ(c.simulated_unix_time, J2000_UNIX_TIME + 240.0);

    // Pause zeroes the rate but keeps the multiplier, so the next press goes on to 150 instead of
    // starting again at 30.
    c.pause_time();
    EXPECT_EQ(c.timeline_days_per_second, 0.0);
    EXPECT_EQ(c.accelerated_speed_multiplier, 120);
    c.advance(10.0);
    EXPECT_DOUBLE_EQ(c.simulated_unix_time, J2000_UNIX_TIME + 240.0);
    c.fast_time();
    EXPECT_EQ(c.accelerated_speed_multiplier, 150);
    EXPECT_DOUBLE_EQ(c.timeline_days_per_second, 150.0 / 86400.0);

    c.normal_time();
    EXPECT_EQ(c.accelerated_speed_multiplier, 0);
    EXPECT_DOUBLE_EQ(c.timeline_days_per_second, 1.0 / 86400.0);
    c.fast_time();
    EXPECT_EQ(c.accelerated_speed_multiplier, 30);

    // Pause from normal speed keeps multiplier 0; fast then gives x30.
    c.normal_time();
    c.pause_time();
    c.fast_time();
    EXPECT_EQ(c.accelerated_speed_multiplier, 30);
}

TEST(SolarClock, StepsWorkWhilePausedAndKeepTheState) {
    SolarClock c = started_at(J2000_UNIX_TIME);
    c.fast_time();
    c.pause_time();
    engine::Vector3 before = heliocentric_ecliptic_position("mars", c.days_since_epoch());
    c.previous_time();
    EXPECT_DOUBLE_EQ(c.simulated_unix_time, J2000_UNIX_TIME - 30 * 86400.0);
    EXPECT_DOUBLE_EQ(c.days_since_epoch(), -30.0);
    EXPECT_EQ(c.timeline_days_per_second, 0.0);
    EXPECT_EQ(c.accelerated_speed_multiplier, 30);
    EXPECT_NE(heliocentric_ecliptic_position("mars", c.days_since_epoch()), before);
    c.next_time();
    c.next_time();
    EXPECT_DOUBLE_EQ(c.days_since_epoch(), 30.0);
    // No bound on the date either way.
    for (int i = 0; i < 100000; ++i) c.previous_time();
    EXPECT_DOUBLE_EQ(c.days_since_epoch(), 30.0 - 3'000'000.0);
}

TEST(SolarClock, BadFrameTimesDoNotMoveTheDate) {
    SolarClock c = started_at(J2000_UNIX_TIME);
    // The clock is running here, so it is not a zero rate that holds the date. A NaN once added
    // would stay in it for good.
    c.advance(std::nan(""));
    c.advance(-1.0);
    c.advance(INFINITY);
    EXPECT_DOUBLE_EQ(c.simulated_unix_time, J2000_UNIX_TIME);
}

TEST(SolarClock, SpinFollowsTheRunningClockOnly) {
    SolarClock c = started_at(J2000_UNIX_TIME);
    // Normal speed: the Earth turns once in one sidereal day of real time.
    double s = c.simulated_seconds_for_frame(0.99726968 * 86400.0);
    // The angle is not wrapped: a full turn reads 2 pi, not 0.
    EXPECT_NEAR(axial_rotation_angle("earth", s), 2 * std::numbers::pi, 1e-9);
    c.fast_time();
    s = c.simulated_seconds_for_frame(1.0);
    EXPECT_GT(axial_rotation_angle("mars", s), 0.0);
    EXPECT_LT(axial_rotation_angle("venus", s), 0.0);
    EXPECT_LT(axial_rotation_angle("uranus", s), 0.0);
    // One second at x30 is 30 simulated seconds of a 0.41354-day turn, about 0.0053 rad.
    EXPECT_NEAR(axial_rotation_angle("jupiter", s), 2 * std::numbers::pi * 30 / (0.41354 * 86400),
                1e-12);
    EXPECT_EQ(axial_rotation_angle("moon", s), 0.0);
    EXPECT_EQ(axial_rotation_angle("sun", s), 0.0);
    c.pause_time();
    EXPECT_EQ(axial_rotation_angle("earth", c.simulated_seconds_for_frame(1.0)), 0.0);
}

TEST(SolarClock, DisplayRadius) {
    // With true the radius is the mean of the two distances, (9 + 11) / 2 = 10, and 42 is ignored;
    // with false it is the last argument. Zero and NaN become 0.01.
    EXPECT_DOUBLE_EQ(orbit_display_radius(true, 9.0, 11.0, 42.0), 10.0);
    EXPECT_DOUBLE_EQ(orbit_display_radius(false, 9.0, 11.0, 42.0), 42.0);
    EXPECT_DOUBLE_EQ(orbit_display_radius(false, 0, 0, 0.0), 0.01);
    EXPECT_DOUBLE_EQ(orbit_display_radius(true, 0.0, 0.0, 5.0), 0.01);
    EXPECT_DOUBLE_EQ(orbit_display_radius(false, 0, 0, std::nan("")), 0.01);
}
