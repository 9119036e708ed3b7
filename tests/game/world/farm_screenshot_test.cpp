// The games garden in a real window with the prompt of the arch the avatar stands in, written
// under the build folder's screenshots/ for a person to look at. Skipped without a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/day_cycle_manager.h"
#include "game/world/loupiotte.h"
#include "game/world/world_map.h"
#include "game/world/world_portal.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;

struct FarmScreenshot : ScreenshotTest {};

void capture_ok(Shot& shot, const std::string& name) {
    EXPECT_FALSE(shot.capture(name).is_empty()) << name;
}

TEST_F(FarmScreenshot, TheGamesGardenWithAPrompt) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    for (Vector2 size : pelko_test::sizes_for_this_run({Vector2(1280, 720), Vector2(800, 1280)})) {
        const std::string tag = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        SCOPED_TRACE(tag);
        Shot shot(size, "");
        ASSERT_TRUE(shot.ok());
        shot.tree().change_scene_to_file(pelko::scene_paths::WORLD_MAP);
        shot.frames(2);
        auto* w = dynamic_cast<pelko::WorldMap*>(shot.tree().get_current_scene());
        ASSERT_TRUE(w);
        auto* clock =
            shot.tree().service<pelko::DayCycleManager>(pelko::DayCycleManager::SERVICE_NAME);
        ASSERT_TRUE(clock);
        clock->advance_worldmap_time(0.3 * clock->settings.day_length_seconds);
        auto* arch = dynamic_cast<pelko::WorldPortal*>(w->find_child("PuzzlePortal"));
        ASSERT_TRUE(arch);
        // Standing in the arch, a little towards its front.
        w->avatar()->set_global_position(arch->get_global_position() + engine::Vector3(0, 0, 0.4));
        shot.frames(90);
        ASSERT_EQ(w->active_portal(), arch);
        EXPECT_EQ(w->interaction_prompt()->current_label(), "Puzzle");
        const engine::Image img = shot.capture("screenshots/world_games_garden_" + tag + ".png");
        ASSERT_FALSE(img.is_empty());
        // The prompt's orange button where the world put it.
        const engine::Rect2 r = w->interaction_prompt()->get_global_rect();
        const engine::Color c = img.get_pixel(int(r.position.x + 10), int(r.center().y));
        EXPECT_GT(c.r, 0.9);
        EXPECT_LT(c.b, 0.5);

        // At night the garden's lamps are lit.
        clock->advance_worldmap_time(clock->settings.day_length_seconds);
        shot.frames(30);
        auto* lamp = dynamic_cast<pelko::Loupiotte*>(w->find_child("GardenLampWest"));
        ASSERT_TRUE(lamp);
        EXPECT_TRUE(lamp->is_lit());
        capture_ok(shot, "screenshots/world_games_garden_night_" + tag + ".png");
    }
}

}  // namespace
}  // namespace pelko_test
