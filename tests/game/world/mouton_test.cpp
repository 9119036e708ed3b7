// The sheep: its notices to the world as bodies cross its area, "interact" near it, keyboard
// walking along the camera's view, the hop on top of the model's own placement, and the whole
// talk in a world: talk button, dialogue, "Jouer" to the colouring game with the avatar's pose.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/input/input_map.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/collision_object3d.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "engine/world3d/nodes/world_root3d.h"
#include "game/core/scene_paths.h"
#include "game/world/dialogue_panel.h"
#include "game/world/mouton.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector3;
using pelko::Mouton;

// Every placement of the avatar and the stranger is an offset from this point: walk_up() puts the
// avatar at (7.2, 0, 6), walk_away() at (-6, 0, 6).
constexpr Vector3 SHEEP_AT{6, 0, 6};

// Runs the sheep inside the full world. The counters start at zero for each test, since gtest
// builds a fresh fixture each time, and they rise only through the two signals connected in
// open_with_sheep().
struct MoutonFixture : WorldFixture {
    engine::WeakRef<Mouton> sheep_ref;
    int available = 0;
    int unavailable = 0;

    Mouton* sheep() const { return sheep_ref.get(); }

    /// The world with the shipped sheep scene placed at SHEEP_AT; `tune` runs before it starts.
    pelko::WorldMap* open_with_sheep(const std::function<void(Mouton&)>& tune = {}) {
        // An ASSERT that fails inside this lambda returns from the lambda alone: the world still
        // opens, but sheep_ref stays empty, which is why the pointer is tested again before
        // connecting.
        pelko::WorldMap* w = open_world({1280, 720}, [&](engine::Node& root) {
            auto packed = engine::SceneLoader::load(pelko::scene_paths::MOUTON);
            ASSERT_TRUE(packed);
            std::unique_ptr<engine::Node> node = packed->instantiate();
            auto* m = dynamic_cast<Mouton*>(node.get());
            ASSERT_TRUE(m);
            m->set_position(SHEEP_AT);
            if (tune) tune(*m);
            // Taken before the move below: root becomes the owner, so the fixture keeps only a
            // weak reference to the sheep.
            sheep_ref = m;
            root.add_child(std::move(node));
        });
        if (Mouton* m = sheep()) {
            // Connected once the world is open, so a notice sent while it starts would not be
            // counted.
            m->interaction_available.connect(m, [this](engine::Node*) { ++available; });
            m->interaction_unavailable.connect(m, [this](engine::Node*) { ++unavailable; });
        }
        return w;
    }
    bool press_interact() {
        engine::InputEventAction a;
        a.action = "interact";
        a.pressed = true;
        // The result tells whether something took the event; the tests use it to tell a press near
        // the sheep from one far away.
        return gui.viewport.push_input(a);
    }
    /// Stands the avatar by the sheep (inside its area, beside its body) and lets physics see it.
    void walk_up() {
        avatar()->set_global_position(SHEEP_AT + Vector3(1.2, 0, 0));
        frames(3);
    }
    void walk_away() {
        avatar()->set_global_position(SHEEP_AT + Vector3(-12, 0, 0));
        frames(3);
    }
};

TEST_F(MoutonFixture, EachCrossingOfTheAvatarSendsOneNoticeAndOtherBodiesNone) {
    add_services();
    ASSERT_TRUE(open_with_sheep());
    frames(2);
    ASSERT_EQ(available, 0);
    // A body outside the group "player" walks right through.
    auto* stranger = world()->add_new_child<engine::CharacterBody3D>("Stranger");
    // The stranger needs a shape of its own to be a body that can cross the area; what it lacks is
    // the group "player".
    stranger->add_new_child<engine::CollisionShape3D>("Shape")->set_shape(
        engine::Shape3D::box({0.6, 0.6, 0.6}));
    stranger->set_global_position(SHEEP_AT + Vector3(0, 0.5, 1.4));
    frames(3);
    // Moving it out as well covers the exit: a notice sent on leaving alone would show in
    // `unavailable`.
    stranger->set_global_position(SHEEP_AT + Vector3(0, 0.5, 20));
    frames(3);
    EXPECT_EQ(available, 0);
    EXPECT_EQ(unavailable, 0);
    // Comparing the counters with the round number proves one notice per entry and per exit: the
    // three frames spent inside add none, and the second round shows that leaving re-arms the
    // first notice.
    for (int crossing = 1; crossing <= 2; ++crossing) {
        walk_up();
        EXPECT_TRUE(sheep()->player_near());
        EXPECT_EQ(available, crossing);
        EXPECT_EQ(world()->talk_button()->get_text(), "Parler à Mouton");
        EXPECT_TRUE(world()->talk_button()->is_visible());
        // Kept for the second round, after its French caption has been checked, because the
        // language stays changed from here on.
        if (crossing == 2) {
            // The talk button follows the language; the sheep's own name stays as set.
            loc->set_locale("sq");
            // No frame runs between the change of language and this check, so the caption has to
            // be rewritten during set_locale() itself.
            EXPECT_EQ(world()->talk_button()->get_text(), "Fol me Mouton");
            EXPECT_EQ(sheep()->character_name, "Mouton");
            // Its default words follow the language too.
            sheep()->request_dialogue();
            EXPECT_EQ(world()->dialogue_panel()->text_label()->get_text(),
                      "Beee! Do të vizatosh me mua?");
        }
        walk_away();
        EXPECT_FALSE(sheep()->player_near());
        EXPECT_EQ(unavailable, crossing);
        EXPECT_FALSE(world()->talk_button()->is_visible());
    }
}

TEST_F(MoutonFixture, InteractIsTakenOnlyNearTheSheepAndOpensItsDialogue) {
    add_services();
    ASSERT_TRUE(open_with_sheep());
    int requests = 0;
    sheep()->dialogue_requested.connect(sheep(), [&](engine::Node*) { ++requests; });
    walk_away();
    EXPECT_FALSE(press_interact());
    // Done is returned here although nothing is sent, so the answer alone proves nothing; the
    // `requests` counter does.
    EXPECT_EQ(sheep()->request_dialogue(), pelko::Offer::Done);  // far: answered, nothing sent
    EXPECT_EQ(requests, 0);
    walk_up();
    EXPECT_TRUE(press_interact());
    EXPECT_EQ(requests, 1);
    pelko::DialoguePanel* panel = world()->dialogue_panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->is_visible_in_tree());
    EXPECT_EQ(panel->play_button()->get_text(), "Jouer");
}

TEST_F(MoutonFixture, WithItsDefaultsItStandsStillWhateverKeysAreHeld) {
    add_services();
    ASSERT_TRUE(open_with_sheep());
    // Without this wait the fall to the ground would count as movement in the height check below.
    frames(30);  // settles on the ground
    const Vector3 at = sheep()->get_global_position();
    auto* model = dynamic_cast<engine::Node3D*>(sheep()->find_child("Model", false));
    ASSERT_TRUE(model);
    const engine::Transform3D rest = model->get_transform();
    engine::Input& in = engine::Input::singleton();
    for (const char* key : {"move_forward", "move_left", "move_right", "move_backward"})
        in.action_press(key);
    frames(60);
    // Input is shared by the whole process, so the keys are released before the checks, whatever
    // their outcome.
    in.release_all();
    EXPECT_DOUBLE_EQ(sheep()->get_global_position().x, at.x);
    EXPECT_DOUBLE_EQ(sheep()->get_global_position().z, at.z);
    EXPECT_NEAR(sheep()->get_global_position().y, at.y, 1e-6);
    EXPECT_EQ(model->get_transform().origin, rest.origin);
    EXPECT_DOUBLE_EQ(sheep()->walk_time(), 0.0);
}

// A sheep by itself under a turned and tilted camera, walked by keys on its own steps.
struct KeyWalk : ::testing::Test {
    // The tree takes ownership of all these nodes at change_scene_to_node(); the raw pointers
    // below stay usable because the scene is not replaced during a test.
    engine::SceneTree tree;
    engine::Node3D* root = nullptr;
    Mouton* sheep = nullptr;
    engine::Node3D* model = nullptr;
    engine::Camera3D* camera = nullptr;
    static constexpr double YAW = 0.7;

    void SetUp() override {
        engine::Input::singleton().release_all();
        auto r = std::make_unique<engine::WorldRoot3D>("Root");
        root = r.get();
        camera = root->add_new_child<engine::Camera3D>("Camera");
        // The tilt makes flattening matter: a forward vector merely stripped of its height would
        // have length cos(0.6), about 0.83, and a walk at 4 would slow to about 3.3.
        camera->set_rotation({-0.6, YAW, 0});
        auto s = std::make_unique<Mouton>();
        s->set_value("keyboard_controlled", true);
        // Relative to the sheep, so the camera must be its sibling. Both values are set before the
        // sheep enters the tree, where the path is checked.
        s->set_value("camera_path", "../Camera");
        s->add_new_child<engine::CollisionShape3D>("Shape")->set_shape(
            engine::Shape3D::box({0.8, 1.0, 0.8}));
        model = s->add_new_child<engine::Node3D>("Model");
        // An offset and a turn that are not zero, so a hop that overwrote the model's placement
        // instead of adding to it would be noticed.
        model->set_position({0, 0.3, 0.1});
        model->set_rotation({0, 0.5, 0});
        sheep = s.get();
        root->add_child(std::move(s));
        tree.change_scene_to_node(std::move(r));
        tree.step(1.0 / 60.0);
    }
    void TearDown() override {
        engine::Input::singleton().release_all();
        // Only one test adds "move_back". The input map outlives the test, so the action is erased
        // here or the following tests would inherit it.
        if (!engine::InputMap::singleton().has_action("move_back")) return;
        engine::InputMap::singleton().erase_action("move_back");
    }
    // There is no ground in this scene, so the vertical speed is left out of the comparisons.
    Vector3 flat_velocity() const { return {sheep->velocity.x, 0, sheep->velocity.z}; }
    // A camera looks along its own -Z: yaw 0 gives (0, 0, -1), and 0.7 gives about (-0.64, 0,
    // -0.76).
    Vector3 forward() const { return Vector3(-std::sin(YAW), 0, -std::cos(YAW)); }
    Vector3 right() const { return Vector3(std::cos(YAW), 0, -std::sin(YAW)); }
};

TEST_F(KeyWalk, ForwardFollowsTheCameraFlattenedTurningAndHoppingOnTheModelsPlacement) {
    const engine::Transform3D rest = model->get_transform();
    engine::Input::singleton().action_press("move_forward");
    double highest = 0.0;
    for (int i = 0; i < 20; ++i) {
        sheep->step(1.0 / 60.0);
        // The hop rises and falls, so the peak is recorded over all 20 steps; the height at the
        // last step could be anywhere in the cycle.
        highest = std::max(highest, model->get_transform().origin.y - rest.origin.y);
        // The hop lifts and rolls the model where the scene put it, never back to the origin.
        EXPECT_NEAR(model->get_transform().origin.x, rest.origin.x, 1e-9);
        EXPECT_NEAR(model->get_transform().origin.z, rest.origin.z, 1e-9);
        EXPECT_GE(model->get_transform().origin.y, rest.origin.y - 1e-9);
    }
    const Vector3 v = flat_velocity();
    EXPECT_NEAR(v.length(), 4.0, 1e-6);
    EXPECT_NEAR(v.normalized().dot(forward()), 1.0, 1e-6);
    EXPECT_GT(highest, 0.05);
    EXPECT_LE(highest, Mouton::HOP_HEIGHT + 1e-9);
    // The sheep has turned toward where it walks, smoothly: not all at once on the first step.
    const double target = std::atan2(forward().x, forward().z);
    // Angles that differ by a full turn are the same heading. The target is about -2.44, and a
    // sheep at 3.84 would face the same way: remainder() brings that difference of 2π to 0.
    EXPECT_NEAR(std::remainder(sheep->get_rotation().y - target, 2 * M_PI), 0.0, 0.05);
    engine::Input::singleton().release_all();
    // Half a second without keys must end both the walk and the hop, with the model back exactly
    // on its placement and its roll undone.
    for (int i = 0; i < 30; ++i) sheep->step(1.0 / 60.0);
    EXPECT_NEAR(flat_velocity().length(), 0.0, 1e-9);
    EXPECT_EQ(model->get_transform().origin, rest.origin);
    EXPECT_NEAR(model->get_transform().basis.get_column(0).dot(rest.basis.get_column(0)), 1.0,
                1e-9);
}

TEST_F(KeyWalk, TheStrongerOfTheTwoBackwardActionsCountsNotTheirSum) {
    engine::InputMap::singleton().add_action("move_back");
    engine::Input& in = engine::Input::singleton();
    // With the stronger backward action the walk is 0.6 right and 0.8 back, about 53 degrees from
    // sideways; the sum, 1.4 back, would make it about 67.
    in.action_press("move_right", 0.6);
    in.action_press("move_backward", 0.8);
    in.action_press("move_back", 0.6);
    sheep->step(1.0 / 60.0);
    const Vector3 expected = (right() * 0.6 - forward() * 0.8).normalized();
    // Only the direction is compared, as a single step need not reach full speed.
    EXPECT_NEAR(flat_velocity().normalized().dot(expected), 1.0, 1e-9);
    // Summed, the walk would lean further back than this.
    const Vector3 summed = (right() * 0.6 - forward() * 1.4).normalized();
    // The two directions are about 14 degrees apart, a dot product near 0.97, so 0.99 separates
    // them clearly.
    EXPECT_LT(flat_velocity().normalized().dot(summed), 0.99);
}

TEST_F(KeyWalk, WithoutACameraKeyboardWalkingIsSwitchedOff) {
    auto s = std::make_unique<Mouton>();
    s->set_name("Lost");
    s->set_value("keyboard_controlled", true);
    s->set_value("camera_path", "../Nowhere");
    Mouton* lost = s.get();
    // The capture must exist before add_child(): root is already in the tree, so the errors are
    // logged during that call.
    engine::LogCapture log;
    root->add_child(std::move(s));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                             "Mouton: camera_path invalide alors que keyboard_controlled = true"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Mouton: InteractionArea introuvable"));
    // The sheep clears its own setting, so the key pressed below finds walking switched off rather
    // than a missing camera.
    EXPECT_FALSE(lost->settings.keyboard_controlled);
    engine::Input::singleton().action_press("move_forward");
    lost->step(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(lost->velocity.x, 0.0);
    EXPECT_DOUBLE_EQ(lost->velocity.z, 0.0);
}

// A sheep on a baked ground with a fence between it and where it is sent.
struct RouteWalk : ::testing::Test {
    engine::SceneTree tree;
    engine::WorldRoot3D* world = nullptr;
    Mouton* sheep = nullptr;
    engine::NavigationAgent3D* agent = nullptr;

    template <class T>
    T* body(engine::Node* parent, const char* name, Vector3 at, const engine::Shape3D& shape) {
        auto* b = parent->add_new_child<T>(name);
        // `template` is required because the type of b depends on T; without it the compiler would
        // read the `<` as a comparison.
        b->template add_new_child<engine::CollisionShape3D>("Shape")->set_shape(shape);
        b->set_position(at);
        return b;
    }
    void SetUp() override {
        engine::Input::singleton().release_all();
        auto r = std::make_unique<engine::WorldRoot3D>("Root");
        world = r.get();
        // One unit thick and centred at -0.5, so its top lies at height 0.
        body<engine::StaticBody3D>(world, "Ground", {0, -0.5, 0},
                                   engine::Shape3D::box({40, 1, 40}));
        // Spans z from -5 to 5 across the straight line from x = -6 to x = 6, while the ground
        // reaches 20 each way and leaves room around both ends.
        body<engine::StaticBody3D>(world, "Fence", {0, 1, 0}, engine::Shape3D::box({1, 2, 10}));
        // Baked after the ground and fence are in place, since the route depends on them, and
        // before the sheep is added.
        ASSERT_TRUE(world->bake_navigation());
        sheep = body<Mouton>(world, "Mouton", {-6, 0.55, 0}, engine::Shape3D::capsule(0.4, 1.0));
        agent = sheep->add_new_child<engine::NavigationAgent3D>("NavigationAgent3D");
        world->add_new_child<engine::Camera3D>("Camera");
        sheep->set_value("camera_path", "../Camera");
        sheep->set_value("keyboard_controlled", true);
        tree.change_scene_to_node(std::move(r));
        tree.step(1.0 / 60.0);
    }
    void TearDown() override { engine::Input::singleton().release_all(); }
};

TEST_F(RouteWalk, ASentSheepWalksAroundTheFenceAndAKeyDropsItsRoute) {
    // The fixture never sets this distance on the agent.
    EXPECT_DOUBLE_EQ(agent->get_target_desired_distance(), 0.2);
    sheep->set_target_position({6, 0, 0});
    EXPECT_TRUE(sheep->using_agent());
    // The limit of 900 steps, 15 seconds of walking, keeps a sheep that never arrives from hanging
    // the test.
    for (int i = 0; i < 60 * 15 && sheep->using_agent(); ++i) sheep->step(1.0 / 60.0);
    EXPECT_FALSE(sheep->using_agent());
    // using_agent() also turns false when a key drops the route, so arrival is checked separately.
    EXPECT_TRUE(agent->is_target_reached());
    const Vector3 at = sheep->get_global_position();
    EXPECT_LT(std::hypot(at.x - 6, at.z), 0.3);

    sheep->set_target_position({-6, 0, 0});
    // One step under way first, so the key interrupts a route in progress.
    sheep->step(1.0 / 60.0);
    engine::Input::singleton().action_press("move_left");
    sheep->step(1.0 / 60.0);
    EXPECT_FALSE(sheep->using_agent());
    // The route is dropped: the agent now aims where the sheep stood.
    EXPECT_LT(agent->get_target_position().distance_to(sheep->get_global_position()), 0.2);
}

TEST_F(MoutonFixture, TalkingAndJouerOpenTheColouringGameFromTheWorldWithTheAvatarsPose) {
    add_services();
    ASSERT_TRUE(open_with_sheep());
    walk_up();
    avatar()->set_rotation({0, 1.1, 0});
    // Read after walk_up() has run its frames, so it is the pose the avatar really holds when the
    // game is opened.
    const Vector3 pose = avatar()->get_global_position();
    engine::Button* talk = world()->talk_button();
    ASSERT_TRUE(talk->is_visible_in_tree());
    // Layout must run before the rectangle is read, or the tap could miss the button; the same
    // holds for the play button once the panel has opened.
    gui.layout();
    const engine::Rect2 t = talk->get_global_rect();
    gui.tap(t.position + t.size / 2.0);
    pelko::DialoguePanel* panel = world()->dialogue_panel();
    ASSERT_TRUE(panel && panel->is_visible_in_tree());
    EXPECT_EQ(panel->name_label()->get_text(), "Mouton");
    EXPECT_EQ(panel->text_label()->get_text(), "Bêêê ! Tu veux dessiner avec moi ?");
    EXPECT_EQ(panel->current_minigame_scene_path(), pelko::scene_paths::DRAW);
    engine::Button* play = panel->play_button();
    ASSERT_TRUE(play && play->is_visible_in_tree());
    gui.layout();
    const engine::Rect2 p = play->get_global_rect();
    gui.tap(p.position + p.size / 2.0);
    // The game is only pending here: the last scene change, checked at the end, goes to the
    // loading screen.
    EXPECT_EQ(nav->pending_scene_path, pelko::scene_paths::DRAW);
    EXPECT_EQ(nav->return_scene_path, pelko::scene_paths::WORLD_MAP);
    ASSERT_TRUE(nav->has_return_player_position);
    EXPECT_NEAR(nav->return_player_position.distance_to(pose), 0.0, 1e-6);
    ASSERT_TRUE(nav->has_return_player_rotation);
    EXPECT_NEAR(nav->return_player_rotation_y, 1.1, 1e-9);
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(nav_backend->changes.empty());
    EXPECT_EQ(nav_backend->changes.back(), pelko::scene_paths::LOADING_SCREEN);
}

}  // namespace
}  // namespace pelko_test
