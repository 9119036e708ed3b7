// Pelko and the oven in a real window, written under the build folder's screenshots/ for a
// person to look at: the bakery from the start and at its door, the chick behind a gate arch
// and beside the house (where roofs and walls used to hide her), a sign close up, and the
// world at a wide, a tall and a small window. Skipped without a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/spring_arm3d.h"
#include "game/core/day_cycle_manager.h"
#include "game/world/world_map.h"
#include "game/world/world_portal.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector3;

struct WorldSightShots : ScreenshotTest {};

struct SightWorld {
    Shot shot;
    pelko::WorldMap* map = nullptr;
    explicit SightWorld(Vector2 size) : shot(size, "") {
        if (!shot.ok()) return;
        shot.tree().change_scene_to_file(pelko::scene_paths::WORLD_MAP);
        shot.frames(2);
        map = dynamic_cast<pelko::WorldMap*>(shot.tree().get_current_scene());
        auto* clock =
            shot.tree().service<pelko::DayCycleManager>(pelko::DayCycleManager::SERVICE_NAME);
        if (clock) clock->advance_worldmap_time(0.3 * clock->settings.day_length_seconds);
    }
    // Pelko at `at` facing the camera, the rig and what it fades settled.
    void stand(Vector3 at) {
        map->avatar()->set_global_position(at);
        map->avatar()->set_rotation({0, 0, 0});
        shot.frames(70);
    }
    // The share of the chick's screen box drawn in her own yellows.
    double chick_share(const engine::Image& img) const {
        const engine::Camera3D& cam = *map->camera();
        const Vector3 at = map->avatar()->get_global_position();
        double lx = 1e18, ly = 1e18, hx = -1e18, hy = -1e18;
        for (double x : {-0.3, 0.3})
            for (double y : {0.2, 1.2})
                for (double z : {-0.3, 0.3}) {
                    const Vector2 p = cam.unproject_position(at + Vector3(x, y, z));
                    lx = std::min(lx, p.x), ly = std::min(ly, p.y);
                    hx = std::max(hx, p.x), hy = std::max(hy, p.y);
                }
        int inside = 0, yellow = 0;
        for (int y = std::max(0, int(ly)); y < std::min(img.height(), int(hy)); ++y)
            for (int x = std::max(0, int(lx)); x < std::min(img.width(), int(hx)); ++x) {
                const engine::Color c = img.get_pixel(x, y);
                ++inside;
                if (c.r > 0.75 && c.g > 0.6 && c.b < 0.55 && c.r - c.b > 0.35) ++yellow;
            }
        return inside ? double(yellow) / inside : 0.0;
    }
};

std::string shot_path(const std::string& name) {
    return "screenshots/sight_" + name + ".png";
}

TEST_F(WorldSightShots, ThePelkoAndTheOvenAChildSees) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    SightWorld w({1280, 720});
    ASSERT_TRUE(w.map);
    const Vector3 start = w.map->avatar()->get_global_position();
    auto* oven = dynamic_cast<pelko::WorldPortal*>(w.map->find_child("OvenPortal"));
    ASSERT_TRUE(oven);
    const struct {
        const char* name;
        Vector3 at;
    } places[] = {{"bakery_from_start", start},
                  {"bakery_door", oven->return_pose().position},
                  // Past the camera's arch, its roof and sign between her and the camera.
                  {"gate_arch", {10.2, 0, -10.2}},
                  // North of the house, its walls and roof between her and the camera.
                  {"beside_house", {-18, 0, 5.6}}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        w.stand(p.at);
        const engine::Image img = w.shot.capture(shot_path(p.name));
        ASSERT_FALSE(img.is_empty());
        EXPECT_GT(w.chick_share(img), 0.25) << "the chick is not plainly in sight";
    }

    // The bakery's sign close up: the arm drawn in and tipped up, and the sign's part of the
    // frame cut out; its clear margin shows the board behind, not black.
    auto* arm = dynamic_cast<engine::SpringArm3D*>(w.map->find_child("CameraArm"));
    ASSERT_TRUE(arm);
    arm->set_length(2.5);
    arm->set_rotation({engine::deg_to_rad(8.0), 0, 0});
    w.stand({-4, 0, 2.2});
    const engine::Image near_sign = w.shot.capture(shot_path("sign_near"));
    ASSERT_FALSE(near_sign.is_empty());
    auto* sign = dynamic_cast<engine::MeshInstance3D*>(
        w.map->find_child("Bakery")->find_child("SignPicture", false));
    ASSERT_TRUE(sign);
    double lx = 1e18, ly = 1e18, hx = -1e18, hy = -1e18;
    for (double x : {-0.7, 0.7})
        for (double y : {-0.55, 0.55}) {
            const Vector2 p =
                w.map->camera()->unproject_position(sign->get_global_transform().xform({x, y, 0}));
            lx = std::min(lx, p.x), ly = std::min(ly, p.y);
            hx = std::max(hx, p.x), hy = std::max(hy, p.y);
        }
    const engine::Rect2i box{int(lx), int(ly), int(hx - lx), int(hy - ly)};
    ASSERT_EQ(near_sign.rect().intersection(box), box) << "the sign is out of the frame";
    engine::save_png(near_sign.get_region(box),
                     std::string(PELKO_BINARY_DIR) + "/" + shot_path("sign_close"));
}

TEST_F(WorldSightShots, TheWorldAtAWideATallAndASmallWindow) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    for (Vector2 size : {Vector2(1280, 720), Vector2(800, 1280), Vector2(360, 640)}) {
        const std::string tag = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        SCOPED_TRACE(tag);
        SightWorld w(size);
        ASSERT_TRUE(w.map);
        w.stand(w.map->avatar()->get_global_position());
        const engine::Image img = w.shot.capture(shot_path("world_" + tag));
        ASSERT_FALSE(img.is_empty());
        EXPECT_GT(w.chick_share(img), 0.25);
    }
}

}  // namespace
}  // namespace pelko_test
