/*
 * Checks how a crowd of animals is placed on screen, from the viewport size down to single
 * positions, drawing order and display size. The viewport and the top of the target card give a
 * play area, which is split into sky, land and water lanes, and each lane yields a smaller
 * rectangle for the target. The pickers then draw positions inside these, steering away from
 * points already taken and from the target. Random draws use seeded generators and are checked
 * against bounds or forced results, so the tests don't depend on one exact sequence.
 */
#include "game/minigames/find_animal/crowd_layout.h"

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "game/minigames/find_animal/crowd_habitat.h"

using engine::Random;
using engine::Rect2;
using engine::Vector2;
using pelko::find_animal::CrowdLayout;

namespace {

// The tolerance covers expected values that are written with rounded decimals, such as 65.69 for
// 65.6947.
void expect_rect(const Rect2& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.position.x, x, 0.01);
    EXPECT_NEAR(r.position.y, y, 0.01);
    EXPECT_NEAR(r.size.x, w, 0.01);
    EXPECT_NEAR(r.size.y, h, 0.01);
}

// Points on the edge count as inside. The slack widens all four sides and absorbs rounding from
// the floating-point sums.
bool inside(const Rect2& r, Vector2 p, double slack = 1e-9) {
    return p.x >= r.position.x - slack && p.x <= r.end().x + slack && p.y >= r.position.y - slack &&
           p.y <= r.end().y + slack;
}

// Text that doesn't parse, or isn't an object, gives an empty record and not a failure. A mistyped
// row would therefore be judged like "{}" and land in the land lane.
engine::Dictionary record(const char* json) {
    const auto r = engine::json_parse(json);
    return r.ok && r.value.is_dictionary() ? r.value.dictionary() : engine::Dictionary();
}

}  // namespace

// The area keeps 54 px free on each side, so 1152 becomes 1044. The lanes fill its height of 280
// with two gaps of 8.4: 81.592 + 8.4 + 102.648 + 8.4 + 78.96 = 280.
TEST(CrowdGeometry, ReferenceViewportGivesFixedAreaLanesAndBands) {
    const Rect2 area = CrowdLayout::crowd_play_area({1152, 648}, 432);
    expect_rect(area, 54, 111.7, 1044, 280);
    expect_rect(CrowdLayout::habitat_lane_rect("sky", area), 54, 111.7, 1044, 81.592);
    expect_rect(CrowdLayout::habitat_lane_rect("land", area), 54, 201.692, 1044, 102.648);
    expect_rect(CrowdLayout::habitat_lane_rect("water", area), 54, 312.74, 1044, 78.96);
    // Unknown habitats read the land lane.
    EXPECT_EQ(CrowdLayout::habitat_lane_rect("desert", area),
              CrowdLayout::habitat_lane_rect("land", area));

    // Unlike the lanes, the bands span the full width and touch each other. Sky ends at the bottom
    // of the sky lane, 111.7 + 81.592 = 193.292, and land ends where the water lane begins, at
    // 312.74.
    const auto bands = CrowdLayout::habitat_bands({1152, 648}, 432);
    expect_rect(bands.sky, 0, 0, 1152, 193.292);
    expect_rect(bands.land, 0, 193.292, 1152, 312.74 - 193.292);
    expect_rect(bands.ocean, 0, 312.74, 1152, 422.9 - 312.74);

    // The target rectangle is 150 px narrower on each side, so 1044 becomes 744. Vertically it
    // loses 18 percent of the lane at the top and at the bottom: 102.648 * 0.64 is about 65.69.
    expect_rect(CrowdLayout::target_safe_rect(CrowdLayout::habitat_lane_rect("land", area)), 204,
                220.17, 744, 65.69);
}

// One side below 320 is enough for the replacement, as 319.9 by 900 shows, while exactly 320 is
// still laid out at its own size.
TEST(CrowdGeometry, SmallViewportIsLaidOutAsReferenceSize) {
    EXPECT_EQ(CrowdLayout::effective_viewport({300, 200}), Vector2(1152, 648));
    EXPECT_EQ(CrowdLayout::effective_viewport({319.9, 900}), Vector2(1152, 648));
    EXPECT_EQ(CrowdLayout::effective_viewport({320, 320}), Vector2(320, 320));
    EXPECT_EQ(CrowdLayout::crowd_play_area({300, 200}, 432),
              CrowdLayout::crowd_play_area({1152, 648}, 432));
    EXPECT_DOUBLE_EQ(CrowdLayout::default_target_card_top_y({300, 200}), 432);
}

// The order of the comparisons in the clamp matters here, because std::clamp has no defined result
// when the lower bound exceeds the upper. The test pins the lower bound as the first one checked.
TEST(CrowdGeometry, CrossedBottomBoundsTakeTheLowerBoundForSmallValues) {
    // Bounds 384 and 304 cross; 158 lies below 384 so the lower bound wins, over the card.
    const Rect2 area = CrowdLayout::crowd_play_area({800, 400}, 184);
    // The area starts at 104 and is 280 high, so it ends at 384, well below the card's top at 184.
    EXPECT_NEAR(area.position.y, 104, 1e-9);
    EXPECT_NEAR(area.end().y, 384, 1e-9);
    // A value above the lower bound gives the upper one.
    EXPECT_DOUBLE_EQ(pelko::find_animal::crowd_clamp(500, 384, 304), 304);
}

// The height stops at 430 while the width keeps growing with the viewport. With height to spare,
// the area also moves down from its topmost position of 104.
TEST(CrowdGeometry, HugeViewportCapsCrowdHeightAndKeepsLanesInside) {
    const Rect2 area = CrowdLayout::crowd_play_area({4000, 3000}, 2800);
    EXPECT_DOUBLE_EQ(area.size.y, 430);
    EXPECT_DOUBLE_EQ(area.size.x, 4000 - 108);
    EXPECT_GT(area.position.y, 104);
    for (const char* h : {"sky", "land", "water"}) {
        const Rect2 lane = CrowdLayout::habitat_lane_rect(h, area);
        // The lane may touch the edge of the area, so rounding needs a tiny allowance. The target
        // rectangle is inset on all sides and needs none.
        EXPECT_TRUE(area.grow(1e-9).encloses(lane)) << h;
        const Rect2 safe = CrowdLayout::target_safe_rect(lane);
        EXPECT_TRUE(lane.encloses(safe)) << h;
        EXPECT_GT(safe.size.x, 0);
        EXPECT_GT(safe.size.y, 0);
    }
}

TEST(CrowdHabitat, RulesApplyInOrder) {
    struct Case {
        const char* json;
        const char* habitat;
    };
    // Names of penguins come before the bird group, and an aquatic group comes before it too, but
    // a lake biome doesn't: the heron stays in the sky. Ids, groups and biomes are trimmed and
    // biome case is ignored. Fields of the wrong type count as absent, so a group list given as
    // plain text leaves the animal on land.
    const Case cases[] = {
        {R"({"id":"pingouin","group":"bird"})", "water"},
        {R"({"id":" manchot_empereur ","groups":["bird"]})", "water"},
        {R"({"id":"x","groups":["bird","aquatic"]})", "water"},
        {R"({"id":"heron","group":"bird","biome":"lake"})", "sky"},
        {R"({"id":"frog","biome":"POND "})", "water"},
        {R"({"id":"cow","group":"farm","biome":"meadow"})", "land"},
        {R"({"id":"owl","group":" Bird "})", "sky"},
        {R"({"id":3,"groups":"aquatic","biome":7})", "land"},
        {R"({})", "land"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pelko::find_animal::habitat_for_entry(record(c.json)), c.habitat) << c.json;
}

TEST(CrowdDrawingOrder, BandsAndBiasWrap) {
    // The order wraps at 87 and the flag adds 8: 86 gives 86 + 8 = 94, 3 gives 11, and 87 without
    // the flag starts again at 0.
    EXPECT_EQ(CrowdLayout::visual_z_bias_for_order(87, false), 0);
    EXPECT_EQ(CrowdLayout::visual_z_bias_for_order(86, true), 94);
    EXPECT_EQ(CrowdLayout::visual_z_bias_for_order(3, true), 11);
    // Each band of heights owns 96 numbers. A y of 92 opens band 2, 2 * 96 = 192, while 91 is
    // still in band 1 and reaches 96 + 94 = 190. The bias is held between 0 and 95, so an animal
    // can't be drawn in front of a lower band.
    EXPECT_EQ(CrowdLayout::visual_z_index({0, 92}, 0), 192);
    EXPECT_EQ(CrowdLayout::visual_z_index({0, 91}, 94), 190);
    EXPECT_EQ(CrowdLayout::visual_z_index({0, 10}, 500), 95);
    EXPECT_EQ(CrowdLayout::visual_z_index({0, 10}, -4), 0);
}

// Two points with the same rounded coordinates are one spawn point. The first is kept with its
// exact decimals, so (100.4, 50.2) comes back unrounded and (99.6, 49.8) is dropped.
TEST(CrowdSpawnPoints, KeysRoundHalvesAwayAndDropLaterDuplicates) {
    EXPECT_EQ(CrowdLayout::spawn_point_key({100.4, 50.2}), "100:50");
    EXPECT_EQ(CrowdLayout::spawn_point_key({99.6, 49.8}), "100:50");
    EXPECT_EQ(CrowdLayout::spawn_point_key({-2.5, 0.5}), "-3:1");
    const auto unique =
        CrowdLayout::unique_spawn_points({{100.4, 50.2}, {10, 10}, {99.6, 49.8}, {10.4, 9.6}});
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_EQ(unique[0], Vector2(100.4, 50.2));
    EXPECT_EQ(unique[1], Vector2(10, 10));
}

// The limit itself counts as taken: (103, 100) lies exactly 3 px from the first marker. The draw
// is repeated because a single one could hit the free marker by chance.
TEST(CrowdSpawnPoints, PointWithinThreePixelsCountsAsTaken) {
    Random rng(7);
    const std::vector<Vector2> markers = {{100, 100}, {400, 100}};
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(CrowdLayout::pick_scene_spawn_position(markers, {}, markers, markers,
                                                         {{103, 100}}, std::nullopt, rng),
                  Vector2(400, 100));
    }
    // A taken habitat point sends the picker to another habitat's free marker; at 3.01 px
    // the habitat point is free again and stays the only candidate.
    const std::vector<Vector2> own = {{100, 100}};
    const std::vector<Vector2> other = {{700, 100}};
    EXPECT_EQ(CrowdLayout::pick_scene_spawn_position(own, {}, other, other, {{100, 103}},
                                                     std::nullopt, rng),
              Vector2(700, 100));
    EXPECT_EQ(CrowdLayout::pick_scene_spawn_position(own, {}, other, other, {{100, 103.01}},
                                                     std::nullopt, rng),
              Vector2(100, 100));
}

TEST(CrowdSpawnPoints, AllTakenReusesFarthestAndEmptyGivesOrigin) {
    Random rng(3);
    const std::vector<Vector2> habitat = {{100, 100}, {300, 100}, {600, 100}};
    // The gaps are 1, 1 and 1.5 px, all within the 3 px limit, so no point is free and the third
    // wins by its larger gap.
    const std::vector<Vector2> taken = {{101, 100}, {301, 100}, {598.5, 100}};
    // Every point is taken; the one with the largest gap to the others wins.
    EXPECT_EQ(CrowdLayout::pick_scene_spawn_position(habitat, {}, habitat, habitat, taken,
                                                     std::nullopt, rng),
              Vector2(600, 100));
    // Without any candidate the picker answers the origin, and the taken list has no influence on
    // that.
    EXPECT_EQ(CrowdLayout::pick_scene_spawn_position({}, {}, {}, {}, taken, std::nullopt, rng),
              Vector2());
    // A habitat without markers uses its route points, then any marker of another habitat.
    EXPECT_EQ(
        CrowdLayout::pick_scene_spawn_position({}, {{5, 5}}, {}, {{5, 5}}, {}, std::nullopt, rng),
        Vector2(5, 5));
    // The route point is taken, so the free marker of another habitat is preferred to using the
    // same place twice.
    EXPECT_EQ(CrowdLayout::pick_scene_spawn_position({}, {{5, 5}}, {{700, 50}}, {{5, 5}, {700, 50}},
                                                     {{5, 5}}, std::nullopt, rng),
              Vector2(700, 50));
    // Points near the target are avoided while others are free.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(CrowdLayout::pick_scene_spawn_position(habitat, {}, habitat, habitat, {},
                                                         Vector2(610, 100), rng)
                          .x < 600,
                  true);
}

// The parameter is the viewport size, and the test body runs once for each size listed below it.
class CrowdPickerViewports : public ::testing::TestWithParam<Vector2> {};

TEST_P(CrowdPickerViewports, PickersStayInsideTheirRectangles) {
    const Vector2 viewport = GetParam();
    const double card_top = CrowdLayout::default_target_card_top_y(viewport);
    const Rect2 area = CrowdLayout::crowd_play_area(viewport, card_top);
    CrowdLayout layout;
    // Each seed gets a fresh generator, so a failure can be repeated from the seed in the message
    // alone.
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        Random rng(seed);
        for (const char* h : {"sky", "land", "water"}) {
            const Rect2 lane = CrowdLayout::habitat_lane_rect(h, area);
            const Rect2 safe = CrowdLayout::target_safe_rect(lane);
            const Vector2 target = CrowdLayout::pick_target_position(safe, rng);
            ASSERT_TRUE(inside(safe, target)) << h << " seed " << seed;
            // The list starts with the target and grows with each animal, so later picks face an
            // ever fuller lane and must still stay inside it.
            std::vector<Vector2> taken = {target};
            for (int i = 0; i < 12; ++i) {
                const Vector2 p = CrowdLayout::pick_crowd_position(lane, taken, target, rng);
                ASSERT_TRUE(inside(lane, p)) << h << " seed " << seed;
                taken.push_back(p);
            }
            // No markers are passed, so the position is drawn from the lane itself and keeps 8 px
            // from its edges.
            const Vector2 s =
                layout.pick_static_position(lane, h, {}, viewport, taken, target, rng);
            ASSERT_TRUE(inside(lane.grow(-8), s)) << h << " seed " << seed;
        }
    }
}

// 300 by 200 is laid out at the reference size, but the static picker receives the raw viewport,
// so it must not pull a point out of the larger lane. 320 by 320 is the smallest size used as it
// is.
INSTANTIATE_TEST_SUITE_P(Sizes, CrowdPickerViewports,
                         ::testing::Values(Vector2(1152, 648), Vector2(300, 200), Vector2(320, 320),
                                           Vector2(4096, 2160), Vector2(20000, 12000)));

// Spacing is judged as an average over 30 seeds with 10 animals each, hence the division by 300,
// because one crowded pick is acceptable. Distance to the target is strict: no animal may come
// closer than 48 px.
TEST(CrowdPicker, SpreadsAnimalsApartAndOffTheTarget) {
    const Rect2 lane =
        CrowdLayout::habitat_lane_rect("land", CrowdLayout::crowd_play_area({1152, 648}, 432));
    double total_nearest = 0;
    int near_target = 0;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        Random rng(seed);
        const Vector2 target = lane.center();
        // The target is the first taken point, so its distance also counts towards the nearest
        // gap.
        std::vector<Vector2> taken = {target};
        for (int i = 0; i < 10; ++i) {
            const Vector2 p = CrowdLayout::pick_crowd_position(lane, taken, target, rng);
            double nearest = 1e9;
            for (Vector2 t : taken) nearest = std::min(nearest, p.distance_to(t));
            total_nearest += nearest;
            near_target += p.distance_to(target) < 48;
            taken.push_back(p);
        }
    }
    // Ten animals in a 1044 px lane: random placement would often land closer than this.
    EXPECT_GT(total_nearest / 300, 50);
    EXPECT_EQ(near_target, 0);
}

TEST(CrowdPicker, StaticPickerUsesMarkersInsideViewport) {
    CrowdLayout layout;
    Random rng(11);
    const Rect2 lane(54, 100, 1044, 80);
    // The first marker lies far below the lane, which ends at 180, and is still used as it stands.
    // Markers replace the lane and aren't fitted into it.
    const std::vector<Vector2> markers = {{900, 500}, {200, 40}};
    for (int i = 0; i < 30; ++i) {
        const Vector2 p =
            layout.pick_static_position(lane, "sky", markers, {1152, 648}, {}, std::nullopt, rng);
        // Zero jitter by default for markers: the picker lands exactly on one.
        EXPECT_TRUE(p == markers[0] || p == markers[1]);
    }
    // A marker beyond the viewport is clamped into it, 8 px from the edge.
    const Vector2 p =
        layout.pick_static_position(lane, "sky", {{5000, -50}}, {1152, 648}, {}, std::nullopt, rng);
    // The right limit is 1152 - 8 = 1144, and the negative height is raised to 8.
    EXPECT_EQ(p, Vector2(1144, 8));
}

// Sizes are random within a range, so many draws are checked against its ends. Depth 1 shifts the
// range from 34 to 43 up to 77 to 87, being the target adds 4, and a factor of 0.48 scales the
// result to about 16.3 to 20.6.
TEST(CrowdDisplaySize, GrowsDownwardAndShrinksWithDifficulty) {
    CrowdLayout layout;
    Random rng(5);
    for (int i = 0; i < 50; ++i) {
        const double top = layout.display_size(0.0, false, 1.0, rng);
        const double bottom = layout.display_size(1.0, false, 1.0, rng);
        const double target = layout.display_size(1.0, true, 1.0, rng);
        const double small = layout.display_size(0.0, false, 0.48, rng);
        EXPECT_GE(top, 34);
        EXPECT_LE(top, 43);
        EXPECT_GE(bottom, 77);
        EXPECT_LE(bottom, 87);
        EXPECT_GE(target, 81);
        EXPECT_LE(target, 91);
        EXPECT_GE(small, 34 * 0.48 - 1e-9);
        EXPECT_LE(small, 43 * 0.48 + 1e-9);
    }
    // Depth runs from 0 at the top of the area to 1 at its bottom and is held there outside it:
    // (200 - 100) / 200 = 0.5. An area without height must still give a usable value and not
    // divide by zero.
    EXPECT_DOUBLE_EQ(CrowdLayout::depth_in_play_area(50, Rect2(0, 100, 10, 200)), 0);
    EXPECT_DOUBLE_EQ(CrowdLayout::depth_in_play_area(200, Rect2(0, 100, 10, 200)), 0.5);
    EXPECT_DOUBLE_EQ(CrowdLayout::depth_in_play_area(900, Rect2(0, 100, 10, 0)), 1);
}
