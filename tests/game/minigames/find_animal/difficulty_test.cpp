/*
 * Checks how a difficulty level turns into a number of animals and a size factor. The level gives
 * a base count, which the round's context then raises for markers or lowers to the spawn points
 * and eligible animals at hand. Settings are plain fields written directly, so the rules must hold
 * for values in any order or range. Several tests carry one object through a chain of edits, and
 * each expectation depends on the edits before it.
 */
#include "game/minigames/find_animal/find_animal_difficulty.h"

#include <gtest/gtest.h>

using pelko::find_animal::FindAnimalDifficulty;
using pelko::find_animal::RoundSizeContext;

TEST(FindAnimalLevels, DefaultCountsAndSizeFactorsPerLevel) {
    const int64_t counts[] = {18, 24, 30, 36, 42, 48, 54, 60};
    // Each level adds 6 animals and takes 0.075 off the size. Level 8 would reach 1 - 7 * 0.075 =
    // 0.475, which the floor lifts to 0.48.
    const double factors[] = {1, 0.925, 0.85, 0.775, 0.7, 0.625, 0.55, 0.48};
    RoundSizeContext ctx;
    // 100 eligible animals are more than any level asks for, so the pool does not limit the count
    // here.
    ctx.eligible_animal_count = 100;
    for (int level = 1; level <= 8; ++level) {
        FindAnimalDifficulty d;
        d.settings.difficulty_level = level;
        EXPECT_EQ(d.difficulty_choice_count(), counts[level - 1]) << level;
        EXPECT_EQ(d.round_choice_count(ctx), counts[level - 1]) << level;
        EXPECT_NEAR(d.difficulty_size_multiplier(), factors[level - 1], 1e-12) << level;
    }
    FindAnimalDifficulty d;
    ctx.eligible_animal_count = 20;
    EXPECT_EQ(d.round_choice_count(ctx), 20);
}

TEST(FindAnimalLevels, RoundCountLimits) {
    FindAnimalDifficulty d;
    d.settings.difficulty_level = 1;
    RoundSizeContext ctx;
    ctx.eligible_animal_count = 100;

    // Markers raise the count under the distribution: 2 x 12 + 1.
    ctx.static_marker_count = 12;
    ctx.primary_route_distribution = true;
    EXPECT_EQ(d.round_choice_count(ctx), 25);
    // A cap of 0 animals per static spot switches the raise off, and the level's own 18 returns.
    d.settings.static_spot_animal_cap = 0;
    EXPECT_EQ(d.round_choice_count(ctx), 18);
    d.settings.static_spot_animal_cap = 1;
    d.settings.add_animals_for_static_spots = false;
    EXPECT_EQ(d.round_choice_count(ctx), 18);
    d.settings.add_animals_for_static_spots = true;

    // Without the distribution, scene spawn points bound the count.
    ctx.primary_route_distribution = false;
    ctx.scene_spawn_point_count = 7;
    // 7 is under the minimum of 12 checked below, so the spawn point bound is applied after that
    // minimum.
    EXPECT_EQ(d.round_choice_count(ctx), 7);
    ctx.scene_spawn_point_count = 1;
    // A single spawn point is too few to act as a bound and is ignored.
    EXPECT_EQ(d.round_choice_count(ctx), 18);

    // Never fewer than 2, even with a single eligible animal.
    ctx.eligible_animal_count = 1;
    EXPECT_EQ(d.round_choice_count(ctx), 2);

    // Bounds: a tiny base is raised to the minimum, a huge one lowered to the maximum.
    ctx.eligible_animal_count = 1000;
    d.settings.visible_animal_count = 3;
    EXPECT_EQ(d.round_choice_count(ctx), 12);
    d.settings.visible_animal_count = 900;
    EXPECT_EQ(d.round_choice_count(ctx), 78);
}

TEST(FindAnimalLevels, HandEditedSettingsStaySane) {
    FindAnimalDifficulty d;
    d.settings.difficulty_min_level = 8;  // bounds given the wrong way round
    d.settings.difficulty_max_level = 1;
    d.settings.difficulty_level = 99;
    EXPECT_EQ(d.level_in_use(), 8);
    d.settings.difficulty_animals_per_level = -5;
    // A negative step counts as zero, leaving the base of 18 even at level 8.
    EXPECT_EQ(d.difficulty_choice_count(), 18);
    d.settings.difficulty_size_reduction_per_level = -1;
    EXPECT_DOUBLE_EQ(d.difficulty_size_multiplier(), 1);
    d.settings.difficulty_size_reduction_per_level = 5;
    d.settings.difficulty_size_min_multiplier = 0;
    // 1 - 7 * 5 is far below zero, and the floor of 0 is itself raised to 0.12, so an animal never
    // shrinks to nothing.
    EXPECT_DOUBLE_EQ(d.difficulty_size_multiplier(), 0.12);
    d.settings.visible_animal_count = INT64_MAX;
    d.settings.difficulty_animals_per_level = INT64_MAX;
    // The distance between these two levels does not fit in 64 bits, and signed overflow is
    // undefined in C++. The count has to stop at the largest value instead of wrapping.
    d.settings.difficulty_min_level = INT64_MIN;
    d.settings.difficulty_level = INT64_MAX;
    d.settings.difficulty_max_level = INT64_MAX;
    EXPECT_EQ(d.difficulty_choice_count(), INT64_MAX);
    EXPECT_TRUE(d.change_difficulty(-1));
}

TEST(FindAnimalLevels, ChangingLevelAndButtons) {
    FindAnimalDifficulty d;
    d.settings.difficulty_level = 8;
    EXPECT_FALSE(d.can_increase());
    EXPECT_TRUE(d.can_decrease());
    EXPECT_FALSE(d.change_difficulty(+1));
    EXPECT_TRUE(d.change_difficulty(-1));
    EXPECT_EQ(d.settings.difficulty_level, 7);
    d.settings.difficulty_level = 1;
    EXPECT_FALSE(d.can_decrease());
    // Passing false blocks the increase even at level 1, where there is room to go up.
    EXPECT_FALSE(d.can_increase(false));
    EXPECT_FALSE(d.change_difficulty(-1));
    // A stored level out of range is brought back and counts as a change.
    d.settings.difficulty_level = 20;
    // The result compares stored values: 20 becomes 8, which is a change even though the level
    // asked for was higher.
    EXPECT_TRUE(d.change_difficulty(+1));
    EXPECT_EQ(d.settings.difficulty_level, 8);
}
