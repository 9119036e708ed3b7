/*
 * Checks the small rules that decide how one crowd animal is drawn: how far down the screen the
 * crowd may reach, its tint, tilt and raise, and which way it faces. The functions are free and
 * keep no state between calls; the style takes its chance parts from the generator passed in.
 */
#include "game/minigames/find_animal/crowd_spot_style.h"

#include <gtest/gtest.h>

using engine::Dictionary;
using engine::Random;
using engine::Rect2;
using pelko::find_animal::TargetCardGeometry;

TEST(CrowdCard, TopFromRectangleAnchorOrDefault) {
    const engine::Vector2 vp(1152, 648);
    // The default is two thirds of the viewport height: 648 * 2 / 3 = 432.
    EXPECT_DOUBLE_EQ(pelko::find_animal::target_card_top_y(vp, std::nullopt), 432);
    EXPECT_DOUBLE_EQ(
        pelko::find_animal::target_card_top_y(vp, TargetCardGeometry{Rect2(0, 450, 500, 180)}),
        450);
    // A top at 80 or at the viewport height is not strictly inside: fall through.
    EXPECT_DOUBLE_EQ(
        pelko::find_animal::target_card_top_y(vp, TargetCardGeometry{Rect2(0, 80, 500, 180)}), 432);
    EXPECT_DOUBLE_EQ(
        pelko::find_animal::target_card_top_y(vp, TargetCardGeometry{Rect2(0, 648, 500, 180)}),
        432);
    // Not laid out yet (1 px tall) but anchored to the bottom: height plus its offset.
    EXPECT_DOUBLE_EQ(
        pelko::find_animal::target_card_top_y(vp, TargetCardGeometry{Rect2(0, 0, 0, 1), 1.0, -230}),
        418);
    // An anchor of 0.5 is not the bottom, so the offset is not used and the default applies.
    EXPECT_DOUBLE_EQ(
        pelko::find_animal::target_card_top_y(vp, TargetCardGeometry{Rect2(0, 0, 0, 1), 0.5, -230}),
        432);
    // A tiny viewport is read as the reference size.
    EXPECT_DOUBLE_EQ(pelko::find_animal::target_card_top_y({200, 100}, std::nullopt), 432);
}

TEST(CrowdSpotStyle, DimmerHigherUpAndTargetStandsOut) {
    Random rng(8);
    int mirrored = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto top = pelko::find_animal::crowd_spot_style(0.0, false, false, rng);
        EXPECT_NEAR(top.tint.g, 0.76, 1e-12);
        // Red is 0.95 of the brightness that green shows: 0.95 * 0.76 = 0.722.
        EXPECT_NEAR(top.tint.r, 0.95 * 0.76, 1e-12);
        EXPECT_NEAR(top.tint.a, 0.96, 1e-12);
        EXPECT_LE(std::abs(top.tilt_degrees), 5.0);
        EXPECT_EQ(top.raise, 0.0);
        mirrored += top.mirrored;
    }
    // Over 2000 draws the share strays by about 0.011, so 0.05 leaves wide room while still
    // catching a lopsided choice.
    EXPECT_NEAR(mirrored / 2000.0, 0.5, 0.05);
    EXPECT_NEAR(pelko::find_animal::crowd_spot_style(1.0, false, false, rng).tint.g, 0.98, 1e-12);
    const auto target = pelko::find_animal::crowd_spot_style(0.3, true, false, rng);
    EXPECT_EQ(target.tint, engine::Color(1, 1, 0.96, 1));
    EXPECT_EQ(target.tilt_degrees, 0.0);
    EXPECT_EQ(target.raise, 9.0);
    // The second flag takes away the target's raise of 9.
    EXPECT_EQ(pelko::find_animal::crowd_spot_style(0.3, true, true, rng).raise, 0.0);
}

TEST(CrowdFacing, RecordFacingAndVelocityMirroring) {
    Dictionary d;
    d.set("source_faces_right", true);
    EXPECT_FALSE(pelko::find_animal::source_faces_right_for_entry(d, false));  // not explicit
    d.set("source_faces_right_explicit", true);
    EXPECT_TRUE(pelko::find_animal::source_faces_right_for_entry(d, false));
    // The argument is now the opposite of the record, so the result shows that an explicit record
    // wins.
    d.set("source_faces_right", false);
    EXPECT_FALSE(pelko::find_animal::source_faces_right_for_entry(d, true));

    // Speeds near zero and NaN give no answer instead of a side.
    EXPECT_FALSE(pelko::find_animal::mirrored_for_velocity(0.005, true).has_value());
    EXPECT_FALSE(pelko::find_animal::mirrored_for_velocity(std::nan(""), true).has_value());
    // A picture is mirrored when its own facing and the direction of travel differ.
    EXPECT_EQ(pelko::find_animal::mirrored_for_velocity(-3, true), true);
    EXPECT_EQ(pelko::find_animal::mirrored_for_velocity(3, true), false);
    EXPECT_EQ(pelko::find_animal::mirrored_for_velocity(3, false), true);
    EXPECT_EQ(pelko::find_animal::mirrored_for_velocity(-3, false), false);
}
