// What screens ask of the catalogues on every redraw and every opening: item icons and names,
// and a category's items (a copy of the list built once).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/io/file_system.h"
#include "engine/io/posix_file_system.h"
#include "game/core/pelko_texture_cache.h"
#include "game/data/content_registry.h"
#include "game/data/item_catalog.h"

namespace {

/// A resource folder in /tmp holding every clothes fallback picture (empty files).
class BenchFiles {
  public:
    BenchFiles() {
        char tmpl[] = "/tmp/pelko-bench-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        root_ = made ? made : "/tmp";
        fs_ = std::make_unique<engine::PosixFileSystem>(
            engine::FileRoots{root_ + "/res", root_ + "/user"});
        scope_ = std::make_unique<engine::ScopedFileSystem>(*fs_);
        for (const std::string& p : pelko::ContentRegistry::category_fallback_image_paths("habits"))
            if (auto w = fs_->open_write(root_ + "/res/" + p)) w->close();
        pelko::ContentRegistry::clear_caches();
    }
    ~BenchFiles() {
        scope_.reset();
        pelko::ContentRegistry::clear_caches();
        const std::string cmd = "rm -rf '" + root_ + "'";
        if (std::system(cmd.c_str()) != 0) return;
    }

  private:
    std::string root_;
    std::unique_ptr<engine::PosixFileSystem> fs_;
    std::unique_ptr<engine::ScopedFileSystem> scope_;
};

const std::vector<std::string> kIds = {"ble",      "wheat", "laine",          "hand3",
                                       "  pomme ", "honey", "gants_isolants", "red_fox"};

void BM_IconTextureAnswered(benchmark::State& state) {
    pelko::ItemCatalog::clear_icon_cache();
    for (const std::string& id : kIds) pelko::ItemCatalog::icon_texture(id);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelko::ItemCatalog::icon_texture(kIds[i]));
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
    if (pelko::ContentRegistry::items_for_category("habits").size() != 32) {
        state.SkipWithError("fixture pictures missing");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(pelko::ContentRegistry::items_for_category("Habits"));
}
BENCHMARK(BM_ItemsForCategoryCopy);

void BM_NormalizeKey(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pelko::ContentRegistry::normalize_key("  Véhicules à colorier "));
}
BENCHMARK(BM_NormalizeKey);

}  // namespace

BENCHMARK_MAIN();
