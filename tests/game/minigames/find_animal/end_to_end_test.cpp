// The whole way with the shipped resources: the home screen's card, the loading screen, a
// synthetic touch on the target at its screen position, the save file, and back home through
// the loading screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "game/app/loading_screen.h"
#include "game/app/node_types.h"
#include "game/app/title_screen.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/find_animal/find_animal_game.h"
#include "support/scene_wait.h"
#include "tests/engine/gui/gui_fixture.h"
#include "tests/support/temp_folder.h"

namespace pelko_test {
namespace {

// Members are destroyed in reverse order, so the scene tree goes while the file system is still in
// place, and the temporary folder goes last.
struct EndToEnd : ::testing::Test {
    TempFolder folder;
    // Resources come from the build folder, while saves land in the temporary one.
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    GuiFixture gui;

    EndToEnd() {
        // These caches outlive a single test, so they are emptied before anything is loaded. The
        // node types must be registered before a scene is instantiated.
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::AnimalGameplayDatabase::reset_process_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        gui.add<pelko::PelkoLocalization>();
        gui.add<pelko::NavigationContext>();
    }
    ~EndToEnd() override { pelko::PelkoTextureCache::clear(); }

    template <class T>
    T* wait_for_scene() {
        // The qualified name is needed because this member hides the free function of the same
        // name.
        return pelko_test::wait_for_scene<T>(gui.tree, [&] { gui.frame(); });
    }
    void tap_control(engine::Control* c) {
        // A failed ASSERT leaves only this helper; the test itself carries on.
        ASSERT_TRUE(c);
        // The rectangle is read after a layout pass, so the tap hits the control's current centre.
        gui.layout();
        const engine::Rect2 r = c->get_global_rect();
        gui.tap(r.position + r.size * 0.5);
    }
};

TEST_F(EndToEnd, HomeCardLoadingTapOnTheTargetSaveAndBackHome) {
    auto packed = engine::SceneLoader::load("scenes/app/TitleScreen");
    ASSERT_TRUE(packed);
    gui.tree.change_scene_to_node(packed->instantiate());
    gui.frame();
    auto* home = dynamic_cast<pelko::TitleScreen*>(gui.tree.get_current_scene());
    ASSERT_TRUE(home);
    tap_control(dynamic_cast<engine::Control*>(home->find_child("BtnFindAnimal")));
    // The loading screen has to be seen first, which proves that the card does not jump straight
    // to the game.
    ASSERT_TRUE(wait_for_scene<pelko::LoadingScreen>());
    auto* game = wait_for_scene<pelko::find_animal::FindAnimalGame>();
    ASSERT_TRUE(game);
    gui.frame();

    const std::string target = game->current_target_id();
    ASSERT_FALSE(target.empty());
    ASSERT_GE(game->spots().size(), 12u);
    // Where the target is drawn now: its node's position on screen.
    const engine::Vector2 at = game->target_spot()->get_global_transform_with_canvas().origin;
    // No frame runs between reading the position and tapping, since a moving target would
    // otherwise have left the point.
    gui.tap(at);
    EXPECT_TRUE(game->input_locked());
    EXPECT_EQ(game->feedback_text(), "Bravo !");

    const std::string text = TempFolder::get(folder.user("savegame.json"));
    // With exceptions off, unreadable text gives a value that is not an object, and the next check
    // prints it.
    const nlohmann::json save = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(save.is_object()) << text;
    EXPECT_TRUE(save["animal_collection"]["encountered"].contains(target)) << text;
    EXPECT_EQ(save["encyclopedia_pages"]["unlocked"][target], true) << text;

    // The lock after the right tap does not cover the back button.
    tap_control(game->back_button());
    ASSERT_TRUE(wait_for_scene<pelko::LoadingScreen>());
    EXPECT_TRUE(wait_for_scene<pelko::TitleScreen>());
}

}  // namespace
}  // namespace pelko_test
