// The whole road on the real scenes and services, driven by synthetic events: the world button,
// the loading screen, a walk on the stick, the bag, a guest's prompt, the home button with the
// day saved, and a mini-game opened from the world and returned from.
#include <gtest/gtest.h>

#include "engine/world3d/nodes/area3d.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "game/app/title_screen.h"
#include "game/core/save_game.h"
#include "game/world/biome_scene.h"
#include "game/world/world_portal.h"
#include "tests/game/world/road_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using engine::Vector3;

// A trigger area that registers with its host while the avatar stands in it.
class TestAreaGuest : public engine::Area3D, public pelko::PortalCandidate {
  public:
    TestAreaGuest() : engine::Area3D("TestArea") {
        auto* shape = add_new_child<engine::CollisionShape3D>("Shape");
        shape->set_shape(engine::Shape3D::sphere(1.5));
        body_entered.connect(this, [this](engine::Node3D* body) {
            if (!pelko::is_player_body(body)) return;
            if (pelko::PromptHost* host = pelko::find_prompt_host(this))
                host->register_portal_candidate(this, body);
        });
        body_exited.connect(this, [this](engine::Node3D* body) {
            if (!pelko::is_player_body(body)) return;
            if (pelko::PromptHost* host = pelko::find_prompt_host(this))
                host->unregister_portal_candidate(this);
        });
    }
    std::optional<std::string> get_prompt_label() override { return std::string("Essai"); }
    pelko::Offer activate(pelko::PortalActivation way) override {
        if (way != pelko::PortalActivation::ActivateInteraction) return pelko::Offer::NotOffered;
        ++presses;
        return pelko::Offer::Done;
    }
    int presses = 0;
};

struct RoadFixture : OnTheRoad<WorldFixture> {
    void enter_world_from_home() {
        gui.tree.change_scene_to_file(pelko::scene_paths::TITLE_SCREEN);
        ASSERT_TRUE(until_scene("TitleScreen"));
        gui.frame();
        tap_control(
            dynamic_cast<engine::Control*>(gui.tree.get_current_scene()->find_child("BtnWorld")));
        ASSERT_TRUE(until_scene("WorldMap")) << testing::PrintToString(seen);
        // Through the loading screen, not straight.
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen[seen.size() - 2], "LoadingScreen");
        frames(10);
    }
};

TEST_F(RoadFixture, FromTheHomeScreenIntoTheWorldAndBack) {
    ASSERT_NO_FATAL_FAILURE(enter_world_from_home());
    pelko::WorldMap* w = world();
    pelko::Poulet* p = avatar();
    ASSERT_TRUE(w && p);
    const Vector3 start = p->get_global_position();

    // Two seconds on the stick, pushed fully forward: about 8 units along the camera's forward.
    gui.layout();
    const Vector2 centre = w->joystick()->get_global_rect().center();
    gui.touch(0, centre, true);
    gui.drag(0, centre + Vector2(0, -90));
    seconds(2.0);
    gui.touch(0, centre + Vector2(0, -90), false);
    frames(10);
    const Vector3 walked = p->get_global_position() - start;
    EXPECT_NEAR(walked.z, -8.0, 0.4);
    EXPECT_NEAR(walked.x, 0.0, 0.05);

    // The bag opens and closes by its buttons.
    tap_control(w->bag().bag_button());
    EXPECT_TRUE(w->bag().is_window_open());
    tap_control(w->bag().close_button());
    EXPECT_FALSE(w->bag().is_window_open());

    // A guest placed where the avatar stands registers, its prompt shows, a tap activates it.
    auto* guest = w->add_new_child<TestAreaGuest>();
    guest->set_global_position(p->get_global_position());
    seconds(0.3);
    ASSERT_EQ(w->active_portal(), guest);
    pelko::PortalPrompt* prompt = w->interaction_prompt();
    EXPECT_TRUE(prompt->is_visible());
    EXPECT_EQ(prompt->current_label(), "Essai");
    tap_control(prompt->button());
    EXPECT_EQ(guest->presses, 1);

    // Home: straight to the home screen, the time spent kept in the save.
    const double spent = clock->get_elapsed_seconds();
    EXPECT_GT(spent, 2.0);
    tap_control(w->bag().home_button());
    ASSERT_TRUE(until_scene("TitleScreen", 0.2));
    EXPECT_NEAR(pelko::SaveGame::get_world_day().get("elapsed_seconds").as_real(), spent, 0.05);
}

TEST_F(RoadFixture, AMiniGameOpenedFromTheWorldReturnsToTheSameSpot) {
    ASSERT_NO_FATAL_FAILURE(enter_world_from_home());
    // Any packaged scene stands in for the mini-game.
    nav->open_minigame_from_worldmap(pelko::scene_paths::LEGACY_MENU, {3, 0, 4}, 0.7);
    ASSERT_TRUE(until_scene("menu"));
    nav->return_to_origin();
    ASSERT_TRUE(until_scene("WorldMap"));
    frames(2);
    pelko::Poulet* p = avatar();
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->get_global_position().x, 3.0, 0.05);
    EXPECT_NEAR(p->get_global_position().z, 4.0, 0.05);
    EXPECT_NEAR(p->get_rotation().y, 0.7, 1e-6);
    EXPECT_FALSE(nav->has_return_player_position);
}

// The stick along the path to the forest's signpost by the north fence, its prompt, the
// loading screen to the forest screen with its animals, and its back button home to the world:
// the avatar at the signpost's return point and heading, the day clock as it was left.
TEST_F(RoadFixture, ToTheForestSignpostAndBack) {
    ASSERT_NO_FATAL_FAILURE(enter_world_from_home());
    auto* sign = dynamic_cast<pelko::WorldPortal*>(world()->find_child("ForestPortal"));
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->settings.target_scene_path, pelko::scene_paths::BIOME_FOREST);
    const Vector3 at = sign->get_global_position();
    ASSERT_TRUE(steer_along({{0, 0, -24.2}, {at.x, 0, -24.2}, {at.x, 0, at.z}},
                            [&] { return world()->active_portal() == sign; }));
    seconds(0.3);
    pelko::PortalPrompt* prompt = world()->interaction_prompt();
    EXPECT_TRUE(prompt->is_visible());
    EXPECT_EQ(prompt->current_label(), "Forêt");
    const pelko::ReturnPose back = sign->return_pose();
    tap_control(prompt->button());
    const double left_at = clock->get_elapsed_seconds();
    seen.clear();
    ASSERT_TRUE(until_scene("BiomeForest")) << testing::PrintToString(seen);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], "LoadingScreen");
    EXPECT_NEAR(pelko::SaveGame::get_world_day().get("elapsed_seconds").as_real(), left_at, 0.05);
    frames(2);
    auto* forest = dynamic_cast<pelko::BiomeScene*>(gui.tree.get_current_scene());
    ASSERT_TRUE(forest);
    EXPECT_FALSE(forest->placed_animals().empty());

    tap_control(forest->back_button());
    ASSERT_TRUE(until_scene("WorldMap"));
    frames(2);
    pelko::Poulet* p = avatar();
    ASSERT_TRUE(p);
    EXPECT_NEAR((p->get_global_position() - back.position).length(), 0.0, 0.05);
    EXPECT_NEAR(p->get_rotation().y, back.yaw, 1e-6);
    // The clock takes up where the world left it.
    EXPECT_NEAR(clock->get_elapsed_seconds(), left_at, 0.1);
}

}  // namespace
}  // namespace pelko_test
