// The world map's cost against the home screen's, measured in the same run:
//  - cpu: one world frame (fixed tick, both prompts choosing among 20 guests each, the bag
//    with items, the 3D render list and the interface's draw collection) per home frame;
//  - open: building and first frame of the world per home screen's, and the whole road from
//    the world button through the loading screen to the first world frame, in milliseconds;
//  - gl: the base world's frame at 1280x720 in a real window (software GL under Xvfb), with
//    the home screen's frame beside it, in wall time and in CPU of all the process's threads;
//  - farm: the shipped farm's frame at 1280x720 (frame time and draw calls) against the base
//    meadow (the same world scene without its farm), and loading the world scene from its file
//    and building its first frame against the home screen's, the caches of parsed scenes
//    emptied before each;
//  - merged: the world with its still scenery merged against the same world with none merged
//    (draws, frame time, CPU of the main thread and of all threads) at 1280x720 and 320x180.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_world_map
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/renderer3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/nodes/static_batching.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/save_game.h"
#include "game/world/world_map.h"
#include "support/temp_folder.h"
#include "support/timing.h"

namespace {

using pelko_bench::median;
using pelko_bench::process_cpu_seconds;
using pelko_bench::thread_cpu_seconds;
using pelko_bench::wall_seconds;

constexpr double kFrame60 = 1.0 / 60.0;

class Guest : public engine::Node3D, public pelko::PortalCandidate, public pelko::SleepCandidate {
  public:
    explicit Guest(std::string name) : engine::Node3D(std::move(name)) {}
    std::optional<std::string> get_prompt_label() override { return std::string("Entrer ici"); }
};

struct Game {
    pelko_test::TempFolder user;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, user.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    engine::Renderer2D renderer;  // headless unless a window gave it GL
    engine::RenderWorld3D world3d;

    Game() {
        user.put(user.user("savegame.json"),
                 "{\"version\":1,\"inventory\":{\"red_berry\":3,\"seed\":1,\"poisson\":2,"
                 "\"bucket_water\":1,\"flour\":4}}");
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
    }
    void open(const char* scene) {
        tree.change_scene_to_file(scene);
        frame();
    }
    /// The world scene without its farm: the base meadow.
    bool open_meadow() {
        auto packed = engine::SceneLoader::load(pelko::scene_paths::WORLD_MAP);
        if (!packed) return false;
        std::unique_ptr<engine::Node> scene = packed->instantiate();
        engine::Node* farm = scene->find_child("Farm", false);
        if (!farm) return false;
        scene->remove_child(farm);
        tree.change_scene_to_node(std::move(scene));
        frame();
        return world() != nullptr;
    }
    void frame() {
        tree.step(kFrame60);
        viewport.update_layout();
        if (pelko::current_world_camera(tree)) {
            engine::gather_render_world(tree.get_current_scene(), world3d);
            benchmark::DoNotOptimize(world3d.instances.size());
        }
        pelko::draw_viewport_frame(viewport, renderer, viewport.get_size());
    }
    pelko::WorldMap* world() { return dynamic_cast<pelko::WorldMap*>(tree.get_current_scene()); }
    /// Night, and 20 guests registered with both prompts around the avatar.
    void populate() {
        pelko::WorldMap* w = world();
        if (!w) return;
        if (auto* clock =
                tree.service<pelko::DayCycleManager>(pelko::DayCycleManager::SERVICE_NAME))
            clock->advance_worldmap_time(clock->settings.day_length_seconds + 1);
        for (int i = 0; i < 20; ++i) {
            auto* g = w->add_new_child<Guest>("Guest" + std::to_string(i));
            g->set_global_position({-4.0 + 0.4 * i, 0.5, -2.0 - 0.1 * i});
            w->register_portal_candidate(g);
            w->register_sleep_candidate(g);
        }
        w->bag().show_window();
        w->bag().hide_window();
    }
};

void BM_WorldFrameCpuPerHomeFrame(benchmark::State& state) {
    Game home, world;
    home.open(pelko::scene_paths::TITLE_SCREEN);
    world.open(pelko::scene_paths::WORLD_MAP);
    if (!home.tree.get_current_scene() || !world.world()) {
        state.SkipWithError("scene missing");
        return;
    }
    world.populate();
    std::vector<double> h, w;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            double t0 = thread_cpu_seconds();
            home.frame();
            h.push_back(thread_cpu_seconds() - t0);
            t0 = thread_cpu_seconds();
            world.frame();
            w.push_back(thread_cpu_seconds() - t0);
        }
    }
    state.counters["world_cpu_ms"] = median(w) * 1000.0;
    state.counters["home_cpu_ms"] = median(h) * 1000.0;
    state.counters["x_home"] = median(h) > 0 ? median(w) / median(h) : 0.0;
    state.counters["share_60hz"] = median(w) / kFrame60;
}
BENCHMARK(BM_WorldFrameCpuPerHomeFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WorldOpenPerHomeOpen(benchmark::State& state) {
    std::vector<double> h, w, road;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            Game g;
            double t0 = wall_seconds();
            g.open(pelko::scene_paths::TITLE_SCREEN);
            h.push_back(wall_seconds() - t0);
            t0 = wall_seconds();
            g.open(pelko::scene_paths::WORLD_MAP);
            w.push_back(wall_seconds() - t0);
            // The road: back home, the world button, the loading screen, the first world frame.
            g.open(pelko::scene_paths::TITLE_SCREEN);
            auto* button =
                dynamic_cast<engine::Button*>(g.tree.get_current_scene()->find_child("BtnWorld"));
            if (!button) break;
            t0 = wall_seconds();
            button->pressed.emit();
            for (int f = 0; f < 3000 && !g.world(); ++f) g.frame();
            if (g.world()) g.frame();
            road.push_back(wall_seconds() - t0);
        }
    }
    state.counters["world_open_ms"] = median(w) * 1000.0;
    state.counters["home_open_ms"] = median(h) * 1000.0;
    state.counters["x_home"] = median(h) > 0 ? median(w) / median(h) : 0.0;
    state.counters["road_ms"] = median(road) * 1000.0;
}
BENCHMARK(BM_WorldOpenPerHomeOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

bool open_window(engine::Window& window, benchmark::State& state, int width = 1280,
                 int height = 720) {
    engine::WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.vsync = false;
    ws.resizable = false;
    if (window.open(ws)) return true;
    state.SkipWithError("no GL window (run under xvfb-run)");
    return false;
}

// One frame drawn and finished in the window.
void draw_gl(Game& g, engine::Renderer3D& r3, engine::Window& window, engine::Vector2 drawable) {
    g.tree.step(kFrame60);
    g.viewport.update_layout();
    pelko::draw_app_frame(g.tree, g.viewport, g.renderer, r3, drawable);
    glFinish();
    window.swap();
}

void BM_WorldFrameGl1280(benchmark::State& state) {
    engine::Window window;
    if (!open_window(window, state)) return;
    Game home, world;
    // The home screen has a 3D renderer of its own: sharing one, each home frame would free
    // the world's targets and the next world frame would make them again.
    engine::Renderer3D r3, r3_home;
    if (!home.renderer.init_gl() || !world.renderer.init_gl()) {
        state.SkipWithError("no 2D renderer");
        return;
    }
    home.open(pelko::scene_paths::TITLE_SCREEN);
    world.open(pelko::scene_paths::WORLD_MAP);
    const engine::Vector2 drawable = window.get_drawable_size();
    std::vector<double> h, w, hc, wc;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            double c0 = process_cpu_seconds();
            double t0 = wall_seconds();
            draw_gl(world, r3, window, drawable);
            if (i >= 10) w.push_back(wall_seconds() - t0);
            if (i >= 10) wc.push_back(process_cpu_seconds() - c0);
            c0 = process_cpu_seconds();
            t0 = wall_seconds();
            draw_gl(home, r3_home, window, drawable);
            if (i >= 10) h.push_back(wall_seconds() - t0);
            if (i >= 10) hc.push_back(process_cpu_seconds() - c0);
        }
    }
    state.counters["world_frame_ms"] = median(w) * 1000.0;
    state.counters["home_frame_ms"] = median(h) * 1000.0;
    state.counters["x_home"] = median(h) > 0 ? median(w) / median(h) : 0.0;
    // The same in CPU of every thread of the process (the driver's drawing threads too).
    state.counters["world_cpu_ms"] = median(wc) * 1000.0;
    state.counters["x_home_cpu"] = median(hc) > 0 ? median(wc) / median(hc) : 0.0;
    state.counters["msaa"] = r3.samples();
    state.counters["draw_calls"] = double(r3.stats().draw_calls);
    r3.shutdown_gl();
    r3_home.shutdown_gl();
    home.renderer.shutdown_gl();
    world.renderer.shutdown_gl();
}
BENCHMARK(BM_WorldFrameGl1280)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FarmFrameGlPerMeadow(benchmark::State& state) {
    engine::Window window;
    if (!open_window(window, state)) return;
    Game farm, meadow;
    engine::Renderer3D r3;
    if (!farm.renderer.init_gl() || !meadow.renderer.init_gl()) {
        state.SkipWithError("no 2D renderer");
        return;
    }
    farm.open(pelko::scene_paths::WORLD_MAP);
    if (!farm.world() || !meadow.open_meadow()) {
        state.SkipWithError("world scene missing");
        return;
    }
    const engine::Vector2 drawable = window.get_drawable_size();
    std::vector<double> f, m;
    size_t farm_draws = 0, meadow_draws = 0;
    for (auto _ : state) {
        for (int i = 0; i < 160; ++i) {
            double t0 = wall_seconds();
            draw_gl(farm, r3, window, drawable);
            farm_draws = r3.stats().draw_calls;
            if (i >= 10) f.push_back(wall_seconds() - t0);
            t0 = wall_seconds();
            draw_gl(meadow, r3, window, drawable);
            meadow_draws = r3.stats().draw_calls;
            if (i >= 10) m.push_back(wall_seconds() - t0);
        }
    }
    state.counters["farm_frame_ms"] = median(f) * 1000.0;
    state.counters["meadow_frame_ms"] = median(m) * 1000.0;
    state.counters["x_meadow"] = median(m) > 0 ? median(f) / median(m) : 0.0;
    state.counters["farm_draws"] = double(farm_draws);
    state.counters["meadow_draws"] = double(meadow_draws);
    state.counters["draws_x_meadow"] = meadow_draws ? double(farm_draws) / meadow_draws : 0.0;
    r3.shutdown_gl();
    farm.renderer.shutdown_gl();
    meadow.renderer.shutdown_gl();
}
BENCHMARK(BM_FarmFrameGlPerMeadow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The shipped world with its still scenery merged against the same world with every mesh
// drawn on its own, frames interleaved in one window: draws, frame time, the main thread's CPU
// (the game, the gather and the driver taking the draws) and the CPU of all threads, at
// 1280x720 and at 320x180, where filling pixels costs less.
void BM_WorldMergedPerApart(benchmark::State& state) {
    engine::Window window;
    if (!open_window(window, state, int(state.range(0)), int(state.range(1)))) return;
    Game merged, apart;
    engine::Renderer3D r3_merged, r3_apart;
    if (!merged.renderer.init_gl() || !apart.renderer.init_gl()) {
        state.SkipWithError("no 2D renderer");
        return;
    }
    merged.open(pelko::scene_paths::WORLD_MAP);
    apart.open(pelko::scene_paths::WORLD_MAP);
    if (!merged.world() || !apart.world()) {
        state.SkipWithError("world scene missing");
        return;
    }
    engine::clear_static_batches(apart.world());
    const engine::Vector2 drawable = window.get_drawable_size();
    // Per frame: wall time, the main thread's CPU and the CPU of every thread of the process
    // (the driver's drawing threads too).
    struct Figures {
        std::vector<double> wall, main, all;
    } m, a;
    auto frame = [&](Game& g, engine::Renderer3D& r3, Figures& f, bool keep) {
        const double p0 = process_cpu_seconds(), c0 = thread_cpu_seconds(), t0 = wall_seconds();
        draw_gl(g, r3, window, drawable);
        if (!keep) return;
        f.wall.push_back(wall_seconds() - t0);
        f.main.push_back(thread_cpu_seconds() - c0);
        f.all.push_back(process_cpu_seconds() - p0);
    };
    for (auto _ : state) {
        for (int i = 0; i < 160; ++i) {
            frame(merged, r3_merged, m, i >= 10);
            frame(apart, r3_apart, a, i >= 10);
        }
    }
    auto report = [&](const char* what, std::vector<double>& merged_values,
                      std::vector<double>& apart_values) {
        const double mv = median(merged_values), av = median(apart_values);
        state.counters[std::string("merged_") + what + "_ms"] = mv * 1000.0;
        state.counters[std::string("apart_") + what + "_ms"] = av * 1000.0;
        state.counters[std::string("x_apart_") + what] = av > 0 ? mv / av : 0.0;
    };
    report("frame", m.wall, a.wall);
    report("main_cpu", m.main, a.main);
    report("cpu", m.all, a.all);
    state.counters["merged_draws"] = double(r3_merged.stats().draw_calls);
    state.counters["apart_draws"] = double(r3_apart.stats().draw_calls);
    r3_merged.shutdown_gl();
    r3_apart.shutdown_gl();
    merged.renderer.shutdown_gl();
    apart.renderer.shutdown_gl();
}
BENCHMARK(BM_WorldMergedPerApart)
    ->Args({1280, 720})
    ->Args({320, 180})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Each open reads its scene file afresh.
void BM_WorldLoadPerHomeLoad(benchmark::State& state) {
    std::vector<double> h, w;
    for (auto _ : state) {
        for (int i = 0; i < 7; ++i) {
            Game g;
            engine::SceneLoader::clear_cache();
            engine::ResourceLoader::clear_exists_cache();
            double t0 = wall_seconds();
            g.open(pelko::scene_paths::TITLE_SCREEN);
            h.push_back(wall_seconds() - t0);
            engine::SceneLoader::clear_cache();
            engine::ResourceLoader::clear_exists_cache();
            t0 = wall_seconds();
            g.open(pelko::scene_paths::WORLD_MAP);
            w.push_back(wall_seconds() - t0);
            if (!g.world()) {
                state.SkipWithError("world scene missing");
                return;
            }
        }
    }
    state.counters["world_load_ms"] = median(w) * 1000.0;
    state.counters["home_load_ms"] = median(h) * 1000.0;
    state.counters["x_home"] = median(h) > 0 ? median(w) / median(h) : 0.0;
}
BENCHMARK(BM_WorldLoadPerHomeLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
