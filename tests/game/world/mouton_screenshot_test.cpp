// The sheep in the world and its dialogue open, in a real window (Xvfb in CI), written under the
// build folder's screenshots/ for a person to look at. Skipped without a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/day_cycle_manager.h"
#include "game/world/dialogue_panel.h"
#include "game/world/mouton.h"
#include "game/world/world_map.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector3;

using MoutonScreenshot = ScreenshotTest;

TEST_F(MoutonScreenshot, TheSheepsDialogue) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    const Vector3 sheep_at{-6, 0, 2};
    for (Vector2 size : pelko_test::sizes_for_this_run({Vector2(1280, 720), Vector2(800, 1280)})) {
        const std::string tag = size_tag(size);
        SCOPED_TRACE(tag);
        Shot shot(size, "");
        ASSERT_TRUE(shot.ok());
        auto world_scene = engine::SceneLoader::load(pelko::scene_paths::WORLD_MAP);
        auto sheep_scene = engine::SceneLoader::load(pelko::scene_paths::MOUTON);
        ASSERT_TRUE(world_scene && sheep_scene);
        std::unique_ptr<engine::Node> root = world_scene->instantiate();
        std::unique_ptr<engine::Node> sheep = sheep_scene->instantiate();
        auto* body = dynamic_cast<engine::Node3D*>(sheep.get());
        ASSERT_TRUE(body);
        body->set_position(sheep_at);
        body->set_rotation({0, 0.6, 0});  // its face turned toward the camera
        root->add_child(std::move(sheep));
        shot.tree().change_scene_to_node(std::move(root));
        shot.frames(2);
        auto* w = dynamic_cast<pelko::WorldMap*>(shot.tree().get_current_scene());
        ASSERT_TRUE(w);
        auto* clock =
            shot.tree().service<pelko::DayCycleManager>(pelko::DayCycleManager::SERVICE_NAME);
        ASSERT_TRUE(clock);
        clock->advance_worldmap_time(0.3 * clock->settings.day_length_seconds);
        // Beside the sheep, looking at it past the avatar's shoulder.
        w->avatar()->set_global_position(sheep_at + Vector3(1.3, 0, 1.6));
        shot.frames(60);
        ASSERT_TRUE(w->talk_button()->is_visible_in_tree());
        shot.capture("screenshots/world_sheep_talk_" + tag + ".png");
        w->press_talk_button();
        shot.frames(20);
        pelko::DialoguePanel* panel = w->dialogue_panel();
        ASSERT_TRUE(panel && panel->is_visible_in_tree());
        EXPECT_EQ(panel->name_label()->get_text(), "Mouton");
        const engine::Image img = shot.capture("screenshots/world_sheep_dialogue_" + tag + ".png");
        ASSERT_FALSE(img.is_empty());
        // The play button is drawn where the panel put it, inside the window.
        const engine::Rect2 play = panel->play_button()->get_global_rect();
        EXPECT_GE(play.position.x, 0.0);
        EXPECT_LE(play.position.x + play.size.x, size.x);
        EXPECT_LE(play.position.y + play.size.y, size.y);
    }
}

}  // namespace
}  // namespace pelko_test
