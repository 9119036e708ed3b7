// The shipped farm: its games garden checked over every arch, and the avatar walking into one
// arch and opening its mini-game by the prompt, on the real world scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/world3d/nodes/collision_shape3d.h"
#include "game/world/world_portal.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector3;

struct FarmFixture : WorldFixture {
    std::vector<pelko::WorldPortal*> garden() {
        std::vector<pelko::WorldPortal*> out;
        engine::Node* g = world() ? world()->find_child("GamesGarden") : nullptr;
        if (!g) return out;
        for (int i = 0; i < g->get_child_count(); ++i)
            if (auto* p = dynamic_cast<pelko::WorldPortal*>(g->get_child(i))) out.push_back(p);
        return out;
    }
    void tap_control(engine::Control* c) {
        ASSERT_TRUE(c);
        gui.layout();
        gui.tap(c->get_global_rect().center());
        gui.frame();
    }
    // The on-screen stick held fully forward (away from the camera) for `s` seconds.
    void walk_forward(double s) {
        gui.layout();
        const engine::Vector2 centre = world()->joystick()->get_global_rect().center();
        gui.touch(0, centre, true);
        gui.drag(0, centre + engine::Vector2(0, -90));
        seconds(s);
        gui.touch(0, centre + engine::Vector2(0, -90), false);
        frames(10);
    }
};

bool is_named_scene(const std::string& path) {
    return std::any_of(std::begin(pelko::scene_paths::ALL), std::end(pelko::scene_paths::ALL),
                       [&](const char* p) { return path == p; });
}

TEST_F(FarmFixture, EveryGardenArchIsWholeAndReturnsOutsideItself) {
    add_services();
    ASSERT_TRUE(open_world());
    const std::vector<pelko::WorldPortal*> arches = garden();
    ASSERT_EQ(arches.size(), 9u);
    std::vector<std::string> targets;
    for (pelko::WorldPortal* p : arches) {
        SCOPED_TRACE(p->get_name());
        EXPECT_EQ(p->kind(), pelko::PortalKind::Place);
        EXPECT_TRUE(is_named_scene(p->settings.target_scene_path)) << p->settings.target_scene_path;
        targets.push_back(p->settings.target_scene_path);
        auto* shape = dynamic_cast<engine::CollisionShape3D*>(p->find_child("Shape", false));
        ASSERT_TRUE(shape && shape->has_shape());
        ASSERT_TRUE(p->find_child("PromptAnchor", false));
        // The caption comes from the texts table, not the bare key.
        const std::string label = p->get_prompt_label().value_or("");
        EXPECT_FALSE(label.empty());
        EXPECT_EQ(label.find("menu."), std::string::npos);
        // The child comes back on the ground, outside the area (box of half-depth 0.7 along the
        // arch's facing), facing away from it.
        const pelko::ReturnPose pose = p->return_pose();
        const Vector3 centre = p->get_global_position();
        const double away = std::hypot(pose.position.x - centre.x, pose.position.z - centre.z);
        EXPECT_GT(away, 1.5);
        EXPECT_NEAR(pose.position.y, 0.0, 1e-6);
        const Vector3 facing(std::sin(pose.yaw), 0, std::cos(pose.yaw));
        EXPECT_GT(facing.x * (pose.position.x - centre.x) + facing.z * (pose.position.z - centre.z),
                  0.0);
        // Within walking reach of the start: less than 6 s at speed 4.
        EXPECT_LT(std::hypot(centre.x, centre.z), 24.0);
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(std::unique(targets.begin(), targets.end()), targets.end()) << "one arch per game";
}

TEST_F(FarmFixture, WalkingIntoTheMazeArchAndTappingThePromptOpensTheMaze) {
    add_services();
    ASSERT_TRUE(open_world());
    pelko::WorldPortal* maze = nullptr;
    for (pelko::WorldPortal* p : garden())
        if (p->settings.target_scene_path == pelko::scene_paths::MAZE) maze = p;
    ASSERT_TRUE(maze);
    const pelko::ReturnPose back = maze->return_pose();
    // The maze arch stands at the end of the path from the start, 7 ahead: up the path to
    // the garden path in front of it, then in through it.
    ASSERT_NEAR(maze->get_global_position().x, avatar()->get_global_position().x, 1e-6);
    walk_forward(1.0);
    EXPECT_FALSE(maze->is_player_inside());
    EXPECT_EQ(world()->active_portal(), nullptr);
    walk_forward(0.7);
    seconds(0.3);
    ASSERT_TRUE(maze->is_player_inside());
    ASSERT_EQ(world()->active_portal(), maze);
    pelko::PortalPrompt* prompt = world()->interaction_prompt();
    EXPECT_EQ(prompt->current_label(), "Labyrinthe");
    tap_control(prompt->button());
    ASSERT_EQ(nav_backend->changes.size(), 1u);
    EXPECT_EQ(nav_backend->changes[0], pelko::scene_paths::LOADING_SCREEN);
    EXPECT_EQ(nav->pending_scene_path, pelko::scene_paths::MAZE);
    EXPECT_EQ(nav->return_scene_path, pelko::scene_paths::WORLD_MAP);
    EXPECT_NEAR((nav->return_player_position - back.position).length(), 0.0, 1e-6);
    EXPECT_NEAR(nav->return_player_rotation_y, back.yaw, 1e-6);
}

// From the start along the paths, with the stick only: into the dock's far end, the book
// kiosk and the easel, each prompt opening its own game with the portal's return pose.
TEST_F(FarmFixture, WalkingUpToTheDockTheKioskAndTheEaselOpensTheirGames) {
    add_services();
    const struct {
        const char* portal;
        std::vector<Vector3> route;
        const char* target;
        const char* label;
    } cases[] = {
        {"AquariumPortal", {{0, 0, -20}, {-9.4, 0, -20}}, pelko::scene_paths::AQUARIUM, "Aquarium"},
        {"DiscoverPortal",
         {{0, 0, -13.2}, {5, 0, -13.2}, {5, 0, -15.1}},
         pelko::scene_paths::DISCOVER,
         "Découvrir"},
        {"DrawingPortal",
         {{13, 0, 2}, {13, 0, 7.4}, {14.6, 0, 7.4}},
         pelko::scene_paths::DRAW,
         "Dessiner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portal);
        ASSERT_TRUE(open_world());
        nav_backend->changes.clear();
        auto* portal = dynamic_cast<pelko::WorldPortal*>(world()->find_child(c.portal));
        ASSERT_TRUE(portal);
        ASSERT_TRUE(steer_along(c.route, [&] { return world()->active_portal() == portal; }));
        EXPECT_TRUE(portal->is_player_inside());
        seconds(0.3);
        pelko::PortalPrompt* prompt = world()->interaction_prompt();
        EXPECT_EQ(prompt->current_label(), c.label);
        const pelko::ReturnPose back = portal->return_pose();
        tap_control(prompt->button());
        ASSERT_EQ(nav_backend->changes.size(), 1u);
        EXPECT_EQ(nav->pending_scene_path, c.target);
        EXPECT_NEAR((nav->return_player_position - back.position).length(), 0.0, 1e-6);
        EXPECT_NEAR(nav->return_player_rotation_y, back.yaw, 1e-6);
    }
}

}  // namespace
}  // namespace pelko_test
