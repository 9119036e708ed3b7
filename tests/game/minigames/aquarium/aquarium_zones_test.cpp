/*
 * Checks where animals may appear and how many groups may share the water. Zone ids turn into
 * rectangles of the play area, optionally moved by scene markers, and reservations block a zone
 * together with its conflicting neighbours. Roles and categories then set the group limits, and
 * the geometry tests turn a movement, depth and zone into a start direction, a start point and a
 * draw layer. Random results are checked as ranges over many draws from fixed seeds.
 */
#include <gtest/gtest.h>

#include "tests/game/minigames/aquarium/aquarium_test_data.h"

#include <cmath>

#include "engine/core/random.h"
#include "game/minigames/aquarium/aquarium_roles.h"
#include "game/minigames/aquarium/aquarium_spawn_geometry.h"
#include "game/minigames/aquarium/aquarium_zones.h"

using namespace pelko::aquarium;
using aquarium_test::AREA;
using aquarium_test::jv;
using aquarium_test::parse;
using engine::Dictionary;
using engine::Rect2;
using engine::Vector2;

TEST(AquariumZonesTest, RectanglesAreFractionsOfThePlayArea) {
    // The id is trimmed before the lookup. With this area the zone starts at (137.68, 167.52) and
    // measures 526.24 by 160.16.
    Rect2 jelly = AquariumZones::zone_rect(" jellyfish_zone ", AREA);
    EXPECT_DOUBLE_EQ(jelly.position.x, 42 + 0.08 * 1196);
    EXPECT_DOUBLE_EQ(jelly.position.y, 76 + 0.16 * 572);
    EXPECT_DOUBLE_EQ(jelly.size.x, 0.44 * 1196);
    EXPECT_DOUBLE_EQ(jelly.size.y, 0.28 * 572);
    // An unknown or blank id gives the whole play area, so callers still get a usable rectangle.
    EXPECT_EQ(AquariumZones::zone_rect("nowhere", AREA), AREA);
    EXPECT_EQ(AquariumZones::zone_rect("  ", AREA), AREA);
    for (const ZoneDefinition& z : zone_table()) {
        EXPECT_TRUE(AREA.encloses(AquariumZones::zone_rect(z.id, AREA))) << z.id;
    }
}

TEST(AquariumZonesTest, MarkerCentresTheZoneAndKeepsItsSize) {
    std::string asked;
    // Stands in for the scene: it knows one marker and keeps the last path asked for, which shows
    // how the id "jellyfish_zone" becomes a node path.
    auto markers = [&](std::string_view path) -> std::optional<Vector2> {
        asked = std::string(path);
        if (path == "AquariumZones/JellyfishZone") return Vector2(300, 200);
        return std::nullopt;
    };
    Rect2 r = AquariumZones::zone_rect("jellyfish_zone", AREA, markers);
    EXPECT_EQ(asked, "AquariumZones/JellyfishZone");
    // Centred on 300 with a width of 526.24, the zone starts near x = 36.88, left of the play
    // area's 42: a marker moves the zone without clamping it.
    EXPECT_NEAR(r.center().x, 300, 1e-9);
    EXPECT_NEAR(r.center().y, 200, 1e-9);
    EXPECT_DOUBLE_EQ(r.size.x, 0.44 * 1196);
    // A marker that is not found leaves the zone at its place from the table.
    EXPECT_EQ(AquariumZones::zone_rect("seabed_walk_lane", AREA, markers),
              AquariumZones::zone_rect("seabed_walk_lane", AREA));
}

TEST(AquariumZonesTest, ConflictsAreSymmetricAndIncludeTheZone) {
    // Conflicts must hold in both directions; otherwise whether two zones could be held together
    // would depend on which was reserved first.
    for (const ZoneDefinition& z : zone_table()) {
        std::vector<std::string> mine = AquariumZones::zone_conflicts(z.id);
        // Stops here on an empty list, because front() below needs an element.
        ASSERT_FALSE(mine.empty());
        EXPECT_EQ(mine.front(), z.id);
        for (const std::string& other : mine) {
            std::vector<std::string> theirs = AquariumZones::zone_conflicts(other);
            EXPECT_NE(std::find(theirs.begin(), theirs.end(), z.id), theirs.end())
                << z.id << " / " << other;
        }
    }
    // An id outside the table conflicts only with itself, in trimmed form.
    EXPECT_EQ(AquariumZones::zone_conflicts(" odd "), std::vector<std::string>{"odd"});
    EXPECT_TRUE(AquariumZones::zone_conflicts("").empty());
}

TEST(AquariumZonesTest, ReservationsBlockConflictingZones) {
    AquariumZones zones;
    zones.reserve_zone_for_group("seabed_walk_lane", 1);
    // Reserving one zone makes its neighbours count as occupied as well, though no group holds
    // them.
    for (const char* z :
         {"seabed_walk_lane", "shrimp_shelter", "small_rock_shelter", "right_low_habitat"}) {
        EXPECT_TRUE(zones.is_zone_occupied(z)) << z;
    }
    EXPECT_FALSE(zones.is_zone_occupied("seahorse_plant_zone"));
    EXPECT_FALSE(zones.is_zone_occupied(""));
    zones.reserve_zone_for_group("jellyfish_zone", 2);
    EXPECT_TRUE(zones.is_zone_occupied("midwater_school_lane_left"));
    EXPECT_FALSE(zones.is_zone_occupied("background_large_lane"));

    Dictionary profile = parse(R"({"zones":["shrimp_shelter","seahorse_plant_zone"]})");
    // The first choice is blocked by group 1 in the walk lane, so the next in the list is taken.
    // Once that group releases its lane, the first choice wins again.
    EXPECT_EQ(zones.choose_available_zone(profile), "seahorse_plant_zone");
    zones.release_zone_for_group(1);
    EXPECT_EQ(zones.choose_available_zone(profile), "shrimp_shelter");
    // Empty text means no zone can be given, either because the only one is held or because the
    // profile names none.
    EXPECT_EQ(zones.choose_available_zone(parse(R"({"zones":"jellyfish_zone"})")), "");
    EXPECT_EQ(zones.choose_available_zone(parse(R"({})")), "");

    // A later holder replaces the earlier one; releasing the earlier then changes nothing.
    zones.reserve_zone_for_group("jellyfish_zone", 3);
    zones.release_zone_for_group(2);
    EXPECT_TRUE(zones.is_zone_occupied("jellyfish_zone"));
}

TEST(AquariumZonesTest, AtMostFiveZonesCanBeHeldAtOnce) {
    // Greedily fill in every order of the table, rotated: never more than five holders.
    const auto& table = zone_table();
    // Each start gives another greedy order: with start 2 the third zone goes first and the first
    // two go last. The result supports the bound of five that the simulation asserts.
    for (size_t start = 0; start < table.size(); ++start) {
        AquariumZones zones;
        for (size_t i = 0; i < table.size(); ++i) {
            const char* id = table[(start + i) % table.size()].id;
            if (!zones.is_zone_occupied(id)) zones.reserve_zone_for_group(id, int64_t(i));
        }
        EXPECT_LE(zones.reserved_zones().size(), 5u);
    }
}

TEST(AquariumRolesTest, LimitsFollowTheProgressionBonuses) {
    // The triples match the simulation's formula of the step, its half and its third: step 5 gives
    // 5, 2 and 1.
    GroupBonuses step0{}, step5{5, 2, 1}, step60{60, 30, 20};
    EXPECT_EQ(role_limit_for_role("seabed", step0), 2);
    EXPECT_EQ(role_limit_for_role("jellyfish", step0), 1);
    EXPECT_EQ(role_limit_for_role("seabed", step5), 4);
    EXPECT_EQ(role_limit_for_role("jellyfish", step5), 2);
    // Jellyfish rises from 1 to 2 by step 5 and then stays there, however large the bonuses.
    EXPECT_EQ(role_limit_for_role("jellyfish", step60), 2);
    EXPECT_EQ(role_limit_for_role("background_large", step60), 1);
    EXPECT_EQ(role_limit_for_role("midwater_school", step5), 6);
    EXPECT_EQ(role_limit_for_role("rock_habitat", step60), 2);
    // An unknown role is held to one group, whereas a blank role has no limit at all.
    EXPECT_EQ(role_limit_for_role("something", step60), 1);
    EXPECT_EQ(role_limit_for_role(" ", step0), NO_ROLE_LIMIT);
}

TEST(AquariumRolesTest, CategoriesWithSpecialsFirst) {
    struct Case {
        const char* role;
        const char* entry;
        const char* category;
    } cases[] = {
        {"midwater_school", R"({"id":"anguille_electrique"})", "eel"},
        {"seabed", R"({"special":" electric "})", "eel"},
        {"seabed", R"({"special":"kraken"})", "exceptional"},
        {"exceptional", R"({})", "exceptional"},
        {"background_large", R"({})", "large"},
        {"midwater_school", R"({})", "school"},
        {"jellyfish", R"({})", "floating"},
        {"plant_habitat", R"({})", "bottom"},
        {"anything", R"({})", "bottom"},
        {"", R"({})", "bottom"},
    };
    for (const Case& c : cases) {
        Dictionary profile{{"role", c.role}};
        EXPECT_EQ(group_category_for_profile(profile, parse(c.entry)), c.category) << c.entry;
    }
    // A live group's category knows only role and special: the id alone is no eel.
    EXPECT_EQ(group_category_for_role("seabed", ""), "bottom");
}

TEST(AquariumGeometryTest, StartDirectionsOverManySeeds) {
    engine::Random rng(7);
    int left = 0;
    for (int i = 0; i < 2000; ++i) {
        Vector2 f = initial_direction_for_movement("float", rng);
        EXPECT_NEAR(f.length(), 1.0, 1e-9);
        // With length 1 and a vertical part of at most 0.34, the sideways part is at least about
        // 0.94, so floaters start out mostly sideways.
        EXPECT_LE(std::abs(f.y), 0.34);
        Vector2 h = initial_direction_for_movement("horizontal", rng);
        EXPECT_EQ(h.y, 0.0);
        EXPECT_EQ(std::abs(h.x), 1.0);
        left += h.x < 0;
    }
    // For 2000 fair draws the spread is about 22, so a margin of 150 around 1000 leaves ample room
    // while still catching a lopsided choice.
    EXPECT_GT(left, 850);
    EXPECT_LT(left, 1150);
    EXPECT_EQ(initial_direction_for_movement("vertical_pop", rng), Vector2(0, -1));
    EXPECT_EQ(initial_direction_for_movement(" special_event ", rng), Vector2(0, -1));
}

TEST(AquariumGeometryTest, StartPointsByMovementAndDepth) {
    engine::Random rng(11);
    Rect2 seabed = AquariumZones::zone_rect("seabed_walk_lane", AREA);
    for (int i = 0; i < 500; ++i) {
        Vector2 p = spawn_position_for_movement("horizontal", "surface", {1, 0}, AREA,
                                                "seabed_walk_lane", rng);
        // Swimmers start 92 outside the edge they move away from: x = -50 when heading right, 1330
        // when heading left.
        EXPECT_DOUBLE_EQ(p.x, AREA.position.x - 92);
        // The height band is a share of the zone, not of the play area, so "surface" here means
        // the upper part of the seabed lane.
        EXPECT_GE(p.y, seabed.position.y + 0.12 * seabed.size.y);
        EXPECT_LE(p.y, seabed.position.y + 0.32 * seabed.size.y);
        p = spawn_position_for_movement("horizontal", "middle", {-1, 0}, AREA, "", rng);
        EXPECT_DOUBLE_EQ(p.x, AREA.end().x + 92);
        p = spawn_position_for_movement("vertical_pop", "middle", {0, -1}, AREA, "seabed_walk_lane",
                                        rng);
        // Starts 86 below the play area, at y = 734, ready to rise, and 50 in from the zone's
        // sides.
        EXPECT_DOUBLE_EQ(p.y, AREA.end().y + 86);
        EXPECT_GE(p.x, seabed.position.x + 50);
        EXPECT_LE(p.x, seabed.end().x - 50);
        p = spawn_position_for_movement("bottom_crawl", "bottom", {1, 0}, AREA, "seabed_walk_lane",
                                        rng);
        EXPECT_GE(p.x, seabed.position.x);
        EXPECT_LE(p.x, seabed.end().x);
        EXPECT_GE(p.y, seabed.position.y + 0.76 * seabed.size.y);
        EXPECT_LE(p.y, seabed.position.y + 0.96 * seabed.size.y);
        double y = random_y_for_depth(Rect2(0, 100, 10, 100), "odd", rng);
        // An unknown depth uses 30 to 72 percent of the height, so 130 to 172 in this rectangle;
        // "back" uses 20 to 70 percent.
        EXPECT_GE(y, 130);
        EXPECT_LE(y, 172);
        y = random_y_for_depth(Rect2(0, 100, 10, 100), "back", rng);
        EXPECT_GE(y, 120);
        EXPECT_LE(y, 170);
    }
    // A zone narrower than the insets still gives a point between them.
    Rect2 tiny(0, 0, 60, 60);
    Vector2 p = spawn_position_for_movement("vertical_pop", "", {0, -1}, tiny, "", rng);
    // The insets cross here: the left bound is 0 + 50 = 50 and the right one 60 - 50 = 10, so the
    // point must lie between 10 and 50.
    EXPECT_GE(p.x, 10);
    EXPECT_LE(p.x, 50);
}

TEST(AquariumGeometryTest, DrawLayerByZLayerThenDepth) {
    // A known z_layer beats the depth and is trimmed first; "surface" alone would give 12.
    EXPECT_EQ(z_index_for_profile("surface", parse(R"({"z_layer":" special "})")), -16);
    EXPECT_EQ(z_index_for_profile("back", parse(R"({"z_layer":"middle"})")), 8);
    EXPECT_EQ(z_index_for_profile("surface", parse(R"({})")), 12);
    EXPECT_EQ(z_index_for_profile("middle", parse(R"({"z_layer":"back_large"})")), -20);
    // An unknown z_layer is ignored and the depth decides. An unknown depth in turn gets 8, the
    // same as "middle".
    EXPECT_EQ(z_index_for_profile("bottom", parse(R"({"z_layer":"odd"})")), 18);
    EXPECT_EQ(z_index_for_depth("back"), -20);
    EXPECT_EQ(z_index_for_depth("unknown"), 8);
}
