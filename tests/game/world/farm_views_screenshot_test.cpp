// The farm in a real window for a person to look at, written under the build folder's
// screenshots/: by day from behind the avatar and from a raised view, at night with the lamps
// lit, and with the prompt of a portal the avatar stands in. Skipped without a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/world3d/nodes/spring_arm3d.h"
#include "game/core/day_cycle_manager.h"
#include "game/world/loupiotte.h"
#include "game/world/world_map.h"
#include "game/world/world_portal.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using engine::Vector3;

struct FarmViews : ScreenshotTest {};

struct World {
    Shot shot;
    pelko::WorldMap* map = nullptr;
    pelko::DayCycleManager* clock = nullptr;
    explicit World(Vector2 size) : shot(size, "") {
        if (!shot.ok()) return;
        shot.tree().change_scene_to_file(pelko::scene_paths::WORLD_MAP);
        shot.frames(2);
        map = dynamic_cast<pelko::WorldMap*>(shot.tree().get_current_scene());
        clock = shot.tree().service<pelko::DayCycleManager>(pelko::DayCycleManager::SERVICE_NAME);
        if (clock) clock->advance_worldmap_time(0.3 * clock->settings.day_length_seconds);
    }
    bool ok() const { return map && clock; }
    // The avatar at `at` facing north, the camera settled behind it.
    void stand(Vector3 at, int frames = 60) {
        map->avatar()->set_global_position(at);
        map->avatar()->set_rotation({0, engine::PI, 0});
        shot.frames(frames);
    }
    engine::SpringArm3D* arm() {
        return dynamic_cast<engine::SpringArm3D*>(map->find_child("CameraArm"));
    }
};

std::string tag_of(Vector2 size) {
    return std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
}

TEST_F(FarmViews, ByDayFromTheAvatarAndFromAboveAtNightAndWithAPrompt) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    for (Vector2 size : {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280)}) {
        const std::string tag = tag_of(size);
        SCOPED_TRACE(tag);
        World w(size);
        ASSERT_TRUE(w.ok());
        w.stand({0, 0, 0});
        EXPECT_FALSE(w.shot.capture("screenshots/farm_day_" + tag + ".png").is_empty());

        // At the book kiosk's portal: its prompt shows the picture book's name.
        auto* kiosk = dynamic_cast<pelko::WorldPortal*>(w.map->find_child("DiscoverPortal"));
        ASSERT_TRUE(kiosk);
        w.stand(kiosk->get_global_position() + Vector3(0, 0, 0.3));
        EXPECT_EQ(w.map->active_portal(), kiosk);
        EXPECT_FALSE(w.shot.capture("screenshots/farm_prompt_" + tag + ".png").is_empty());

        // From above the farmyard: the arm lengthened and tipped down.
        ASSERT_TRUE(w.arm());
        w.stand({0, 0, 8});
        w.arm()->set_length(34.0);
        w.arm()->set_rotation({engine::deg_to_rad(-52.0), 0, 0});
        w.shot.frames(30);
        EXPECT_FALSE(w.shot.capture("screenshots/farm_raised_" + tag + ".png").is_empty());

        // At night, in the farmyard with the lamps lit.
        w.arm()->set_length(8.0);
        w.arm()->set_rotation({engine::deg_to_rad(-26.0), 0, 0});
        w.clock->advance_worldmap_time(w.clock->settings.day_length_seconds);
        w.stand({-6, 0, 11.5}, 90);
        auto* lamp = dynamic_cast<pelko::Loupiotte*>(w.map->find_child("DoorLamp"));
        ASSERT_TRUE(lamp);
        EXPECT_TRUE(lamp->is_lit());
        EXPECT_FALSE(w.shot.capture("screenshots/farm_night_" + tag + ".png").is_empty());
    }
}

// More views at one size, for looking over the whole farm place by place.
TEST_F(FarmViews, EachPlaceFromBehindTheAvatar) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    World w({1280, 720});
    ASSERT_TRUE(w.ok());
    const struct {
        const char* name;
        Vector3 at;
    } places[] = {
        {"house", {-15, 0, 14}},   {"bakery", {-4, 0, 3.9}},   {"barn", {12, 0, 17}},
        {"mill", {18.2, 0, 20.2}}, {"dock", {-6, 0, -17}},     {"easel", {13, 0, 9}},
        {"pen", {14, 0, 3}},       {"field", {2, 0, 20.6}},    {"orchard", {-20, 0, 20.2}},
        {"wood", {18, 0, -11}},    {"signposts", {0, 0, -19}}, {"patch", {-19, 0, 3}}};
    for (const auto& p : places) {
        w.stand(p.at);
        EXPECT_FALSE(
            w.shot.capture(std::string("screenshots/farm_place_") + p.name + ".png").is_empty());
    }
}

}  // namespace
}  // namespace pelko_test
