// The cooking oven's answer to one placement (an ingredient into a slot: the panel, the slots
// and the preview rebuilt and laid out) against one read of the save, side by side in every
// iteration so that the ratio comes from the same moments of a noisy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "engine/gui/viewport.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/minigames/cooking/cooking_oven.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "support/temp_folder.h"

namespace {

double seconds_of(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_OvenPlacementAgainstSaveRead(benchmark::State& state) {
    pelko_test::TempFolder folder;
    engine::PosixFileSystem fs{engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem scoped{fs};
    fs.make_dirs(folder.root() + "/user");
    pelko::register_pelko_node_types(engine::NodeRegistry::global());
    engine::SceneTree tree;
    engine::Viewport viewport{tree, {1280, 720}};
    pelko::create_pelko_services(tree);
    // A bag with every ingredient and dish of the oven, and two recipes found.
    for (const char* id : {"flour", "bucket_water", "lait", "honey", "oeuf", "pomme", "red_berry",
                           "carotte", "basilic", "champignon", "ble", "feather", "bread", "fromage",
                           "butter", "yogurt", "poisson", "seed"})
        pelko::SaveGame::add_item(id, 3);
    pelko::SaveGame::unlock_cooking_recipe("cheese");
    pelko::SaveGame::unlock_cooking_recipe("bread");
    tree.change_scene_to_file(pelko::scene_paths::COOKING_OVEN);
    for (int i = 0; i < 3; ++i) {
        tree.step(1.0 / 60.0);
        viewport.update_layout();
    }
    auto* oven = dynamic_cast<pelko::cooking::CookingOven*>(tree.get_current_scene());
    if (!oven) {
        state.SkipWithError("oven scene missing");
        return;
    }
    double place_cpu = 0, read_cpu = 0;
    int64_t n = 0;
    for (auto _ : state) {
        oven->ingredient_card("honey")->tapped.emit("honey", -1);
        const double c0 = seconds_of(CLOCK_THREAD_CPUTIME_ID);
        oven->slot(0)->slot_pressed.emit(0);
        viewport.update_layout();
        const double c1 = seconds_of(CLOCK_THREAD_CPUTIME_ID);
        benchmark::DoNotOptimize(pelko::SaveGame::get_item_count("honey"));
        const double c2 = seconds_of(CLOCK_THREAD_CPUTIME_ID);
        place_cpu += c1 - c0;
        read_cpu += c2 - c1;
        ++n;
        // Empty the slot again and let the retired cards go, outside the measure.
        oven->slot_card(0)->tapped.emit("honey", 0);
        tree.step(1.0 / 60.0);
        viewport.update_layout();
    }
    if (read_cpu > 0) state.counters["placement_per_save_read"] = place_cpu / read_cpu;
    state.counters["placement_ms"] = 1e3 * place_cpu / double(std::max<int64_t>(n, 1));
    state.counters["save_read_ms"] = 1e3 * read_cpu / double(std::max<int64_t>(n, 1));
    tree.get_root()->remove_child(tree.get_current_scene());
}
BENCHMARK(BM_OvenPlacementAgainstSaveRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
