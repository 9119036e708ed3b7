// The resource loader: a cache hit (what every repeated picture request costs) against a
// fresh decode of the same picture, and a background request served from the worker.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/image/image_codec.h"
#include "engine/io/posix_file_system.h"
#include "engine/scene/resource_loader.h"

namespace {

// A resource folder with one 512 x 512 picture, installed for the whole run.
struct BenchFolder {
    std::filesystem::path root;
    std::unique_ptr<engine::PosixFileSystem> fs;
    BenchFolder() {
        root = std::filesystem::temp_directory_path() /
               ("pelko-bench-res-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "res/assets");
        engine::Image img = engine::Image::create(512, 512, engine::Color(0.3, 0.5, 0.7));
        for (int y = 0; y < 512; y += 7)
            for (int x = 0; x < 512; x += 3) img.set_pixel(x, y, engine::Color(1, 0, 0));
        auto png = engine::encode_png(img);
        std::ofstream(root / "res/assets/pic.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        fs = std::make_unique<engine::PosixFileSystem>(
            engine::FileRoots{(root / "res").string(), (root / "user").string()});
        engine::set_files(fs.get());
    }
    ~BenchFolder() {
        engine::ResourceLoader::clear_cache();
        engine::set_files(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

BenchFolder& folder() {
    static BenchFolder f;
    return f;
}

void BM_ResourceCacheHit(benchmark::State& state) {
    folder();
    auto held = engine::ResourceLoader::load_texture("assets/pic.png");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::ResourceLoader::load_texture("assets/pic.png"));
}
BENCHMARK(BM_ResourceCacheHit);

void BM_ResourceFreshDecode(benchmark::State& state) {
    folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::ResourceLoader::load_texture(
            "assets/pic.png", engine::ResourceLoader::CacheMode::Ignore));
}
BENCHMARK(BM_ResourceFreshDecode)->Unit(benchmark::kMillisecond);

// Request, poll until done, fetch: the worker's round trip for one picture.
void BM_ResourceBackgroundLoad(benchmark::State& state) {
    folder();
    for (auto _ : state) {
        engine::ResourceLoader::load_threaded_request("assets/pic.png");
        while (engine::ResourceLoader::load_threaded_get_status("assets/pic.png") ==
               engine::ThreadLoadStatus::InProgress) {
        }
        benchmark::DoNotOptimize(engine::ResourceLoader::load_threaded_get("assets/pic.png"));
    }
}
BENCHMARK(BM_ResourceBackgroundLoad)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
