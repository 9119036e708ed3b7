// The visit's pace and pressure, and the kraken's gates, difficulty, circles and penalty.
#include <gtest/gtest.h>

#include <limits>

#include "game/minigames/aquarium/aquarium_kraken_rules.h"
#include "game/minigames/aquarium/aquarium_progression.h"

namespace {

using pelko::aquarium::AquariumKrakenSchedule;
using pelko::aquarium::AquariumProgression;

// The expected figures fit pressure = pace bonus + points / 4, with step its whole part, and speed
// = 1 + points / 10. First capture: 0.7 + 0.25 = 0.95, so step 0 and speed 1.1. Second: 2.55 +
// 0.6625 = 3.2125, so step 3 and speed 1.265.
TEST(AquariumPace, CapturesRaisePaceAndPressureWithinTheirCaps) {
    AquariumProgression p;
    p.note_capture(10'000);
    EXPECT_NEAR(p.capture_pace_bonus_steps, 0.7, 1e-9);
    EXPECT_NEAR(p.session_pressure_points, 1.0, 1e-9);
    EXPECT_EQ(p.step(), 0);
    EXPECT_NEAR(p.speed_multiplier(), 1.1, 1e-9);

    p.note_capture(10'000);  // at once: a fully fast capture
    EXPECT_NEAR(p.capture_pace_bonus_steps, 2.55, 1e-9);
    EXPECT_NEAR(p.session_pressure_points, 2.65, 1e-9);
    EXPECT_NEAR(p.pressure(), 3.2125, 1e-9);
    EXPECT_EQ(p.step(), 3);
    EXPECT_NEAR(p.speed_multiplier(), 1.265, 1e-9);

    // A first capture has no predecessor to be fast against, and one 2.4 s later earns no extra
    // either: 0.7 + 0.7 = 1.4.
    AquariumProgression slow;
    slow.note_capture(0);
    slow.note_capture(2400);  // 2.4 s later: not fast at all
    EXPECT_NEAR(slow.capture_pace_bonus_steps, 1.4, 1e-9);

    AquariumProgression many;
    // All at the same millisecond, so each one after the first is fully fast and the uncapped sums
    // would pass every limit. Pressure then rests at 6 + 560 / 4 = 146.
    for (int i = 0; i < 2000; ++i) many.note_capture(5000);
    EXPECT_DOUBLE_EQ(many.capture_pace_bonus_steps, 6.0);
    EXPECT_DOUBLE_EQ(many.session_pressure_points, 560.0);
    EXPECT_DOUBLE_EQ(many.pressure(), 146.0);
    EXPECT_DOUBLE_EQ(many.speed_multiplier(), 6.5);
    EXPECT_DOUBLE_EQ(many.respawn_speedup(), 0.08);
    EXPECT_DOUBLE_EQ(many.respawn_interval(), 0.18);
}

TEST(AquariumPace, EscapesAndTimeLowerItNeverBelowZero) {
    AquariumProgression p;
    p.note_capture(0);
    p.note_capture(0);
    // Two captures leave 2.65 points and 2.55 steps; three escapes would take more than that, so
    // both stop at zero while the total still counts all three.
    p.note_escape(3);
    EXPECT_EQ(p.session_escape_total, 3);
    EXPECT_DOUBLE_EQ(p.session_pressure_points, 0.0);
    EXPECT_DOUBLE_EQ(p.capture_pace_bonus_steps, 0.0);
    p.update(100.0);
    EXPECT_DOUBLE_EQ(p.speed_multiplier(), 1.0);
    EXPECT_DOUBLE_EQ(p.respawn_speedup(), 1.0);
}

TEST(AquariumKrakenRules, StagesGiveTheirCirclesTimesSizesAndPenalties) {
    struct Case {
        int stage;
        int captures;
        double d;
        int taps;
        double approach;
        double size;
        double spacing;
        int penalty;
    };
    // Both rows fit straight lines in d: approach 16 - 3d, size 118 - 74d and spacing 72 + 144d.
    // For d = 0.08125 the size is 118 - 6.0125 = 111.9875. Taps are 3 plus the stage.
    for (const Case& c : {Case{0, 40, 0.08125, 3, 15.75625, 111.9875, 83.7, 13},
                          Case{7, 40, 1.0, 10, 13.0, 44.0, 216.0, 17}}) {
        AquariumKrakenSchedule k;
        k.stage = c.stage;
        double d = k.difficulty_ratio(c.captures);
        EXPECT_NEAR(d, c.d, 1e-9) << c.stage;
        EXPECT_EQ(k.required_taps(), c.taps);
        EXPECT_NEAR(k.approach_duration(c.captures), c.approach, 1e-9);
        EXPECT_NEAR(k.hitbox_size(d), c.size, 1e-9);
        EXPECT_NEAR(k.hitbox_min_distance(d), c.spacing, 1e-9);
        EXPECT_EQ(k.arrival_penalty(), c.penalty);
    }
}

TEST(AquariumKrakenRules, QualityAndSchedulingMoveTheGates) {
    AquariumKrakenSchedule k;
    // With 40 captures the tenth escape closes the gate. No captures at all fail too, even without
    // an escape.
    EXPECT_FALSE(k.has_capture_quality(40, 10));
    EXPECT_TRUE(k.has_capture_quality(40, 9));
    EXPECT_FALSE(k.has_capture_quality(0, 0));

    k.start_visit(100);
    EXPECT_EQ(k.next_session_capture_at, 40);
    EXPECT_EQ(k.next_capture_at, 140);

    // The new gates are 40 beyond the counts passed in, 45 + 40 and 145 + 40, not 40 beyond the
    // old gates.
    k.schedule_next(true, 45, 145);
    EXPECT_EQ(k.stage, 1);
    EXPECT_EQ(k.next_session_capture_at, 85);
    EXPECT_EQ(k.next_capture_at, 185);

    AquariumKrakenSchedule arrived;
    // A kraken that was not beaten keeps its stage, but the next gate still moves on.
    arrived.schedule_next(false, 45, 45);
    EXPECT_EQ(arrived.stage, 0);
    EXPECT_EQ(arrived.next_session_capture_at, 85);

    AquariumKrakenSchedule top;
    for (int i = 0; i < 12; ++i) top.schedule_next(true, 0, 0);
    EXPECT_EQ(top.stage, 7);
}

TEST(AquariumKrakenRules, CirclesStayInTheAreaAndApartWhenRoomAllows) {
    const engine::Rect2 area{42, 76, 1196, 572};
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        engine::Random rng(seed);
        AquariumKrakenSchedule k;
        double d = k.difficulty_ratio(40);
        double s = k.hitbox_size(d);
        auto centres = k.place_circles(3, s, d, area, rng);
        ASSERT_EQ(centres.size(), 3u);
        double closest = std::numeric_limits<double>::max();
        for (size_t i = 0; i < centres.size(); ++i) {
            // Shrinking the area by half a circle keeps whole circles inside: with a size near
            // 112, x runs from about 98 to 1182.
            EXPECT_TRUE(area.grow(-s / 2).has_point(centres[i])) << seed;
            for (size_t j = 0; j < i; ++j)
                closest = std::min(closest, centres[i].distance_to(centres[j]));
        }
        // The distance is between centres. At 83.7 against a size near 112, neighbouring circles
        // may overlap.
        EXPECT_GE(closest, k.hitbox_min_distance(d)) << seed;
    }
}

}  // namespace
