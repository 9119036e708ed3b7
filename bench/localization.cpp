// Text lookups as screens make them on every re-text, and the table load at start-up.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/core/pelko_localization.h"
#include "game/core/pelko_texts.h"

namespace {

void BM_TextHitAlbanian(benchmark::State& state) {
    pelko::PelkoLocalization loc;
    loc.load_tables();
    loc.set_locale("sq");  // no setting file is readable here; the write may fail silently
    std::vector<std::string> keys;
    for (const auto& row : pelko::builtin_text_rows()) keys.emplace_back(row.key);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(loc.text(keys[i], "repli"));
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_TextHitAlbanian);

void BM_TextMissWithFallback(benchmark::State& state) {
    pelko::PelkoLocalization loc;
    loc.load_tables();
    for (auto _ : state) benchmark::DoNotOptimize(loc.text("  camera.unknown_key ", "Repli"));
}
BENCHMARK(BM_TextMissWithFallback);

void BM_LoadBuiltinTables(benchmark::State& state) {
    pelko::PelkoLocalization loc;
    for (auto _ : state) {
        loc.load_tables();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadBuiltinTables);

}  // namespace

BENCHMARK_MAIN();
