// Making the puzzle picture, which happens inside one frame at every split: the largest
// cases are the 768-pixel mobile collage and the desktop fair collage with ten shadowed
// objects. Each run starts with empty caches, as at the first cut of a new item.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>

#include "engine/image/image.h"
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

void BM_ComposeMobileCollage768(benchmark::State& state) { compose(state, true, 2, 2); }
void BM_ComposeDesktopFairCollage16(benchmark::State& state) { compose(state, false, 4, 4); }
void BM_ComposeDesktopCollage30(benchmark::State& state) { compose(state, false, 6, 5); }

}  // namespace

BENCHMARK(BM_ComposeMobileCollage768)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeDesktopFairCollage16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeDesktopCollage30)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
