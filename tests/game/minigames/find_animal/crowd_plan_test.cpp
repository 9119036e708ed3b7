/*
 * Builds whole crowd plans from made-up animals and checks where each one is put. A layout, a
 * motion picker, an input and a seeded generator go into one call, which returns the placements
 * with the play area and the target's safe rectangle. The cases go from automatic placing, with no
 * markers, to markers without routes and then to markers and routes shared out together. Some
 * tests change the same input between two plans, so the order of those edits matters.
 */
#include "game/minigames/find_animal/crowd_plan.h"

#include <gtest/gtest.h>

#include <set>

using engine::Dictionary;
using engine::Random;
using engine::Rect2;
using engine::Vector2;
using pelko::find_animal::CrowdLayout;
using pelko::find_animal::CrowdPlan;
using pelko::find_animal::CrowdPlanInput;
using pelko::find_animal::MotionKindPicker;

namespace {

Dictionary animal(const std::string& id, const char* group) {
    Dictionary d;
    d.set("id", id);
    d.set("group", group);
    return d;
}

// Ids run a0, a1 and so on while the groups cycle bird, farm, aquatic. Twelve animals give four of
// each group; two animals give no aquatic one.
std::vector<Dictionary> animals(int n) {
    static const char* groups[] = {"bird", "farm", "aquatic"};
    std::vector<Dictionary> out;
    for (int i = 0; i < n; ++i)
        out.push_back(animal(std::string("a").append(std::to_string(i)), groups[i % 3]));
    return out;
}

// Edges count as inside, with 1e-9 of slack for rounding.
bool inside(const Rect2& r, Vector2 p) {
    return p.x >= r.position.x - 1e-9 && p.x <= r.end().x + 1e-9 && p.y >= r.position.y - 1e-9 &&
           p.y <= r.end().y + 1e-9;
}

}  // namespace

class CrowdPlanSizes : public ::testing::TestWithParam<std::tuple<Vector2, int>> {};

TEST_P(CrowdPlanSizes, AutomaticPlanKeepsEveryAnimalInItsLane) {
    const auto [viewport, count] = GetParam();
    CrowdLayout layout;
    MotionKindPicker motion;
    CrowdPlanInput input;
    input.viewport = viewport;
    // The card's top is derived from the same viewport, so the space left for the crowd changes
    // with each size.
    input.card_top_y = CrowdLayout::default_target_card_top_y(viewport);
    input.choices = animals(count);
    // Routes are announced but no callback gives a start on them. A moving animal may therefore be
    // planned, yet it must keep an automatic position and route path -1, as checked below.
    input.motion_scene.route_count = 6;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        Random rng(seed);
        const CrowdPlan plan = build_crowd_plan(layout, motion, input, rng);
        ASSERT_EQ(plan.placements.size(), size_t(count));
        std::set<size_t> seen;
        int targets = 0;
        for (size_t i = 0; i < plan.placements.size(); ++i) {
            const auto& p = plan.placements[i];
            seen.insert(p.entry_index);
            targets += p.target;
            if (i > 0) {
                // Placements come ordered from top to bottom, and equal heights are allowed.
                ASSERT_LE(plan.placements[i - 1].position.y, p.position.y);
            }
            ASSERT_TRUE(plan.play_area.grow(1e-9).encloses(p.area));
            ASSERT_TRUE(inside(p.area, p.position))
                << p.habitat << " " << p.motion_kind << " target " << p.target << " at "
                << p.position.x << "," << p.position.y << " seed " << seed;
            ASSERT_NE(p.motion_kind, "");
            ASSERT_FALSE(p.scene_point_locked);
            ASSERT_EQ(p.route_path, -1);
            // A static target is exempt from the safe rectangle; a moving one must start within
            // it.
            if (p.target && p.motion_kind != "static") {
                ASSERT_TRUE(inside(plan.target_safe_rect, p.position));
            }
        }
        // As many distinct entries as placements means that no animal is placed twice or left out.
        ASSERT_EQ(seen.size(), size_t(count));
        ASSERT_EQ(targets, 1);
    }
}

// Four viewports by four counts give 16 cases, each planned with ten seeds.
INSTANTIATE_TEST_SUITE_P(Viewports, CrowdPlanSizes,
                         ::testing::Combine(::testing::Values(Vector2(1152, 648), Vector2(100, 50),
                                                              Vector2(320, 320),
                                                              Vector2(8000, 4500)),
                                            ::testing::Values(2, 18, 60, 78)));

TEST(CrowdPlan, RepeatsOfTheTargetIdAreDropped) {
    CrowdLayout layout;
    MotionKindPicker motion;
    CrowdPlanInput input;
    input.choices = animals(5);
    // The extra record has blanks round its id and another group than a0, which is a bird. It
    // still counts as a repeat, so ids are compared trimmed and the group plays no part.
    input.choices.push_back(animal(" a0 ", "farm"));
    Random rng(1);
    EXPECT_EQ(build_crowd_plan(layout, motion, input, rng).placements.size(), 5u);
    input.choices.clear();
    EXPECT_TRUE(build_crowd_plan(layout, motion, input, rng).placements.empty());
}

TEST(CrowdPlan, ScenePlacedStaticAnimalsSitOnDistinctMarkers) {
    CrowdLayout layout;
    MotionKindPicker motion;
    CrowdPlanInput input;
    input.choices = animals(12);
    // Three habitats with four markers each make 12 places for 12 animals, so one shared marker
    // already leaves fewer than 12 distinct keys.
    for (int i = 0; i < 4; ++i) {
        input.spawn_points.static_markers[0].push_back({100.0 + 200 * i, 130});
        input.spawn_points.static_markers[1].push_back({100.0 + 200 * i, 250});
        input.spawn_points.static_markers[2].push_back({100.0 + 200 * i, 350});
    }
    // The markers are given twice and must agree: the spawn points by index 0, 1, 2 and the motion
    // scene by sky, land and water.
    input.motion_scene.sky.static_markers = input.spawn_points.static_markers[0];
    input.motion_scene.land.static_markers = input.spawn_points.static_markers[1];
    input.motion_scene.water.static_markers = input.spawn_points.static_markers[2];
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Random rng(seed);
        const CrowdPlan plan = build_crowd_plan(layout, motion, input, rng);
        std::set<std::string> keys;
        for (const auto& p : plan.placements) {
            // No routes in the scene: every animal is static and locked on a marker.
            ASSERT_EQ(p.motion_kind, "static");
            ASSERT_TRUE(p.scene_point_locked);
            keys.insert(CrowdLayout::spawn_point_key(p.position));
        }
        ASSERT_EQ(keys.size(), 12u) << seed;
    }
}

TEST(CrowdPlan, DistributionFillsMarkersAndRoutesGetTheirStarts) {
    CrowdLayout layout;
    MotionKindPicker motion;
    CrowdPlanInput input;
    // 25 is twice the 12 markers plus one. The expected split is 12 static, one secondary for each
    // of the three habitats, and the remaining 10 primary.
    input.choices = animals(25);
    for (int i = 0; i < 3; ++i)
        input.spawn_points.static_markers[0].push_back({100.0 + 300 * i, 130});
    for (int i = 0; i < 6; ++i)
        input.spawn_points.static_markers[1].push_back({100.0 + 150 * i, 250});
    for (int i = 0; i < 3; ++i)
        input.spawn_points.static_markers[2].push_back({100.0 + 300 * i, 350});
    auto& ms = input.motion_scene;
    ms.route_count = 2;
    ms.primary_route_count = 1;
    ms.sky.static_markers = input.spawn_points.static_markers[0];
    ms.land.static_markers = input.spawn_points.static_markers[1];
    ms.water.static_markers = input.spawn_points.static_markers[2];
    for (auto* h : {&ms.sky, &ms.land, &ms.water}) {
        h->scene_route_count = 1;
        h->secondary_route_count = 1;
    }
    std::vector<int> indices;
    // The callback puts the index into both the progress and the height, so index 7 gives 70 and
    // 207. The check y = 200 + progress / 10 then shows that both values came from the same call.
    input.route_start = [&](const std::string&, int index, const std::string& group) {
        indices.push_back(index);
        return std::optional<pelko::find_animal::RouteStart>(pelko::find_animal::RouteStart{
            group == "primary" ? 0 : 1, 10.0 * index, {600.0, 200.0 + index}});
    };
    Random rng(17);
    const CrowdPlan plan = build_crowd_plan(layout, motion, input, rng);
    int statics = 0, primary = 0, secondary = 0;
    for (const auto& p : plan.placements) {
        if (p.motion_kind == "static") {
            ++statics;
            EXPECT_TRUE(p.scene_point_locked);
        } else {
            EXPECT_EQ(p.route_path, p.route_group == "primary" ? 0 : 1);
            EXPECT_EQ(p.position.y, 200.0 + p.route_progress / 10.0);
            primary += p.route_group == "primary";
            secondary += p.route_group == "secondary";
        }
    }
    EXPECT_EQ(statics, 12);
    EXPECT_EQ(secondary, 3);
    EXPECT_EQ(primary, 10);
    // Placement indices count the placements made before: 0 for the target, then 1, 2, ...
    ASSERT_FALSE(indices.empty());
    // The indices rise but may skip numbers, because the callback is asked only about route
    // animals. They are recorded in call order, which the finished list need not keep.
    for (size_t i = 1; i < indices.size(); ++i) EXPECT_LT(indices[i - 1], indices[i]);

    // When no route fits, a route animal waits locked on a scene point.
    input.route_start = [](const std::string&, int, const std::string&) {
        return std::optional<pelko::find_animal::RouteStart>();
    };
    // 25 animals now share 12 markers, so being locked is required here but distinct points are
    // not.
    const CrowdPlan fallback = build_crowd_plan(layout, motion, input, rng);
    for (const auto& p : fallback.placements) {
        EXPECT_EQ(p.motion_kind, "static");
        EXPECT_TRUE(p.scene_point_locked);
    }
}
