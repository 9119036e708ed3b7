// The navigation service over an in-memory backend: scenes, scene changes, caches, inventory.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/scene/scene_tree.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "support/temp_folder.h"

using engine::LogCapture;
using engine::LogLevel;
using pelko::NavigationContext;

namespace {

constexpr const char* kMaze = "MiniGames/Maze/MazeGame";
constexpr const char* kAquarium = "MiniGames/Aquarium/Aquarium";
constexpr const char* kTitle = "scenes/app/TitleScreen";
constexpr const char* kWorld = "scenes/world/WorldMap";
constexpr const char* kLoading = "scenes/app/LoadingScreen";

/// Scenes, the current scene, cache trims and an inventory with the save's alias rules.
class FakeBackend : public pelko::NavigationBackend {
  public:
    std::set<std::string> scenes = {kMaze,  kAquarium, kTitle,
                                    kWorld, kLoading,  "scenes/app/menu/menu"};
    std::vector<std::string> changes;
    std::vector<int> trims;
    engine::Dictionary items;
    // Keeps each successful addition as text such as "poisson+3", so a test can see how often
    // items were given back and not just the final count.
    std::vector<std::string> additions;
    bool refuse_additions = false;

    bool scene_exists(const std::string& path) override { return scenes.count(path) > 0; }
    // Only records the path and ignores the tree, so these tests see what was asked for without a
    // scene being loaded.
    void change_scene(engine::SceneTree*, const std::string& path) override {
        changes.push_back(path);
    }
    void trim_picture_caches(int limit) override { trims.push_back(limit); }
    engine::Dictionary inventory() override { return items; }
    // An item that is not held counts as 0.
    int64_t item_count(const std::string& id) override {
        return items.get(canonical_item_id(id)).as_int(0);
    }
    bool add_item(const std::string& id, int64_t amount) override {
        // Refuses before anything is touched, as when a save fails: no count changes and no
        // addition is recorded.
        if (refuse_additions) return false;
        const std::string c = canonical_item_id(id);
        items.set(c, items.get(c).as_int(0) + amount);
        additions.push_back(c + "+" + std::to_string(amount));
        return true;
    }
    // Trims before comparing, so " fish " and "fish" both end up as poisson; other ids come back
    // trimmed but otherwise unchanged.
    std::string canonical_item_id(std::string_view id) override {
        const std::string t = engine::trim(id);
        if (t == "fish") return "poisson";
        if (t == "wheat") return "ble";
        return t;
    }
};

// The tests keep their own handle on the backend that nav uses, so they can change scenes and
// items under it. backend is declared before nav because nav is built from it.
class NavigationTest : public ::testing::Test {
  protected:
    NavigationTest() : backend(std::make_shared<FakeBackend>()), nav(backend) {}

    // Takes the pending load, so a second call in the same test gives empty values.
    engine::Dictionary pending() { return nav.consume_pending_scene_load(); }

    LogCapture log;
    std::shared_ptr<FakeBackend> backend;
    NavigationContext nav;
};

// Builds the whole expected dictionary, so a surplus or missing key fails the comparison as well
// as a wrong value.
engine::Dictionary load(const std::string& path, const std::string& label,
                        const std::string& picture) {
    return {{"path", path}, {"label", label}, {"background_path", picture}};
}

}  // namespace

TEST_F(NavigationTest, OriginIsRecordedAndReturnedToThroughTheLoadingScreen) {
    nav.open_minigame_from_scene(kMaze, "  scenes/app/TitleScreen ");
    EXPECT_EQ(nav.return_scene_path, kTitle);
    EXPECT_EQ(backend->changes, std::vector<std::string>{kLoading});
    EXPECT_EQ(pending(), load(kMaze, "Labyrinthe", "assets/ui/loading_screens/labyrinthe.png"));
    EXPECT_EQ(nav.return_button_text(), "Menu");

    nav.return_to_origin("");
    nav.return_to_origin(kWorld);  // the origin stays recorded, so both go to the home screen
    EXPECT_EQ(nav.return_scene_path, kTitle);
    // Only the later of the two returns is still pending, since a new request replaces the one
    // before.
    EXPECT_EQ(pending(), load(kTitle, "Accueil", "assets/ui/loading_screens/retour_accueil.png"));
    EXPECT_EQ(backend->changes, (std::vector<std::string>{kLoading, kLoading, kLoading}));
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(NavigationTest, PendingLoadIsHandedOutOnce) {
    nav.request_scene_load(kAquarium, "  Mon titre ", "  pics/x.png ");
    EXPECT_EQ(pending(), load(kAquarium, "Mon titre", "pics/x.png"));
    // After the first reading the keys are still there with empty values.
    EXPECT_EQ(pending(), load("", "", ""));

    nav.request_scene_load(kAquarium);
    nav.request_scene_load("  " + std::string(kMaze) + " ");  // a newer request wins
    // A plain request without a title gets the general one, although this scene has a title of its
    // own; the picture is still chosen from the scene.
    EXPECT_EQ(pending(), load(kMaze, "Chargement", "assets/ui/loading_screens/labyrinthe.png"));
}

TEST_F(NavigationTest, RefusedTargetsChangeNothing) {
    nav.request_scene_load("MiniGames/Nowhere/Nowhere", "Titre");
    nav.request_scene_load("   ");
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "NavigationContext: scene introuvable: MiniGames/Nowhere/Nowhere"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "NavigationContext: chemin de scene vide."));
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    EXPECT_EQ(pending(), load("", "", ""));
    EXPECT_TRUE(backend->changes.empty());
    // The refusal comes before the cache trim, so a mistyped path costs no cached pictures.
    EXPECT_TRUE(backend->trims.empty());

    // State set before the request stays.
    nav.open_minigame_from_scene("MiniGames/Nowhere/Nowhere", kTitle);
    // The origin is recorded before the target is looked up, so it remains after the refusal.
    EXPECT_EQ(nav.return_scene_path, kTitle);
}

TEST_F(NavigationTest, WithoutLoadingScreenTheChangeIsDirect) {
    // A request for the loading screen itself goes there directly; routing it through the loading
    // screen would leave it loading itself.
    nav.request_scene_load(kLoading);
    EXPECT_EQ(backend->changes, std::vector<std::string>{kLoading});
    backend->scenes.erase(kLoading);
    nav.request_scene_load(kAquarium, "Aquarium");
    EXPECT_EQ(backend->changes, (std::vector<std::string>{kLoading, kAquarium}));
    // Neither direct change leaves a pending load, as there is no loading screen waiting to take
    // one.
    EXPECT_EQ(pending(), load("", "", ""));
    EXPECT_EQ(backend->trims, (std::vector<int>{96, 96}));
}

TEST_F(NavigationTest, CachesAreTrimmedOnlyWhenTheServiceChangesScene) {
    nav.open_minigame_from_scene(kMaze, kTitle);
    EXPECT_EQ(backend->trims, std::vector<int>{96});
    // Taking the pending load is the loading screen's business; nothing is trimmed there.
    pending();
    nav.consume_worldmap_return();
    nav.clear();
    EXPECT_EQ(backend->trims, std::vector<int>{96});
    nav.request_scene_load("missing/Scene");
    EXPECT_EQ(backend->trims, std::vector<int>{96});
    // clear() has dropped the origin, so this goes to the fallback; it is still a change of scene
    // and trims a second time.
    nav.return_to_origin();
    EXPECT_EQ(backend->trims, (std::vector<int>{96, 96}));
}

TEST_F(NavigationTest, ReturnPointIsKeptForTheWorldAndDroppedElsewhere) {
    nav.open_minigame_from_worldmap(kAquarium, {1.0f, 2.0f, 3.0f}, 0.5);
    EXPECT_EQ(nav.return_scene_path, kWorld);
    EXPECT_TRUE(nav.has_return_player_position && nav.has_return_player_rotation);
    EXPECT_FLOAT_EQ(nav.return_player_position.y, 2.0f);
    EXPECT_DOUBLE_EQ(nav.return_player_rotation_y, 0.5);
    EXPECT_EQ(nav.return_button_text(), "Retour");

    nav.return_to_origin(kTitle);
    // The point outlives the return request, because the world map needs it once it has loaded;
    // consume_worldmap_return() is what ends it.
    EXPECT_TRUE(nav.has_return_player_position && nav.has_return_player_rotation);
    EXPECT_EQ(pending().get("path").as_string(), kWorld);
    nav.consume_worldmap_return();
    EXPECT_FALSE(nav.has_return_player_position || nav.has_return_player_rotation);

    nav.open_minigame_from_worldmap(kAquarium, {}, 0.0);
    nav.return_scene_path = kTitle;  // as if the world map were not the origin
    // The point is dropped because the target is not the world map, where alone it has a meaning.
    nav.return_to_origin();
    EXPECT_FALSE(nav.has_return_player_position || nav.has_return_player_rotation);

    nav.open_minigame_from_worldmap(kAquarium, {}, 0.0);
    // Opening from another scene replaces the origin and drops the point left by the opening
    // before it.
    nav.open_minigame_from_scene(kMaze, "scenes/app/menu/menu");
    EXPECT_FALSE(nav.has_return_player_position || nav.has_return_player_rotation);
    EXPECT_EQ(nav.return_button_text(), "Menu");
}

TEST_F(NavigationTest, ReturnWithoutOriginUsesTheFallbackAndWarns) {
    struct Case {
        const char* fallback;
        const char* target;
    } cases[] = {{"", kWorld}, {"   ", kWorld}, {" scenes/app/TitleScreen ", kTitle}};
    for (const auto& c : cases) {
        // The first two cases expect the same warning, so without clearing, the first could
        // satisfy the check of the second.
        log.clear();
        nav.return_to_origin(c.fallback);
        EXPECT_TRUE(log.contains(
            LogLevel::Warning,
            std::string("NavigationContext: aucune origine definie, retour de secours vers ") +
                c.target))
            << c.fallback;
        EXPECT_EQ(pending().get("path").as_string(), c.target);
    }
    // The fallback is used for the one return and is not recorded as an origin.
    EXPECT_TRUE(nav.return_scene_path.empty());
    EXPECT_EQ(nav.return_button_text(), "Menu");
}

// What comes back for each item is snapshot - present count - declared, and nothing if that is not
// above 0. With 3 fish in the snapshot, none left and 1 declared, 2 come back; with 5 declared, 3
// - 5 is below 0 and none do.
TEST_F(NavigationTest, GuardGivesBackExactlyTheUndeclaredLosses) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int64_t>> declared;
        engine::Dictionary after_game;  // the inventory when the mini-game returns
        engine::Dictionary expected;
    } cases[] = {
        {"three fish lost undeclared", {}, {{"ble", 2}}, {{"ble", 2}, {"poisson", 3}}},
        {"three fish declared", {{"poisson", 3}}, {{"ble", 2}}, {{"ble", 2}}},
        {"declared under an alias", {{" fish ", 2}, {"fish", 1}}, {{"ble", 2}}, {{"ble", 2}}},
        {"more declared than held", {{"poisson", 5}}, {{"ble", 2}}, {{"ble", 2}}},
        {"part declared", {{"poisson", 1}}, {{"ble", 2}}, {{"ble", 2}, {"poisson", 2}}},
        {"gains are kept",
         {},
         {{"poisson", 3}, {"ble", 2}, {"red_berry", 2}},
         {{"poisson", 3}, {"ble", 2}, {"red_berry", 2}}},
        {"never above the snapshot",
         {},
         {{"poisson", 1}, {"ble", 9}},
         {{"poisson", 3}, {"ble", 9}}},
        {"zero and negative declarations ignored",
         {{"poisson", 0}, {"poisson", -4}},
         {{"ble", 2}},
         {{"ble", 2}, {"poisson", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the opening, which copies these counts into the snapshot. The opening
        // also starts with no declarations; otherwise the 5 fish declared in one case would
        // swallow the 2 expected back in the next.
        backend->items = {{"poisson", 3}, {"ble", 2}};
        nav.open_minigame_from_worldmap(kAquarium, {}, 0.0);
        backend->items = c.after_game;
        // Declarations have to be made before the return, which settles the account and drops the
        // guard.
        for (const auto& [id, amount] : c.declared) nav.mark_inventory_item_consumed(id, amount);
        nav.return_to_origin();
        EXPECT_EQ(backend->items, c.expected);
        EXPECT_FALSE(nav.has_world_inventory_snapshot);
    }
}

TEST_F(NavigationTest, GuardRestoresOnceAndClearDropsIt) {
    backend->items = {{"poisson", 3}};
    nav.mark_inventory_item_consumed("poisson", 1);  // no guard: nothing recorded
    EXPECT_TRUE(nav.world_inventory_consumed.empty());

    nav.open_minigame_from_worldmap(kAquarium, {}, 0.0);
    backend->items = {};
    nav.return_to_origin();
    backend->items = {};
    // The inventory was emptied again, so a guard still in place would add three more fish here.
    nav.return_to_origin();  // the guard is gone after the first return
    EXPECT_EQ(backend->additions, std::vector<std::string>{"poisson+3"});

    nav.open_minigame_from_worldmap(kAquarium, {}, 0.0);
    // A mini-game opened from the world that passes through another screen keeps its guard.
    nav.open_minigame_from_scene(kMaze, kWorld);
    nav.request_scene_load(kTitle);
    // The inventory was empty at this opening, and the flag is set all the same: the flag, not the
    // contents of the snapshot, says whether the guard is on.
    EXPECT_TRUE(nav.has_world_inventory_snapshot);
    nav.clear();
    EXPECT_FALSE(nav.has_world_inventory_snapshot);
    nav.return_to_origin();
    EXPECT_EQ(backend->additions.size(), 1u);
    // clear() drops the origin along with the guard, and the return by fallback does not set a new
    // one.
    EXPECT_TRUE(nav.return_scene_path.empty());
}

TEST_F(NavigationTest, RestoreRunsEvenWhenTheReturnTargetIsMissingAndSurvivesRefusals) {
    backend->items = {{"poisson", 2}, {"ble", 1}};
    nav.open_minigame_from_worldmap(kAquarium, {}, 0.0);
    backend->items = {};
    backend->scenes.erase(kWorld);
    backend->refuse_additions = true;  // a failed save leaves the item short; the rest goes on
    // Giving items back does not depend on the scene change, so it is tried although the world map
    // cannot be found.
    nav.return_to_origin();
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "NavigationContext: scene introuvable: " + std::string(kWorld)));
    // The guard ends even though the additions were refused; they are not tried again at a later
    // return.
    EXPECT_FALSE(nav.has_world_inventory_snapshot);
    EXPECT_TRUE(backend->items.empty());
}

TEST_F(NavigationTest, HandEditedSnapshotCountsAreSafe) {
    // Sets the fields directly, without an opening, to bring in values that the inventory would
    // not produce.
    nav.has_world_inventory_snapshot = true;
    // The inventory is empty, so each count looks lost in full. 2.9 is cut down to 2; a negative
    // count, a blank id and a text are skipped.
    nav.world_inventory_snapshot = {
        {"poisson", 2.9}, {"ble", -4.0}, {"  ", 3}, {"bois", 1e300}, {"oeuf", "three"}};
    nav.mark_inventory_item_consumed("bois", INT64_MAX);
    // In plain signed arithmetic this second addition would be undefined behaviour. 1e300 does not
    // fit an int64_t either, and the declared amount covers it, so no bois comes back.
    nav.mark_inventory_item_consumed("bois", INT64_MAX);  // saturates instead of overflowing
    nav.return_to_origin();
    EXPECT_EQ(backend->items, (engine::Dictionary{{"poisson", 2}}));
}

TEST_F(NavigationTest, LoadingTitlesFollowTheBaseNameAndTheLanguage) {
    using N = NavigationContext;
    // Outside a tree the fallbacks of the table speak.
    EXPECT_EQ(nav.loading_label_for_scene(kWorld), "Le monde");
    // Only the last part of the path counts for the title, without its ending and whatever its
    // case.
    EXPECT_EQ(nav.loading_label_for_scene("other/place/MAZEGAME.scene"), "Labyrinthe");
    EXPECT_EQ(nav.loading_label_for_scene("MiniGames/FunDictaphone/FunDictaphone"), "Dictaphone");
    EXPECT_EQ(nav.loading_label_for_scene("scenes/legacy/screens/Moulin"), "Chargement");
    EXPECT_EQ(N::loading_background_for_scene(" scenes/legacy/screens/Moulin "),
              "assets/ui/loading_screens/moulin.png");
    // The picture depends on the whole trimmed path, unlike the title: the same base name in
    // another folder finds none.
    EXPECT_EQ(N::loading_background_for_scene("other/place/MazeGame"), "");

    pelko_test::ScopedTempFiles files;
    engine::SceneTree tree;
    auto* loc = tree.get_root()->add_new_child<pelko::PelkoLocalization>();
    // Shares the backend with nav, so the difference in titles comes only from being in the tree
    // with the localization service.
    auto* in_tree = tree.get_root()->add_new_child<NavigationContext>(backend);
    EXPECT_EQ(in_tree->loading_label_for_scene(kWorld), "Monde");  // the table wins
    EXPECT_EQ(nav.loading_label_for_scene(kWorld), "Le monde");    // still no service out there
    // Titles are looked up when they are asked for, so the existing service follows the new
    // language without being rebuilt.
    loc->set_locale("sq");
    struct Case {
        const char* scene;
        const char* title;
    } cases[] = {
        {kWorld, "Bota"},
        {kTitle, "Kreu"},
        {"MiniGames/Dessiner/Dessiner", "Vizato"},
        {"MiniGames/Counting/CountingGame", "Numëro"},
        {"MiniGames/FunDictaphone/FunDictaphone", "Dictaphone"},
        {"MiniGames/Unknown/Unknown", "Duke u ngarkuar"},
    };
    for (const auto& c : cases) EXPECT_EQ(in_tree->loading_label_for_scene(c.scene), c.title);
    in_tree->open_minigame_from_worldmap(kAquarium, {}, 0.0);
    EXPECT_EQ(in_tree->return_button_text(), "Kthehu");
    in_tree->request_scene_load(kMaze, "  ");
    // A blank title counts as none and gives the general one in the current language.
    EXPECT_EQ(in_tree->consume_pending_scene_load().get("label").as_string(), "Duke u ngarkuar");
}

TEST(DefaultNavigationBackend, FindsScenesInTheResourceFolderAndHandsChangesToTheHook) {
    pelko_test::ScopedTempFiles files;
    files.put(files.res("scenes/app/LoadingScreen.scene"), "{}");
    files.put(files.res("MiniGames/Maze/MazeGame.scene"), "{}");
    files.fs().make_dirs(files.res("scenes/world/WorldMap.scene"));  // a folder is no scene
    // A short path is trimmed and completed at both ends; a full one is left as it is.
    EXPECT_EQ(pelko::scene_file_path(" scenes/app/TitleScreen "),
              "res://scenes/app/TitleScreen.scene");
    EXPECT_EQ(pelko::scene_file_path("res://a/B.scene"), "res://a/B.scene");

    auto backend = std::make_shared<pelko::DefaultNavigationBackend>();
    std::vector<std::string> changes;
    backend->change_scene_hook = [&](const std::string& p) { changes.push_back(p); };
    NavigationContext nav(backend);
    LogCapture log;
    // The title screen has no file here, yet the opening logs no error: the origin is only
    // recorded, and it is the target that must exist.
    nav.open_minigame_from_scene(kMaze, kTitle);
    nav.request_scene_load(kWorld);
    nav.request_scene_load("../../etc/passwd");
    EXPECT_EQ(changes, std::vector<std::string>{kLoading});
    // One error for the folder that bears a scene's name and one for the path that leads out of
    // the resource folder; neither reaches the hook.
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

TEST(NavigationService, IsANodeFoundByNameUnderTheRoot) {
    engine::SceneTree tree;
    // Looking up a service does not create it; without a node of that name the result is null.
    EXPECT_EQ(tree.service<NavigationContext>(NavigationContext::SERVICE_NAME), nullptr);
    auto* nav = tree.get_root()->add_new_child<NavigationContext>();
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->get_name(), "NavigationContext");
    engine::Node* screen = tree.get_root()->add_new_child<engine::Node>("Screen");
    // The lookup works from another node in the tree, not just from the tree itself.
    EXPECT_EQ(screen->service<NavigationContext>("NavigationContext"), nav);
    // The name matches but the type does not, so the result is null and not a pointer of the wrong
    // type.
    EXPECT_EQ(screen->service<pelko::PelkoLocalization>("NavigationContext"), nullptr);
}
