// Colouring hot paths on a 768 x 768 template: boundary mask, labelling, paint runs, the
// indexed fill against the scanline fill, region lookup; the prebuilt cache against building
// the index, over the packaged templates; and the canvas's fills and pen against one copy of
// its colour layer. The figures to read are the `x_...` ratios, measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/texture.h"
#include "engine/io/posix_file_system.h"
#include "game/data/content_registry.h"
#include "game/drawing/coloring_region_cache.h"
#include "game/drawing/draw_area_model.h"
#include "game/drawing/flood_fill_tool.h"

using namespace engine;
using pelko::ColoringRegionCache;
using pelko::FloodFillTool;

namespace {

constexpr int SIDE = 768;

double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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

// The prebuilt cache against building the index at run time, over the packaged templates of
// the built resource folder: the first lookup of each template from a cold reader (manifest and
// shard read, its entry inflated and checked) beside mask, labelling and paint runs of the same
// working image. Reported as `x_build`: lookup time over build time, same run.
void BM_ColdShardLookupAgainstBuild(benchmark::State& state) {
    PosixFileSystem fs(FileRoots{PELKO_RES_BUILD_DIR, "/nonexistent-pelko-user"});
    ScopedFileSystem scope(fs);
    std::vector<std::string> folders{"assets/coloriages"};
    for (const char* category : {"vehicules", "habits", "instruments"})
        for (const std::string& root : pelko::ContentRegistry::drawing_outline_roots(category))
            folders.push_back(root);
    struct Page {
        std::string path;
        Image image;
    };
    std::vector<Page> pages;
    for (const std::string& path : pelko::ContentRegistry::png_files_in_roots(folders))
        if (std::optional<Image> img = ColoringRegionCache::load_coloring_image_for_cache(path))
            pages.push_back({path, std::move(*img)});
    if (pages.empty()) {
        state.SkipWithError("no packaged templates (content not built)");
        return;
    }
    double lookup = 0.0, build = 0.0;
    size_t misses = 0;
    for (auto _ : state) {
        for (const Page& p : pages) {
            ColoringRegionCache::reset_loaded_cache();
            const double t0 = seconds_now();
            const pelko::CompactRegionIndex cached = ColoringRegionCache::region_index_for_path(
                p.path, p.image.width(), p.image.height());
            const double t1 = seconds_now();
            benchmark::DoNotOptimize(
                ColoringRegionCache::build_compact_region_index_for_image(p.image));
            const double t2 = seconds_now();
            if (cached.empty()) ++misses;
            lookup += t1 - t0;
            build += t2 - t1;
        }
    }
    ColoringRegionCache::reset_loaded_cache();
    const double n = double(state.iterations() * pages.size());
    state.counters["templates"] = double(pages.size());
    state.counters["misses"] = double(misses);
    state.counters["lookup_ms"] = lookup / n * 1e3;
    state.counters["build_ms"] = build / n * 1e3;
    state.counters["x_build"] = build > 0 ? lookup / build : 0.0;
}
BENCHMARK(BM_ColdShardLookupAgainstBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// Canvas operations on the 768 x 768 line art, each against one copy of its colour layer
// measured in the same run (`x_layer_copy`). Pointer positions are image pixels: the canvas is
// the picture's size.
double layer_copy_seconds() {
    const Image layer = Image::create(SIDE, SIDE, Color(0.5, 0.2, 0.1, 0.92));
    std::vector<double> times;
    for (int i = 0; i < 31; ++i) {
        const double t0 = seconds_now();
        Image copy = layer;
        benchmark::DoNotOptimize(copy.data().data());
        times.push_back(seconds_now() - t0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct CanvasBench {
    pelko::DrawAreaModel m;
    CanvasBench() {
        m.set_canvas_size(Vector2(SIDE, SIDE));
        m.load_coloring_texture(Texture::create(art(), true));
    }
    void tap(Vector2 p) {
        m.mouse_button(p, 1, true);
        m.mouse_button(p, 1, false);
    }
    void end_reveal() {
        while (m.needs_frames()) m.step(1.0);
    }
};

void report(benchmark::State& state, double total) {
    const double per = total / double(state.iterations());
    state.counters["op_ms"] = per * 1e3;
    state.counters["x_layer_copy"] = per / layer_copy_seconds();
}

Vector2 centre_of(std::pair<int, int> start) {
    return Vector2(start.first + 0.5, start.second + 0.5);
}

void BM_CanvasSolidFillTap(benchmark::State& state) {
    CanvasBench c;
    c.m.set_tool("fill");
    const Vector2 p = centre_of(largest_region_start());
    const Color colours[] = {Color(1, 0, 0), Color(0, 0, 1)};
    double total = 0.0;
    int i = 0;
    for (auto _ : state) {
        c.m.set_pen_color(colours[i++ % 2]);
        const double t0 = seconds_now();
        c.tap(p);
        total += seconds_now() - t0;
        c.end_reveal();
    }
    report(state, total);
}
BENCHMARK(BM_CanvasSolidFillTap)->Unit(benchmark::kMillisecond);

// The largest region whose runs hold at most 90000 pixels, recoloured by tolerance.
void BM_CanvasToleranceFillAtOnce(benchmark::State& state) {
    const pelko::RunList& paint = *compact_index().paint_runs;
    size_t best = 0;
    int64_t best_total = 0;
    for (size_t r = 0; r < paint.size(); ++r) {
        int64_t total = 0;
        for (size_t k = 0; k + 2 < paint[r].size(); k += 3)
            total += paint[r][k + 2] - paint[r][k + 1] + 1;
        if (total <= pelko::DrawAreaModel::FILL_SYNC_PIXEL_LIMIT && total > best_total)
            best = r, best_total = total;
    }
    const pelko::RunSequence& own = full_index().region_runs[best];
    const Vector2 p(own[1] + 0.5, own[0] + 0.5);
    CanvasBench c;
    c.m.set_tool("fill");
    c.m.set_pen_color(Color(1, 0, 0));
    c.tap(p);
    c.end_reveal();
    c.m.set_tool("pen");  // one dot marks the region: from now on its pixels are tested
    c.m.set_pen_color(Color(0, 1, 0));
    c.m.mouse_button(Vector2(own[2] + 0.5, own[0] + 0.5), 1, true);
    c.m.mouse_button(Vector2(own[2] + 0.5, own[0] + 0.5), 1, false);
    c.m.set_tool("fill");
    const Color colours[] = {Color(0, 0, 1), Color(1, 0, 0)};
    double total = 0.0;
    int i = 0;
    for (auto _ : state) {
        c.m.set_pen_color(colours[i++ % 2]);
        const double t0 = seconds_now();
        c.tap(p);
        total += seconds_now() - t0;
        c.end_reveal();
    }
    state.counters["pixels"] = double(best_total);
    report(state, total);
}
BENCHMARK(BM_CanvasToleranceFillAtOnce)->Unit(benchmark::kMillisecond);

// One frame of a sliced fill over a blank page coloured whole: 220000 pixel visits.
void BM_CanvasSlicedFillFrame(benchmark::State& state) {
    pelko::DrawAreaModel m;
    m.set_canvas_size(Vector2(SIDE, SIDE));
    m.load_coloring_texture(Texture::create(Image::create(SIDE, SIDE, Color(1, 1, 1, 0)), true));
    m.set_tool("fill");
    m.set_pen_color(Color(1, 0, 0));
    m.mouse_button(Vector2(5.5, 5.5), 1, true);
    m.mouse_button(Vector2(5.5, 5.5), 1, false);
    while (m.needs_frames()) m.step(1.0);
    m.set_tool("pen");  // a green dot: the red page must now be tested pixel by pixel
    m.set_pen_color(Color(0, 1, 0));
    m.mouse_button(Vector2(100.5, 100.5), 1, true);
    m.mouse_button(Vector2(100.5, 100.5), 1, false);
    m.set_tool("fill");
    m.set_pen_color(Color(0, 0, 1));
    double total = 0.0;
    for (auto _ : state) {
        m.mouse_button(Vector2(5.5, 5.5), 1, true);
        m.mouse_button(Vector2(5.5, 5.5), 1, false);
        if (!m.fill_job_active()) {
            state.SkipWithError("no sliced fill started");
            return;
        }
        const double t0 = seconds_now();
        m.step(1.0 / 60.0);
        total += seconds_now() - t0;
        m.undo_last_action();  // cancels the job; the layer stays red
    }
    report(state, total);
}
BENCHMARK(BM_CanvasSlicedFillFrame)->Unit(benchmark::kMillisecond);

// One pointer move of a stroke (12 px pen, a 24 px segment) with its texture update.
void BM_CanvasPenEvent(benchmark::State& state) {
    CanvasBench c;
    c.m.mouse_button(Vector2(200.5, 300.5), 1, true);
    double total = 0.0;
    int i = 0;
    for (auto _ : state) {
        const Vector2 p(200.5 + (i++ % 2 ? 0.0 : 24.0), 300.5);
        const double t0 = seconds_now();
        c.m.mouse_motion(p);
        total += seconds_now() - t0;
    }
    c.m.mouse_button(Vector2(200.5, 300.5), 1, false);
    report(state, total);
}
BENCHMARK(BM_CanvasPenEvent)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
