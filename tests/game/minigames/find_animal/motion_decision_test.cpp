/*
 * Checks how animals are assigned to a static spot, a route or free wandering, by drawing many
 * decisions from seeded random numbers and counting the results. The scenes are plain structs, so
 * no screen is opened. Without a distribution, a kind is drawn from the ratios alone. With one,
 * the animals of a round share a RouteDistribution that holds the markers still free and counts
 * those off the primary routes, so a round's decisions have to be made one after another on the
 * same object, the target first in these tests.
 */
#include "game/minigames/find_animal/motion_decision.h"

#include <gtest/gtest.h>

#include <map>

using engine::Random;
using engine::Vector2;
using pelko::find_animal::CrowdMotionScene;
using pelko::find_animal::MotionDecision;
using pelko::find_animal::MotionKindPicker;
using pelko::find_animal::RouteDistribution;

namespace {

CrowdMotionScene automatic_scene(int routes) {
    CrowdMotionScene s;
    s.route_count = routes;
    return s;
}

// Scene-placed scene with 3 sky, 6 land and 3 water markers, one primary route and secondary
// routes for every habitat.
CrowdMotionScene marker_scene() {
    CrowdMotionScene s;
    s.scene_placed = true;
    s.route_count = 4;
    s.primary_route_count = 1;
    for (int i = 0; i < 3; ++i) s.sky.static_markers.push_back({100.0 * i, 120});
    for (int i = 0; i < 6; ++i) s.land.static_markers.push_back({100.0 * i, 250});
    for (int i = 0; i < 3; ++i) s.water.static_markers.push_back({100.0 * i, 350});
    for (auto* h : {&s.sky, &s.land, &s.water}) {
        // Each habitat counts two routes, one of them secondary. One primary route and three
        // secondary ones make up the four of route_count.
        h->scene_route_count = 2;
        h->secondary_route_count = 1;
    }
    return s;
}

std::map<std::string, int> kind_counts(const MotionKindPicker& p, const CrowdMotionScene& s,
                                       bool target, int n) {
    // The fixed seed gives the same counts on each run. The habitat is land throughout, so a test
    // steers the result through s.land. A kind that was not drawn reads as 0 from the returned
    // map.
    Random rng(1234);
    std::map<std::string, int> out;
    for (int i = 0; i < n; ++i) ++out[p.pick_motion_kind_for_entry("land", target, s, rng)];
    return out;
}

// Cycles through the habitats, so 24 animals are 8 of each, enough to use up 3 sky, 6 land and 3
// water markers.
const char* habitat_of(int i) {
    static const char* habitats[] = {"sky", "land", "water"};
    return habitats[i % 3];
}

}  // namespace

// The static chance is applied first and the route ratio of 0.88 splits the rest. For the target,
// 0.7 * 0.88 = 0.616 take a route and 0.7 * 0.12 = 0.084 wander; for the others, 0.88 * 0.88 =
// 0.7744 and 0.88 * 0.12 = 0.1056.
TEST(MotionKind, AutomaticModeFrequenciesMatchRatios) {
    MotionKindPicker p;
    const int n = 40000;
    auto target = kind_counts(p, automatic_scene(6), true, n);
    EXPECT_NEAR(target["static"] / double(n), 0.3, 0.01);
    EXPECT_NEAR(target["route"] / double(n), 0.616, 0.01);
    EXPECT_NEAR(target["free"] / double(n), 0.084, 0.01);
    auto other = kind_counts(p, automatic_scene(6), false, n);
    EXPECT_NEAR(other["static"] / double(n), 0.12, 0.01);
    EXPECT_NEAR(other["route"] / double(n), 0.7744, 0.01);
    EXPECT_NEAR(other["free"] / double(n), 0.1056, 0.01);
    // Without routes nobody takes one.
    auto none = kind_counts(p, automatic_scene(0), false, n);
    EXPECT_EQ(none["route"], 0);
    EXPECT_NEAR(none["free"] / double(n), 0.88, 0.01);
}

TEST(MotionKind, ScenePlacedModeNeverMovesFreely) {
    MotionKindPicker p;
    CrowdMotionScene s = marker_scene();
    auto both = kind_counts(p, s, false, 20000);
    EXPECT_EQ(both["free"], 0);
    EXPECT_NEAR(both["static"] / 20000.0, 0.12, 0.01);
    // Markers but no routes: every other animal is static; the target too, whatever the draw.
    s.land.scene_route_count = 0;
    EXPECT_EQ(kind_counts(p, s, false, 500)["static"], 500);
    EXPECT_EQ(kind_counts(p, s, true, 500)["static"], 500);
    // Routes without markers: always a route.
    s = marker_scene();
    s.land.static_markers.clear();
    EXPECT_EQ(kind_counts(p, s, false, 500)["route"], 500);
    // The land markers are still cleared here, so with routes switched off as well, static is what
    // remains when there is neither a marker nor a route.
    p.settings.use_route_paths = false;
    EXPECT_EQ(kind_counts(p, s, false, 500)["static"], 500);
}

TEST(MotionKind, AnimationOffMakesEveryAnimalStatic) {
    MotionKindPicker p;
    p.settings.animate_crowd = false;
    EXPECT_EQ(kind_counts(p, automatic_scene(6), true, 200)["static"], 200);
    EXPECT_EQ(kind_counts(p, marker_scene(), false, 200)["static"], 200);
    EXPECT_FALSE(p.scene_primary_route_distribution_enabled(marker_scene()));
}

TEST(RouteDistributionPolicy, EnabledOnlyInScenePlacedModeWithAPrimaryRoute) {
    MotionKindPicker p;
    CrowdMotionScene s = marker_scene();
    EXPECT_TRUE(p.scene_primary_route_distribution_enabled(s));
    s.primary_route_count = 0;
    EXPECT_FALSE(p.scene_primary_route_distribution_enabled(s));
    // Starts from a fresh scene so that one condition at a time is broken.
    s = marker_scene();
    s.scene_placed = false;
    EXPECT_FALSE(p.scene_primary_route_distribution_enabled(s));
    p.settings.primary_route_takes_remainder = false;
    EXPECT_FALSE(p.scene_primary_route_distribution_enabled(marker_scene()));
}

// The budget is the largest whole number below half the round, so the primary routes keep the
// majority: 25 animals allow 12 off them and leave 13, 18 allow 8 and leave 10. Zero and negative
// sizes give 0.
TEST(RouteDistributionPolicy, BudgetPerRoundSize) {
    const std::pair<int64_t, int64_t> cases[] = {{18, 8}, {24, 11}, {78, 38}, {25, 12},
                                                 {2, 0},  {1, 0},   {0, 0},   {-7, 0}};
    for (auto [n, budget] : cases)
        EXPECT_EQ(MotionKindPicker::max_off_primary_route_count(n), budget) << n;
}

TEST(RouteDistributionPolicy, MarkersAreTakenLastFirstUntilNoneRemain) {
    Random rng(9);
    RouteDistribution d = MotionKindPicker::new_route_distribution(marker_scene(), rng);
    std::vector<Vector2> taken;
    // An empty pool gives no value, which ends the loop. Emptying the sky pool must leave the six
    // land markers at index 1 untouched.
    while (auto m = MotionKindPicker::take_static_marker_position_for_habitat("sky", d))
        taken.push_back(*m);
    EXPECT_EQ(taken.size(), 3u);
    EXPECT_EQ(d.static_positions_by_habitat[1].size(), 6u);
    // Unknown habitats draw on the land markers.
    EXPECT_TRUE(MotionKindPicker::take_static_marker_position_for_habitat("desert", d).has_value());
    EXPECT_EQ(d.static_positions_by_habitat[1].size(), 5u);
}

// Whatever the seed, the 12 markers are all taken, by the target and the others together. The
// target either stands on a marker or walks a primary route; it does not get a secondary one.
TEST(RouteDistributionPolicy, TwelveMarkersAndTwentyFiveAnimals) {
    MotionKindPicker p;
    const CrowdMotionScene s = marker_scene();
    const int64_t budget = MotionKindPicker::max_off_primary_route_count(25);
    int target_static = 0;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        Random rng(seed);
        RouteDistribution d = MotionKindPicker::new_route_distribution(s, rng);
        std::map<std::string, int> by_group;
        int statics = 0;
        const MotionDecision t =
            p.pick_motion_decision_for_entry("land", true, d, true, budget, s, rng);
        if (t.motion_kind == "static") {
            ++statics;
            ++target_static;
            ASSERT_TRUE(t.static_position.has_value());
        } else {
            ASSERT_EQ(t.route_group, "primary");
        }
        for (int i = 0; i < 24; ++i) {
            const MotionDecision m =
                p.pick_motion_decision_for_entry(habitat_of(i), false, d, true, budget, s, rng);
            if (m.motion_kind == "static") {
                ++statics;
                ASSERT_TRUE(m.static_position.has_value());
            } else {
                ASSERT_EQ(m.motion_kind, "route");
                ++by_group[m.route_group];
            }
        }
        ASSERT_EQ(statics, 12) << seed;
        ASSERT_LE(by_group["secondary"], 3);
        // by_group leaves the target out. If the target walks, 12 of the 24 others stand and 12
        // walk, so at least 10 on primary routes means at most 2 on secondary ones. If the target
        // stands, 11 others stand and 13 walk, which gives the upper bound.
        ASSERT_GE(by_group["primary"], 10);
        ASSERT_LE(by_group["primary"], 13);
        ASSERT_EQ(d.static_spot_count + d.secondary_route_count, statics + by_group["secondary"]);
    }
    // With 400 rounds the share scatters by about 0.023, so 0.08 leaves room for more than three
    // times that.
    EXPECT_NEAR(target_static / 400.0, 0.3, 0.08);
}

TEST(RouteDistributionPolicy, CapsAndFillSetting) {
    const CrowdMotionScene s = marker_scene();
    const int64_t budget = MotionKindPicker::max_off_primary_route_count(25);
    struct Case {
        bool fill;
        int64_t static_cap;
        int64_t secondary_cap;
        int max_static;
        int max_secondary;
    };
    const Case cases[] = {
        {false, 1, 3, 1, 3},  // without filling: at most the cap, never the target
        {false, 5, 0, 5, 0},
        {true, 0, 3, 0, 3},     // cap 0: nobody on a static spot
        {false, 0, 12, 0, 12},  // then the budget bounds the secondary routes
    };
    for (const Case& c : cases) {
        MotionKindPicker p;
        p.settings.fill_all_static_spots = c.fill;
        p.settings.static_spot_animal_cap = c.static_cap;
        p.settings.secondary_route_animal_cap = c.secondary_cap;
        for (uint64_t seed = 1; seed <= 50; ++seed) {
            Random rng(seed);
            RouteDistribution d = MotionKindPicker::new_route_distribution(s, rng);
            const MotionDecision t =
                p.pick_motion_decision_for_entry("land", true, d, true, budget, s, rng);
            // Holds for all four cases: three do not fill the markers, and the one that does has a
            // cap of 0.
            if (!c.fill || c.static_cap == 0) {
                ASSERT_EQ(t.route_group, "primary");
            }
            int statics = 0, secondary = 0;
            for (int i = 0; i < 24; ++i) {
                const MotionDecision m =
                    p.pick_motion_decision_for_entry(habitat_of(i), false, d, true, budget, s, rng);
                statics += m.motion_kind == "static";
                secondary += m.route_group == "secondary";
                if (m.motion_kind == "static") {
                    // Here an animal is static by the cap and takes no marker, so the decision
                    // carries no position.
                    ASSERT_FALSE(m.static_position.has_value());
                }
            }
            ASSERT_EQ(statics, c.max_static);
            // Static animals use up the budget of 12 first. The first case gives min(3, 12 - 1) =
            // 3 and the last min(12, 12 - 0) = 12.
            ASSERT_EQ(secondary, std::min<int>(c.max_secondary, int(budget) - c.max_static));
        }
    }
}

// Filling the markers is not bound by the budget, which is 0 for two animals. Once the markers are
// gone, that 0 keeps the sky animal off its secondary route.
TEST(RouteDistributionPolicy, TwoAnimalsHaveNoBudgetButMarkersStillFill) {
    MotionKindPicker p;
    CrowdMotionScene s = marker_scene();
    Random rng(4);
    RouteDistribution d = MotionKindPicker::new_route_distribution(s, rng);
    const int64_t budget = MotionKindPicker::max_off_primary_route_count(2);
    p.pick_motion_decision_for_entry("land", true, d, true, budget, s, rng);
    EXPECT_EQ(p.pick_motion_decision_for_entry("sky", false, d, true, budget, s, rng).motion_kind,
              "static");
    // No markers left in that habitat and no budget: the primary routes.
    for (auto& m : d.static_positions_by_habitat) m.clear();
    const MotionDecision m =
        p.pick_motion_decision_for_entry("sky", false, d, true, budget, s, rng);
    EXPECT_EQ(m.route_group, "primary");
    // Without secondary routes anywhere, animals past the markers walk the primary routes.
    s.sky.secondary_route_count = 0;
    // The budget of 99 rules out the budget as the reason for the primary route.
    EXPECT_EQ(p.pick_motion_decision_for_entry("sky", false, d, true, 99, s, rng).route_group,
              "primary");
}

TEST(RouteDistributionPolicy, OffGivesPlainKindsWithoutGroup) {
    MotionKindPicker p;
    const CrowdMotionScene s = automatic_scene(3);
    Random rng(2);
    // Left as constructed, with no markers handed over. With distribution off, the decisions must
    // not touch it, so both counters are still 0 after 200 animals.
    RouteDistribution d;
    for (int i = 0; i < 200; ++i) {
        const MotionDecision m =
            p.pick_motion_decision_for_entry("land", i == 0, d, false, 10, s, rng);
        EXPECT_TRUE(m.route_group.empty());
        EXPECT_FALSE(m.static_position.has_value());
    }
    EXPECT_EQ(d.static_spot_count + d.secondary_route_count, 0);
}
