// The solar-system viewer in its real scene, headless: binding, placement, facts, the date
// counter, camera limits and gestures, layouts, a scene without its nodes, and the road from
// the home card and back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/primitive_mesh.h"
#include "game/core/scene_paths.h"
#include "game/minigames/globe/globe_game.h"
#include "game/minigames/globe/solar_ephemeris.h"
#include "support/scene_wait.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using pelko::globe::GlobeGame;

struct GlobeFixture : HomeFixture {
    std::shared_ptr<pelko::DefaultNavigationBackend> real_backend =
        std::make_shared<pelko::DefaultNavigationBackend>();

    GlobeGame* game() { return dynamic_cast<GlobeGame*>(gui.tree.get_current_scene()); }
    GlobeGame* open_globe(Vector2 size = {1280, 720}) {
        gui.viewport.set_size(size);
        return dynamic_cast<GlobeGame*>(open("MiniGames/Globe/GlobeGame"));
    }
    void step(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) gui.frame();
    }
    template <class P>
    bool wait_for(P pred) {
        return wait_until(gui.tree, pred, [&] { gui.frame(); });
    }
    void wheel(bool down) {
        engine::InputEventMouseButton m;
        m.pos = m.global_pos = {640, 360};
        m.button = down ? engine::MouseButton::WheelDown : engine::MouseButton::WheelUp;
        m.pressed = true;
        gui.viewport.push_input(m);
    }
    engine::Node3D* node3d(const char* name) {
        return dynamic_cast<engine::Node3D*>(game()->find_child(name));
    }
};

TEST_F(GlobeFixture, OpensOnTheWholeSystemWithItsOwnCard) {
    add_services();
    GlobeGame* g = open_globe();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->globe_model_ready());
    EXPECT_EQ(g->focused_body(), "system");
    EXPECT_EQ(g->active_fact(), "system");
    EXPECT_EQ(text_of("FactTitle"), "Le système solaire");
    EXPECT_EQ(text_of("FactNavigationLabel"), "Système solaire");
    EXPECT_EQ(text_of("MarsListButton"), "Mars");
    EXPECT_EQ(text_of("NextTimeButton"), "+ 30 j");
    // Display radii come from the guide rings, whatever the anchors' own distance.
    EXPECT_NEAR(g->display_radius("earth"), 34.0, 1e-9);
    EXPECT_NEAR(g->display_radius("neptune"), 148.0, 1e-9);
    // Every planet sits on its ring, in the ring's plane; the Earth's mesh follows its anchor.
    engine::Node3D* earth = node3d("EarthSystem");
    ASSERT_TRUE(earth);
    EXPECT_NEAR(earth->get_position().length(), 34.0, 1e-6);
    EXPECT_NEAR(earth->get_position().y, 0.0, 1e-12);
    EXPECT_LT((node3d("Earth")->get_global_position() - earth->get_global_position()).length(),
              1e-6);
    // The Moon is 2.5 units from the Earth's anchor at its mean distance (within its range).
    const double moon = node3d("MoonSystem")->get_position().length();
    EXPECT_GT(moon, 2.2);
    EXPECT_LT(moon, 2.7);
}

TEST(GlobeGuideLine, ThickerAndFainterOnlyWhenTooThin) {
    using pelko::globe::fit_guide_line;
    const struct {
        double min_thickness;
        double at_least;
    } cases[] = {{0.2, 0.36}, {0.36, 0.36}, {0.5, 0.5}, {3.0, 3.0}, {30.0, 30.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.min_thickness);
        const pelko::globe::GuideLine line = fit_guide_line(0.36, 0.4, c.min_thickness);
        EXPECT_GE(line.thickness, c.at_least * (1 - 1e-12));
        // Within a quarter octave of what is needed, never a jump past it.
        EXPECT_LT(line.thickness, std::max(0.36, c.at_least) * 1.19);
        EXPECT_NEAR(line.thickness * line.alpha, 0.36 * 0.4, 1e-12);
    }
    // A slightly different need gives the same step: no new mesh for a gliding camera.
    EXPECT_EQ(fit_guide_line(0.36, 0.4, 0.45).thickness, fit_guide_line(0.36, 0.4, 0.5).thickness);
    for (double bad : {std::nan(""), HUGE_VAL, -1.0}) {
        EXPECT_EQ(fit_guide_line(0.36, 0.4, bad).thickness, 0.36);
        EXPECT_EQ(fit_guide_line(0.36, 0.4, bad).alpha, 0.4);
    }
}

// From afar each orbit guide is at least a pixel thick on its far side, as faint as it is
// thicker; close by it is the scene's own ring again.
TEST(GlobeSpheres, AsManySidesAsTheirSizeOnScreenShows) {
    using pelko::globe::sphere_sides_for;
    // Sides the outline needs, and what a sphere of 48 or of 20 sides gets.
    const struct {
        double pixels;
        int sides_of_48, sides_of_20;
    } rows[] = {{2, 12, 12},   {10, 12, 12}, {15, 16, 16}, {40, 24, 20},          {80, 48, 20},
                {400, 48, 20}, {0, 48, 20},  {-3, 48, 20}, {std::nan(""), 48, 20}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pixels);
        EXPECT_EQ(sphere_sides_for(r.pixels, 48), r.sides_of_48);
        EXPECT_EQ(sphere_sides_for(r.pixels, 20), r.sides_of_20);
    }
    // Whatever the size, a lighter sphere's outline strays by a third of a pixel at most.
    for (double px = 0.5; px < 300; px *= 1.1) {
        const int n = sphere_sides_for(px, 48);
        if (n < 48) {
            EXPECT_LE(px * (1 - std::cos(M_PI / n)), 0.35) << px;
        }
    }
}

// In the whole system the planets are small and drawn light; the one looked at up close is
// the scene's own sphere again.
TEST_F(GlobeFixture, PlanetsFarOffAreLighterSpheresAndTheFocusedOneIsWhole) {
    add_services();
    GlobeGame* g = open_globe();
    ASSERT_TRUE(g);
    auto* earth = dynamic_cast<engine::MeshInstance3D*>(game()->find_child("Earth"));
    auto* mars = dynamic_cast<engine::MeshInstance3D*>(game()->find_child("Mars"));
    ASSERT_TRUE(earth && earth->mesh && mars && mars->mesh);
    // The scene's sphere: 48 sides around, 24 rings.
    const engine::MeshData whole = engine::make_sphere_mesh({1.0, 2.0, 48, 24});
    step(2.0);
    EXPECT_LT(earth->mesh->indices.size(), whole.indices.size() / 4);
    EXPECT_LT(mars->mesh->indices.size(), whole.indices.size() / 4);
    EXPECT_NEAR(earth->mesh->get_aabb().size.x, whole.get_aabb().size.x, 0.05);

    g->focus_body("earth");
    step(3.0);
    EXPECT_EQ(earth->mesh->indices.size(), whole.indices.size());
    g->focus_body("system");
    step(3.0);
    EXPECT_LT(earth->mesh->indices.size(), whole.indices.size() / 4);
}

TEST_F(GlobeFixture, OrbitGuidesStayAPixelThickFromAfar) {
    add_services();
    GlobeGame* g = open_globe();
    ASSERT_TRUE(g);
    step(2.0);  // the camera settles at its distance
    auto* guide = dynamic_cast<engine::MeshInstance3D*>(game()->find_child("NeptuneOrbitGuide"));
    ASSERT_TRUE(guide && guide->mesh && guide->material);
    double inner = 0, outer = 0;
    ASSERT_TRUE(guide->ring_radii(inner, outer));
    const double scene_thickness = outer - inner, scene_alpha = 0x66 / 255.0;
    auto* cam = dynamic_cast<engine::Camera3D*>(game()->find_child("Camera3D"));
    ASSERT_TRUE(cam);
    // The tube's six sides stand a little less high than it is thick.
    const double sides =
        engine::make_torus_mesh({inner, outer, 160, 6}).get_aabb().size.y / scene_thickness;
    auto drawn_thickness = [&] { return guide->mesh->get_aabb().size.y / sides; };
    const engine::Transform3D t = guide->get_global_transform();
    const double mean = 0.5 * (inner + outer), s = t.basis.get_scale().x;
    // The ring's point farthest from the camera, and the pixels its tube spans there.
    engine::Vector3 away = t.origin - cam->get_global_position();
    away.y = 0;
    const engine::Vector3 far = t.origin + away.normalized() * (mean * s);
    // Across the line of sight, as the round tube shows its width.
    const engine::Vector3 across = cam->get_global_transform().basis.get_column(1);
    const double pixels = (cam->unproject_position(far) -
                           cam->unproject_position(far + across * (drawn_thickness() * s)))
                              .length();
    EXPECT_GE(pixels, pelko::globe::GUIDE_MIN_PIXELS * 0.95);
    EXPECT_GT(drawn_thickness(), scene_thickness * 1.5);
    EXPECT_NEAR(drawn_thickness() * guide->material->albedo_color.a, scene_thickness * scene_alpha,
                1e-3);

    // Around Mercury the next ring out is the scene's own again; Mercury's, which would cut
    // through the ball, is gone, and comes back with the whole system.
    g->focus_body("mercury");
    step(3.0);
    auto* venus = dynamic_cast<engine::MeshInstance3D*>(game()->find_child("VenusOrbitGuide"));
    auto* mercury = dynamic_cast<engine::MeshInstance3D*>(game()->find_child("MercuryOrbitGuide"));
    ASSERT_TRUE(venus && venus->mesh && venus->material && mercury);
    ASSERT_TRUE(venus->ring_radii(inner, outer));
    EXPECT_NEAR(venus->mesh->get_aabb().size.y / sides, outer - inner, 1e-6);
    EXPECT_NEAR(venus->material->albedo_color.a, scene_alpha, 1e-6);
    EXPECT_TRUE(venus->is_visible_in_tree());
    EXPECT_FALSE(mercury->is_visible_in_tree());
    g->focus_body("system");
    step(3.0);
    EXPECT_TRUE(mercury->is_visible_in_tree());
}

TEST_F(GlobeFixture, TheCounterReadsTheDateSpeedAndFarDates) {
    add_services();
    GlobeGame* g = open_globe();
    g->on_pause_time_pressed();
    g->set_simulated_time(pelko::globe::J2000_UNIX_TIME);
    EXPECT_EQ(text_of("TimeCounterLabel"), "01 janvier 2000 · 12:00:00 · Pause");
    g->on_fast_time_pressed();
    g->on_fast_time_pressed();
    EXPECT_EQ(text_of("TimeCounterLabel"), "01 janvier 2000 · 12:00:00 · Vitesse ×60");
    g->on_normal_time_pressed();
    EXPECT_NE(text_of("TimeCounterLabel").find("Vitesse normale"), std::string::npos);
    // Far in the past and far ahead: real dates, and the bodies still placed.
    g->on_pause_time_pressed();
    // Eight Gregorian cycles of 400 years before 1 January of year 0.
    g->set_simulated_time(-62167219200.0 - 86400.0 * 146097 * 8);
    EXPECT_EQ(text_of("TimeCounterLabel"), "01 janvier -3200 · 00:00:00 · Pause");
    g->set_simulated_time(1e15);
    EXPECT_NE(text_of("TimeCounterLabel").find("31690"), std::string::npos);
    EXPECT_TRUE(std::isfinite(node3d("MarsSystem")->get_position().x));
    // In Albanian the month names come from the locale file.
    loc->set_locale("sq");
    g->set_simulated_time(pelko::globe::J2000_UNIX_TIME);
    EXPECT_EQ(text_of("TimeCounterLabel").substr(0, 8), "01 janar");
}

TEST_F(GlobeFixture, StepsMoveTheBodiesAndLeaveSpinsAlone) {
    add_services();
    GlobeGame* g = open_globe();
    g->on_pause_time_pressed();
    engine::Node3D* mars = node3d("MarsSystem");
    engine::Node3D* earth_mesh = node3d("Earth");
    const engine::Vector3 before = mars->get_position();
    const engine::Basis spin = earth_mesh->get_transform().basis;
    step(0.5);
    EXPECT_EQ(earth_mesh->get_transform().basis.rows[0], spin.rows[0]);  // paused: no spin
    g->on_next_time_pressed();
    EXPECT_GT((mars->get_position() - before).length(), 1.0);
    EXPECT_EQ(earth_mesh->get_transform().basis.rows[0], spin.rows[0]);  // a step spins nothing
    EXPECT_EQ(g->solar_clock().timeline_days_per_second, 0.0);
    // Running fast, the Earth turns one way and Venus the other, about the vertical.
    for (int i = 0; i < 40; ++i) g->on_fast_time_pressed();
    const engine::Vector3 ex = earth_mesh->get_transform().basis.xform({1, 0, 0});
    const engine::Vector3 vx = node3d("Venus")->get_transform().basis.xform({1, 0, 0});
    gui.frame();
    const engine::Vector3 ex2 = earth_mesh->get_transform().basis.xform({1, 0, 0});
    const engine::Vector3 vx2 = node3d("Venus")->get_transform().basis.xform({1, 0, 0});
    EXPECT_GT(ex.normalized().cross(ex2.normalized()).y, 0.0);
    EXPECT_LT(vx.normalized().cross(vx2.normalized()).y, 0.0);
}

TEST_F(GlobeFixture, CameraLimitsAndGestures) {
    add_services();
    GlobeGame* g = open_globe();
    g->focus_body("mercury");
    EXPECT_DOUBLE_EQ(g->focused_camera_distance(), 5.5);
    wheel(true);
    EXPECT_DOUBLE_EQ(g->focused_camera_distance(), 12.5);
    wheel(true);
    EXPECT_DOUBLE_EQ(g->focused_camera_distance(), 15.125);
    for (int i = 0; i < 5; ++i) wheel(false);
    EXPECT_DOUBLE_EQ(g->focused_camera_distance(), 2.475);

    g->focus_body("system");
    EXPECT_DOUBLE_EQ(g->free_camera_distance(), 420.0);
    // Two fingers apart: the first drag only measures, the next zooms by the ratio.
    gui.touch(0, {500, 400}, true);
    gui.touch(1, {700, 400}, true);
    gui.drag(1, {700, 400});
    EXPECT_DOUBLE_EQ(g->free_camera_distance(), 420.0);
    gui.drag(1, {900, 400});
    EXPECT_NEAR(g->free_camera_distance(), 210.0, 1e-9);
    // The same pinch reported again as a magnify gesture does not zoom a second time.
    engine::InputEventMagnifyGesture mag;
    mag.factor = 2.0;
    gui.viewport.push_input(mag);
    EXPECT_NEAR(g->free_camera_distance(), 210.0, 1e-9);
    gui.touch(1, {900, 400}, false);
    gui.touch(0, {500, 400}, false);
    // A touchpad's magnify with no finger down zooms.
    gui.viewport.push_input(mag);
    EXPECT_NEAR(g->free_camera_distance(), 105.0, 1e-9);
    // One finger turns; pitch and distance stay inside their limits whatever the input.
    gui.touch(0, {600, 300}, true);
    gui.drag(0, {700, 300}, {100, 0});
    EXPECT_NEAR(g->free_camera_yaw(), -0.4, 1e-9);
    gui.drag(0, {700, 9000}, {0, 9000});
    EXPECT_DOUBLE_EQ(g->free_camera_pitch(), -0.12);
    gui.drag(0, {700, -9000}, {0, -90000});
    EXPECT_DOUBLE_EQ(g->free_camera_pitch(), 1.15);
    gui.touch(0, {700, 0}, false);
    for (int i = 0; i < 200; ++i) wheel(false);
    EXPECT_DOUBLE_EQ(g->free_camera_distance(), 28.0);
    g->zoom_by_factor(0.0);
    EXPECT_DOUBLE_EQ(g->free_camera_distance(), 600.0);
}

TEST_F(GlobeFixture, FactsWrapAroundAndFocusTheirBodies) {
    add_services();
    GlobeGame* g = open_globe();
    g->focus_body("neptune");
    g->show_next_fact();
    EXPECT_EQ(g->focused_body(), "sun");
    EXPECT_EQ(text_of("FactNavigationLabel"), "1 / 10 · Soleil");
    EXPECT_EQ(text_of("FactTitle"), "Le Soleil");
    g->show_previous_fact();
    EXPECT_EQ(g->focused_body(), "neptune");
    g->focus_body("pluto");  // not a body: ignored
    EXPECT_EQ(g->focused_body(), "neptune");
}

TEST_F(GlobeFixture, LayoutsAndTheWholeSystemTapInCompactScreens) {
    struct Case {
        Vector2 size;
        bool compact;
        double time_width;
    } cases[] = {{{1024, 768}, false, 524},
                 {{960, 600}, true, 524},
                 {{800, 1280}, true, 524},
                 {{340, 640}, true, 320},
                 {{560, 900}, true, 524}};
    for (const Case& c : cases) {
        const pelko::globe::GlobeLayout l = pelko::globe::globe_layout(c.size);
        EXPECT_EQ(l.compact, c.compact) << c.size.x;
        EXPECT_DOUBLE_EQ(l.time_panel.size.x, c.time_width) << c.size.x;
        EXPECT_EQ(l.body_list_visible, !c.compact);
        EXPECT_EQ(l.system_button_visible, c.compact);
    }
    add_services();
    GlobeGame* g = open_globe({800, 1280});
    EXPECT_FALSE(node("BodyListPanel")->is_visible());
    g->show_next_fact();  // the whole system -> the Sun, the list being hidden
    EXPECT_EQ(g->focused_body(), "sun");
    tap("WholeSystemButton");
    EXPECT_EQ(g->focused_body(), "system");
    EXPECT_EQ(g->active_fact(), "system");
}

// The list, the card and the camera always name one body: whatever moved the selection (the
// start, the card's arrows, the list, the whole-system button, a change of language).
TEST_F(GlobeFixture, TheListAndTheCardShowOneSelection) {
    add_services();
    GlobeGame* g = open_globe();
    ASSERT_TRUE(g);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* body;
        const char* title;
        const char* navigation;
    } steps[] = {
        {"start", [] {}, "system", "Le système solaire", "Système solaire"},
        {"next", [&] { g->show_next_fact(); }, "sun", "Le Soleil", "1 / 10 · Soleil"},
        {"list", [&] { tap("MarsListButton"); }, "mars", "Mars", "6 / 10 · Mars"},
        {"previous", [&] { g->show_previous_fact(); }, "moon", "La Lune", "5 / 10 · Lune"},
        {"whole system", [&] { tap("SystemListButton"); }, "system", "Le système solaire",
         "Système solaire"},
        {"previous from the system", [&] { g->show_previous_fact(); }, "neptune", "Neptune",
         "10 / 10 · Neptune"},
        {"list again", [&] { tap("EarthListButton"); }, "earth", "La Terre", "4 / 10 · Terre"},
        {"language", [&] { loc->set_locale("sq"); }, "earth", "Toka jonë", "4 / 10 · Toka"},
        {"system in Albanian", [&] { tap("SystemListButton"); }, "system", "Sistemi diellor",
         "Sistemi diellor"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(g->focused_body(), s.body);
        EXPECT_EQ(g->active_fact(), s.body);
        EXPECT_EQ(text_of("FactTitle"), s.title);
        EXPECT_EQ(text_of("FactNavigationLabel"), s.navigation);
        // Exactly one list button stands out, and it is the body shown.
        for (const std::string& id : pelko::globe::BODY_IDS) {
            std::string name = id;
            name[0] = char(std::toupper(name[0]));
            name += "ListButton";
            EXPECT_EQ(node<engine::Button>(name.c_str())->get_theme_font_size("font_size"),
                      id == s.body ? 19 : 17)
                << name;
        }
    }
}

// Up close, a body stands in the open sky between the panels at every window size, from the
// moment the camera has arrived: nothing of it under the date, the card or the list.
TEST_F(GlobeFixture, ABodyUpCloseStaysClearOfThePanels) {
    add_services();
    for (const Vector2 size :
         {Vector2(1280, 720), Vector2(1024, 768), Vector2(360, 640), Vector2(800, 1280)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        GlobeGame* g = open_globe(size);
        ASSERT_TRUE(g);
        auto* cam = dynamic_cast<engine::Camera3D*>(g->find_child("Camera3D"));
        ASSERT_TRUE(cam);
        cam->viewport_size = size;
        step(0.1);
        std::vector<engine::Rect2> panels;
        for (const char* name :
             {"TimePanel", "FactPanel", "BodyListPanel", "BackButton", "WholeSystemButton"})
            if (node(name)->is_visible_in_tree()) panels.push_back(node(name)->get_global_rect());
        for (const std::string& id : pelko::globe::FACT_IDS) {
            SCOPED_TRACE(id);
            g->focus_body(id);
            step(3.0);
            std::string stem = id;
            stem[0] = char(std::toupper(stem[0]));
            auto* mesh = dynamic_cast<engine::MeshInstance3D*>(g->find_child(stem));
            ASSERT_TRUE(mesh && mesh->mesh);
            // Where the body's meshes (Saturn's ring too) fall on the screen.
            double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
            std::vector<engine::Node*> meshes{mesh};
            for (engine::Node* c : mesh->get_children()) meshes.push_back(c);
            for (engine::Node* n : meshes)
                if (auto* m = dynamic_cast<engine::MeshInstance3D*>(n); m && m->mesh)
                    for (const engine::Vector3& p : m->mesh->positions) {
                        const engine::Vector3 world = m->get_global_transform().xform(p);
                        ASSERT_FALSE(cam->is_position_behind(world));
                        const Vector2 at = cam->unproject_position(world);
                        x0 = std::min(x0, at.x), x1 = std::max(x1, at.x);
                        y0 = std::min(y0, at.y), y1 = std::max(y1, at.y);
                    }
            EXPECT_GT(y1 - y0, 40.0) << "too small to see";
            EXPECT_GE(x0, 0.0);
            EXPECT_LE(x1, size.x);
            EXPECT_GE(y0, 0.0);
            EXPECT_LE(y1, size.y);
            // The ball is round: its box may reach past a panel's corner, its disc may not.
            const Vector2 centre((x0 + x1) / 2, (y0 + y1) / 2);
            const double rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
            for (const engine::Rect2& p : panels) {
                const double nx = std::clamp(centre.x, p.position.x, p.end().x);
                const double ny = std::clamp(centre.y, p.position.y, p.end().y);
                EXPECT_GT(std::hypot((centre.x - nx) / rx, (centre.y - ny) / ry), 1.0)
                    << "under the panel at " << p.position.x << "," << p.position.y;
            }
        }
    }
}

TEST_F(GlobeFixture, OnAPhoneTheTimePanelAndItsButtonsStayOnTheScreen) {
    add_services();
    for (const Vector2 size : {Vector2(360, 640), Vector2(800, 1280), Vector2(1280, 720)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        ASSERT_TRUE(open_globe(size));
        step(0.1);
        for (const char* name :
             {"TimePanel", "TimeCounterLabel", "PreviousTimeButton", "PauseTimeButton",
              "NormalTimeButton", "FastTimeButton", "NextTimeButton", "FactPanel", "BackButton"}) {
            const engine::Rect2 r = node(name)->get_global_rect();
            EXPECT_GE(r.position.x, 0.0) << name;
            EXPECT_LE(r.end().x, size.x) << name;
        }
        // The date and speed are whole inside the panel, on two lines if need be.
        const engine::Rect2 panel = node("TimePanel")->get_global_rect();
        EXPECT_LE(node("NextTimeButton")->get_global_rect().end().y, panel.end().y);
    }
}

TEST_F(GlobeFixture, ASceneWithoutItsNodesOpensAndEscStillLeaves) {
    add_services(true, true);
    gui.viewport.set_size({1280, 720});
    auto bare = std::make_unique<GlobeGame>();
    gui.tree.change_scene_to_node(std::move(bare));
    step(0.1);
    GlobeGame* g = game();
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->globe_model_ready());
    g->focus_body("mars");
    g->on_next_time_pressed();
    engine::InputEventAction esc;
    esc.action = "ui_cancel";
    esc.pressed = true;
    gui.viewport.push_input(esc);
    gui.frame();
    EXPECT_EQ(nav->pending_scene_path, pelko::scene_paths::TITLE_SCREEN);
}

TEST_F(GlobeFixture, FromTheHomeCardToMarsAndBackHome) {
    loc = gui.add<pelko::PelkoLocalization>();
    nav = gui.add<pelko::NavigationContext>(real_backend);
    ASSERT_TRUE(open_home());
    tap("BtnGlobe");
    ASSERT_TRUE(wait_for([&] { return game() != nullptr; })) << "the viewer never opened";
    GlobeGame* g = game();
    step(0.2);
    auto* camera = dynamic_cast<engine::Camera3D*>(g->find_child("Camera3D"));
    ASSERT_TRUE(camera);
    tap("MarsListButton");
    EXPECT_EQ(g->focused_body(), "mars");
    EXPECT_EQ(text_of("FactTitle"), "Mars");
    const engine::Vector3 mars = node3d("MarsSystem")->get_global_position();
    const double far = (camera->get_global_position() - mars).length();
    step(1.5);
    const double near =
        (camera->get_global_position() - node3d("MarsSystem")->get_global_position()).length();
    EXPECT_LT(near, far * 0.2) << "the camera did not glide to Mars";
    EXPECT_NEAR(near, 6.0, 1.0);

    g->on_pause_time_pressed();
    const double before = g->solar_clock().simulated_unix_time;
    tap("NextTimeButton");
    EXPECT_DOUBLE_EQ(g->solar_clock().simulated_unix_time - before, 30.0 * 86400.0);

    // A one-finger drag on the sky turns; a pinch zooms once.
    const double yaw = g->focused_camera_yaw();
    gui.touch(0, {640, 300}, true);
    gui.drag(0, {700, 300}, {60, 0});
    gui.touch(0, {700, 300}, false);
    EXPECT_LT(g->focused_camera_yaw(), yaw);
    const double d = g->focused_camera_distance();
    gui.touch(0, {600, 300}, true);
    gui.touch(1, {700, 300}, true);
    gui.drag(1, {700, 300});
    gui.drag(1, {800, 300});
    engine::InputEventMagnifyGesture mag;
    mag.factor = 2.0;
    gui.viewport.push_input(mag);
    gui.touch(1, {800, 300}, false);
    gui.touch(0, {600, 300}, false);
    EXPECT_NEAR(g->focused_camera_distance(), d / 2.0, 1e-9);

    tap("BackButton");
    EXPECT_TRUE(wait_for([&] {
        return dynamic_cast<pelko::TitleScreen*>(gui.tree.get_current_scene()) != nullptr;
    }));
}

}  // namespace
}  // namespace pelko_test
