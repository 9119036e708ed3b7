// JSON parse and write of a save-sized document (about 20 KB).
#include <benchmark/benchmark.h>

#include "engine/core/json.h"

using namespace engine;

namespace {
// Builds one nested document of inventory counts, drawing records and a player position, then
// times turning it into text and back. Both benchmarks start from this same document, and the
// parser's input is the writer's own output, so a change in the written format also changes what
// the parse benchmark reads.
Variant make_document() {
    Dictionary root;
    root.set("version", 1);
    Dictionary inventory;
    for (int i = 0; i < 40; ++i) inventory.set("item_" + std::to_string(i), i * 3);
    root.set("inventory", inventory);
    Dictionary drawings;
    for (int i = 0; i < 85; ++i) {
        Dictionary d;
        d.set("choice_id", "animaux_vache_" + std::to_string(i));
        d.set("category", "animaux");
        d.set("template_path",
              "res://assets/coloriages/animaux/vache_" + std::to_string(i) + ".png");
        d.set("thumbnail_path",
              "user://pelko_drawing_thumbnails/vache_" + std::to_string(i) + ".png");
        // A quarter is exact in a double at this magnitude, so each record holds a truly
        // fractional number.
        d.set("updated_at_unix", 1767139200.25 + i);
        drawings.set("animaux_vache_" + std::to_string(i), d);
    }
    root.set("coloring_collection", Dictionary{{"drawings", Variant(drawings)}});
    Array pos{Variant(1.5), Variant(0.0), Variant(-12.25)};
    root.set("player", Dictionary{{"pos", Variant(pos)}});
    return Variant(root);
}
}  // namespace

static void BM_JsonParse(benchmark::State& state) {
    std::string text = json_write(make_document());
    for (auto _ : state) {
        // r is destroyed at the end of each pass, so freeing the parsed result is timed with the
        // parse.
        auto r = json_parse(text);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["doc_bytes"] = double(text.size());
}
BENCHMARK(BM_JsonParse);

static void BM_JsonWriteSorted(benchmark::State& state) {
    Variant doc = make_document();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = json_write(doc);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    // Every pass writes the same document, so the last size times the number of passes gives the
    // total.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_JsonWriteSorted);

BENCHMARK_MAIN();
