#include "engine/platform/app_loop.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"

namespace engine {

void set_process_memory_policy() {
#if defined(__GLIBC__)
    // Left to itself the allocator raises this threshold as big blocks come and go, and then
    // keeps freed pictures in a thread's own arena (the loader's worker), where no trim reaches.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void give_back_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

namespace {

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

AppLoop::AppLoop(Window& window, Renderer2D& renderer, AppLoopSettings settings)
    : window_(window), renderer_(renderer), settings_(std::move(settings)) {}

void AppLoop::present() {
    renderer_.set_window_holds_frame(window_.present(renderer_.window_parts()));
    // The window may have given up showing parts; the next frame is then kept as usual.
    renderer_.set_window_shown_in_parts(window_.presents_in_parts());
}

void AppLoop::request_redraw() {
    redraw_ = true;
    window_.wake();
}

void AppLoop::request_wakeup_in(double seconds) {
    if (!std::isfinite(seconds)) return;
    double at = now_seconds() + std::max(0.0, seconds);
    if (wakeup_at_ < 0.0 || at < wakeup_at_) wakeup_at_ = at;
}

int AppLoop::run(const EventHandler& on_event, const FrameFunction& frame,
                 const DrawFunction& draw) {
    const bool fixed_frames = settings_.frames > 0;
    const double min_frame = settings_.max_fps > 0.0 ? 1.0 / settings_.max_fps : 0.0;
    double last_step = now_seconds();
    double last_draw = -1.0;
    bool moving = true;
    bool changed_by_events = false;
    bool gave_back = false;  // once per still period
    renderer_.set_window_shown_in_parts(window_.presents_in_parts());
    auto handler = [&](const SDL_Event& e) {
        if (on_event && on_event(e)) changed_by_events = true;
        // Exposure and resizes need a fresh frame even when the game did not change.
        if (e.type == SDL_WINDOWEVENT) redraw_ = true;
    };

    while (!quit_ && !window_.close_requested()) {
        changed_by_events = false;
        if (moving || redraw_ || fixed_frames) {
            window_.pump_events(handler);
        } else {
            double wait = settings_.idle_wait_seconds;
            if (wakeup_at_ >= 0.0) wait = std::min(wait, wakeup_at_ - now_seconds());
            int ms = int(std::ceil(clamp_safe(wait, 0.0, 60.0) * 1000.0));
            // A screen left still for a whole idle wait gives back its kept frame.
            if (window_.wait_event_timeout(ms, handler) == 0 &&
                wait >= settings_.idle_wait_seconds && !gave_back) {
                renderer_.release_kept_frame();
                give_back_free_memory();
                gave_back = true;
            }
        }
        if (quit_ || window_.close_requested()) break;
        if (wakeup_at_ >= 0.0 && now_seconds() >= wakeup_at_) wakeup_at_ = -1.0;
        if (window_.take_resized()) redraw_ = true;

        const double t = now_seconds();
        const double delta = std::max(0.0, t - last_step);
        last_step = t;
        ++steps_;
        const bool changed = frame ? frame(delta) : false;
        moving = changed;
        const bool asked = redraw_.exchange(false);
        if (!(changed || changed_by_events || asked || fixed_frames)) continue;

        // Keep a moving screen at max_fps when the swap does not wait for the display.
        if (last_draw >= 0.0 && min_frame > 0.0 && !fixed_frames) {
            double rest = last_draw + min_frame - now_seconds();
            if (rest > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
        }
        last_draw = now_seconds();
        if (draw) draw(renderer_, window_.get_drawable_size());
        ++drawn_;
        gave_back = false;
        if (fixed_frames && drawn_ >= uint64_t(settings_.frames)) {
            int code = 0;
            if (!settings_.screenshot_path.empty()) {
                Image img = renderer_.capture_frame();
                if (img.is_empty()) {
                    log_error("AppLoop: capture impossible sans rendu OpenGL");
                    code = 1;
                } else if (!save_png(img, settings_.screenshot_path)) {
                    code = 1;
                }
            }
            present();
            return code;
        }
        present();
    }
    return 0;
}

}  // namespace engine
