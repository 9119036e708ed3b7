// The viewer in a real window (Xvfb): the 3D pass of the scene under its interface, on the
// whole system, on Saturn and on Mars, wide and compact (a phone too), in both languages, and
// the Moon's shadow at an eclipse. The test draws both passes itself. Written under
// <build>/screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/gui/viewport.h"
#include "engine/image/image_codec.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/renderer3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/nodes/camera3d.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/scene_paths.h"
#include "game/minigames/globe/globe_game.h"
#include "game/minigames/globe/solar_ephemeris.h"
#include "support/screen_fixture.h"
#include "support/temp_folder.h"

namespace pelko_test {
namespace {

using engine::Vector2;

// A window over the built resources in `locale`, with the 2D and 3D renderers started. Declared
// before the scene tree, so the tree goes first.
struct ViewerWindow {
    TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::Window window;
    engine::Renderer2D ui;
    engine::Renderer3D world_renderer;
    bool ok = false;

    ViewerWindow(Vector2 size, const std::string& locale) {
        folder.put(folder.user("pelko_locale.json"), "{\"locale\":\"" + locale + "\"}");
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        ok = window.open(test_window_settings(int(size.x), int(size.y))) && ui.init_gl() &&
             world_renderer.init_gl();
    }
    ~ViewerWindow() {
        world_renderer.shutdown_gl();
        ui.shutdown_gl();
        pelko::PelkoTextureCache::clear();
    }
    // The 3D pass under the viewport's interface, captured.
    engine::Image draw(const engine::RenderWorld3D& world, const engine::Camera3DView& cam,
                       engine::Viewport& viewport, Vector2 size) {
        world_renderer.render(world, cam, size);
        world_renderer.begin_overlay();
        ui.begin_frame(size, engine::Color(0, 0, 0, 0));
        viewport.draw(ui);
        ui.end_frame();
        world_renderer.end_overlay();
        world_renderer.present();
        engine::Image img = ui.capture_frame();
        window.swap();
        return img;
    }
};

// The viewer opened in `tree` with its clock paused; null when it did not open.
pelko::globe::GlobeGame* open_paused_viewer(engine::SceneTree& tree) {
    pelko::create_pelko_services(tree);
    tree.change_scene_to_file(pelko::scene_paths::GLOBE);
    tree.step(1.0 / 60.0);
    auto* game = dynamic_cast<pelko::globe::GlobeGame*>(tree.get_current_scene());
    if (game) game->on_pause_time_pressed();
    return game;
}

TEST(GlobeScreenshot, WholeSystemSaturnAndMarsWideAndCompact) {
    if (!display_available()) GTEST_SKIP() << "no display";
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    struct Case {
        Vector2 size;
        const char* locale;
        const char* layout;
    } cases[] = {{{1280, 720}, "fr", "wide"},
                 {{1280, 720}, "sq", "wide"},
                 {{800, 1280}, "fr", "compact"},
                 {{800, 1280}, "sq", "compact"},
                 {{360, 640}, "fr", "compact"}};
    for (const Case& c : cases) {
        ViewerWindow shot(c.size, c.locale);
        ASSERT_TRUE(shot.ok);
        {
            engine::SceneTree tree;
            engine::Viewport viewport(tree, c.size);
            pelko::globe::GlobeGame* game = open_paused_viewer(tree);
            ASSERT_TRUE(game);
            // A fixed date, so the pictures are comparable from run to run.
            game->set_simulated_time(pelko::globe::J2000_UNIX_TIME + 86400.0 * 9496);
            for (const char* focus : {"system", "saturn", "mars"}) {
                game->focus_body(focus);
                for (int i = 0; i < 150; ++i) {
                    tree.step(1.0 / 60.0);
                    viewport.update_layout();
                }
                engine::RenderWorld3D world;
                engine::gather_render_world(game, world);
                engine::Camera3D* cam = engine::find_current_camera(game);
                ASSERT_TRUE(cam);
                cam->viewport_size = c.size;
                const engine::Image img = shot.draw(world, cam->get_view(), viewport, c.size);
                const std::string name = std::string("globe_") + focus + "_" + c.locale + "_" +
                                         c.layout + "_" + std::to_string(int(c.size.x)) + "x" +
                                         std::to_string(int(c.size.y)) + ".png";
                EXPECT_TRUE(save_screenshot(img, name)) << name;
                // The night sky shows at the top of the open sky between the panels.
                const engine::Rect2 open = game->last_layout().close_up_area;
                const engine::Color sky =
                    img.get_pixel(int(open.position.x + open.size.x / 2), int(open.position.y + 4));
                EXPECT_LT(sky.r, 0.6) << name << " " << describe(sky);
            }
            tree.get_root()->remove_child(tree.get_current_scene());
        }
    }
}

// At the total eclipse of 8 April 2024 the Moon stands between the Sun (the point light at the
// centre) and the Earth: its shadow falls on the Earth's day side once the light casts shadows,
// and the rest of that side is lit as before.
TEST(GlobeScreenshot, TheMoonsShadowFallsOnTheEarthAtAnEclipse) {
    if (!display_available()) GTEST_SKIP() << "no display";
    const Vector2 size(1280, 720);
    ViewerWindow shot(size, "fr");
    ASSERT_TRUE(shot.ok);
    {
        engine::SceneTree tree;
        engine::Viewport viewport(tree, size);
        pelko::globe::GlobeGame* game = open_paused_viewer(tree);
        ASSERT_TRUE(game);
        game->set_simulated_time(1712600280.0);  // 2024-04-08 18:18 UTC
        game->focus_body("earth");
        for (int i = 0; i < 150; ++i) {
            tree.step(1.0 / 60.0);
            viewport.update_layout();
        }
        engine::RenderWorld3D world;
        engine::gather_render_world(game, world);
        const engine::RenderInstance3D *earth = nullptr, *moon = nullptr;
        for (const engine::RenderInstance3D& inst : world.instances) {
            if (inst.name == "Earth") earth = &inst;
            if (inst.name == "Moon") moon = &inst;
        }
        ASSERT_TRUE(earth && moon);
        ASSERT_EQ(world.lights.size(), 1u);
        const engine::Vector3 sun = world.lights[0].transform.origin;
        const engine::Vector3 e = earth->transform.origin, m = moon->transform.origin;
        const double earth_radius = earth->transform.basis.get_column(0).length();
        // Where the line from the Sun through the Moon's centre meets the Earth.
        const engine::Vector3 ray = (m - sun).normalized();
        const double along = (e - sun).dot(ray);
        const double off = (sun + ray * along).distance_to(e);
        ASSERT_LT(off, earth_radius * 0.8) << "the Moon is not in line";
        const engine::Vector3 umbra =
            sun + ray * (along - std::sqrt(earth_radius * earth_radius - off * off));
        // A lit point of the day side well away from the shadow.
        const engine::Vector3 to_sun = (sun - e).normalized();
        const engine::Vector3 side = to_sun.cross({0, 1, 0}).normalized();
        const engine::Vector3 lit = e + (to_sun + side * 0.9).normalized() * earth_radius;

        // Seen from beside the Sun–Earth line, so the Moon does not hide its shadow.
        engine::Camera3DView cam;
        cam.viewport_size = size;
        cam.settings.fov = 40;
        cam.transform = engine::Transform3D::from_origin(e + to_sun * 9 + side * -7 +
                                                         engine::Vector3(0, 2.5, 0))
                            .looking_at(e);
        double umbra_light[2], lit_light[2];
        for (int shadows = 0; shadows < 2; ++shadows) {
            world.lights[0].shadow_enabled = shadows == 1;
            const engine::Image img = shot.draw(world, cam, viewport, size);
            EXPECT_TRUE(save_screenshot(img, std::string("globe_eclipse_") +
                                                 (shadows ? "after" : "before") + "_1280x720.png"));
            auto light_at = [&](engine::Vector3 p) {
                engine::Vector2 px = cam.unproject_position(p);
                engine::Color c = img.get_pixel(int(px.x), int(px.y));
                return c.r + c.g + c.b;
            };
            umbra_light[shadows] = light_at(umbra);
            lit_light[shadows] = light_at(lit);
        }
        EXPECT_LT(umbra_light[1], umbra_light[0] * 0.6)
            << umbra_light[1] << " with shadows, " << umbra_light[0] << " without";
        EXPECT_NEAR(lit_light[1], lit_light[0], 0.06);
        tree.get_root()->remove_child(tree.get_current_scene());
    }
}

}  // namespace
}  // namespace pelko_test
