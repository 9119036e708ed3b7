// The picture book's first opening of the animal category with the shipped pages (every page
// file read, the template index built, exact and fuzzy keys) beside only reading and parsing
// the same JSON files, in the same run; and one page turn as a share of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/gui/viewport.h"
#include "engine/io/file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/scene_paths.h"
#include "game/data/content_registry.h"
#include "game/minigames/decouvrir/decouvrir.h"
#include "game/minigames/decouvrir/discover_library.h"
#include "game/minigames/decouvrir/discover_media.h"
#include "support/temp_folder.h"

namespace {

using pelko::decouvrir::DiscoverLibrary;
using pelko::decouvrir::DiscoverMedia;
using Clock = std::chrono::steady_clock;

constexpr double kFrame60 = 1.0 / 60.0;

struct ShippedFiles {
    pelko_test::TempFolder user;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, user.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
};

void clear_caches() {
    DiscoverLibrary::clear_caches();
    DiscoverMedia::clear_caches();
    pelko::ContentRegistry::clear_caches();
}

size_t parse_pages_only() {
    size_t parsed = 0;
    const std::string folder = "data/discover/animaux";
    for (const engine::DirEntry& entry : engine::files().list_dir(folder)) {
        if (entry.is_dir) continue;
        auto text = engine::files().read_text(folder + "/" + entry.name);
        if (text && engine::json_parse(*text).value.is_dictionary()) ++parsed;
    }
    return parsed;
}

// Both in each iteration, so the ratio compares like with like on the same machine state.
void BM_FirstAnimalOpeningOverParsing(benchmark::State& state) {
    ShippedFiles files;
    clear_caches();
    if (DiscoverLibrary::profiles_for_category("animaux").size() < 50) {
        state.SkipWithError("shipped pages missing");
        return;
    }
    double opening = 0, parsing = 0;
    for (auto _ : state) {
        clear_caches();
        const auto a = Clock::now();
        benchmark::DoNotOptimize(DiscoverLibrary::profiles_for_category("animaux"));
        const auto b = Clock::now();
        benchmark::DoNotOptimize(parse_pages_only());
        const auto c = Clock::now();
        opening += std::chrono::duration<double>(b - a).count();
        parsing += std::chrono::duration<double>(c - b).count();
    }
    state.counters["opening_ms"] = opening * 1e3 / double(state.iterations());
    state.counters["parsing_ms"] = parsing * 1e3 / double(state.iterations());
    state.counters["ratio"] = parsing > 0 ? opening / parsing : 0;
    clear_caches();
}
BENCHMARK(BM_FirstAnimalOpeningOverParsing)->Unit(benchmark::kMillisecond);

// One turn: the page update (title, text, meta line, picture from the book's cache, colouring
// link) and the frame that lays it out, against the 60 Hz budget.
void BM_PageTurnShareOfFrame(benchmark::State& state) {
    ShippedFiles files;
    clear_caches();
    engine::SceneTree tree;
    engine::Viewport viewport(tree, {1280, 720});
    pelko::register_pelko_node_types(engine::NodeRegistry::global());
    pelko::create_pelko_services(tree);
    tree.change_scene_to_file(pelko::scene_paths::DISCOVER);
    tree.step(kFrame60);
    auto* book = dynamic_cast<pelko::decouvrir::Decouvrir*>(tree.get_current_scene());
    if (!book || !book->open_category("animaux")) {
        state.SkipWithError("book not opened");
        return;
    }
    // Every picture once. Leafing through all pages, more than the book's cache holds, each
    // turn loads its picture again; going back and forth between two pages finds it cached.
    for (int i = 0; i < book->page_count(); ++i) book->next_page();
    const bool back_and_forth = state.range(0) == 1;
    double spent = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        if (back_and_forth && book->page_index() % 2 == 1)
            book->previous_page();
        else
            book->next_page();
        tree.step(kFrame60);
        viewport.update_layout();
        spent += std::chrono::duration<double>(Clock::now() - a).count();
    }
    state.counters["frame_share"] = spent / double(state.iterations()) / kFrame60;
    pelko::PelkoTextureCache::clear();
    clear_caches();
}
BENCHMARK(BM_PageTurnShareOfFrame)
    ->ArgName("back_and_forth")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
