/*
 * Runs AppLoop against a headless window and counts the frames it draws, then checks what that
 * window reports by itself. AppLoop::run is given a step callback, whose return value says whether
 * the screen changed, and a draw callback. Each scenario builds a fresh loop on the same window
 * and renderer, so its frame count starts from nothing.
 */
#include "engine/platform/app_loop.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

using namespace engine;

namespace {

struct Headless {
    Window window;
    Renderer2D renderer;
    // gtest's ASSERT macros return from the function and cannot be used in a constructor, so a
    // failed open is reported here but the test goes on.
    Headless() {
        WindowSettings s;
        s.headless = true;
        s.width = 320;
        s.height = 200;
        EXPECT_TRUE(window.open(s));
    }
};

AppLoopSettings quick() {
    AppLoopSettings s;
    s.idle_wait_seconds = 0.0;  // headless waits are sleeps: keep the test fast
    s.max_fps = 0.0;
    return s;
}

}  // namespace

TEST(AppLoop, StillScreenDrawsOnceMovingScreenDrawsEveryStep) {
    Headless h;
    AppLoop loop(h.window, h.renderer, quick());
    int steps = 0;
    // Ten steps where nothing changes: only the first frame is drawn.
    loop.run(
        nullptr,
        [&](double) {
            if (++steps == 10) loop.quit();
            return false;
        },
        [&](Renderer2D&, Vector2 size) { EXPECT_EQ(size, Vector2(320, 200)); });
    EXPECT_EQ(loop.frames_drawn(), 1u);

    AppLoop moving(h.window, h.renderer, quick());
    steps = 0;
    // Changes in steps 1..5, then still: 5 frames (the first request folds into step 1).
    moving.run(
        nullptr,
        [&](double) {
            ++steps;
            if (steps == 20) moving.quit();
            return steps <= 5;
        },
        [](Renderer2D&, Vector2) {});
    EXPECT_EQ(moving.frames_drawn(), 5u);

    AppLoop asked(h.window, h.renderer, quick());
    steps = 0;
    asked.run(
        nullptr,
        [&](double) {
            ++steps;
            // The requests made in steps 3 and 7 are drawn in steps 4 and 8, so quitting at step
            // 12 leaves time for both.
            if (steps == 3 || steps == 7) asked.request_redraw();
            if (steps == 12) asked.quit();
            return false;
        },
        [](Renderer2D&, Vector2) {});
    // The first frame, then one after each request (drawn at the next step).
    EXPECT_EQ(asked.frames_drawn(), 3u);
}

TEST(AppLoop, FixedFramesStopAndHeadlessScreenshotFails) {
    Headless h;
    AppLoopSettings s = quick();
    // The frame limit alone ends this run: no callback calls quit, and four frames are drawn
    // although the step reports no change.
    s.frames = 4;
    AppLoop loop(h.window, h.renderer, s);
    EXPECT_EQ(loop.run(
                  nullptr, [](double) { return false; }, [](Renderer2D&, Vector2) {}),
              0);
    EXPECT_EQ(loop.frames_drawn(), 4u);

    s.screenshot_path = std::string(PELKO_BINARY_DIR) + "/never_written.png";
    AppLoop shot(h.window, h.renderer, s);
    LogCapture logs;
    // All three callbacks may be null. The exit code is 1 because a headless window has no picture
    // to save.
    EXPECT_EQ(shot.run(nullptr, nullptr, nullptr), 1);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "AppLoop: capture impossible"));
}

TEST(Window, HeadlessStandInHasSizesButNoEventsOrGl) {
    Window w;
    WindowSettings s;
    s.headless = true;
    ASSERT_TRUE(w.open(s));
    EXPECT_TRUE(w.is_headless());
    EXPECT_FALSE(w.has_gl());
    EXPECT_EQ(w.get_drawable_size(), Vector2(1280, 720));
    EXPECT_EQ(w.get_content_scale(), 1.0);
    EXPECT_EQ(w.pump_events([](const SDL_Event&) { ADD_FAILURE(); }), 0);
    EXPECT_EQ(w.wait_event_timeout(0, nullptr), 0);
    // Clears a pending resize, so the true below can only come from set_headless_size.
    w.take_resized();
    w.set_headless_size({800.4, 600});
    EXPECT_TRUE(w.take_resized());
    EXPECT_EQ(w.get_window_size(), Vector2(800, 600));
    w.set_headless_size({NAN, 5});
    w.set_headless_size({-10, 1e9});
    // Sizes are rounded and clamped: 800.4 gave 800 above, and here -10 becomes 1 and 1e9 becomes
    // 16384.
    EXPECT_EQ(w.get_window_size(), Vector2(1, 16384));
    Renderer2D r;
    EXPECT_TRUE(r.capture_frame().is_empty());
}
