// The shipped farm's cost, each figure against a reference measured in the same run:
//  - gl: the farm's frame at 1280x720 in a real window (software GL under Xvfb), frame time and
//    draw calls, against the base meadow (the same world scene without its farm);
//  - open: loading the world scene from its file and building its first frame, against the
//    home screen's.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_farm
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/renderer3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/scene_paths.h"
#include "support/temp_folder.h"
#include "support/timing.h"

namespace {

using pelko_bench::median;
using pelko_bench::wall_seconds;

// Simulated seconds per tree step. The real time of a frame is measured apart from it, so slow
// drawing does not change how far the scene advances.
constexpr double kFrame60 = 1.0 / 60.0;

// One game with its own tree, viewport and 2D renderer. The constructor opens no scene, which lets
// a caller time the opening, and starts no GL, which the caller does with init_gl once a window is
// open.
struct Screen {
    pelko_test::TempFolder user;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, user.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    engine::Renderer2D renderer;

    Screen() {
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
    }
    /// The world scene; without its farm it is the base meadow.
    bool open_world(bool with_farm) {
        // The scene is built outside the tree so that the farm can be taken out before the tree
        // ever runs it. The result is false when the file does not load or the farm to remove is
        // not found.
        auto packed = engine::SceneLoader::load(pelko::scene_paths::WORLD_MAP);
        if (!packed) return false;
        std::unique_ptr<engine::Node> scene = packed->instantiate();
        if (!with_farm) {
            engine::Node* farm = scene->find_child("Farm", false);
            // Going on without finding the farm would time the full scene as the meadow and bring
            // the ratio close to 1.
            if (!farm) return false;
            scene->remove_child(farm);
        }
        tree.change_scene_to_node(std::move(scene));
        // The first step belongs to the opening, matching the step that follows the home screen's
        // switch in the opening benchmark.
        tree.step(kFrame60);
        return tree.get_current_scene() != nullptr;
    }
    // The 3D renderer comes from the caller, so two screens can share one and differ only in their
    // scene. A GL context must be current.
    void draw(engine::Renderer3D& r3, engine::Vector2 drawable) {
        tree.step(kFrame60);
        viewport.update_layout();
        pelko::draw_app_frame(tree, viewport, renderer, r3, drawable);
        // GL may only queue its commands; waiting here makes the caller's timer include the
        // drawing itself.
        glFinish();
    }
};

void BM_FarmFrameGlPerMeadow(benchmark::State& state) {
    // Declared first so that it is destroyed last, after the screens and the 3D renderer that draw
    // in it.
    engine::Window window;
    engine::WindowSettings ws;
    ws.width = 1280;
    ws.height = 720;
    // With vsync on, a swap can wait for the display: at 60 Hz, frames of 5 ms and 12 ms would
    // both read about 16.7 ms and their ratio would be lost.
    ws.vsync = false;
    ws.resizable = false;
    if (!window.open(ws)) {
        state.SkipWithError("no GL window (run under xvfb-run)");
        return;
    }
    Screen farm, meadow;
    engine::Renderer3D r3;
    if (!farm.renderer.init_gl() || !meadow.renderer.init_gl()) {
        state.SkipWithError("no 2D renderer");
        return;
    }
    if (!farm.open_world(true) || !meadow.open_world(false)) {
        state.SkipWithError("world scene missing");
        return;
    }
    const engine::Vector2 drawable = window.get_drawable_size();
    std::vector<double> f, m;
    size_t farm_draws = 0, meadow_draws = 0;
    for (auto _ : state) {
        // The first ten rounds are drawn but not recorded, which keeps first-use costs out of the
        // medians and leaves 150 samples per scene.
        for (int i = 0; i < 160; ++i) {
            double t0 = wall_seconds();
            farm.draw(r3, drawable);
            window.swap();
            // Read before the meadow is drawn, because both scenes go through the same 3D
            // renderer. The value kept at the end is the last round's count, not a median.
            farm_draws = r3.stats().draw_calls;
            if (i >= 10) f.push_back(wall_seconds() - t0);
            t0 = wall_seconds();
            meadow.draw(r3, drawable);
            window.swap();
            meadow_draws = r3.stats().draw_calls;
            if (i >= 10) m.push_back(wall_seconds() - t0);
        }
    }
    state.counters["farm_frame_ms"] = median(f) * 1000.0;
    state.counters["meadow_frame_ms"] = median(m) * 1000.0;
    state.counters["x_meadow"] = median(m) > 0 ? median(f) / median(m) : 0.0;
    state.counters["farm_draws"] = double(farm_draws);
    state.counters["meadow_draws"] = double(meadow_draws);
    // The cast keeps the fraction that integer division would drop: 300 draws over 120 gives 2.5,
    // not 2.
    state.counters["draws_x_meadow"] = meadow_draws ? double(farm_draws) / meadow_draws : 0.0;
    // GL objects must be released while their context exists, so this comes before the window
    // closes at the end of the function.
    r3.shutdown_gl();
    farm.renderer.shutdown_gl();
    meadow.renderer.shutdown_gl();
}
BENCHMARK(BM_FarmFrameGlPerMeadow)->Iterations(1)->Unit(benchmark::kMillisecond);

// Each open reads its scene file afresh: the caches of parsed scenes are emptied first.
void BM_WorldOpenPerHomeOpen(benchmark::State& state) {
    std::vector<double> h, w;
    for (auto _ : state) {
        for (int i = 0; i < 7; ++i) {
            // A new screen each round, built outside the timer, so the home scene opens into an
            // empty tree. The world then replaces it, and that replacement is part of the world's
            // time.
            Screen s;
            engine::SceneLoader::clear_cache();
            engine::ResourceLoader::clear_exists_cache();
            // Covers loading, building and one tree step; layout and drawing are not included for
            // either scene.
            double t0 = wall_seconds();
            s.tree.change_scene_to_file(pelko::scene_paths::TITLE_SCREEN);
            s.tree.step(kFrame60);
            h.push_back(wall_seconds() - t0);
            // Emptied a second time because opening the home screen may have filled the caches,
            // which would give the world a head start.
            engine::SceneLoader::clear_cache();
            engine::ResourceLoader::clear_exists_cache();
            t0 = wall_seconds();
            if (!s.open_world(true)) {
                state.SkipWithError("world scene missing");
                return;
            }
            w.push_back(wall_seconds() - t0);
        }
    }
    state.counters["world_open_ms"] = median(w) * 1000.0;
    state.counters["home_open_ms"] = median(h) * 1000.0;
    state.counters["x_home"] = median(h) > 0 ? median(w) / median(h) : 0.0;
}
// Seven openings of each scene happen inside the single iteration, so read the counters, not the
// library's own time.
BENCHMARK(BM_WorldOpenPerHomeOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
