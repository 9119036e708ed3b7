// Hot image paths: the colouring exports (Lanczos), thumbnails and working images (bilinear),
// and the PNG encode of a colour layer after each stroke. tools/bench-image-magick.sh times
// the same three operations through ImageMagick for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/image/image.h"
#include "engine/image/image_codec.h"

using namespace engine;

namespace {

// A busy picture with soft alpha, so neither the opaque shortcut nor flat areas flatter us.
Image busy_picture(int side) {
    Image img = Image::create(side, side);
    for (int y = 0; y < side; ++y) {
        uint8_t* p = img.row(y);
        for (int x = 0; x < side; ++x, p += 4) {
            const double u = double(x) / side, v = double(y) / side;
            p[0] = uint8_t(127.5 + 127.5 * std::sin(40 * u + 3 * v));
            p[1] = uint8_t(127.5 + 127.5 * std::sin(23 * v * u + 11 * v));
            p[2] = uint8_t((x * 7 ^ y * 13) & 255);
            p[3] = uint8_t(128 + 127 * std::cos(9 * u - 5 * v));
        }
    }
    return img;
}

// A colour layer as the colouring canvas holds it: transparent with painted discs and bands
// at the pen's alpha of 0.92.
Image colour_layer(int side) {
    Image img = Image::create(side, side);
    const Color pens[] = {Color(0.9, 0.2, 0.2, 0.92), Color(0.2, 0.6, 0.9, 0.92),
                          Color(0.95, 0.8, 0.1, 0.92), Color(0.3, 0.8, 0.3, 0.92)};
    for (int i = 0; i < 40; ++i) {
        const Color& pen = pens[i % 4];
        const int cx = (i * 97) % side, cy = (i * 61 + 40) % side, r = 20 + (i * 13) % 60;
        for (int y = std::max(0, cy - r); y < std::min(side, cy + r); ++y)
            for (int x = std::max(0, cx - r); x < std::min(side, cx + r); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) img.set_pixel(x, y, pen);
    }
    img.fill_rect({0, side / 2, side, side / 8}, pens[1]);
    return img;
}

void BM_LanczosResize2048To768(benchmark::State& state) {
    const Image src = busy_picture(2048);
    for (auto _ : state) {
        Image out = src.resized(768, 768, Interpolation::Lanczos);
        benchmark::DoNotOptimize(out.data().data());
    }
}
BENCHMARK(BM_LanczosResize2048To768)->Unit(benchmark::kMillisecond);

void BM_BilinearResize768To256(benchmark::State& state) {
    const Image src = busy_picture(768);
    for (auto _ : state) {
        Image out = src.resized(256, 256, Interpolation::Bilinear);
        benchmark::DoNotOptimize(out.data().data());
    }
}
BENCHMARK(BM_BilinearResize768To256)->Unit(benchmark::kMillisecond);

void BM_PngEncodeLayer768(benchmark::State& state) {
    const Image layer = colour_layer(768);
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> png = encode_png(layer);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_PngEncodeLayer768)->Unit(benchmark::kMillisecond);

// With PELKO_BENCH_IMAGE_DIR set, the inputs are also written there as PNG files so that
// tools/bench-image-magick.sh times ImageMagick on exactly the same pixels.
void write_inputs() {
    const char* dir = std::getenv("PELKO_BENCH_IMAGE_DIR");
    if (!dir || !*dir) return;
    const std::string base(dir);
    save_png(busy_picture(2048), base + "/busy2048.png");
    save_png(busy_picture(768), base + "/busy768.png");
    save_png(colour_layer(768), base + "/layer768.png");
}

}  // namespace

int main(int argc, char** argv) {
    write_inputs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
