// Opening the photo album: an index of 100 000 entries against one of 5 000, loaded in turn in
// every iteration so both share the machine's state. Loading grows with the entries at most,
// so the ratio stays at or below 20 (the cap keeps only the newest photos of the large one).
//
// BM_AlbumFirstImage starts the game itself on the camera screen in a 1280x720 window and
// times exec to its first drawn frame ("premiere image" on its log), the newest six photos
// drawn on their cards: with no index, and with an index of a million entries of version 2
// (oldest first, rewritten at once) and of version 3. x_empty divides by the empty album's
// time of the same run (target: at most 3 for both versions); each figure is the median of
// the iterations.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_camera_album
//
// PELKO_BENCH_BEFORE=/path/to/pelko also times an older build, run by run in turn with this one,
// so that both share every noisy moment (before_* counters).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/support/child_process.h"
#include "bench/support/timing.h"
#include "engine/core/log.h"
#include "engine/image/image.h"
#include "engine/image/image_codec.h"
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

constexpr int kMillion = 1000000;
constexpr int kShownPhotos = 6;

std::string first_image_id(int age) {
    std::string id("photo_1767225600_");
    return id.append(std::to_string(age));
}

/// An index as the album writes it (tab-indented, keys sorted) of `n` photos, age 0 the
/// newest; version 2 lists the order oldest first.
std::string written_index(int n, int version) {
    std::string text("{\n\t\"order\": [");
    for (int i = 0; i < n; ++i) {
        const int age = version >= 3 ? i : n - 1 - i;
        text.append(i ? ",\n\t\t\"" : "\n\t\t\"").append(first_image_id(age)).append("\"");
    }
    text.append("\n\t],\n\t\"photos\": {");
    for (int i = 0; i < n; ++i)
        text.append(i ? ",\n\t\t\"" : "\n\t\t\"")
            .append(first_image_id(i))
            .append("\": \"user://photos/")
            .append(first_image_id(i))
            .append(".png\"");
    return text.append("\n\t},\n\t\"version\": ").append(std::to_string(version)).append("\n}");
}

struct FirstImageCase {
    const char* name;
    /// 0: no index.
    int version;
    std::string index;
    std::string user;
};

/// Puts the case's folder back as it was before a run: the game rewrites an older index.
void reset(const FirstImageCase& c) {
    namespace fs = std::filesystem;
    for (const char* f : {"camera_album.json", "camera_album.tmp.json", "camera_album.backup.json",
                          "camera_album.corrupt.json", "savegame.json"})
        fs::remove(c.user + "/" + f);
    if (!c.index.empty()) pelko_test::TempFolder().put(c.user + "/camera_album.json", c.index);
}

double first_image_seconds(const std::string& game, const FirstImageCase& c,
                           const std::string& shader_cache) {
    reset(c);
    pelko_bench::Child child = pelko_bench::spawn({game, "--scene", "MiniGames/Camera/CameraGame",
                                                   "--window-size", "1280x720", "--frames", "1"},
                                                  shader_cache, c.user);
    const double t = pelko_bench::wait_marker(child, "premiere image");
    pelko_bench::finish(child, false);
    return t;
}

void BM_AlbumFirstImage(benchmark::State& state) {
    const char* before = std::getenv("PELKO_BENCH_BEFORE");
    const std::string shader_cache = pelko_bench::make_temp_dir("pelko-album-shaders");
    FirstImageCase cases[] = {{"empty", 0, {}, {}},
                              {"v2", 2, written_index(kMillion, 2), {}},
                              {"v3", 3, written_index(kMillion, 3), {}}};
    // The newest photos have pictures, so the first frame draws them on their cards.
    const engine::Image picture = engine::Image::create(320, 240, engine::Color(0.9, 0.5, 0.3, 1));
    for (FirstImageCase& c : cases) {
        c.user = pelko_bench::make_temp_dir("pelko-album-user");
        std::filesystem::create_directories(c.user + "/photos");
        for (int age = 0; age < kShownPhotos; ++age)
            engine::save_png(picture, c.user + "/photos/" + first_image_id(age) + ".png");
    }
    // One start of each fills the driver's shader cache and the page cache first.
    for (const FirstImageCase& c : cases) first_image_seconds(PELKO_EXECUTABLE, c, shader_cache);
    std::vector<double> now[3], then[3];
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            if (before && *before)
                then[i].push_back(first_image_seconds(before, cases[i], shader_cache));
            now[i].push_back(first_image_seconds(PELKO_EXECUTABLE, cases[i], shader_cache));
        }
    }
    const auto put = [&](const char* prefix, std::vector<double>(&runs)[3]) {
        const double empty = pelko_bench::median(runs[0]);
        for (int i = 0; i < 3; ++i) {
            const double t = pelko_bench::median(runs[i]);
            state.counters[std::string(prefix) + cases[i].name + "_ms"] = t * 1e3;
            if (i > 0)
                state.counters[std::string(prefix) + cases[i].name + "_x_empty"] =
                    empty > 0.0 ? t / empty : 0.0;
        }
    };
    put("", now);
    if (before && *before) put("before_", then);
}
BENCHMARK(BM_AlbumFirstImage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
