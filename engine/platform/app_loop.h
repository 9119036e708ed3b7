#pragma once
// The main loop: pumps events, steps the caller's frame, and draws only when something changed.
// A still screen sleeps in the event wait, so an idle game costs next to no CPU.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"

namespace engine {

struct AppLoopSettings {
    /// Upper bound on drawn frames per second while something moves (when vsync does not
    /// pace the swap, as under Xvfb).
    double max_fps = 60.0;
    /// Longest sleep without any event before the frame function is stepped anyway (seconds).
    double idle_wait_seconds = 0.5;
    /// Stop after this many drawn frames (0 = run until quit); every frame is drawn then.
    int frames = 0;
    /// Write the last drawn frame as PNG here when `frames` is reached.
    std::string screenshot_path;
};

/// The allocator policy of an application process: buffers of a MiB or more (pictures) go
/// straight back to the system when freed, whichever thread made them. Call once, early.
void set_process_memory_policy();
/// Hands free pages back to the system (a screen that went still).
void give_back_free_memory();

class AppLoop {
  public:
    /// Raw event in; true when it changed something that must be drawn.
    using EventHandler = std::function<bool(const SDL_Event&)>;
    /// Steps the game by `delta` seconds; true when anything changed (a tween, timer,
    /// animation or state), which asks for a redraw and another step without sleeping.
    using FrameFunction = std::function<bool(double delta)>;
    /// Records and submits the frame: begin_frame / add / end_frame on the renderer.
    using DrawFunction = std::function<void(Renderer2D& renderer, Vector2 drawable_size)>;

    AppLoop(Window& window, Renderer2D& renderer, AppLoopSettings settings = {});

    /// Runs until quit() or the window closes; returns the process exit code (1 when the
    /// screenshot could not be written).
    int run(const EventHandler& on_event, const FrameFunction& frame, const DrawFunction& draw);
    /// Asks for one more drawn frame (any thread).
    void request_redraw();
    /// Makes the loop step again within `seconds` even without events (timers).
    void request_wakeup_in(double seconds);
    void quit() { quit_ = true; }

    /// Frames drawn and steps taken so far.
    uint64_t frames_drawn() const { return drawn_; }
    uint64_t steps() const { return steps_; }

  private:
    /// Shows the frame drawn, in parts where the window can.
    void present();
    Window& window_;
    Renderer2D& renderer_;
    AppLoopSettings settings_;
    std::atomic<bool> redraw_{true};
    std::atomic<bool> quit_{false};
    double wakeup_at_ = -1.0;
    uint64_t drawn_ = 0;
    uint64_t steps_ = 0;
};

}  // namespace engine
