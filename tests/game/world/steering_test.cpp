// Steering the avatar: its fixed-rate step (keys over touch, click target, braking, turning,
// hop, the fall back to the start), the on-screen stick, the camera rig's zoom and pinch, and
// who takes which pointer event on the real world scene.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input_map.h"
#include "game/core/save_game.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using engine::Vector3;

struct SteeringFixture : WorldFixture {
    pelko::WorldMap* w = nullptr;
    pelko::Poulet* p = nullptr;
    void SetUp() override {
        add_services();
        w = open_world();
        ASSERT_TRUE(w);
        p = avatar();
        ASSERT_TRUE(p);
        frames(10);  // settle on the ground
    }
    Vector3 flat_velocity() const { return Vector3(p->velocity.x, 0, p->velocity.z); }
    // The camera looks along -z; its right is +x.
    void press(const char* action) { engine::Input::singleton().action_press(action); }
    void release(const char* action) { engine::Input::singleton().action_release(action); }
    pelko::FollowCam* rig() const {
        return dynamic_cast<pelko::FollowCam*>(w->find_child("FollowCam", false));
    }
    Vector2 stick_centre() const { return w->joystick()->get_global_rect().center(); }
};

TEST_F(SteeringFixture, KeysWinOverTouchAndHandBack) {
    p->set_touch_direction({0, 1});
    p->step(1.0 / 60);
    EXPECT_NEAR(p->velocity.z, -4.0, 1e-6);  // forward: away from the camera
    press("move_right");
    p->step(1.0 / 60);
    EXPECT_NEAR(p->velocity.x, 4.0, 1e-6);
    EXPECT_NEAR(p->velocity.z, 0.0, 1e-6);
    release("move_right");
    p->step(1.0 / 60);
    EXPECT_NEAR(p->velocity.z, -4.0, 1e-6);
    // A long direction still walks at the one speed, a tiny one not at all.
    p->set_touch_direction({3, 4});
    EXPECT_NEAR(p->touch_direction().length(), 1.0, 1e-9);
    p->set_touch_direction({0.03, 0.03});
    EXPECT_FALSE(p->is_touch_active());
}

TEST_F(SteeringFixture, BrakingAndTurning) {
    p->set_touch_direction({1, 0});
    p->step(1.0 / 60);
    const double yaw_after_one = p->get_rotation().y;
    // Turning toward +x (yaw pi/2) by 1 - exp(-12/60) of the way.
    EXPECT_NEAR(yaw_after_one, (engine::PI / 2) * (1 - std::exp(-12.0 / 60)), 1e-6);
    for (int i = 0; i < 60; ++i) p->step(1.0 / 60);
    EXPECT_NEAR(p->get_rotation().y, engine::PI / 2, 1e-3);
    p->clear_touch_direction();
    p->step(1.0 / 60);
    // 40 units per second squared at the default speed: 4 - 40/60.
    EXPECT_NEAR(p->velocity.x, 4.0 - 40.0 / 60, 1e-6);
    for (int i = 0; i < 6; ++i) p->step(1.0 / 60);
    EXPECT_NEAR(p->velocity.x, 0.0, 1e-9);
    const double yaw = p->get_rotation().y;
    p->step(1.0 / 60);
    EXPECT_DOUBLE_EQ(p->get_rotation().y, yaw);  // no turn while braking
}

TEST_F(SteeringFixture, AClickTargetStopsDeadAndInputCancelsIt) {
    p->set_target_position({3, 0, 0});
    EXPECT_FALSE(p->has_move_target());  // off by default
    p->settings.use_click_to_move = true;
    p->set_target_position({3, 0, 0});
    ASSERT_TRUE(p->has_move_target());
    int steps = 0;
    while (p->has_move_target() && steps < 200) {
        p->step(1.0 / 60);
        ++steps;
    }
    EXPECT_FALSE(p->has_move_target());
    EXPECT_LE(std::fabs(p->get_global_position().x - 3.0), 0.25 + 1e-9);
    EXPECT_EQ(flat_velocity().length(), 0.0);  // at once, no braking
    p->set_target_position({-3, 0, 0});
    p->step(1.0 / 60);
    p->set_touch_direction({0, 1});
    EXPECT_FALSE(p->has_move_target());
}

TEST_F(SteeringFixture, HopIsAddedToTheModelsOwnPlacementAndAFallGoesBackToTheStart) {
    auto* model = dynamic_cast<engine::Node3D*>(p->find_child("Model", false));
    ASSERT_TRUE(model);
    const Vector3 rest = model->get_position();
    p->set_touch_direction({0, 1});
    double highest = 0.0;
    for (int i = 0; i < 30; ++i) {
        p->step(1.0 / 60);
        highest = std::max(highest, model->get_position().y - rest.y);
        EXPECT_GE(model->get_position().y, rest.y - 1e-9);
    }
    EXPECT_GT(highest, 0.1);
    EXPECT_LE(highest, 0.18 + 1e-9);
    p->clear_touch_direction();
    for (int i = 0; i < 10; ++i) p->step(1.0 / 60);
    EXPECT_EQ(model->get_position(), rest);
    EXPECT_EQ(p->walk_phase(), 0.0);
    // Below the ground: back at the start instead of falling for ever.
    p->set_global_position({5, -30, 5});
    p->step(1.0 / 60);
    EXPECT_EQ(p->get_global_position(), p->start_position());
}

TEST_F(SteeringFixture, TheStickDeadZoneEdgeAndRepeatedDirections) {
    pelko::TouchJoystick* stick = w->joystick();
    ASSERT_TRUE(stick);
    gui.layout();
    EXPECT_NEAR(stick->get_global_rect().size.x, 187.2, 1e-9);
    const Vector2 c = stick_centre();
    EXPECT_TRUE(gui.touch(0, c + Vector2(5, 5), true));
    EXPECT_EQ(stick->direction(), Vector2());
    EXPECT_FALSE(p->is_touch_active());
    const int sends = stick->sends();
    EXPECT_TRUE(gui.drag(0, c + Vector2(5, 5)));
    EXPECT_EQ(stick->sends(), sends);  // the same direction is not sent again
    // The square's corner, outside the drawn circle: full deflection on the circle's edge.
    EXPECT_TRUE(gui.drag(0, stick->get_global_rect().position + Vector2(1, 1)));
    EXPECT_NEAR(stick->knob_offset().length(), stick->settings.radius, 1e-6);
    EXPECT_NEAR(stick->direction().length(), 1.0, 1e-6);
    EXPECT_TRUE(p->is_touch_active());
    // Just beyond the dead zone walks at full speed.
    EXPECT_TRUE(gui.drag(0, c + Vector2(0, -(stick->settings.deadzone + 0.5))));
    p->step(1.0 / 60);
    EXPECT_NEAR(flat_velocity().length(), 4.0, 1e-6);
    EXPECT_TRUE(gui.touch(0, c, false));
    EXPECT_FALSE(stick->is_active());
    EXPECT_FALSE(p->is_touch_active());
}

TEST_F(SteeringFixture, WheelZoomStopsAtItsLimitsAndAPinchWaitsForTwoFingers) {
    pelko::FollowCam* cam = rig();
    ASSERT_TRUE(cam);
    const double start = cam->zoom();
    EXPECT_FALSE(gui.mouse({640, 200}, true, engine::MouseButton::WheelUp));  // not consumed
    EXPECT_NEAR(cam->zoom(), start - 0.8, 1e-9);
    for (int i = 0; i < 40; ++i) gui.mouse({640, 200}, true, engine::MouseButton::WheelUp);
    EXPECT_DOUBLE_EQ(cam->zoom(), cam->settings.zoom_min);
    for (int i = 0; i < 40; ++i) gui.mouse({640, 200}, true, engine::MouseButton::WheelDown);
    EXPECT_DOUBLE_EQ(cam->zoom(), 14.0);
    // Three fingers: no pinch; after one lifts, the first drag only measures, the second zooms.
    gui.touch(1, {600, 300}, true);
    gui.touch(2, {700, 300}, true);
    gui.touch(3, {900, 200}, true);
    gui.drag(1, {550, 300});
    gui.drag(2, {750, 300});
    EXPECT_DOUBLE_EQ(cam->zoom(), 14.0);
    gui.touch(3, {900, 200}, false);
    gui.drag(1, {540, 300});  // 210 apart: measured
    EXPECT_DOUBLE_EQ(cam->zoom(), 14.0);
    gui.drag(2, {790, 300});  // 250 apart: 40 px wider, 0.8 shorter
    EXPECT_NEAR(cam->zoom(), 14.0 - 40 * 0.02, 1e-9);
}

TEST_F(SteeringFixture, WhoTakesWhichPointerEvent) {
    gui.layout();
    const Vector2 c = stick_centre();
    // The stick's finger: consumed early; the avatar walks from the stick.
    EXPECT_TRUE(gui.touch(0, c + Vector2(0, -90), true));
    EXPECT_TRUE(w->joystick()->is_active());
    EXPECT_NEAR(p->touch_direction().y, 1.0, 1e-6);
    // A second finger on the 3D view takes over the direction (directional touch consumes it).
    EXPECT_TRUE(gui.touch(1, {1100, 360}, true));
    EXPECT_TRUE(w->is_directional_touch_active());
    EXPECT_NEAR(p->touch_direction().x, 1.0, 1e-6);
    // When it lifts the avatar stops until the stick's finger moves enough.
    EXPECT_TRUE(gui.touch(1, {1100, 360}, false));
    EXPECT_FALSE(p->is_touch_active());
    gui.drag(0, c + Vector2(0, -100));
    EXPECT_FALSE(p->is_touch_active());
    gui.drag(0, c + Vector2(-100, 0));
    EXPECT_NEAR(p->touch_direction().x, -1.0, 1e-6);
    gui.touch(0, c, false);
    // A tap on the bag bar is the bar's: nobody steers.
    const Vector2 bar = w->bag().bar_rect().center() + Vector2(200, 0);
    EXPECT_TRUE(gui.touch(0, bar, true));
    EXPECT_FALSE(p->is_touch_active());
    gui.touch(0, bar, false);
    // With the bag window open its overlay swallows the 3D view, the stick still steers.
    w->bag().show_window();
    gui.layout();
    EXPECT_TRUE(gui.touch(0, {1200, 100}, true));
    EXPECT_FALSE(p->is_touch_active());
    gui.touch(0, {1200, 100}, false);
    EXPECT_TRUE(gui.touch(2, c + Vector2(60, 0), true));
    EXPECT_TRUE(p->is_touch_active());
    gui.touch(2, c, false);
    w->bag().hide_window();
    // With the dialogue open a touch on the 3D view moves nothing and goes no further...
    w->dialogue_panel()->show_dialogue({"Mouton", "Bonjour"});
    gui.layout();
    EXPECT_TRUE(gui.touch(0, {1200, 100}, true));
    EXPECT_FALSE(p->is_touch_active());
    EXPECT_TRUE(gui.touch(0, {1200, 100}, false));
    // ...but the stick still steers.
    EXPECT_TRUE(gui.touch(3, c + Vector2(0, 90), true));
    EXPECT_NEAR(p->touch_direction().y, -1.0, 1e-6);
    gui.touch(3, c, false);
}

}  // namespace
}  // namespace pelko_test

namespace pelko_test {
namespace {

TEST_F(SteeringFixture, ClickToMoveStoresWhereTheAvatarStopsNotTheClickedPoint) {
    w->settings.use_click_to_move = true;
    p->settings.use_click_to_move = true;
    // A click on a tree trunk: the ray hits the trunk, the avatar walks into it and stops short.
    auto* tree = w->find_child("Tree13");  // in front of the start, on the path
    ASSERT_TRUE(tree);
    auto* trunk = dynamic_cast<engine::Node3D*>(tree);
    const Vector3 aim = trunk->get_global_position() + Vector3(0, 1.0, 0);
    const Vector2 screen = w->camera()->unproject_position(aim);
    EXPECT_FALSE(gui.mouse(screen, true));  // click-to-move does not consume the press
    gui.mouse(screen, false);
    ASSERT_TRUE(p->has_move_target());
    const Vector3 clicked = p->target();
    seconds(8.0);
    EXPECT_FALSE(p->is_touch_active());
    const engine::Dictionary data = pelko::SaveGame::load_data();
    const engine::Variant player = data.get("player");
    const engine::Array pos = player.dictionary().get("pos").array();
    ASSERT_EQ(pos.size(), 3u);
    const Vector3 saved(pos[0].as_real(), pos[1].as_real(), pos[2].as_real());
    EXPECT_LT(saved.distance_to(p->get_global_position()), 0.05);
    EXPECT_GT(saved.distance_to(clicked), 0.3);
}

}  // namespace
}  // namespace pelko_test

namespace pelko_test {
namespace {

TEST_F(WorldFixture, TheHopStartsFromTheModelsOwnPlacement) {
    add_services();
    const Vector3 lifted(0.1, 0.3, -0.05);
    ASSERT_TRUE(open_world({1280, 720}, [&](engine::Node& root) {
        auto* model = dynamic_cast<engine::Node3D*>(root.get_node("Poulet/Model"));
        ASSERT_TRUE(model);
        model->set_position(lifted);
        model->set_rotation({0, 0.4, 0});
    }));
    auto* model = dynamic_cast<engine::Node3D*>(avatar()->find_child("Model", false));
    avatar()->set_touch_direction({0, 1});
    double lowest = 1e9;
    for (int i = 0; i < 30; ++i) {
        avatar()->step(1.0 / 60);
        lowest = std::min(lowest, model->get_position().y);
        EXPECT_NEAR(model->get_position().x, lifted.x, 1e-9);
        EXPECT_NEAR(model->get_rotation().y, 0.4, 1e-6);  // the roll keeps the model's heading
    }
    EXPECT_GE(lowest, lifted.y - 1e-9);
    avatar()->clear_touch_direction();
    for (int i = 0; i < 10; ++i) avatar()->step(1.0 / 60);
    EXPECT_NEAR(model->get_position().y, lifted.y, 1e-9);
    EXPECT_NEAR(model->get_rotation().y, 0.4, 1e-9);
}

}  // namespace
}  // namespace pelko_test

namespace pelko_test {
namespace {

TEST_F(SteeringFixture, DebugTouchLogsEachPressAndReleaseWithItsPoint) {
    gui.layout();
    w->settings.debug_touch = true;
    engine::LogCapture log;
    gui.touch(0, {1100, 360}, true);
    gui.touch(0, {1000, 300}, false);
    gui.mouse({200, 100}, true);
    gui.mouse({250, 120}, false);
    std::vector<std::string> presses;
    int directions = 0;
    for (const engine::LogLine& line : log.lines()) {
        if (line.text.rfind("TOUCH DIR ", 0) == 0)
            ++directions;
        else if (line.text.rfind("TOUCH ", 0) == 0)
            presses.push_back(line.text);
    }
    EXPECT_EQ(presses,
              (std::vector<std::string>{
                  "TOUCH pressed screen=(1100.000000, 360.000000) mode=directional",
                  "TOUCH released screen=(1000.000000, 300.000000) mode=directional",
                  "TOUCH mouse pressed screen=(200.000000, 100.000000) mode=directional",
                  "TOUCH mouse released screen=(250.000000, 120.000000) mode=directional"}));
    EXPECT_EQ(directions, 2);  // one per press

    w->settings.debug_touch = false;
    log.clear();
    gui.touch(0, {1100, 360}, true);
    gui.touch(0, {1100, 360}, false);
    EXPECT_FALSE(log.contains("TOUCH "));
}

}  // namespace
}  // namespace pelko_test
