#pragma once
// The SDL window with its OpenGL 3.3 core context (GLES 3.0 as a fallback), or a headless
// stand-in with a fixed size and no events, in which the rest of the engine runs unchanged.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/gui/cursor_shape.h"
#include "engine/platform/partial_present.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

struct ClipRect;

struct WindowSettings {
    /// Title bar text.
    std::string title;
    /// Window size in screen units (the drawable may be larger on high-DPI screens).
    int width = 1280;
    int height = 720;
    /// Shrinks the size to the display's usable area when it does not fit (keeping its aspect
    /// where the minimum allows) and centres the window on that area.
    bool fit_to_display = false;
    /// Keeps the size but opens the window inside the usable area, centred where it fits and
    /// from its top left corner where it does not.
    bool place_on_display = false;
    /// Smallest size the user can give the window, by its short and long side (0 = no limit):
    /// the limit turns with the window, so it can be held upright or sideways.
    int min_short_side = 0;
    int min_long_side = 0;
    /// Opens covering the whole screen (the windowed size is kept for later).
    bool fullscreen = false;
    bool resizable = true;
    /// Asks for a drawable at the screen's full pixel density.
    bool high_dpi = true;
    /// Waits for the display at each swap.
    bool vsync = true;
    /// Multisample count asked for (0 = none); falls back to none when refused. None by
    /// default: the 2D renderer smooths its own edges and the 3D pass has its own multisampled
    /// target, so window samples would only double the cost of every frame on software GL.
    int msaa_samples = 0;
    /// No window, no GL: sizes are the settings' own and no events arrive.
    bool headless = false;
    /// Lets SDL turn the first finger's touch into mouse events too (off: one tap, one event).
    bool touch_emulates_mouse = false;
    /// Called with the window's size once the display is up, just before the window and its
    /// GL context are made (the slow part): work started here overlaps them. Not earlier,
    /// since the display's start-up may fork a helper, which other threads must not race.
    /// Never called headless.
    std::function<void(Vector2 window_size)> on_display_ready;
};

/// The size a window of `wanted` takes in the usable area `area`: unchanged when it fits, else
/// scaled down with its aspect to fit a margin inside, and never below `minimum` (which wins
/// over the aspect, and over the area on a screen smaller than the minimum).
Vector2 fit_window_size(Vector2 wanted, Vector2 area, Vector2 minimum);

/// The smallest size of `size`'s orientation: `long_side` across when it is wider than tall,
/// else down.
Vector2 oriented_minimum(Vector2 size, int short_side, int long_side);

class Image;

class Window {
  public:
    /// Raw events, exactly as SDL gives them (the input layer turns them into input events).
    using EventCallback = std::function<void(const SDL_Event&)>;

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window and context, or sets up the headless stand-in. False (logged) when no
    /// display or no suitable context exists.
    bool open(const WindowSettings& settings);
    void close();

    bool is_open() const { return open_; }
    bool is_headless() const { return headless_; }
    /// True when a GL context is current on this thread.
    bool has_gl() const { return gl_context_ != nullptr; }
    /// True when the context is GLES rather than desktop GL.
    bool is_gles() const { return gles_; }
    /// Multisample count obtained (0 = none).
    int msaa_samples() const { return msaa_; }

    /// Size in screen units (what pointer positions are in).
    Vector2 get_window_size() const { return window_size_; }
    /// Size of the drawable in pixels (what the renderer draws on).
    Vector2 get_drawable_size() const { return drawable_size_; }
    /// Drawable pixels per screen unit (1 on ordinary screens, 2 on most high-DPI ones).
    double get_content_scale() const;
    /// Headless: sets the pretended size (window and drawable alike).
    void set_headless_size(Vector2 size);
    void set_title(const std::string& title);
    /// Shows that pointer look (a pointing hand over buttons); nothing headless. Changes
    /// only when the shape differs from the one shown.
    void set_cursor_shape(CursorShape shape);
    CursorShape get_cursor_shape() const { return cursor_shape_; }
    /// The window's icon in the title bar and task list; false when none could be set.
    bool set_icon(const Image& icon);
    /// Switches between the windowed size and the whole screen.
    void set_fullscreen(bool on);
    bool is_fullscreen() const;
    /// Position of the window's top-left corner on the desktop, in screen units.
    Vector2 get_position() const;
    /// Usable area of the display the window is on (the whole desktop minus panels); zero when
    /// unknown (headless).
    Vector2 get_usable_display_size() const;

    /// Hands every waiting event to `callback`; returns how many there were.
    int pump_events(const EventCallback& callback);
    /// Sleeps until an event arrives or `timeout_ms` passes, then pumps; returns the number of
    /// events handled (0 on timeout). Headless: sleeps the timeout and returns 0.
    int wait_event_timeout(int timeout_ms, const EventCallback& callback);
    /// Wakes a wait_event_timeout from any thread.
    void wake();
    /// Shows the frame just drawn.
    void swap();
    /// Shows the frame just drawn, copying only `parts` (drawable pixels, y down) where a
    /// software rasteriser can copy parts of the back buffer to the screen: then the back
    /// buffer keeps the frame and the result is true, so the next frame need add only what
    /// changed. Without `parts`, or without that copy, and whenever the window changed size
    /// or lost what it showed since the last swap, it swaps and gives false (the back buffer
    /// is then undefined).
    bool present(const std::vector<ClipRect>* parts);
    /// True when present() shows parts without a swap; false for good once X refused a copy.
    bool presents_in_parts() const { return partial_.available(); }

    /// True once the user asked to close the window (the quit event arrived).
    bool close_requested() const { return close_requested_; }
    void clear_close_request() { close_requested_ = false; }
    /// Set when the size changed since the last call (then cleared).
    bool take_resized();

    SDL_Window* sdl_window() const { return window_; }

  private:
    void handle(const SDL_Event& e);
    void refresh_sizes();

    SDL_Window* window_ = nullptr;
    CursorShape cursor_shape_ = CursorShape::Arrow;
    void* cursors_[2] = {nullptr, nullptr};
    void* gl_context_ = nullptr;
    bool open_ = false;
    bool headless_ = false;
    int min_short_side_ = 0, min_long_side_ = 0;
    Vector2 applied_minimum_;
    bool gles_ = false;
    bool close_requested_ = false;
    bool resized_ = false;
    bool sdl_started_ = false;
    int msaa_ = 0;
    /// Size and place before full screen, given back when it ends.
    int windowed_w_ = 0, windowed_h_ = 0, windowed_x_ = 0, windowed_y_ = 0;
    uint32_t wake_event_ = 0;
    PartialPresent partial_;
    /// The screen lost what was copied to it (shown, uncovered, resized): the next present
    /// swaps.
    bool whole_copy_due_ = true;
    /// The drawable's size at the last swap, which the driver's back buffer keeps until the
    /// next one.
    Vector2 swapped_size_;
    Vector2 window_size_;
    Vector2 drawable_size_;
};

}  // namespace engine
