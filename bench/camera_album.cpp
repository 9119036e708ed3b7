// Opening the photo album: an index of 100 000 entries against one of 5 000, loaded in turn in
// every iteration so both share the machine's state. Loading grows with the entries at most,
// so the ratio stays at or below 20 (the cap keeps only the newest photos of the large one).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/timing.h"
#include "engine/core/log.h"
#include "game/minigames/camera/camera_album.h"
#include "support/temp_folder.h"

namespace {

using pelko::camera::CameraAlbum;

/// A version-3 index of `n` photos with ids as the shutter makes them, newest first.
std::string album_index(int n) {
    std::string photos, order;
    for (int i = 0; i < n; ++i) {
        const std::string id = "photo_1767225600_" + std::to_string(i);
        photos += (i ? ",\"" : "\"") + id + "\":\"user://photos/" + id + ".png\"";
        order += (i ? ",\"" : "\"") + id + "\"";
    }
    return "{\"order\":[" + order + "],\"photos\":{" + photos + "},\"version\":3}";
}

double load_seconds(pelko_test::TempFolder& folder) {
    engine::ScopedFileSystem use(folder.fs());
    const double t0 = pelko_bench::wall_seconds();
    CameraAlbum album;
    album.load();
    benchmark::DoNotOptimize(album.size());
    return pelko_bench::wall_seconds() - t0;
}

void BM_AlbumLoadLargeOverSmall(benchmark::State& state) {
    pelko_test::TempFolder small, large;
    small.put(small.user("camera_album.json"), album_index(5000));
    large.put(large.user("camera_album.json"), album_index(100000));
    engine::LogCapture quiet;  // the large index says it was cut; kept off the figures
    std::vector<double> small_runs, large_runs;
    for (auto _ : state) {
        small_runs.push_back(load_seconds(small));
        large_runs.push_back(load_seconds(large));
    }
    const double floor = pelko_bench::median(small_runs);
    state.counters["small_ms"] = floor * 1e3;
    state.counters["large_ms"] = pelko_bench::median(large_runs) * 1e3;
    state.counters["x_small"] = floor > 0.0 ? pelko_bench::median(large_runs) / floor : 0.0;
}
BENCHMARK(BM_AlbumLoadLargeOverSmall)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
