// From a place portal in the world to a biome screen and back: the portal hands the biome's
// scene to the navigation service with the avatar's pose, and the screen's back button returns
// to the world, where the avatar stands again at the portal's return point.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/world3d/nodes/collision_shape3d.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "game/core/scene_paths.h"
#include "game/world/biome_scene.h"
#include "game/world/world_portal.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector3;

TEST_F(WorldFixture, APlacePortalOpensEachBiomeAndItsBackButtonReturnsToThePortal) {
    add_services();
    for (const char* biome : pelko::scene_paths::BIOMES) {
        SCOPED_TRACE(biome);
        engine::WeakRef<pelko::PlacePortal> portal;
        ASSERT_TRUE(open_world({1280, 720}, [&](engine::Node& root) {
            auto* p = root.add_new_child<pelko::PlacePortal>();
            p->set_name("BiomeSign");
            p->add_new_child<engine::CollisionShape3D>("Shape")->set_shape(
                engine::Shape3D::box({2, 2, 2}));
            auto* back = p->add_new_child<engine::Marker3D>("ReturnPoint");
            back->set_position({0, 0, 3});
            p->set_position({-8, 0, -8});
            p->settings.target_scene_path = biome;
            p->settings.button_label = "Biome";
            portal = p;
        }));
        frames(3);
        avatar()->set_global_position(portal.get()->get_global_position());
        frames(3);
        ASSERT_EQ(world()->active_portal(), portal.get());
        world()->press_interaction_prompt();
        EXPECT_EQ(nav->pending_scene_path, biome);
        ASSERT_TRUE(nav->has_return_player_position);
        EXPECT_NEAR(nav->return_player_position.distance_to({-8, 0, -5}), 0.0, 1e-6);

        // The loading screen would now open the biome: the real scene, with its pictures.
        nav->consume_pending_scene_load();
        ASSERT_TRUE(gui.tree.change_scene_to_file(biome));
        frames(2);
        auto* screen = dynamic_cast<pelko::BiomeScene*>(gui.tree.get_current_scene());
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->placed_animals().empty());
        gui.layout();
        const engine::Rect2 b = screen->back_button()->get_global_rect();
        gui.tap(b.position + b.size / 2.0);
        EXPECT_EQ(nav->pending_scene_path, pelko::scene_paths::WORLD_MAP);

        // The world again: the avatar at the portal's return point, facing away from it.
        nav->consume_pending_scene_load();
        ASSERT_TRUE(open_world());
        frames(2);
        EXPECT_NEAR(avatar()->get_global_position().x, -8, 1e-6);
        EXPECT_NEAR(avatar()->get_global_position().z, -5, 1e-6);
        EXPECT_FALSE(nav->has_return_player_position);
    }
}

}  // namespace
}  // namespace pelko_test
