// Colouring hot paths on a 768 x 768 template: boundary mask, labelling, paint runs, the
// indexed fill against the scanline fill, region lookup, and decoding one cache entry.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/image/image.h"
#include "engine/io/dictionary_container.h"
#include "game/drawing/coloring_region_cache.h"
#include "game/drawing/flood_fill_tool.h"

using namespace engine;
using pelko::ColoringRegionCache;
using pelko::FloodFillTool;

namespace {

constexpr int SIDE = 768;

// Line art like a packaged template: rings, a wavy band and a grid of strokes, with soft
// grey edges, on a transparent page. Gives a few hundred regions of very different sizes.
Image line_art() {
    Image img = Image::create(SIDE, SIDE, Color(1, 1, 1, 0));
    for (int y = 0; y < SIDE; ++y) {
        uint8_t* p = img.row(y);
        for (int x = 0; x < SIDE; ++x, p += 4) {
            const double dx = x - 384.0, dy = y - 384.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            double d = std::fabs(std::fmod(r, 60.0) - 30.0);  // rings every 60 px
            d = std::min(d, std::fabs(y - 200 - 40 * std::sin(x / 50.0)));
            if (x % 96 < 3 || (y % 128 < 3 && x > 500)) d = 0;
            if (d < 2.5) {
                const uint8_t v = uint8_t(std::clamp(d * 80.0, 0.0, 200.0));
                p[0] = p[1] = p[2] = v;
                p[3] = 255;
            }
        }
    }
    return img;
}

const Image& art() {
    static const Image img = line_art();
    return img;
}
const std::vector<uint8_t>& mask() {
    static const std::vector<uint8_t> m = ColoringRegionCache::build_boundary_mask_for_image(art());
    return m;
}
const pelko::RegionIndex& full_index() {
    static const pelko::RegionIndex idx = FloodFillTool::build_region_index(mask(), SIDE, SIDE);
    return idx;
}
const pelko::CompactRegionIndex& compact_index() {
    static const pelko::CompactRegionIndex idx =
        ColoringRegionCache::compact_region_index(full_index());
    return idx;
}

// The start pixel of the largest region.
std::pair<int, int> largest_region_start() {
    const pelko::RunList& runs = full_index().region_runs;
    size_t best = 0, best_size = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        size_t n = 0;
        for (size_t k = 0; k + 2 < runs[i].size(); k += 3) n += runs[i][k + 2] - runs[i][k + 1] + 1;
        if (n > best_size) best = i, best_size = n;
    }
    return {runs[best][1], runs[best][0]};
}

void BM_BoundaryMask(benchmark::State& state) {
    benchmark::DoNotOptimize(art().width());
    for (auto _ : state)
        benchmark::DoNotOptimize(ColoringRegionCache::build_boundary_mask_for_image(art()));
}
BENCHMARK(BM_BoundaryMask)->Unit(benchmark::kMillisecond);

void BM_BuildRegionIndex(benchmark::State& state) {
    benchmark::DoNotOptimize(mask().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(FloodFillTool::build_region_index(mask(), SIDE, SIDE));
    state.counters["regions"] = double(full_index().region_runs.size());
}
BENCHMARK(BM_BuildRegionIndex)->Unit(benchmark::kMillisecond);

void BM_CompactWithPaintRuns(benchmark::State& state) {
    benchmark::DoNotOptimize(full_index().width);
    for (auto _ : state)
        benchmark::DoNotOptimize(ColoringRegionCache::compact_region_index(full_index()));
}
BENCHMARK(BM_CompactWithPaintRuns)->Unit(benchmark::kMillisecond);

void BM_IndexedFillLargestRegion(benchmark::State& state) {
    const auto [x, y] = largest_region_start();
    benchmark::DoNotOptimize(compact_index().region_count());  // built outside the timing
    for (auto _ : state) {
        state.PauseTiming();
        Image img = art();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            FloodFillTool::fill_region_from_index(img, compact_index(), x, y, {1, 0, 0, 0.92}));
    }
}
BENCHMARK(BM_IndexedFillLargestRegion)->Unit(benchmark::kMillisecond);

void BM_ScanlineFillLargestRegion(benchmark::State& state) {
    const auto [x, y] = largest_region_start();
    for (auto _ : state) {
        state.PauseTiming();
        Image img = art();
        state.ResumeTiming();
        benchmark::DoNotOptimize(FloodFillTool::fill_region(img, mask(), x, y, {1, 0, 0, 0.92}));
    }
}
BENCHMARK(BM_ScanlineFillLargestRegion)->Unit(benchmark::kMillisecond);

void BM_RegionLookupByRows(benchmark::State& state) {
    int x = 0;
    benchmark::DoNotOptimize(compact_index().region_count());
    for (auto _ : state) {
        x = (x * 31 + 17) % (SIDE * SIDE);
        benchmark::DoNotOptimize(FloodFillTool::region_id_at(compact_index(), x % SIDE, x / SIDE));
    }
}
BENCHMARK(BM_RegionLookupByRows);

// What a first lookup in a shard costs for one template: container decode and typed runs.
void BM_DecodeCacheEntry(benchmark::State& state) {
    const pelko::RegionCacheEntry entry =
        ColoringRegionCache::make_entry("assets/coloriages/bench.png", &art(), compact_index());
    const std::string bytes =
        pack_dictionary(Dictionary{{"entries", Dictionary{{entry.path, entry.to_dictionary()}}}});
    for (auto _ : state) {
        const DictionaryUnpackResult r = unpack_dictionary(bytes);
        benchmark::DoNotOptimize(pelko::RegionCacheEntry::from_dictionary(
            r.value.get("entries").dictionary().get(entry.path).dictionary()));
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_DecodeCacheEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
