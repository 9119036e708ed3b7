// The picture matching games with the real packaged pictures of the built resource folder:
// a puzzle cut (picture, pieces and layout), first and again at the neighbouring grid, on the
// desktop and the mobile profile, each against decoding the pictures it reads (measured in
// the same run) and as a share of a 60 Hz frame; and one shadow round deal against one
// full-size animal picture decode.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/gui/viewport.h"
#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/puzzle/puzzle_board.h"
#include "game/minigames/puzzle/puzzle_game.h"
#include "game/minigames/puzzle/puzzle_grid.h"
#include "game/minigames/puzzle/puzzle_picture_composer.h"
#include "game/minigames/puzzle/puzzle_themes.h"
#include "game/minigames/shadows/shadow_game.h"
#include "support/temp_folder.h"

namespace pelko::shadows {
// Times puzzle cuts and shadow rounds against picture decodes made in the same iteration, so the
// ratios depend less on how fast or loaded the machine is. The helpers set up a shared file
// system, describe one fixed puzzle, measure the decode floor and make a cut; the two benchmarks
// combine them with their own clocks. The results to read are the counters, because the harness's
// own time per iteration also includes the decodes and other preparation. The probe struct gives
// the shadow benchmark its way to start a round directly.
struct ShadowGameProbe {
    static void deal(ShadowGame& g) { g.start_round(); }
};
}  // namespace pelko::shadows

namespace {

using namespace pelko::puzzle;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Member order matters: fs takes its user path from folder, and scoped refers to fs, so each must
// outlive the one below it.
struct Resources {
    pelko_test::TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
};
// Built on the first call and kept until the program exits, so the benchmarks share one file
// system. Call it before anything that reads a resource.
Resources& resources() {
    static Resources r;
    return r;
}

const std::string ITEM = "assets/Animaux coloriers/lion.png";

PuzzlePictureRequest request(int columns, int rows) {
    PuzzlePictureRequest r;
    r.image_path = ITEM;
    r.theme_id = "fair";
    r.background_path = background_path_for_theme("fair");
    r.columns = columns;
    r.rows = rows;
    r.theme_object_paths = theme_object_paths("fair");
    return r;
}

/// Decoding the item, the background and every object picture once: what a first cut reads.
double decode_floor_seconds() {
    // The grid size has no effect here; only the picture paths of the request are used. The list
    // is built before the clock starts, so just the loads and the release of each image are timed.
    const PuzzlePictureRequest r = request(2, 2);
    std::vector<std::string> paths{ITEM, r.background_path};
    paths.insert(paths.end(), r.theme_object_paths.begin(), r.theme_object_paths.end());
    const auto t0 = Clock::now();
    for (const std::string& p : paths) {
        engine::Image img = engine::load_image(p);
        benchmark::DoNotOptimize(img.data().data());
    }
    return since(t0);
}

/// One cut as the screen makes it: the picture, the pieces and their layout.
void cut(PuzzlePictureComposer& composer, PuzzleBoard& board, engine::Random& random,
         const engine::Image& item, int step, bool mobile) {
    // step indexes GRID_STEPS unchecked, so callers must pass a valid position.
    const GridStep g = GRID_STEPS[size_t(step)];
    PuzzlePictures out = composer.prepare_puzzle_textures(item, request(g.columns, g.rows));
    benchmark::DoNotOptimize(out.source->data().data());
    board.create_pieces(g.columns, g.rows, random, mobile);
    const PuzzleLayout l = puzzle_layout_for({1280, 720});
    board.relayout(l.board, l.tray);
}

void BM_PuzzleCutRealPictures(benchmark::State& state) {
    resources();
    const bool mobile = state.range(0) != 0;
    const bool recut = state.range(1) != 0;
    PuzzleComposerSettings settings;
    settings.mobile_profile = mobile;
    engine::Random random(3);
    double cut_total = 0.0, floor_total = 0.0;
    for (auto _ : state) {
        floor_total += decode_floor_seconds();
        // A new composer and board in each iteration, so a first cut cannot reuse what the
        // previous iteration's objects held.
        PuzzlePictureComposer composer(settings, random);
        PuzzleBoard board;
        // Decoded before t0, so loading the item is not part of cut_total.
        const engine::Image item = composer.load_image(ITEM);
        if (recut) cut(composer, board, random, item, 1, mobile);  // 3x2, then its neighbour
        const auto t0 = Clock::now();
        cut(composer, board, random, item, recut ? 2 : 1, mobile);
        cut_total += since(t0);
    }
    // At least 1, so the averages below never divide by zero.
    const double n = double(std::max<int64_t>(1, state.iterations()));
    state.counters["ms"] = cut_total / n * 1000.0;
    state.counters["x_decode"] = cut_total / std::max(floor_total, 1e-9);
    // Seconds per cut times 60: a cut of 0.025 s shows as 25 ms and 1.5 frames.
    state.counters["frames60"] = cut_total / n * 60.0;
}

void BM_ShadowRoundDeal(benchmark::State& state) {
    // The resources and node types have to be in place before the scene is loaded by its path
    // below.
    resources();
    pelko::register_pelko_node_types(engine::NodeRegistry::global());
    engine::SceneTree tree;
    engine::Viewport viewport(tree, {1280, 720});
    pelko::create_pelko_services(tree);
    tree.change_scene_to_file("MiniGames/Shadows/ShadowGame");
    tree.step(1.0 / 60.0);
    auto* game = dynamic_cast<pelko::shadows::ShadowGame*>(tree.get_current_scene());
    // The cast gives null both when there is no current scene and when it is of another type.
    if (!game) {
        state.SkipWithError("scene absente");
        return;
    }
    double deal_total = 0.0, decode_total = 0.0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        engine::Image full = engine::load_image(ITEM);
        benchmark::DoNotOptimize(full.data().data());
        decode_total += since(t0);
        // The clock restarts so that the decode above stays out of the deal. The layout that
        // follows the deal is counted with it.
        t0 = Clock::now();
        pelko::shadows::ShadowGameProbe::deal(*game);
        viewport.update_layout();
        deal_total += since(t0);
    }
    state.counters["x_decode"] = deal_total / std::max(decode_total, 1e-9);
    state.counters["ms"] = deal_total / double(std::max<int64_t>(1, state.iterations())) * 1000.0;
    tree.get_root()->remove_child(tree.get_current_scene());
    // The cache is reached through a static call and does not belong to this tree, so it is
    // emptied here; the next run does not start with this run's textures.
    pelko::PelkoTextureCache::clear();
}

}  // namespace

BENCHMARK(BM_PuzzleCutRealPictures)
    ->ArgNames({"mobile", "recut"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShadowRoundDeal)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
