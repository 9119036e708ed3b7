/*
 * Steps a scene tree without a window, either a fixed number of times or paced by a steady clock.
 */
#include "engine/platform/headless_loop.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace engine {

int run_headless_loop(SceneTree& tree, int64_t frames, double frame_delta) {
    // NaN would pass the <= test, hence isfinite.
    if (!std::isfinite(frame_delta) || frame_delta <= 0.0) frame_delta = 1.0 / 60.0;
    if (frames >= 0) {
        for (int64_t i = 0; i < frames && !tree.is_quit_requested(); ++i) tree.step(frame_delta);
        return tree.get_exit_code();
    }
    using clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(frame_delta));
    auto next = clock::now();
    while (!tree.is_quit_requested()) {
        tree.step(frame_delta);
        // Advancing from the last deadline absorbs step time: at 1/60 s, a 5 ms step leaves about
        // 11.7 ms of sleep.
        next += period;
        // After a stall, start counting again instead of rushing to catch up.
        if (next < clock::now()) next = clock::now();
        std::this_thread::sleep_until(next);
    }
    return tree.get_exit_code();
}

}  // namespace engine
