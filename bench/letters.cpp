// One free-fill input point on "A" at 1920 × 1080 (the letter box of that screen), against as
// many bare point-to-segment distances as the letter's guide has segments, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/math.h"
#include "game/minigames/letters/letter_trace_checker.h"
#include "game/minigames/letters/letters_game.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FreeFillPointOverBareDistances(benchmark::State& state) {
    const engine::Rect2 box =
        pelko::letters::LettersGame::letter_box_in(engine::Rect2(28, 86, 1920 - 56, 1080 - 262));
    pelko::letters::LetterTraceChecker c;
    c.set_size(box.size);
    c.set_letter("A");
    c.set_guided_trace_mode(false);
    c.set_trace_enabled(true);
    const auto& stroke = c.guide().guide_strokes.front();
    size_t segments = 0;
    for (const auto& s : c.guide().guide_strokes) segments += s.size() > 1 ? s.size() - 1 : 1;
    const engine::Vector2 a = stroke.front(), b = stroke.back();
    double point = 0.0, floor = 0.0, sink = 0.0;
    int k = 0;
    c.press(a);
    for (auto _ : state) {
        // Back and forth along the first leg, far enough apart that every point is kept.
        const engine::Vector2 p = a + (b - a) * (0.1 + 0.8 * double(k % 2));
        ++k;
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(c.drag(p));
        point += seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        for (size_t i = 0; i < segments; ++i)
            sink += engine::distance_to_segment(p, a, b + engine::Vector2(double(i), 0.0));
        benchmark::DoNotOptimize(sink);
        floor += seconds_since(t0);
        if (c.trace_completion_emitted() || k % 64 == 0) {
            c.release();
            c.clear_trace();
            c.set_trace_enabled(true);
            c.press(a);
        }
    }
    state.counters["x_bare_distances"] = floor > 0.0 ? point / floor : 0.0;
}
BENCHMARK(BM_FreeFillPointOverBareDistances)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
