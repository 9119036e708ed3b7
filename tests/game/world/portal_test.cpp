// The world's portals on the real world scene: who registers, the caption from its key, the
// hand-off with the return pose, the guard against a second hand-off, the errors that leave the
// portal usable, the path without the navigation service and the automatic start.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/canvas_layer.h"
#include "engine/core/log.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/shape3d.h"
#include "game/core/save_game.h"
#include "game/world/world_portal.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector3;
using pelko::PortalKind;
using pelko::WorldPortal;

// Refuses the scenes it is told to, like a navigation service whose target went missing.
class RefusingBackend : public RecordingNavigationBackend {
  public:
    std::string refused;
    bool scene_exists(const std::string& path) override { return path != refused; }
};

std::unique_ptr<WorldPortal> make_portal(PortalKind kind) {
    switch (kind) {
        case PortalKind::Aquarium:
            return std::make_unique<pelko::AquariumPortal>();
        case PortalKind::Champs:
            return std::make_unique<pelko::ChampsPortal>();
        case PortalKind::Discover:
            return std::make_unique<pelko::DiscoverPortal>();
        case PortalKind::Drawing:
            return std::make_unique<pelko::DrawingPortal>();
        case PortalKind::Place:
            return std::make_unique<pelko::PlacePortal>();
    }
    return nullptr;
}

struct PortalFixture : WorldFixture {
    engine::WeakRef<WorldPortal> portal_ref;
    WorldPortal* portal() const { return portal_ref.get(); }

    // A portal far from the avatar's start, turned a quarter, with a return point in front of
    // it turned a further eighth; `shape` false leaves it without a collision shape.
    pelko::WorldMap* open_with(PortalKind kind, bool return_point = true, bool shape = true,
                               const std::function<void(WorldPortal&)>& tune = {}) {
        return open_world({1280, 720}, [&](engine::Node& scene) {
            auto p = make_portal(kind);
            if (shape) {
                auto* s = p->add_new_child<engine::CollisionShape3D>("Shape");
                s->set_shape(engine::Shape3D::box({2, 2, 2}));
            }
            if (return_point) {
                auto* r = p->add_new_child<engine::Marker3D>("ReturnPoint");
                r->set_position({0, 0, 3});
                r->set_rotation({0, M_PI / 4, 0});
            }
            p->set_position({10, 0, 10});
            p->set_rotation({0, M_PI / 2, 0});
            if (tune) tune(*p);
            portal_ref = p.get();
            scene.add_child(std::move(p));
        });
    }
    void enter() {
        avatar()->set_global_position(portal()->get_global_position());
        portal()->report(avatar(), true);
    }
    void leave() { portal()->report(avatar(), false); }
    void press_interact() {
        engine::InputEventAction a;
        a.action = "interact";
        a.pressed = true;
        gui.viewport.push_input(a);
    }
};

struct KindCase {
    PortalKind kind;
    std::string target;  // what it opens once set to a built scene
    std::string french;
    std::string albanian;
};

class PortalKinds : public PortalFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PortalKinds, RegistersThePlayerOnlyAndHandsOffOnceWithTheReturnPose) {
    const KindCase& c = GetParam();
    add_services();
    ASSERT_TRUE(open_with(c.kind, true, true, [&](WorldPortal& p) {
        p.settings.target_scene_path = c.target;
        if (c.kind == PortalKind::Place) {
            p.settings.prompt_label = "Labyrinthe";
            p.settings.localization_key = "menu.maze";
        }
    }));
    // Another body changes nothing.
    auto* other = world()->add_new_child<engine::Node3D>("Ball");
    portal()->report(other, true);
    EXPECT_FALSE(portal()->is_player_inside());
    EXPECT_TRUE(world()->portal_candidates().size() == 0u);

    enter();
    EXPECT_TRUE(portal()->is_player_inside());
    seconds(0.5);  // the camera catches up with the moved avatar
    ASSERT_EQ(world()->active_portal(), portal());
    EXPECT_EQ(world()->interaction_prompt()->current_label(), c.french);
    loc->set_locale("sq");
    gui.frame();
    EXPECT_EQ(world()->interaction_prompt()->current_label(), c.albanian);

    // A prompt press and an "interact" in the same moment hand off once.
    world()->press_interaction_prompt();
    press_interact();
    ASSERT_EQ(nav_backend->changes.size(), 1u);
    EXPECT_EQ(nav->pending_scene_path, c.target);
    EXPECT_EQ(nav->return_scene_path, pelko::scene_paths::WORLD_MAP);
    // Portal at (10, 0, 10) turned a quarter: the point 3 ahead of it lies at (13, 0, 10), and
    // its heading is the portal's quarter plus its own eighth.
    EXPECT_NEAR(nav->return_player_position.x, 13.0, 1e-6);
    EXPECT_NEAR(nav->return_player_position.z, 10.0, 1e-6);
    EXPECT_NEAR(nav->return_player_rotation_y, 3 * M_PI / 4, 1e-6);
    EXPECT_EQ(gui.tree.get_meta(pelko::CHAMPS_LAUNCH_CONTEXT).as_string(),
              c.kind == PortalKind::Champs ? "WORLD" : "");

    // Leaving unregisters; a second leave is harmless.
    leave();
    leave();
    EXPECT_FALSE(portal()->is_player_inside());
    EXPECT_TRUE(world()->portal_candidates().size() == 0u);
}

// Outside a world that hosts prompts, the scene's own button stands in for the prompt: found
// once at start, hidden until the avatar enters, captioned through the label's key.
TEST_P(PortalKinds, WithoutAHostTheScenesOwnButtonStandsIn) {
    const KindCase& c = GetParam();
    add_services();
    const std::string button_name = pelko::portal_kind_info(c.kind).fallback_button
                                        ? pelko::portal_kind_info(c.kind).fallback_button
                                        : "MazeButton";
    auto make_scene = [&](bool with_button) {
        auto scene = std::make_unique<engine::Node3D>("Plain");
        auto* ui = scene->add_new_child<engine::CanvasLayer>("UI");
        if (with_button) ui->add_new_child<engine::Button>(button_name)->set_text("?");
        auto p = make_portal(c.kind);
        p->add_new_child<engine::CollisionShape3D>("Shape")->set_shape(
            engine::Shape3D::box({2, 2, 2}));
        p->settings.target_scene_path = c.target;
        if (c.kind == PortalKind::Place) {
            p->settings.button_name = button_name;
            p->settings.button_label = "Labyrinthe";
            p->settings.localization_key = "menu.maze";
        }
        portal_ref = p.get();
        scene->add_child(std::move(p));
        return scene;
    };
    engine::LogCapture capture;
    gui.tree.change_scene_to_node(make_scene(true));
    gui.frame();
    auto* button =
        dynamic_cast<engine::Button*>(gui.tree.get_current_scene()->find_child(button_name));
    ASSERT_TRUE(button);
    ASSERT_EQ(portal()->fallback_button(), button);
    EXPECT_FALSE(button->is_visible());
    EXPECT_EQ(button->get_text(), c.french);
    EXPECT_EQ(button->get_mouse_filter(), engine::MouseFilter::Stop);
    if (c.kind == PortalKind::Champs) {
        EXPECT_EQ(button->get_custom_minimum_size(), engine::Vector2(193, 90));
    }
    EXPECT_FALSE(capture.contains("introuvable"));

    auto* child = gui.tree.get_current_scene()->add_new_child<engine::Node3D>("Child");
    child->add_to_group("player");
    portal()->report(child, true);
    EXPECT_TRUE(button->is_visible());
    loc->set_locale("sq");
    EXPECT_EQ(button->get_text(), c.albanian);
    button->pressed.emit();
    button->pressed.emit();
    EXPECT_EQ(nav_backend->changes.size(), 1u);
    EXPECT_EQ(nav->pending_scene_path, c.target);
    portal()->report(child, false);
    EXPECT_FALSE(button->is_visible());

    // Neither a host nor a button: the kind's warning.
    gui.tree.change_scene_to_node(make_scene(false));
    gui.frame();
    const std::string warning = c.kind == PortalKind::Place
                                    ? "PlacePortal: bouton introuvable: MazeButton"
                                    : std::string(pelko::portal_kind_info(c.kind).prefix) + ": " +
                                          button_name + " introuvable dans la scene.";
    EXPECT_TRUE(capture.contains(warning)) << warning;
    EXPECT_EQ(portal()->fallback_button(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PortalKinds,
    ::testing::Values(
        KindCase{PortalKind::Aquarium, pelko::scene_paths::AQUARIUM, "Aquarium", "Akuariumi"},
        KindCase{PortalKind::Champs, pelko::scene_paths::AQUARIUM, "La plante", "Bima"},
        KindCase{PortalKind::Discover, pelko::scene_paths::AQUARIUM, "Découvrir", "Zbulo"},
        KindCase{PortalKind::Drawing, pelko::scene_paths::AQUARIUM, "Dessiner", "Vizato"},
        KindCase{PortalKind::Place, pelko::scene_paths::AQUARIUM, "Labyrinthe", "Labirinti"}),
    [](const auto& info) { return std::string(pelko::portal_kind_info(info.param.kind).prefix); });

TEST_F(PortalFixture, WithoutReturnPointTheAvatarsPoseIsKept) {
    add_services();
    ASSERT_TRUE(open_with(PortalKind::Place, false, true, [](WorldPortal& p) {
        p.settings.target_scene_path = pelko::scene_paths::AQUARIUM;
    }));
    enter();
    avatar()->set_global_position({9, 0, 11});
    avatar()->set_rotation({0, 0.5, 0});
    portal()->open();
    EXPECT_NEAR(nav->return_player_position.x, 9.0, 1e-6);
    EXPECT_NEAR(nav->return_player_position.z, 11.0, 1e-6);
    EXPECT_NEAR(nav->return_player_rotation_y, 0.5, 1e-6);
}

TEST_F(PortalFixture, TargetErrorsLogAndLeaveThePortalUsable) {
    add_services();
    ASSERT_TRUE(open_with(PortalKind::Place, true, true));
    enter();
    engine::LogCapture capture;
    world()->press_interaction_prompt();
    EXPECT_TRUE(capture.contains("PlacePortal: target_scene_path est vide."));
    portal()->settings.target_scene_path = "MiniGames/Nulle/Part";
    world()->press_interaction_prompt();
    EXPECT_TRUE(capture.contains("PlacePortal: scene introuvable: MiniGames/Nulle/Part"));
    EXPECT_FALSE(portal()->is_opening());
    EXPECT_TRUE(nav_backend->changes.empty());
    // Fixed in the scene, the same portal now opens.
    portal()->settings.target_scene_path = pelko::scene_paths::AQUARIUM;
    world()->press_interaction_prompt();
    EXPECT_EQ(nav_backend->changes.size(), 1u);
}

TEST_F(PortalFixture, ARefusedHandOffClearsTheGuard) {
    auto refusing = std::make_shared<RefusingBackend>();
    refusing->refused = pelko::scene_paths::AQUARIUM;
    nav_backend = refusing;
    add_services();
    ASSERT_TRUE(open_with(PortalKind::Aquarium));
    enter();
    engine::LogCapture capture;
    world()->press_interaction_prompt();
    EXPECT_TRUE(
        capture.contains("AquariumPortal: ouverture refusee, portail de nouveau disponible: "
                         "MiniGames/Aquarium/Aquarium"));
    EXPECT_FALSE(portal()->is_opening());
    EXPECT_TRUE(refusing->changes.empty());
    refusing->refused.clear();
    world()->press_interaction_prompt();
    EXPECT_TRUE(portal()->is_opening());
    EXPECT_EQ(refusing->changes.size(), 1u);
}

TEST_F(PortalFixture, WithoutNavigationThePositionIsSavedAndTheSceneChangesDirectly) {
    add_services(true, false);
    ASSERT_TRUE(open_with(PortalKind::Discover, true, true, [](WorldPortal& p) {
        p.settings.target_scene_path = pelko::scene_paths::AQUARIUM;
    }));
    enter();
    world()->press_interaction_prompt();
    EXPECT_TRUE(portal()->is_opening());
    EXPECT_EQ(gui.tree.get_meta(pelko::DISCOVER_BACK_SCENE_PATH).as_string(),
              pelko::scene_paths::WORLD_MAP);
    const engine::Array pos =
        pelko::SaveGame::load_or_default().get("player").dictionary().get("pos").array();
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_NEAR(pos[0].as_real(), 13.0, 1e-6);
    EXPECT_NEAR(pos[2].as_real(), 10.0, 1e-6);
    gui.frame();
    ASSERT_TRUE(gui.tree.get_current_scene());
    EXPECT_EQ(gui.tree.get_current_scene()->get_scene_file_path(), pelko::scene_paths::AQUARIUM);
}

TEST_F(PortalFixture, LabelsFallBackAndRepairAMisreadDiscoverLabel) {
    add_services(false);  // no text service: the fallbacks as they stand
    ASSERT_TRUE(open_with(PortalKind::Discover, true, true, [](WorldPortal& p) {
        p.settings.prompt_label =
            "D\xC3\x83\xC2\xA9"
            "couvrir";
    }));
    EXPECT_EQ(portal()->get_prompt_label(), "Découvrir");
    // A place portal with every label blank has an empty caption; the world then names the
    // prompt after the node.
    auto blank = std::make_unique<pelko::PlacePortal>();
    blank->set_name("MoulinPortal");
    blank->settings.button_label = "";
    EXPECT_EQ(blank->get_prompt_label(), "");
    blank->settings.button_label = "Entrer";
    EXPECT_EQ(blank->get_prompt_label(), "Entrer");
}

TEST_F(PortalFixture, NoCollisionShapeIsReported) {
    add_services();
    engine::LogCapture capture;
    ASSERT_TRUE(open_with(PortalKind::Place, false, false));
    EXPECT_TRUE(
        capture.contains("PlacePortal: aucune forme de collision, ajoute un CollisionShape3D."));
}

TEST_F(PortalFixture, AnAutomaticPortalOpensOnEntryButNotForAnAvatarPlacedInside) {
    add_services();
    ASSERT_TRUE(open_with(PortalKind::Place, true, true, [](WorldPortal& p) {
        p.settings.target_scene_path = pelko::scene_paths::AQUARIUM;
        p.settings.auto_start = true;
    }));
    // Reported inside before the world has stepped: the child was put back here.
    auto fresh = std::make_unique<pelko::PlacePortal>();
    fresh->settings = portal()->settings;
    fresh->add_new_child<engine::CollisionShape3D>("Shape")->set_shape(
        engine::Shape3D::box({2, 2, 2}));
    WorldPortal* f = fresh.get();
    world()->add_child(std::move(fresh));
    f->report(avatar(), true);
    EXPECT_FALSE(f->is_opening());
    EXPECT_TRUE(nav_backend->changes.empty());
    f->report(avatar(), false);
    // After the world has run, an entry opens at once, without registering.
    frames(3);
    enter();
    EXPECT_TRUE(portal()->is_opening());
    EXPECT_TRUE(world()->portal_candidates().size() == 0u);
    EXPECT_EQ(nav_backend->changes.size(), 1u);
    leave();
    EXPECT_TRUE(world()->portal_candidates().size() == 0u);
}

}  // namespace
}  // namespace pelko_test
