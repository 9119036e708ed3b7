// The counting game and the solar-system viewer against the home screen, in the same run: one
// viewer frame (clock, placement, meshes, camera, the 3D gather and the 2D draw lists; the GL
// passes too when a display exists) as a ratio to one home frame, and the counting deal of ten
// animals (pictures through the animal cache, tiles, buttons, layout) as a share of a 60 Hz
// frame; and the viewer's frame with the Sun's shadows against the same without.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/renderer3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/minigames/counting/counting_game.h"
#include "game/minigames/globe/globe_game.h"
#include "support/temp_folder.h"

namespace pelko::counting {
// The game's friend probe: puts the deal at the level whose counts reach ten.
struct CountingGameProbe {
    static void set_successes(CountingGame& game, int n) { game.success_count_ = n; }
};
}  // namespace pelko::counting

namespace {

struct Screen {
    pelko_test::TempFolder user;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, user.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    engine::Renderer2D renderer;
    engine::Renderer3D renderer3d;
    engine::RenderWorld3D world;
    bool gl = false;

    explicit Screen(const char* scene, engine::Window* window = nullptr) {
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
        if (window) gl = renderer.init_gl() && renderer3d.init_gl();
        tree.change_scene_to_file(scene);
        frame();
        frame();
    }
    ~Screen() {
        if (gl) {
            renderer3d.shutdown_gl();
            renderer.shutdown_gl();
        }
    }
    engine::Node* scene() const { return tree.get_current_scene(); }
    void frame() {
        tree.step(1.0 / 60.0);
        viewport.update_layout();
        engine::Node* root = scene();
        engine::Camera3D* cam = root ? engine::find_current_camera(root) : nullptr;
        if (cam) {
            engine::gather_render_world(root, world);
            if (gl) renderer3d.render(world, cam->get_view(), viewport.get_size());
        }
        if (gl && cam) {
            renderer3d.begin_overlay();
            // Cleared to transparent, so the 3D view shows through the interface.
            pelko::draw_viewport_frame(viewport, renderer, viewport.get_size(),
                                       engine::Color(0, 0, 0, 0));
            renderer3d.end_overlay();
            renderer3d.present();
        } else {
            pelko::draw_viewport_frame(viewport, renderer, viewport.get_size());
        }
    }
};

double seconds_per_frame(Screen& s, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) s.frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// Both screens in one run, alternating, so a loaded machine slows both alike.
void BM_ViewerFrameOverHomeFrame(benchmark::State& state) {
    std::unique_ptr<engine::Window> window;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        window = std::make_unique<engine::Window>();
        engine::WindowSettings ws;
        ws.width = 1280;
        ws.height = 720;
        ws.resizable = false;
        ws.high_dpi = false;
        if (!window->open(ws)) window.reset();
    }
    Screen home("scenes/app/TitleScreen", window.get());
    Screen viewer("MiniGames/Globe/GlobeGame", window.get());
    if (!dynamic_cast<pelko::globe::GlobeGame*>(viewer.scene())) {
        state.SkipWithError("viewer missing");
        return;
    }
    double home_s = 0, viewer_s = 0;
    for (auto _ : state) {
        home_s += seconds_per_frame(home, 20);
        viewer_s += seconds_per_frame(viewer, 20);
    }
    state.counters["viewer_over_home"] = home_s > 0 ? viewer_s / home_s : 0.0;
    state.counters["viewer_share_of_60hz"] = viewer_s / double(state.iterations()) * 60.0;
    state.counters["gl"] = viewer.gl ? 1.0 : 0.0;
}
BENCHMARK(BM_ViewerFrameOverHomeFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the Sun's shadows cost the viewer: frames with the light's shadows on and off
// alternating in one run, each waited for on the driver.
void BM_ViewerShadowedOverPlain(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    engine::Window window;
    engine::WindowSettings ws;
    ws.width = 1280;
    ws.height = 720;
    ws.resizable = false;
    ws.high_dpi = false;
    ws.vsync = false;
    if (!display || !*display || !window.open(ws)) {
        state.SkipWithError("no GL window (run under xvfb-run)");
        return;
    }
    Screen viewer("MiniGames/Globe/GlobeGame", &window);
    auto* sun = viewer.scene()
                    ? dynamic_cast<engine::Light3D*>(viewer.scene()->find_child("SunLight"))
                    : nullptr;
    if (!viewer.gl || !sun) {
        state.SkipWithError("viewer or its light missing");
        return;
    }
    auto timed = [&](bool shadows) {
        sun->set_shadow_enabled(shadows);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) {
            viewer.frame();
            glFinish();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double with = 0, without = 0;
    for (auto _ : state) {
        with += timed(true);
        without += timed(false);
    }
    state.counters["shadowed_over_plain"] = without > 0 ? with / without : 0.0;
    state.counters["shadowed_ms"] = with / double(state.iterations()) * 100.0;
    state.counters["plain_ms"] = without / double(state.iterations()) * 100.0;
}
BENCHMARK(BM_ViewerShadowedOverPlain)->Unit(benchmark::kMillisecond)->Iterations(10);

// A deal of ten animals: the pool's pictures come from the animal cache after the first deal.
void BM_CountingDealOfTen(benchmark::State& state) {
    Screen s("MiniGames/Counting/CountingGame");
    auto* game = dynamic_cast<pelko::counting::CountingGame*>(s.scene());
    if (!game) {
        state.SkipWithError("counting game missing");
        return;
    }
    game->seed_random(1);
    pelko::counting::CountingGameProbe::set_successes(*game, 5);
    double total = 0;
    int deals = 0;
    for (auto _ : state) {
        // Deal until the count is ten (level 3 ranges over 1..10); time only that deal.
        int count = 0;
        double last = 0;
        while (count != 10) {
            const auto start = std::chrono::steady_clock::now();
            game->start_round();
            s.viewport.update_layout();
            last = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            count = game->current_count();
        }
        total += last;
        ++deals;
        s.frame();
    }
    state.counters["deal_share_of_60hz"] = deals ? total / deals * 60.0 : 0.0;
}
BENCHMARK(BM_CountingDealOfTen)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
