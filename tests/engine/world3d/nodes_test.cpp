/*
 * Runs the 3D nodes live in a scene tree and also builds them from scene text. In the live tests,
 * stepping the tree drives the walkers' physics, moves the nodes along with their bodies and emits
 * the area signals. Scene text is parsed, packed and then instantiated through a registry that
 * knows the 3D node types; unknown names in it show up as log warnings while the rest is still
 * built. The last tests follow meshes and textures made from dictionaries, checking when they are
 * shared, shrunk or taken from the preloaded pictures.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/nodes/area3d.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/character_body3d.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/mesh_values.h"
#include "engine/world3d/nodes/navigation_agent3d.h"
#include "engine/world3d/nodes/spring_arm3d.h"
#include "engine/world3d/nodes/world3d_node_types.h"
#include "engine/world3d/nodes/world_root3d.h"
#include "engine/world3d/primitive_mesh.h"
#include "tests/engine/scene/resource_fixture.h"
#include "tests/support/temp_folder.h"

using namespace engine;

namespace {

// Sixty steps make one simulated second, so a walk speed in units per second is also the distance
// covered by run(60).
constexpr double DT = 1.0 / 60.0;

// Creates a body under the parent with one collision shape as its child. The parent owns the new
// node, so the returned pointer is valid only while the node stays in the tree.
template <class T>
T* add_body(Node* parent, const char* name, Vector3 at, const Shape3D& shape) {
    T* body = parent->add_new_child<T>(name);
    body->set_position(at);
    // The template keyword is required because the type of body depends on T; without it the angle
    // bracket would be read as a comparison.
    body->template add_new_child<CollisionShape3D>("CollisionShape3D")->set_shape(shape);
    return body;
}

// A walker that does what the avatar does each physics step, with a fixed walk.
class Walker : public CharacterBody3D {
  public:
    using CharacterBody3D::CharacterBody3D;
    // Wanted horizontal velocity; y is ignored because gravity sets it.
    Vector3 walk;

  protected:
    void _physics_process(double dt) override {
        // The floor state comes from before this step's move. In the air each step adds 18 / 60 =
        // 0.3 of downward speed, and on the floor the fall speed is cleared so that it does not
        // build up.
        velocity.y = is_on_floor() ? 0.0 : velocity.y - 18.0 * dt;
        velocity.x = walk.x;
        velocity.z = walk.z;
        move_and_slide();
    }
};

// Gives each test a fresh tree with one world root and a wide ground. GoogleTest builds a new
// fixture object per test, so no bodies carry over from one to the next.
class World3DScene : public ::testing::Test {
  protected:
    SceneTree tree;
    // Owned by the tree; set in SetUp and used by the tests as the parent of what they add.
    WorldRoot3D* world = nullptr;
    void SetUp() override {
        world = tree.get_root()->add_new_child<WorldRoot3D>("World");
        // Centred at -0.5 and 1 thick, the ground has its top at y 0, which the expected heights
        // below rely on.
        add_body<StaticBody3D>(world, "Ground", {0, -0.5, 0}, Shape3D::box({60, 1, 60}));
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) tree.step(DT);
    }
};

}  // namespace

TEST(World3DNode, GlobalTransformFollowsTheParentChain) {
    // No scene tree is involved here: the transform chain works on parents alone.
    Node3D root("Root");
    root.set_position({10, 0, 0});
    root.rotate_y(PI / 2);
    Node3D* child = root.add_new_child<Node3D>("Child");
    child->set_position({0, 0, -2});  // 2 ahead of the parent, whose -Z now points along -X
    // The quarter turn takes the local offset (0, 0, -2) to (-2, 0, 0), and 10 - 2 gives 8.
    Vector3 g = child->get_global_position();
    EXPECT_NEAR(g.x, 8, 1e-9);
    EXPECT_NEAR(g.z, 0, 1e-9);
    // The world position has to be converted back through the turned parent: the offset (0, 5, 3)
    // becomes (-3, 5, 0) in local space.
    child->set_global_position({10, 5, 3});
    EXPECT_TRUE(child->get_global_position().is_equal_approx({10, 5, 3}));
    // A plain node between two Node3Ds cuts the chain: the grandchild is in world space.
    Node* plain = root.add_new_child<Node>("Plain");
    Node3D* loose = plain->add_new_child<Node3D>("Loose");
    loose->set_position({1, 2, 3});
    EXPECT_EQ(loose->get_global_position(), Vector3(1, 2, 3));
    // Visibility in tree, and scene values.
    root.hide();
    // The node's own flag and the inherited state are separate, so showing the parent again would
    // bring back the child.
    EXPECT_FALSE(child->is_visible_in_tree());
    EXPECT_TRUE(child->is_visible());
    EXPECT_TRUE(
        child->set_value("rotation_degrees", Array{Variant(0.0), Variant(90.0), Variant(0.0)}));
    // The scene value is in degrees while get_rotation gives radians.
    EXPECT_NEAR(child->get_rotation().y, PI / 2, 1e-9);
    // One element of the wrong type refuses the whole array.
    EXPECT_FALSE(child->set_value("position", Array{Variant(1.0), Variant("x"), Variant(0.0)}));
    EXPECT_TRUE(child->set_value("scale", Vector3(2, 2, 2)));
    EXPECT_NEAR(child->get_rotation().y, PI / 2, 1e-9);  // the turn survives the scale
    EXPECT_TRUE(child->get_scale().is_equal_approx({2, 2, 2}));
}

TEST_F(World3DScene, CharacterFallsToTheFloorAndTheNodeFollows) {
    auto* avatar = add_body<Walker>(world, "Poulet", {0, 3, 0}, Shape3D::capsule(0.4, 1.8));
    // The body exists as soon as the shape is added, before any step has run.
    ASSERT_NE(avatar->get_body_id(), INVALID_BODY_3D);
    // A drop of 2.1 under gravity 18 takes about half a second, so 90 steps leave time to settle.
    run(90);
    EXPECT_TRUE(avatar->is_on_floor());
    // The capsule is 1.8 high, so its centre rests 0.9 above the ground.
    EXPECT_NEAR(avatar->get_global_position().y, 0.9, 0.03);
    // Moved by code (placement at a return point): the body goes along.
    avatar->set_global_position({5, 0.95, 5});
    avatar->walk = {1, 0, 0};
    run(60);
    // One unit per second for 60 steps, from x 5 to 6. A body left behind at the old place would
    // pull the node back.
    EXPECT_NEAR(avatar->get_global_position().x, 6.0, 0.1);
    EXPECT_NEAR(avatar->get_global_position().z, 5.0, 1e-3);
}

TEST_F(World3DScene, AreaReportsNodesOncePerCrossingAndWhenFreedInside) {
    // The zone covers x from 3 to 5, so a capsule of radius 0.4 starts to touch it at about x 2.6
    // and would leave it past 5.4.
    auto* zone = add_body<Area3D>(world, "InteractionArea", {4, 1, 0}, Shape3D::box({2, 2, 2}));
    auto* avatar = add_body<Walker>(world, "Poulet", {0, 0.91, 0}, Shape3D::capsule(0.4, 1.8));
    avatar->add_to_group("player");
    std::vector<std::string> log;
    // The filter by group keeps other bodies, such as the ground, out of the log.
    zone->body_entered.connect([&](Node3D* b) {
        if (b->is_in_group("player")) log.push_back("in " + b->get_name());
    });
    zone->body_exited.connect([&](Node3D* b) {
        // The node still exists when it is freed inside.
        if (b && b->is_in_group("player")) log.push_back("out " + b->get_name());
    });
    avatar->walk = {4, 0, 0};
    run(60);  // ends near x = 4, inside
    // Many steps pass while the avatar is inside, yet the entry is logged a single time.
    EXPECT_EQ(log, (std::vector<std::string>{"in Poulet"}));
    EXPECT_TRUE(zone->overlaps_body(avatar));
    // The group joined after the body was made reached the body record too.
    EXPECT_TRUE(world->get_world().physics.is_in_group(avatar->get_body_id(), "player"));
    avatar->walk = {};
    // Standing still inside must not report another entry.
    run(10);
    // The removal is deferred, so the node goes away during the next step. The exit signal has to
    // come before that, while the handler can still read the name and groups.
    avatar->queue_free();
    run(1);
    EXPECT_EQ(log, (std::vector<std::string>{"in Poulet", "out Poulet"}));
    run(10);
    EXPECT_EQ(log.size(), 2u);
    // The area must not keep a pointer to the freed node.
    EXPECT_TRUE(zone->get_overlapping_bodies().empty());
}

TEST_F(World3DScene, SpringArmPullsTheCameraInFrontOfAWall) {
    auto* avatar = add_body<Walker>(world, "Poulet", {0, 0.91, 0}, Shape3D::capsule(0.4, 1.8));
    add_body<StaticBody3D>(world, "Wall", {0, 1, 3.5}, Shape3D::box({10, 4, 1}));
    auto* arm = world->add_new_child<SpringArm3D>("CameraArm");
    // The arm starts inside the avatar's capsule, which reaches from about y 0 to 1.8. Without the
    // exclusion below the avatar itself would block the arm at once.
    arm->set_position({0, 1.2, 0});
    arm->set_length(8.0);
    arm->add_excluded_object(avatar);
    auto* cam = arm->add_new_child<Camera3D>("Camera");
    run(2);
    // The wall's near face is at z = 3.5 - 0.5 = 3. The probe has a radius of its own and stops
    // that much earlier, well short of the full length of 8.
    EXPECT_NEAR(arm->get_hit_length(), 3.0 - arm->settings().probe_radius, 0.05);
    // The arm places its child along its own +Z axis at the length it found.
    EXPECT_NEAR(cam->get_position().z, arm->get_hit_length(), 1e-9);
    EXPECT_LT(cam->get_global_position().z, 3.0);
}

TEST_F(World3DScene, AgentWalksItsParentAroundAnObstacle) {
    add_body<StaticBody3D>(world, "Fence", {0, 1, 0}, Shape3D::box({1, 2, 10}));
    // The bake reads what the world holds at this moment, so the fence has to be added first.
    ASSERT_TRUE(world->bake_navigation());
    auto* sheep =
        add_body<CharacterBody3D>(world, "Mouton", {-6, 0.55, 0}, Shape3D::capsule(0.4, 1.0));
    // As a child of the body the agent takes its position from the parent, which is why no
    // position is passed when asking for the next point.
    auto* agent = sheep->add_new_child<NavigationAgent3D>("NavigationAgent3D");
    agent->set_path_desired_distance(0.2);
    agent->set_target_desired_distance(0.2);
    agent->set_target_position({6, 0, 0});
    // The tree is not stepped in this loop: the agent is asked directly and the body is moved with
    // an explicit DT. The limit is 900 steps, or 15 simulated seconds.
    for (int i = 0; i < 60 * 15 && !agent->is_navigation_finished(); ++i) {
        Vector3 to = agent->get_next_path_position() - sheep->get_global_position();
        // Height is dropped because the body's centre stands above the path on the ground.
        to.y = 0;
        Vector3 h = to.length() > 0.05 ? to.normalized() * 4.0 : Vector3();
        sheep->velocity = {h.x, sheep->is_on_floor() ? 0.0 : sheep->velocity.y - 18.0 * DT, h.z};
        sheep->move_and_slide(DT);
    }
    EXPECT_TRUE(agent->is_target_reached());
    // Measures over the ground from x and z, leaving out the height of the capsule's centre.
    EXPECT_LT(Vector2(sheep->get_global_position().x - 6, sheep->get_global_position().z).length(),
              0.25);
}

TEST_F(World3DScene, GatherCollectsVisibleMeshesLightsAndTheCamera) {
    auto cube = std::make_shared<const MeshData>(make_box_mesh({}));
    world->get_world().environment.background_color = Color(0.1, 0.2, 0.3);
    auto* shown = world->add_new_child<MeshInstance3D>("Shown");
    shown->mesh = cube;
    shown->set_position({1, 2, 3});
    auto* hidden_parent = world->add_new_child<Node3D>("Hidden");
    // Hiding the parent must keep both the mesh and the light below it out of the gathered lists.
    hidden_parent->hide();
    hidden_parent->add_new_child<MeshInstance3D>("Inside")->mesh = cube;
    auto* lamp = world->add_new_child<Light3D>("Lamp", LightType::Point);
    lamp->set_energy(2.0);
    // Visible by its own flag, so a gather that looked at that flag alone would wrongly count two
    // lights.
    auto* off = hidden_parent->add_new_child<Light3D>("Off");
    auto* cam_a = world->add_new_child<Camera3D>("A");
    // Camera A comes first in the tree but is not current, so the first lookup has to pass over
    // it.
    cam_a->current = false;
    auto* cam_b = world->add_new_child<Camera3D>("B");
    (void)off;
    RenderWorld3D out;
    gather_render_world(world, out);
    ASSERT_EQ(out.instances.size(), 1u);
    EXPECT_EQ(out.instances[0].name, "Shown");
    EXPECT_EQ(out.instances[0].transform.origin, Vector3(1, 2, 3));
    ASSERT_EQ(out.lights.size(), 1u);
    EXPECT_EQ(out.lights[0].energy, 2.0);
    EXPECT_EQ(out.environment.background_color, Color(0.1, 0.2, 0.3));
    EXPECT_EQ(find_current_camera(world), cam_b);
    cam_b->current = false;
    // With no current camera left, the lookup falls back to A instead of returning null.
    EXPECT_EQ(find_current_camera(world), cam_a);
}

TEST(World3DSceneFile, BuildsAWorldWithAnAreaFromText) {
    NodeRegistry registry;
    // Scene text names its types as strings, so they have to be registered before anything is
    // instantiated.
    register_world3d_node_types(registry);
    const char* text = R"({"type": "WorldRoot3D", "name": "World", "children": [
        {"type": "StaticBody3D", "name": "Ground", "values": {"position": [0, -0.5, 0]},
         "children": [{"type": "CollisionShape3D", "values": {"shape": {"type": "box", "size": [20, 1, 20]}}}]},
        {"type": "Area3D", "name": "Zone", "values": {"position": [0, 1, 0], "monitoring": true},
         "children": [{"type": "CollisionShape3D", "values": {"shape": {"type": "sphere", "radius": 1.5}}}]},
        {"type": "OmniLight3D", "name": "Lamp", "values": {"light_energy": 2.5, "omni_range": 7}},
        {"type": "Camera3D", "name": "Eye", "values": {"fov": 60, "rotation_degrees": [-30, 0, 0]}}
    ]})";
    SceneParseResult parsed = parse_scene_text(text, "tests/world3d_scene");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    // Capturing starts before the nodes are built, so a warning about a type or value in the text
    // fails the test.
    LogCapture logs;
    PackedScene packed("tests/world3d_scene", parsed.root);
    SceneTree tree;
    // The tree takes ownership of the built nodes here, and the bodies checked below already exist
    // without a step.
    Node* root = tree.get_root()->add_child(packed.instantiate(registry));
    // GoogleTest evaluates the streamed part only on failure, so the first line is not read when
    // the list is empty.
    EXPECT_TRUE(logs.lines().empty()) << logs.lines()[0].text;
    auto* zone = root->get_node_as<Area3D>("Zone");
    ASSERT_NE(zone, nullptr);
    EXPECT_NE(zone->get_body_id(), INVALID_BODY_3D);
    auto* ground = root->get_node_as<StaticBody3D>("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_NE(ground->get_body_id(), INVALID_BODY_3D);
    auto* lamp = root->get_node_as<Light3D>("Lamp");
    ASSERT_NE(lamp, nullptr);
    // OmniLight3D in the text is a registered name for a Light3D of type Point, not a class of its
    // own.
    EXPECT_EQ(lamp->get_type(), LightType::Point);
    EXPECT_EQ(lamp->get_energy(), 2.5);
    EXPECT_EQ(lamp->get_range(), 7.0);
    auto* eye = root->get_node_as<Camera3D>("Eye");
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->settings.fov, 60.0);
    EXPECT_NEAR(eye->get_rotation().x, deg_to_rad(-30.0), 1e-9);
    // A ray straight down through the zone hits the ground, not the area.
    auto* world = dynamic_cast<WorldRoot3D*>(root);
    ASSERT_NE(world, nullptr);
    // On its way down the ray meets the zone's sphere first, between y 2.5 and -0.5. Skipping it
    // leaves the ground's top at y 0 as the hit.
    RayHit3D hit = world->get_world().physics.intersect_ray({0, 5, 0}, {0, -5, 0});
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.body, ground->get_body_id());
    EXPECT_NEAR(hit.position.y, 0.0, 1e-4);
}

TEST(World3DSceneFile, ModelOfNamedMeshesAndAnchors) {
    NodeRegistry registry;
    register_world3d_node_types(registry);
    const char* text = R"({"type": "Node3D", "name": "SolarModel", "children": [
        {"type": "MeshInstance3D", "name": "Sun", "values": {
            "mesh": {"type": "sphere", "radius": 2},
            "material": {"albedo_color": "#ffcc33", "unshaded": true, "emission": "#ff8800"}}},
        {"type": "MeshInstance3D", "name": "SaturnRings", "values": {
            "position": [12, 0, 0],
            "mesh": {"type": "torus", "inner_radius": 1.4, "outer_radius": 2.2},
            "material": {"transparency": "alpha", "cull_mode": "disabled", "sparkle": 1}}},
        {"type": "MeshInstance3D", "name": "Odd", "values": {"mesh": {"type": "teapot"}}},
        {"type": "Marker3D", "name": "EarthAnchor", "values": {"position": [6, 0, 0]}}
    ]})";
    SceneParseResult parsed = parse_scene_text(text, "tests/solar_model");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    LogCapture logs;
    PackedScene packed("tests/solar_model", parsed.root);
    // The model stays outside a scene tree and belongs to this pointer; meshes and materials are
    // ready without one.
    std::unique_ptr<Node> model = packed.instantiate(registry);
    auto* sun = model->get_node_as<MeshInstance3D>("Sun");
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(sun->mesh, nullptr);
    EXPECT_FALSE(sun->mesh->indices.empty());
    ASSERT_NE(sun->material, nullptr);
    EXPECT_TRUE(sun->material->unshaded);
    // to_html leaves out the leading # that the scene text has.
    EXPECT_EQ(sun->material->albedo_color.to_html(), "ffcc33");
    auto* rings = model->get_node_as<MeshInstance3D>("SaturnRings");
    ASSERT_NE(rings, nullptr);
    ASSERT_NE(rings->material, nullptr);
    // The unknown key in this material gives a warning, and the keys beside it still take effect.
    EXPECT_TRUE(rings->material->is_transparent());
    EXPECT_EQ(rings->material->cull_mode, CullMode::Disabled);
    EXPECT_NE(model->get_node_as<Marker3D>("EarthAnchor"), nullptr);
    // The node itself is still created, so its name and place in the scene stay usable.
    EXPECT_EQ(model->get_node_as<MeshInstance3D>("Odd")->mesh, nullptr)
        << "an unknown mesh draws nothing";
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "maillage inconnu 'teapot'"));
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "materiau inconnue 'sparkle'"));
}

TEST(World3DMeshInstance, ARingReadsItsRadiiBackFromTheScene) {
    engine::MeshInstance3D ring("Guide");
    double inner = 0, outer = 0;
    // The radii come back through the two references, and the result tells whether they can be
    // used.
    EXPECT_FALSE(ring.ring_radii(inner, outer));  // no mesh yet
    ring.set_value("mesh", engine::Dictionary{
                               {"type", "torus"}, {"inner_radius", 9.0}, {"outer_radius", 11.0}});
    ASSERT_TRUE(ring.ring_radii(inner, outer));
    EXPECT_DOUBLE_EQ(inner, 9.0);
    EXPECT_DOUBLE_EQ(outer, 11.0);
    // Keys the scene leaves out read as the primitive's own defaults.
    ring.set_value("mesh", engine::Dictionary{{"type", "torus"}, {"outer_radius", 4.0}});
    ASSERT_TRUE(ring.ring_radii(inner, outer));
    // Compares with the settings struct instead of a number, so a changed default does not break
    // the test.
    EXPECT_DOUBLE_EQ(inner, engine::TorusMeshSettings{}.inner_radius);
    EXPECT_DOUBLE_EQ(outer, 4.0);
    // A sphere is no ring.
    engine::MeshInstance3D ball("Ball");
    ball.set_value("mesh", engine::Dictionary{{"type", "sphere"}, {"radius", 1.0}});
    EXPECT_FALSE(ball.ring_radii(inner, outer));
}

// A prop placed many times holds one mesh (one GPU upload); new settings on one copy give it
// its own mesh and leave the others as they were.
TEST(World3DSceneFile, CopiesOfAPropShareTheirMeshUntilOneChangesIt) {
    NodeRegistry registry;
    register_world3d_node_types(registry);
    const char* text = R"({"type": "Node3D", "name": "Fence", "children": [
        {"type": "MeshInstance3D", "name": "Post", "values": {
            "mesh": {"type": "cylinder", "top_radius": 0.1, "bottom_radius": 0.1, "height": 1.2}}},
        {"type": "MeshInstance3D", "name": "OtherPost", "values": {
            "mesh": {"height": 1.2, "type": "cylinder", "bottom_radius": 0.1, "top_radius": 0.1,
                     "radial_segments": 32}}},
        {"type": "MeshInstance3D", "name": "Rail", "values": {
            "mesh": {"type": "box", "size": [2, 0.1, 0.1]}}}
    ]})";
    SceneParseResult parsed = parse_scene_text(text, "tests/fence");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    PackedScene packed("tests/fence", parsed.root);
    std::unique_ptr<Node> a = packed.instantiate(registry);
    // The same packed scene is instantiated twice, so sharing is checked between separate copies
    // as well as inside one.
    std::unique_ptr<Node> b = packed.instantiate(registry);
    auto* post_a = a->get_node_as<MeshInstance3D>("Post");
    auto* post_b = b->get_node_as<MeshInstance3D>("Post");
    ASSERT_TRUE(post_a && post_b && post_a->mesh);
    // Compares the pointers, not the shapes: both nodes must hold the very same mesh object.
    EXPECT_EQ(post_a->mesh, post_b->mesh);
    // Written in another order, with the default segment count spelt out: the same mesh.
    EXPECT_EQ(a->get_node_as<MeshInstance3D>("OtherPost")->mesh, post_a->mesh);
    EXPECT_EQ(a->get_node_as<MeshInstance3D>("Rail")->mesh,
              b->get_node_as<MeshInstance3D>("Rail")->mesh);
    // Different settings must not end up on the same shared mesh.
    EXPECT_NE(a->get_node_as<MeshInstance3D>("Rail")->mesh, post_a->mesh);

    // The bounds are copied by value, so they would reveal a change made to the shared mesh in
    // place.
    const AABB before = post_b->mesh->get_aabb();
    // The node gets another mesh instead of editing the one it shares. The radii left out fall
    // back to the defaults, and only the height is checked.
    post_a->set_value("mesh", Dictionary{{"type", "cylinder"}, {"height", 3.0}});
    EXPECT_NE(post_a->mesh, post_b->mesh);
    EXPECT_NEAR(post_a->mesh->get_aabb().size.y, 3.0, 1e-9);
    EXPECT_EQ(post_b->mesh->get_aabb(), before);
    // The stored settings belong to the node, so the other copy still reads the scene's height of
    // 1.2.
    EXPECT_NEAR(post_b->mesh_settings.get("height").as_real(0), 1.2, 1e-12);
    // An unreadable value keeps the mesh the node had.
    auto kept = post_b->mesh;
    post_b->set_value("mesh", Dictionary{{"type", "teapot"}});
    EXPECT_EQ(post_b->mesh, kept);
}

// A scene's segment counts decide how many triangles a prop costs every frame: each primitive
// takes the ones it is given, not its defaults.
TEST(World3DSceneFile, EveryPrimitiveTakesTheSegmentCountsItIsGiven) {
    // Pairs a scene value with the mesh that the matching settings give when passed to the
    // primitive directly.
    struct Case {
        Dictionary value;
        MeshData expected;
    };
    const Case cases[] = {
        {Dictionary{{"type", "sphere"}, {"radius", 1.0}, {"radial_segments", 12}, {"rings", 6}},
         make_sphere_mesh({1.0, 2.0, 12, 6})},
        {Dictionary{{"type", "capsule"},
                    {"radius", 0.07},
                    {"height", 0.56},
                    {"radial_segments", 12},
                    {"rings", 4}},
         make_capsule_mesh({0.07, 0.56, 12, 4})},
        {Dictionary{{"type", "cylinder"}, {"radial_segments", 7}},
         make_cylinder_mesh({0.5, 0.5, 2.0, 7})},
        {Dictionary{{"type", "torus"}, {"rings", 10}, {"ring_segments", 6}},
         make_torus_mesh({0.5, 1.0, 10, 6})},
    };
    for (const Case& c : cases) {
        MeshData mesh;
        ASSERT_TRUE(mesh_from_value(Variant(c.value), mesh, "test"));
        // Only counts are compared, because they depend on the segments and not on the radius or
        // height. Falling back to default segments would give other numbers.
        EXPECT_EQ(mesh.indices.size(), c.expected.indices.size())
            << c.value.get("type").as_string();
        EXPECT_EQ(mesh.vertex_count(), c.expected.vertex_count())
            << c.value.get("type").as_string();
    }
}

namespace {

// A sign's picture can be kept smaller than its file; without the cap it keeps its size.
TEST(World3DMaterial, APictureCapShrinksTheTextureKeepingItsShape) {
    pelko_test::ScopedTempFiles files;
    ASSERT_TRUE(save_png(Image::create(384, 320, Color(0.8, 0.4, 0.2, 1.0)), "user://sign.png"));
    // Without a cap the texture keeps the file's 384 by 320 and gives the size to compare with.
    const Material3D full =
        material_from_value(Dictionary{{"albedo_texture", "user://sign.png"}}, "Sign");
    ASSERT_NE(full.albedo_texture, nullptr);
    EXPECT_EQ(full.albedo_texture->texture_width(), 384);
    EXPECT_EQ(full.albedo_texture->texture_height(), 320);
    LogCapture logs;
    // The cap is listed before the picture here, so it has to be known by the time the texture is
    // made whatever the order of the keys.
    const Material3D capped = material_from_value(
        Dictionary{{"albedo_texture_max_size", 160}, {"albedo_texture", "user://sign.png"}},
        "Sign");
    ASSERT_NE(capped.albedo_texture, nullptr);
    EXPECT_EQ(capped.albedo_texture->texture_width(), 160);
    // The longer side becomes 160 and the other follows: 320 * 160 / 384 = 133.3, which ends as
    // 133.
    EXPECT_EQ(capped.albedo_texture->texture_height(), 133);
    // The cap must be accepted as a known key; an unknown one would be logged with this text.
    EXPECT_FALSE(logs.contains(LogLevel::Warning, "materiau inconnue"));
    // A cap above the picture's size changes nothing.
    const Material3D roomy = material_from_value(
        Dictionary{{"albedo_texture", "user://sign.png"}, {"albedo_texture_max_size", 1024}},
        "Sign");
    ASSERT_NE(roomy.albedo_texture, nullptr);
    // The cap is an upper limit, so a small picture is not stretched to reach it.
    EXPECT_EQ(roomy.albedo_texture->texture_width(), 384);
}

// A scene load decodes the pictures it names ahead of time; the 3D material that uses one
// takes that copy, so it is not held a second time for as long as the game runs.
struct PreloadedPicture : resources_test::ResourceFixture {};

TEST_F(PreloadedPicture, TheMaterialTakesItAndNoCopyStaysBehind) {
    // The fixture supplies the files and counts their reads, which the check for a single read
    // relies on.
    put("pictures/sign.png", resources_test::png_bytes(24, 16));
    put("scenes/sign.scene",
        R"({"type": "Node3D", "values": {"material": {"albedo_texture": "res://pictures/sign.png"}}})");
    // The preloaders have to be in place before the load, since it is during the load that the
    // named picture is decoded.
    engine::ResourceLoader::install_preloaders();
    ASSERT_TRUE(engine::SceneLoader::load("scenes/sign"));
    // One decoded picture is now waiting for whoever asks for it first.
    ASSERT_EQ(engine::ResourceLoader::preloaded_count(), 1u);
    const Material3D m =
        material_from_value(Dictionary{{"albedo_texture", "res://pictures/sign.png"}}, "Sign");
    ASSERT_NE(m.albedo_texture, nullptr);
    EXPECT_EQ(m.albedo_texture->texture_width(), 24);
    EXPECT_EQ(m.albedo_texture->texture_height(), 16);
    // Taking the picture removes it from the waiting set, so the material is left as its holder.
    EXPECT_EQ(engine::ResourceLoader::preloaded_count(), 0u);
    // The ordinary resource cache must not keep a second reference either.
    EXPECT_FALSE(engine::ResourceLoader::has_cached("pictures/sign.png"));
    EXPECT_EQ(gated.reads("pictures/sign.png"), 1) << "read and decoded once";
    // A picture nobody preloaded is read as before.
    put("pictures/plain.png", resources_test::png_bytes(8, 4));
    // This file was added after the scene load, so nothing is waiting for it and the material
    // reads it directly.
    const Material3D plain =
        material_from_value(Dictionary{{"albedo_texture", "res://pictures/plain.png"}}, "Sign");
    ASSERT_NE(plain.albedo_texture, nullptr);
    EXPECT_EQ(plain.albedo_texture->texture_width(), 8);
}

}  // namespace
