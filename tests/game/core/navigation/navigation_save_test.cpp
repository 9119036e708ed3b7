// The navigation service over its default backend: a real save file and the real picture caches
// in a private resource and user folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/player_inventory.h"
#include "game/core/save_game.h"
#include "game/data/animal_gameplay_database.h"
#include "support/temp_folder.h"

using pelko::NavigationContext;
using pelko::PlayerInventory;
using pelko::SaveGame;

namespace {

// Order matters among the members: nav is built from backend, so backend must be declared first,
// and the temporary folder comes before both and outlives them.
class NavigationSaveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Placing poisson_clown in the aquatic group is what makes that id count as fish when it
        // is declared as consumed.
        files.put(files.res("data/animals/animal_gameplay_data.json"),
                  R"({"animals":[{"id":"poisson_clown","group":"aquatic"}]})");
        // A request for a scene without a file is refused, so the files must exist; empty contents
        // will do because the hook takes the place of the real change.
        for (const char* scene : {"scenes/app/LoadingScreen", "scenes/world/WorldMap",
                                  "scenes/app/TitleScreen", "MiniGames/Aquarium/Aquarium"})
            files.put(files.res(std::string(scene) + ".scene"), "{}");
        // These caches belong to the process, not to the test, so they are emptied before and
        // after each test to keep data from another folder out.
        pelko::AnimalGameplayDatabase::reset_process_cache();
        pelko::PelkoTextureCache::clear();
        backend->change_scene_hook = [this](const std::string& p) { changes.push_back(p); };
    }
    void TearDown() override {
        pelko::AnimalGameplayDatabase::reset_process_cache();
        pelko::PelkoTextureCache::clear();
    }

    pelko_test::ScopedTempFiles files;
    engine::LogCapture log;
    std::shared_ptr<pelko::DefaultNavigationBackend> backend =
        std::make_shared<pelko::DefaultNavigationBackend>();
    NavigationContext nav{backend};
    std::vector<std::string> changes;
};

}  // namespace

TEST_F(NavigationSaveTest, UndeclaredWorldLossesComeBackIntoTheSaveFile) {
    ASSERT_TRUE(PlayerInventory::add_item("fish", 3));
    ASSERT_TRUE(PlayerInventory::add_item("wheat", 2));
    ASSERT_TRUE(PlayerInventory::add_item("lait", 1));
    // Opening from the world map takes the snapshot, so the items must be in the inventory before
    // this call.
    nav.open_minigame_from_worldmap("MiniGames/Aquarium/Aquarium", {4.0f, 0.0f, -2.0f}, 1.5);
    // The snapshot uses the ids of the save: fish became poisson and wheat became ble.
    EXPECT_EQ(nav.world_inventory_snapshot,
              (engine::Dictionary{{"poisson", 3}, {"ble", 2}, {"lait", 1}}));

    // The mini-game spends three fish and the milk, declares only two fish (under an animal id
    // that counts as fish), and finds two berries.
    ASSERT_TRUE(PlayerInventory::remove_item("poisson", 3));
    ASSERT_TRUE(PlayerInventory::remove_item("lait", 1));
    ASSERT_TRUE(PlayerInventory::add_item("red_berry", 2));
    nav.mark_inventory_item_consumed("poisson_clown", 2);

    // The title screen is only a fallback; the recorded world map is used instead.
    nav.return_to_origin("scenes/app/TitleScreen");
    // Lost minus declared comes back: poisson 3 - 2 = 1 and lait 1 - 0 = 1. ble lost nothing, and
    // the berries found stay.
    EXPECT_EQ(SaveGame::get_inventory(),
              (engine::Dictionary{{"poisson", 1}, {"ble", 2}, {"lait", 1}, {"red_berry", 2}}));
    EXPECT_EQ(nav.consume_pending_scene_load().get("path").as_string(), "scenes/world/WorldMap");
    EXPECT_TRUE(nav.has_return_player_position);
    // One change for the opening and one for the return, both to the loading screen; the real
    // target is handed over as the pending load.
    EXPECT_EQ(changes,
              (std::vector<std::string>{"scenes/app/LoadingScreen", "scenes/app/LoadingScreen"}));
}

TEST_F(NavigationSaveTest, PictureCachesAreCutTo96OnlyByTheServicesOwnChanges) {
    // A picture that is not found takes up a cache entry too, so no image files are needed to fill
    // the cache.
    for (int i = 0; i < 120; ++i)
        pelko::PelkoTextureCache::texture("assets/missing/" + std::to_string(i) + ".png");
    // The count is read and not assumed to be 120; the test needs only that it is above the limit
    // of 96.
    const int before = pelko::PelkoTextureCache::cached_count();
    ASSERT_GT(before, 96);

    nav.request_scene_load("scenes/nowhere/Scene");  // refused: nothing trimmed
    nav.consume_pending_scene_load();
    EXPECT_EQ(pelko::PelkoTextureCache::cached_count(), before);

    nav.request_scene_load("MiniGames/Aquarium/Aquarium");
    EXPECT_EQ(pelko::PelkoTextureCache::cached_count(), 96);
    // The most recent pictures are the ones kept.
    EXPECT_TRUE(pelko::PelkoTextureCache::is_cached("assets/missing/119.png"));
    // The oldest go first: with one entry for each name, 120 - 96 = 24 are dropped, numbers 0 to
    // 23.
    EXPECT_FALSE(pelko::PelkoTextureCache::is_cached("assets/missing/0.png"));
}

TEST_F(NavigationSaveTest, WithoutATreeTheChangeIsReportedNotFaked) {
    // nav is not in a tree either, so there is nothing left that could carry out the change; it
    // must log an error and not pass for done.
    backend->change_scene_hook = nullptr;
    nav.request_scene_load("MiniGames/Aquarium/Aquarium");
    EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                             "NavigationContext: aucun chargeur de scene pour "
                             "scenes/app/LoadingScreen"));
}

TEST_F(NavigationSaveTest, WithoutAHookTheServicesOwnTreeSwitchesToTheSceneFile) {
    // Replaces the empty file from SetUp, because here the scene is really loaded and is
    // recognised by its root's name.
    files.put(files.res("scenes/app/LoadingScreen.scene"), R"({"name": "LoadingScreen"})");
    backend->change_scene_hook = nullptr;
    engine::SceneTree tree;
    auto* service = tree.get_root()->add_new_child<NavigationContext>();
    ASSERT_NE(service, nullptr);
    engine::SceneTree newer;  // made later, and not the service's tree
    service->open_minigame_from_scene("MiniGames/Aquarium/Aquarium", "scenes/app/TitleScreen");
    // Both trees get a frame before the check, so a change sent to the wrong one would have had
    // time to appear.
    tree.step(0.0);
    newer.step(0.0);
    EXPECT_EQ(newer.get_current_scene(), nullptr);
    ASSERT_NE(tree.get_current_scene(), nullptr);
    EXPECT_EQ(tree.get_current_scene()->get_name(), "LoadingScreen");
    // The target waits in the service across the change, ready for the loading screen to take.
    EXPECT_EQ(service->consume_pending_scene_load().get("path").as_string(),
              "MiniGames/Aquarium/Aquarium");
    EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
}
