// What screens ask of the catalogues on every redraw and every opening: item icons and names,
// and a category's items (a copy of the list built once).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/core/pelko_texture_cache.h"
#include "game/data/content_registry.h"
#include "game/data/item_catalog.h"
#include "support/temp_folder.h"

namespace {

/// A private resource folder holding every clothes fallback picture (empty files).
class BenchFiles {
  public:
    // files_ is already constructed when this body runs. The caches are cleared after the pictures
    // are written, so a list built earlier cannot stand in for this folder's.
    BenchFiles() {
        for (const std::string& p : pelko::ContentRegistry::category_fallback_image_paths("habits"))
            files_.put(files_.res(p), "");
        pelko::ContentRegistry::clear_caches();
    }
    // Runs before files_ is destroyed, so lists built from this folder don't reach later
    // benchmarks.
    ~BenchFiles() { pelko::ContentRegistry::clear_caches(); }

  private:
    pelko_test::ScopedTempFiles files_;
};

// One id has spaces around it, so the averages include a padded key.
const std::vector<std::string> kIds = {"ble",      "wheat", "laine",          "hand3",
                                       "  pomme ", "honey", "gants_isolants", "red_fox"};

void BM_IconTextureAnswered(benchmark::State& state) {
    pelko::ItemCatalog::clear_icon_cache();
    // Asks for each id once before timing, so the loop measures repeated requests rather than
    // first ones.
    for (const std::string& id : kIds) pelko::ItemCatalog::icon_texture(id);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelko::ItemCatalog::icon_texture(kIds[i]));
        // Cycles through the eight ids, 7 wrapping to 0, so the figure averages over them.
        i = (i + 1) % kIds.size();
    }
    pelko::ItemCatalog::clear_icon_cache();
}
BENCHMARK(BM_IconTextureAnswered);

void BM_DisplayNameWithoutTextService(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelko::ItemCatalog::display_name(kIds[i]));
        i = (i + 1) % kIds.size();
    }
}
BENCHMARK(BM_DisplayNameWithoutTextService);

void BM_ItemsForCategoryCopy(benchmark::State& state) {
    BenchFiles files;
    // This check also makes the first request for the category, outside the timed loop. Any count
    // other than 32 ends the benchmark with an error instead of timing a different list.
    if (pelko::ContentRegistry::items_for_category("habits").size() != 32) {
        state.SkipWithError("fixture pictures missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(pelko::ContentRegistry::items_for_category("Habits"));
}
BENCHMARK(BM_ItemsForCategoryCopy);

// The key combines outer spaces, a capital, inner spaces and accented letters, which take two
// bytes each in UTF-8.
void BM_NormalizeKey(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pelko::ContentRegistry::normalize_key("  Véhicules à colorier "));
}
BENCHMARK(BM_NormalizeKey);

}  // namespace

BENCHMARK_MAIN();
