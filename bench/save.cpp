// Cost of the crash-safe save against the physical floor of writing and reading the same
// bytes once (with the same fsync). Runs in a private folder under $TMPDIR (else /tmp).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "game/core/save_game.h"
#include "game/core/save_values.h"
#include "support/temp_folder.h"

using namespace pelko;

namespace {

/// A save as a child's would look after some weeks of play: about 15 KB of JSON.
Dictionary realistic_save() {
    Dictionary d = SaveGame::default_data();
    Dictionary& inv = d["inventory"].dictionary_mut();
    for (int i = 0; i < 30; ++i) inv.set("item_" + std::to_string(i), whole(i + 1));
    inv.set("ble", whole(40));
    Dictionary& caught = d["caught_animals"].dictionary_mut();
    Dictionary& met = d["animal_collection"].dictionary_mut()["encountered"].dictionary_mut();
    for (int i = 0; i < 48; ++i) {
        caught.set("animal_" + std::to_string(i), whole(i % 7 + 1));
        met.set("animal_" + std::to_string(i), true);
    }
    d["animal_collection"].dictionary_mut().set("discovered", met);
    Dictionary& drawings = d["coloring_collection"].dictionary_mut()["drawings"].dictionary_mut();
    for (int i = 0; i < 40; ++i) {
        std::string id = "animaux:animal_" + std::to_string(i);
        drawings.set(
            id, Dictionary{
                    {"choice_id", id},
                    {"category", "animaux"},
                    {"item_id", "animal_" + std::to_string(i)},
                    {"template_path", "assets/coloriages/animaux/a" + std::to_string(i) + ".png"},
                    {"thumbnail_path",
                     "user://pelko_drawing_thumbnails/a" + std::to_string(i) + ".png"},
                    {"drawing_path", "user://pelko_drawings/a" + std::to_string(i) + ".png"},
                    {"updated_at_unix", 1767225600.25 + i}});
    }
    Dictionary& scores = d["minigame_scores"].dictionary_mut();
    for (const char* g : {"aquarium", "shadows", "counting", "maze", "puzzle"})
        scores.set(g, Dictionary{{"points", whole(120)},
                                 {"rounds", whole(60)},
                                 {"fast_wins", whole(40)},
                                 {"slow_wins", whole(20)},
                                 {"updated_at_unix", whole(1767225600)}});
    return d;
}

/// A private folder installed as the file system for one benchmark.
using Folder = pelko_test::ScopedTempFiles;

void BM_SaveData(benchmark::State& state) {
    Folder folder;
    Dictionary data = realistic_save();
    SaveGame::save_data(data);
    int64_t n = 0;
    for (auto _ : state) {
        data["inventory"].dictionary_mut().set("ble", whole(++n));
        if (!SaveGame::save_data(data)) state.SkipWithError("save failed");
    }
    state.counters["json_bytes"] = double(engine::json_write(Variant(data)).size());
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMillisecond);

void BM_InventoryTransaction(benchmark::State& state) {
    Folder folder;
    engine::LogCapture quiet;  // no animal data here: one warning, kept off the figures
    SaveGame::save_data(realistic_save());
    bool add = true;
    for (auto _ : state) {
        Dictionary one{{"ble", whole(1)}};
        bool ok = add ? SaveGame::inventory_transaction({}, one)
                      : SaveGame::inventory_transaction(one, {});
        if (!ok) state.SkipWithError("transaction failed");
        add = !add;
    }
}
BENCHMARK(BM_InventoryTransaction)->Unit(benchmark::kMillisecond);

/// The physical floor: write the same bytes once, sync them, read them back once.
void BM_WriteReadFloor(benchmark::State& state) {
    Folder folder;
    const std::string bytes = engine::json_write(Variant(realistic_save()));
    auto& fs = engine::files();
    for (auto _ : state) {
        auto w = fs.open_write("user://floor.json");
        bool ok = w && w->write(bytes) && w->sync();
        ok = w && w->close() && ok;
        auto back = fs.read_text("user://floor.json");
        if (!ok || !back || back->size() != bytes.size()) state.SkipWithError("io failed");
    }
}
BENCHMARK(BM_WriteReadFloor)->Unit(benchmark::kMillisecond);

/// The same floor without the sync: what the protocol costs in CPU and system calls alone.
void BM_WriteReadFloorNoSync(benchmark::State& state) {
    Folder folder;
    const std::string bytes = engine::json_write(Variant(realistic_save()));
    auto& fs = engine::files();
    for (auto _ : state) {
        auto w = fs.open_write("user://floor.json");
        bool ok = w && w->write(bytes);
        ok = w && w->close() && ok;
        auto back = fs.read_text("user://floor.json");
        if (!ok || !back) state.SkipWithError("io failed");
    }
}
BENCHMARK(BM_WriteReadFloorNoSync)->Unit(benchmark::kMicrosecond);

double seconds_of(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

/// One save and the floor (the same bytes written with fsync and read once) side by side in
/// every iteration, so both ratios come from the same moments of a noisy machine. Targets:
/// cpu_ratio at most 5, wall_ratio at most 4.
void BM_SaveAgainstFloor(benchmark::State& state) {
    Folder folder;
    Dictionary data = realistic_save();
    SaveGame::save_data(data);
    const std::string bytes = engine::json_write(Variant(data));
    auto& fs = engine::files();
    double save_cpu = 0, save_wall = 0, floor_cpu = 0, floor_wall = 0;
    int64_t n = 0;
    for (auto _ : state) {
        data["inventory"].dictionary_mut().set("ble", whole(++n));
        const double w0 = seconds_of(CLOCK_MONOTONIC), c0 = seconds_of(CLOCK_THREAD_CPUTIME_ID);
        if (!SaveGame::save_data(data)) state.SkipWithError("save failed");
        const double w1 = seconds_of(CLOCK_MONOTONIC), c1 = seconds_of(CLOCK_THREAD_CPUTIME_ID);
        auto w = fs.open_write("user://floor.json");
        bool ok = w && w->write(bytes) && w->sync();
        ok = w && w->close() && ok;
        auto back = fs.read_text("user://floor.json");
        if (!ok || !back || back->size() != bytes.size()) state.SkipWithError("io failed");
        const double w2 = seconds_of(CLOCK_MONOTONIC), c2 = seconds_of(CLOCK_THREAD_CPUTIME_ID);
        save_wall += w1 - w0, save_cpu += c1 - c0;
        floor_wall += w2 - w1, floor_cpu += c2 - c1;
    }
    if (floor_cpu > 0) state.counters["cpu_ratio"] = save_cpu / floor_cpu;
    if (floor_wall > 0) state.counters["wall_ratio"] = save_wall / floor_wall;
    state.counters["save_cpu_ms"] = 1e3 * save_cpu / double(std::max<int64_t>(n, 1));
    state.counters["floor_cpu_ms"] = 1e3 * floor_cpu / double(std::max<int64_t>(n, 1));
}
BENCHMARK(BM_SaveAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
