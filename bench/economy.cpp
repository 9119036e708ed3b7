// The economy's costs as ratios measured in the same run:
//  - well: one world frame with the avatar standing at the well (its prompt asked for its
//    label every frame) per world frame with the avatar in open ground;
//  - take: one daily take (items and day counter in one save, through the world clock) per
//    plain write of the same save.
//
//   build/release/bench/bench_economy
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/save_game.h"
#include "game/world/world_map.h"
#include "support/temp_folder.h"
#include "support/timing.h"

namespace {

using pelko_bench::median;
using pelko_bench::thread_cpu_seconds;

// Both the simulated time handed to each tree step and the frame length that share_60hz divides
// by, in seconds, so a change here moves the workload and the reported share together.
constexpr double kFrame60 = 1.0 / 60.0;

// A lived-in save of about 15 KB: a full bag, many catches and pages, a busy day.
std::string busy_save() {
    // Three fragments grow in one loop and are spliced into the fixed JSON below, each holding 150
    // entries keyed from the same number, such as "animal_0" and "res_0".
    std::string caught, pages, daily;
    for (int i = 0; i < 150; ++i) {
        const std::string n = std::to_string(i);
        // The separator goes before an entry and is empty for the first one, so no list ends in a
        // trailing comma, which JSON forbids.
        const char* comma = i ? "," : "";
        caught.append(comma).append("\"animal_").append(n).append("\":");
        // Counts run from 1 to 7 and start over, so no animal is listed with zero catches: i = 6
        // gives 7, i = 7 gives 1.
        caught.append(std::to_string(i % 7 + 1));
        pages.append(comma).append("\"animal_").append(n).append("\":true");
        daily.append(comma).append("\"res_").append(n).append("\":1");
    }
    return "{\"version\":1,\"inventory\":{\"bucket_empty\":1,\"red_berry\":3,\"seed\":1,"
           "\"flour\":4,\"lait\":2,\"ble\":3},\"caught_animals\":{" +
           caught + "},\"encyclopedia_pages\":{\"unlocked\":{" + pages +
           "}},\"world_day\":{\"day_index\":3,\"elapsed_seconds\":10,\"phase\":\"day\","
           "\"daily_resources\":{" +
           daily + "}}}";
}

// A whole game on a user folder of its own. Member order matters: the file system is built from
// the folder's path and the viewport from the tree, and destruction runs the other way, so the
// tree goes before the file system under it.
struct World {
    pelko_test::TempFolder user;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, user.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    engine::Renderer2D renderer;
    engine::RenderWorld3D world3d;

    World() {
        // The save is written before the services and the scene exist, so whatever they read from
        // it at their start comes from this file.
        user.put(user.user("savegame.json"), busy_save());
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        pelko::create_pelko_services(tree);
        tree.change_scene_to_file(pelko::scene_paths::WORLD_MAP);
        // One frame runs here so that first-frame work is over before a benchmark starts its
        // timer.
        frame();
    }
    void frame() {
        tree.step(kFrame60);
        viewport.update_layout();
        // The gathered 3D scene is not drawn here; reading its instance count below keeps the
        // gathering as part of the measured work.
        engine::gather_render_world(tree.get_current_scene(), world3d);
        benchmark::DoNotOptimize(world3d.instances.size());
        pelko::draw_viewport_frame(viewport, renderer, viewport.get_size());
    }
    // Null when no scene is open or it is of another type. Test it before stand(), which uses the
    // result unchecked.
    pelko::WorldMap* world() { return dynamic_cast<pelko::WorldMap*>(tree.get_current_scene()); }
    void stand(engine::Vector3 at) {
        world()->avatar()->set_global_position(at);
        // Sixty steps of 1/60 s give one simulated second for the world to react to the new
        // position before anything is timed.
        for (int i = 0; i < 60; ++i) frame();
    }
};

// Two complete worlds live side by side and take turns, one frame each, so a slow moment of the
// machine weighs on both series.
void BM_WellFramePerOpenGroundFrame(benchmark::State& state) {
    World at_well, open_ground;
    if (!at_well.world() || !open_ground.world()) {
        state.SkipWithError("world scene missing");
        return;
    }
    at_well.stand({3.0, 0, 7.2});
    open_ground.stand({0, 0, 12});
    // Without this check a moved well would go unnoticed: both series would time open ground and
    // the ratio would settle near 1.
    if (!at_well.world()->active_portal()) {
        state.SkipWithError("the well is not the active prompt");
        return;
    }
    std::vector<double> well, ground;
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            // CPU time of this thread, so time spent waiting for a processor does not count.
            double t0 = thread_cpu_seconds();
            at_well.frame();
            well.push_back(thread_cpu_seconds() - t0);
            t0 = thread_cpu_seconds();
            open_ground.frame();
            ground.push_back(thread_cpu_seconds() - t0);
        }
    }
    state.counters["well_cpu_ms"] = median(well) * 1000.0;
    state.counters["ground_cpu_ms"] = median(ground) * 1000.0;
    // Medians are in seconds and keep a few slow frames from shifting the result. With 1.5 ms at
    // the well and 1.2 ms in the open this gives 1.25, and share_60hz gives 0.09. A zero reference
    // reports 0 instead of dividing by it.
    state.counters["x_ground"] = median(ground) > 0 ? median(well) / median(ground) : 0.0;
    state.counters["share_60hz"] = median(well) / kFrame60;
}
// One iteration already holds 300 pairs, so the library's own time covers the whole batch; the
// counters carry the per-frame figures.
BENCHMARK(BM_WellFramePerOpenGroundFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TakePerPlainSaveWrite(benchmark::State& state) {
    World w;
    auto* clock = w.tree.service<pelko::DayCycleManager>(pelko::DayCycleManager::SERVICE_NAME);
    if (!clock) {
        state.SkipWithError("no world clock");
        return;
    }
    std::vector<double> take, write;
    int n = 0;
    for (auto _ : state) {
        // i restarts with each iteration but n runs on, which keeps the resource ids below
        // distinct for the whole benchmark.
        for (int i = 0; i < 200; ++i, ++n) {
            // Loaded anew each round and outside the timer, so the plain write stores the save as
            // the previous take left it, and its cost follows the same growing file.
            const engine::Dictionary data = pelko::SaveGame::load_data();
            double t0 = thread_cpu_seconds();
            benchmark::DoNotOptimize(pelko::SaveGame::save_data(data));
            write.push_back(thread_cpu_seconds() - t0);
            // A fresh resource id each time, so every take is allowed.
            t0 = thread_cpu_seconds();
            benchmark::DoNotOptimize(clock->inventory_transaction(
                {}, engine::Dictionary{{"red_berry", int64_t(1)}}, "bench_" + std::to_string(n)));
            take.push_back(thread_cpu_seconds() - t0);
        }
    }
    state.counters["take_ms"] = median(take) * 1000.0;
    state.counters["write_ms"] = median(write) * 1000.0;
    state.counters["x_write"] = median(write) > 0 ? median(take) / median(write) : 0.0;
}
BENCHMARK(BM_TakePerPlainSaveWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
