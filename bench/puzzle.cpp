// Making the puzzle picture, which happens inside one frame at every split: the largest
// cases are the 768-pixel mobile collage and the desktop fair collage with ten shadowed
// objects. Each run starts with empty caches, as at the first cut of a new item.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "game/minigames/puzzle/puzzle_grid.h"
#include "game/minigames/puzzle/puzzle_picture_composer.h"

using namespace engine;
using namespace pelko::puzzle;

namespace {

// An object with a soft-edged opaque blob in the middle, so trimming has work to do.
Image object_picture(int side, int seed) {
    Image img = Image::create(side, side);
    for (int y = 0; y < side; ++y) {
        uint8_t* p = img.row(y);
        for (int x = 0; x < side; ++x, p += 4) {
            double u = double(x) / side - 0.5, v = double(y) / side - 0.5;
            double r = std::sqrt(u * u + v * v);
            p[0] = uint8_t((x * 3 + seed * 40) & 255);
            p[1] = uint8_t((y * 5 + seed * 17) & 255);
            p[2] = uint8_t(((x ^ y) + seed) & 255);
            p[3] = r < 0.35 ? 255 : r < 0.42 ? uint8_t(255 * (0.42 - r) / 0.07) : 0;
        }
    }
    return img;
}

struct Pictures {
    std::map<std::string, Image> files;
    std::vector<std::string> objects;
    Pictures() {
        files["bg.png"] = object_picture(1600, 99).converted(ImageFormat::RGB8);
        for (int i = 0; i < 14; ++i) {
            std::string path = "obj" + std::to_string(i) + ".png";
            files[path] = object_picture(1024, i);
            objects.push_back(path);
        }
    }
};

const Pictures& pictures() {
    static Pictures p;
    return p;
}

void compose(benchmark::State& state, bool mobile, int columns, int rows) {
    const Pictures& pics = pictures();
    PuzzleComposerSettings settings;
    settings.mobile_profile = mobile;
    PuzzlePictureRequest request;
    request.image_path = pics.objects[0];
    request.theme_id = "fair";
    request.background_path = "bg.png";
    request.columns = columns;
    request.rows = rows;
    request.theme_object_paths = pics.objects;
    const Image& item = pics.files.at(pics.objects[0]);
    Random random(7);
    for (auto _ : state) {
        PuzzlePictureComposer composer(settings, random, [&](const std::string& path) {
            auto it = pics.files.find(path);
            return it == pics.files.end() ? Image() : it->second;
        });
        PuzzlePictures out = composer.prepare_puzzle_textures(item, request);
        benchmark::DoNotOptimize(out.source->data().data());
    }
}

void BM_ComposeMobileCollage768(benchmark::State& state) {
    compose(state, true, 2, 2);
}
void BM_ComposeDesktopFairCollage16(benchmark::State& state) {
    compose(state, false, 4, 4);
}
void BM_ComposeDesktopCollage30(benchmark::State& state) {
    compose(state, false, 6, 5);
}

}  // namespace

BENCHMARK(BM_ComposeMobileCollage768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeDesktopFairCollage16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeDesktopCollage30)->Unit(benchmark::kMillisecond);

// The same cuts with pictures decoded from PNG files, as the screen does. The floor is one
// decode of the background picture, timed in the same run.
namespace {

struct PngFiles {
    std::string dir;
    ~PngFiles() {
        std::error_code ec;
        if (dir != "/tmp") std::filesystem::remove_all(dir, ec);
    }
    std::string background;
    std::vector<std::string> objects;
    PngFiles() {
        char tmpl[] = "/tmp/pelko-bench-puzzle-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        dir = made ? made : "/tmp";
        background = dir + "/bg.png";
        engine::save_png(object_picture(1600, 99).converted(ImageFormat::RGB8), background);
        // A theme has about ten object pictures.
        for (int i = 0; i < 10; ++i) {
            objects.push_back(dir + "/obj" + std::to_string(i) + ".png");
            engine::save_png(object_picture(512, i), objects.back());
        }
    }
};

const PngFiles& png_files() {
    static PngFiles f;
    return f;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Median of a few decodes of the background.
double background_decode_seconds() {
    static const double floor = [] {
        std::vector<double> runs;
        for (int i = 0; i < 7; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            Image img = engine::load_image(png_files().background);
            benchmark::DoNotOptimize(img.data().data());
            runs.push_back(seconds_since(t0));
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }();
    return floor;
}

PuzzlePictureRequest png_request(const std::string& item, int columns, int rows) {
    PuzzlePictureRequest r;
    r.image_path = item;
    r.theme_id = "fair";
    r.background_path = png_files().background;
    r.columns = columns;
    r.rows = rows;
    r.theme_object_paths = png_files().objects;
    return r;
}

void report(benchmark::State& state, double seconds) {
    const double per_cut = seconds / double(std::max<int64_t>(1, state.iterations()));
    state.counters["ms"] = per_cut * 1000.0;
    state.counters["x_decode"] = per_cut / background_decode_seconds();
    state.counters["frames60"] = per_cut * 60.0;
}

void BM_DecodeBackgroundFloor(benchmark::State& state) {
    for (auto _ : state) {
        Image img = engine::load_image(png_files().background);
        benchmark::DoNotOptimize(img.data().data());
    }
    state.counters["ms"] = background_decode_seconds() * 1000.0;
}

// A new item on a fresh screen: nothing cached.
void BM_PuzzleFirstCutFromFiles(benchmark::State& state) {
    const PngFiles& f = png_files();
    Image item = engine::load_image(f.objects[0]);
    Random random(7);
    PuzzleComposerSettings settings;
    settings.mobile_profile = state.range(0) != 0;
    double total = 0.0;
    for (auto _ : state) {
        PuzzlePictureComposer composer(settings, random);
        auto t0 = std::chrono::steady_clock::now();
        PuzzlePictures out =
            composer.prepare_puzzle_textures(item, png_request(f.objects[0], 3, 3));
        total += seconds_since(t0);
        benchmark::DoNotOptimize(out.source->data().data());
    }
    report(state, total);
}

// The next split of a round: the finished picture is new, the prepared objects are warm.
// Two items and the five 768-pixel mobile grids keep the finished-picture cache missing.
void BM_PuzzleRecutWarm(benchmark::State& state) {
    const PngFiles& f = png_files();
    const std::string items[2] = {f.objects[0], f.objects[1]};
    const Image pictures[2] = {engine::load_image(items[0]), engine::load_image(items[1])};
    Random random(7);
    PuzzleComposerSettings settings;
    settings.mobile_profile = true;
    PuzzlePictureComposer composer(settings, random);
    int n = 0;
    auto cut = [&] {
        const GridStep& g = GRID_STEPS[size_t(n % 5)];
        const int which = (n / 5) % 2;
        ++n;
        return composer.prepare_puzzle_textures(pictures[which],
                                                png_request(items[which], g.columns, g.rows));
    };
    for (int i = 0; i < 40; ++i) cut();
    double total = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        PuzzlePictures out = cut();
        total += seconds_since(t0);
        benchmark::DoNotOptimize(out.source->data().data());
    }
    report(state, total);
}

}  // namespace

BENCHMARK(BM_DecodeBackgroundFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PuzzleFirstCutFromFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PuzzleRecutWarm)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
