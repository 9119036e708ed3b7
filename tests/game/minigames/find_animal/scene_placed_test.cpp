// Scene-placed mode over a small fixture scene: twelve static-spot markers (3 sky, 6 land,
// 3 water) and one primary route. Every marker holds an animal and the primary route takes
// the rest of the round but the few secondary walkers.
#include <set>

#include "tests/game/minigames/find_animal/find_animal_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using pelko::find_animal::CrowdMotionKind;
using pelko::find_animal::FindAnimalGame;

// Writes one Marker2D as scene JSON. The name goes in unescaped, so it must hold no quote or
// backslash. std::to_string prints each coordinate in decimal notation, which JSON reads as a
// plain number.
std::string marker(const std::string& name, Vector2 p) {
    return "{\"type\":\"Marker2D\",\"name\":\"" + name + "\",\"values\":{\"position\":[" +
           std::to_string(p.x) + "," + std::to_string(p.y) + "]}}";
}

// Joins the markers with commas but adds no brackets, so the result can be pasted straight into a
// "children":[ ... ] array. The comma goes before each entry but the first, so an empty list gives
// an empty string and the JSON stays valid. Names are numbered from 0 in the order of the points,
// through the same numbered() that names the animals.
std::string markers(const char* prefix, std::vector<Vector2> points) {
    std::string out;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i) out += ",";
        out += marker(numbered(prefix, int(i)), points[i]);
    }
    return out;
}

struct ScenePlacedFixture : FindAnimalFixture {
    // Builds the fixture scene by splicing the marker lists into raw string pieces. Each piece has
    // to close the array the piece before it opened, so move a bracket only together with its
    // partner.
    void write_scene() {
        const std::string scene =
            R"({"type":"FindAnimalGame","name":"FindAnimalGame","children":[
              {"type":"Node2D","name":"AnimalCrowd"},
              {"type":"Node2D","name":"Routes","children":[
                {"type":"Path2D","name":"ShowRoute","values":{"points":[[80,300],[600,280],[1100,310]]}}]},
              {"type":"Node2D","name":"StaticSpots","children":[
                {"type":"Node2D","name":"Sky","children":[)" +
            markers("S", {{150, 160}, {600, 150}, {1000, 170}}) +
            R"(]},{"type":"Node2D","name":"Land","children":[)" +
            markers("L",
                    {{120, 260}, {330, 250}, {520, 270}, {720, 255}, {900, 265}, {1100, 250}}) +
            R"(]},{"type":"Node2D","name":"Water","children":[)" +
            markers("W", {{200, 380}, {640, 390}, {1050, 385}}) +
            R"(]}]},
              {"type":"CanvasLayer","name":"UI","children":[
                {"type":"FindAnimalTargetCard","name":"TargetCard"},
                {"type":"Label","name":"FeedbackLabel"}]}]})";
        folder.put(folder.res("MiniGames/TrouveAnimal/TrouveAnimal.scene"), scene);
        // Every test here writes to the same scene path. Without this the loader could hand back a
        // scene cached from an earlier test instead of the text just written.
        engine::SceneLoader::clear_cache();
    }
};

TEST_F(ScenePlacedFixture, EveryMarkerHoldsAnAnimalAndThePrimaryRouteTakesTheRest) {
    std::vector<TestAnimal> list;
    // 25 animals: the whole list makes the round, and every habitat has more than its markers.
    for (int i = 0; i < 5; ++i) list.push_back({numbered("bird", i), "bird", "sky"});
    // 5 birds, 14 land animals and 6 fish against 3, 6 and 3 markers: each habitat can fill its
    // own markers and still leave 2, 8 and 3 animals for the routes.
    for (int i = 0; i < 14; ++i) list.push_back({numbered("land", i), "farm", "farm"});
    for (int i = 0; i < 6; ++i) list.push_back({numbered("fish", i), "aquatic", "ocean"});
    write_animals(list);
    write_scene();
    // The split between the routes varies with the seed, so the counts below are ranges and are
    // tried on three rounds.
    for (int64_t seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        FindAnimalGame* game = open({{"difficulty_level", 1}}, seed);
        ASSERT_TRUE(game);
        EXPECT_EQ(game->choice_ids().size(), 25u);  // 2 x 12 markers + 1 instead of 18
        // Static animals are gathered by rounded position, so two animals standing on one marker
        // count once. Twelve distinct entries therefore mean twelve occupied places, not merely
        // twelve still animals.
        std::set<std::string> held;
        for (const auto& r : game->motion.crowd_motion)
            if (r.kind == CrowdMotionKind::Static)
                held.insert(std::to_string(std::lround(r.base_position.x)) + ":" +
                            std::to_string(std::lround(r.base_position.y)));
        EXPECT_EQ(held.size(), 12u);
        const int primary = game->motion.route_record_count(true);
        const int secondary = game->motion.route_record_count(false);
        // 25 animals less the 12 on markers leaves 13. With at most 3 of them on secondary routes,
        // the primary route carries between 10 and 13.
        EXPECT_GE(primary, 10);
        EXPECT_LE(primary, 13);
        EXPECT_LE(secondary, 3);
        // Closes the account: routes plus distinct places must equal the spots on screen. A
        // doubled marker would make the left side fall short, because the set counts it once.
        EXPECT_EQ(size_t(primary + secondary) + held.size(), game->spots().size());
    }
}

// One bird faces three sky markers here, so coverage of the sky has to stop after one animal
// without spoiling the round or keeping the water from being covered.
TEST_F(ScenePlacedFixture, AHabitatWithFewerAnimalsThanMarkersEndsItsCoverageWithWhatItFound) {
    std::vector<TestAnimal> list;
    list.push_back({"bird0", "bird", "sky"});
    for (int i = 0; i < 40; ++i) list.push_back({numbered("land", i), "farm", "farm"});
    for (int i = 0; i < 6; ++i) list.push_back({numbered("fish", i), "aquatic", "ocean"});
    write_animals(list);
    write_scene();
    FindAnimalGame* game = open({{"difficulty_level", 1}}, 4);
    ASSERT_TRUE(game);
    const std::vector<std::string> ids = game->choice_ids();
    // bird0 is the only sky animal in the list, so a round that covers the sky markers at all must
    // include it.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "bird0"), ids.end());
    int fish = 0;
    // rfind with position 0 matches only at the start of the string, which makes it a prefix test;
    // the bool adds 0 or 1 to the count.
    for (const std::string& id : ids) fish += id.rfind("fish", 0) == 0;
    EXPECT_GE(fish, 3);  // the water markers are covered
    // The bound comes to 29, while the list holds 47 animals, so a round that simply took
    // everything would fail here.
    EXPECT_LE(ids.size(), 25u + 1u + 3u);
}

TEST_F(ScenePlacedFixture, MarkerRoutesAndPathsAreCollectedWithTheirSettingsAndHabitats) {
    write_many(30);
    const std::string scene =
        R"({"type":"FindAnimalGame","name":"FindAnimalGame","children":[
          {"type":"Node2D","name":"AnimalCrowd"},
          {"type":"Node2D","name":"Routes","children":[
            {"type":"RouteMarkerPath","name":"Stairs","values":{"position":[100,200],
              "hide_at_point":5,"show_at_point":2,"animal_route_weight":3},"children":[)" +
        markers("M", {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {400, 0}, {500, 0}}) +
        R"(]},
            {"type":"RouteMarkerPath","name":"Off","values":{"animal_route_enabled":false},
             "children":[)" +
        markers("N", {{0, 0}, {10, 0}}) +
        R"(]},
            {"type":"Path2D","name":"RiverWalk","values":{"points":[[80,400],[900,420]]}}]},
          {"type":"CanvasLayer","name":"UI","children":[
            {"type":"FindAnimalTargetCard","name":"TargetCard"}]}]})";
    folder.put(folder.res("MiniGames/TrouveAnimal/TrouveAnimal.scene"), scene);
    engine::SceneLoader::clear_cache();
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    const auto& routes = game->motion.routes;
    ASSERT_EQ(routes.size(), 2u);  // the disabled one is left out, no default routes
    EXPECT_EQ(routes[0].name, "Stairs");
    EXPECT_EQ(routes[0].habitat, "sky");  // "air" in "Stairs"
    EXPECT_TRUE(routes[0].scene_route);
    EXPECT_EQ(routes[0].weight, 3);
    // Marker positions are relative to their route node, which stands at (100, 200). The first
    // marker (0, 0) becomes (100, 200) and the last (500, 0) becomes (600, 200).
    EXPECT_EQ(routes[0].points.front(), Vector2(100, 200));
    EXPECT_EQ(routes[0].points.back(), Vector2(600, 200));
    const auto events = routes[0].events();
    ASSERT_EQ(events.size(), 2u);
    // The point settings count from 1 and turn into a share of the path. Six markers make five
    // equal stretches: point 5 lies after four of them, 4/5 = 0.8, and point 2 after one, 1/5 =
    // 0.2. The hiding event is listed first although it lies further along the path.
    EXPECT_DOUBLE_EQ(events[0].at, 0.8);
    EXPECT_FALSE(events[0].until_show);
    EXPECT_DOUBLE_EQ(events[1].at, 0.2);
    EXPECT_EQ(routes[1].habitat, "water");
    // The three children are the ones the scene wrote, the disabled route included: leaving it out
    // of the collected routes does not remove its node.
    EXPECT_EQ(game->get_node("Routes")->get_child_count(), 3);  // nothing added to the tree
}

}  // namespace
}  // namespace pelko_test
