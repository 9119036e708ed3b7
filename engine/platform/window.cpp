#include "engine/platform/window.h"

#include <SDL.h>
#include <unistd.h>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/image/image.h"
#include "engine/render/renderer2d.h"
#include "engine/render3d/antialiasing3d.h"

namespace engine {

namespace {

#if defined(__linux__)
// Mesa unloads its driver when the display closes, and the driver's heap blocks then show up
// as leaks of an unknown module in sanitizer builds. Pinning the GL driver modules keeps them
// mapped until exit, so whatever they still hold stays reachable.
void pin_gl_driver_modules() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium") ||
                         std::strstr(name, "libGLX_mesa") || std::strstr(name, "libLLVM")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void pin_gl_driver_modules() {}
#endif

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// The drivers worth trying here, in SDL's list form ("wayland,x11"); "" when none can show a
// window.
std::string visible_video_drivers() {
    std::string out;
    auto add = [&](const char* name) {
        if (!out.empty()) out += ',';
        out += name;
    };
    if (env_set("WAYLAND_DISPLAY")) add("wayland");
    if (env_set("DISPLAY")) add("x11");
    if (::access("/dev/dri", F_OK) == 0) add("KMSDRM");
    return out;
}

}  // namespace

Vector2 oriented_minimum(Vector2 size, int short_side, int long_side) {
    return size.x > size.y ? Vector2(long_side, short_side) : Vector2(short_side, long_side);
}

Vector2 fit_window_size(Vector2 wanted, Vector2 area, Vector2 minimum) {
    Vector2 size = wanted;
    if (area.x > 0 && area.y > 0 && (wanted.x > area.x || wanted.y > area.y) && wanted.x > 0 &&
        wanted.y > 0) {
        // Room for the title bar and borders the window manager adds around the window.
        const double scale = std::min(area.x * 0.95 / wanted.x, area.y * 0.9 / wanted.y);
        size = Vector2(std::floor(wanted.x * scale), std::floor(wanted.y * scale));
    }
    return Vector2(std::max(size.x, minimum.x), std::max(size.y, minimum.y));
}

// The sanitizer build's leak check covers our code; the system libraries' own one-time
// allocations (D-Bus, the GL driver) are not ours to fix.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:_dri.so\nleak:libgallium\nleak:libGLX_mesa\nleak:libLLVM\n";
}

// This toolchain's sanitizer misreads the dynamic TLS blocks of modules the GL driver loads
// and its leak check then crashes at exit; our own thread-locals are static TLS and are still
// scanned.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

Window::~Window() {
    close();
}

bool Window::open(const WindowSettings& s) {
    close();
    const int w0 = clamp_safe(s.width, 1, 16384), h0 = clamp_safe(s.height, 1, 16384);
    if (s.headless) {
        headless_ = true;
        open_ = true;
        window_size_ = drawable_size_ = Vector2(w0, h0);
        return true;
    }
    // Without a display SDL would settle on its invisible offscreen driver and the program
    // would run on with no window; unless a driver is chosen in the environment, only the
    // drivers that can show something are tried, and only where their display exists.
    if (!std::getenv("SDL_VIDEODRIVER")) {
        const std::string drivers = visible_video_drivers();
        if (drivers.empty()) {
            log_error("Window: aucun affichage (ni DISPLAY ni WAYLAND_DISPLAY)");
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, s.touch_emulates_mouse ? "1" : "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A busy display server can refuse a connection for a moment (its listen queue is full
    // while many programs start at once): try again briefly before giving up.
    bool video_started = false;
    for (int attempt = 0; attempt < 5 && !video_started; ++attempt) {
        if (attempt > 0) SDL_Delay(200u * unsigned(attempt));
        video_started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    if (!video_started) {
        log_error(std::string("Window: initialisation video impossible: ") + SDL_GetError());
        return false;
    }
    sdl_started_ = true;
    int w = w0, h = h0;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable{};
    if ((s.fit_to_display || s.place_on_display) && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
        usable.w > 0 && usable.h > 0) {
        if (s.fit_to_display) {
            const Vector2 fit =
                fit_window_size(Vector2(w, h), Vector2(usable.w, usable.h),
                                oriented_minimum(Vector2(w, h), s.min_short_side, s.min_long_side));
            w = int(fit.x);
            h = int(fit.y);
        }
        x = usable.x + std::max(0, (usable.w - w) / 2);
        y = usable.y + std::max(0, (usable.h - h) / 2);
    }
    if (s.on_display_ready) {
        SDL_DisplayMode desktop{};
        const bool whole = s.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0;
        s.on_display_ready(whole ? Vector2(desktop.w, desktop.h) : Vector2(w, h));
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.high_dpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;

    // Desktop 3.3 core with multisampling, then without, then GLES 3.0 (mobile, some drivers).
    struct Attempt {
        int profile, major, minor, samples;
    };
    const int ms = clamp_safe(s.msaa_samples, 0, 16);
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, ms},
                                {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, 0},
                                {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 0}};
    for (const Attempt& a : attempts) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.samples);
        window_ = SDL_CreateWindow(s.title.c_str(), x, y, w, h, flags);
        if (!window_) continue;
        gl_context_ = SDL_GL_CreateContext(window_);
        if (gl_context_) {
            gles_ = a.profile == SDL_GL_CONTEXT_PROFILE_ES;
            msaa_ = a.samples;
            break;
        }
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!window_ || !gl_context_) {
        log_error(std::string("Window: contexte OpenGL 3.3 impossible: ") + SDL_GetError());
        close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, gl_context_);
    pin_gl_driver_modules();
    // Adaptive vsync where offered, else plain vsync; no vsync is not fatal.
    if (s.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!s.vsync) SDL_GL_SetSwapInterval(0);
    // A GPU copies a whole window for next to nothing, and a copy outside the swap could tear.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer && is_software_gl(renderer) && partial_.start(window_))
        log_info("Window: seules les parties changees sont copiees a l'ecran");
    whole_copy_due_ = true;
    // A window opened in full screen leaves it for the size it would have had.
    windowed_w_ = w;
    windowed_h_ = h;
    windowed_x_ = x;
    windowed_y_ = y;
    min_short_side_ = s.min_short_side;
    min_long_side_ = s.min_long_side;
    wake_event_ = SDL_RegisterEvents(1);
    open_ = true;
    refresh_sizes();
    return true;
}

void Window::close() {
    for (void*& c : cursors_) {
        if (c) SDL_FreeCursor(static_cast<SDL_Cursor*>(c));
        c = nullptr;
    }
    cursor_shape_ = CursorShape::Arrow;
    if (gl_context_) SDL_GL_DeleteContext(gl_context_);
    gl_context_ = nullptr;
    partial_ = PartialPresent();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL_Quit (not only the subsystem) also ends SDL's D-Bus connection.
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
    open_ = headless_ = gles_ = false;
    msaa_ = 0;
    applied_minimum_ = Vector2();
}

double Window::get_content_scale() const {
    if (window_size_.x <= 0.0 || drawable_size_.x <= 0.0) return 1.0;
    return drawable_size_.x / window_size_.x;
}

void Window::set_headless_size(Vector2 size) {
    if (!headless_ || !size.is_finite()) return;
    Vector2 c = size.clamp({1, 1}, {16384, 16384}).round();
    if (c != window_size_) resized_ = true;
    window_size_ = drawable_size_ = c;
}

void Window::set_cursor_shape(CursorShape shape) {
    if (shape == cursor_shape_) return;
    cursor_shape_ = shape;
    if (headless_ || !window_) return;
    const int i = shape == CursorShape::PointingHand ? 1 : 0;
    if (!cursors_[i])
        cursors_[i] =
            SDL_CreateSystemCursor(i == 1 ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
    if (cursors_[i]) SDL_SetCursor(static_cast<SDL_Cursor*>(cursors_[i]));
}

void Window::set_title(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool Window::set_icon(const Image& icon) {
    if (!window_ || icon.is_empty()) return false;
    const Image rgba = icon.converted(ImageFormat::RGBA8);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(rgba.data().data()), rgba.width(), rgba.height(), 32, rgba.width() * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log_warning(std::string("Window: icone refusee: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    return true;
}

void Window::set_fullscreen(bool on) {
    if (!window_ || on == is_fullscreen()) return;
    if (on) {
        SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
        SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    }
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log_warning(std::string("Window: plein ecran impossible: ") + SDL_GetError());
    // Without a window manager nothing gives the window its old size back.
    if (!on && windowed_w_ > 0 && windowed_h_ > 0) {
        SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
        SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
    }
    refresh_sizes();
}

bool Window::is_fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

Vector2 Window::get_position() const {
    int x = 0, y = 0;
    if (window_) SDL_GetWindowPosition(window_, &x, &y);
    return Vector2(x, y);
}

Vector2 Window::get_usable_display_size() const {
    if (!window_) return {};
    SDL_Rect r{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayUsableBounds(display, &r) != 0) return {};
    return Vector2(r.w, r.h);
}

void Window::refresh_sizes() {
    if (!window_) return;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    Vector2 ws(w, h), ds(dw, dh);
    if (ws != window_size_ || ds != drawable_size_) resized_ = true;
    // The limit follows the window's orientation: upright it keeps 360x480, and once dragged
    // wider than tall it lets the height go down to 360, so every reachable size is accepted.
    if (min_short_side_ > 0 || min_long_side_ > 0) {
        const Vector2 min = oriented_minimum(ws, min_short_side_, min_long_side_);
        if (min != applied_minimum_) {
            applied_minimum_ = min;
            SDL_SetWindowMinimumSize(window_, std::max(1, int(min.x)), std::max(1, int(min.y)));
        }
    }
    window_size_ = ws;
    drawable_size_ = ds;
}

bool Window::take_resized() {
    bool r = resized_;
    resized_ = false;
    return r;
}

void Window::handle(const SDL_Event& e) {
    if (e.type == SDL_QUIT) close_requested_ = true;
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                      e.window.event == SDL_WINDOWEVENT_RESIZED))
        refresh_sizes();
    // Whatever the screen showed of the window may be gone.
    if (e.type == SDL_WINDOWEVENT) switch (e.window.event) {
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                whole_copy_due_ = true;
                break;
            default:
                break;
        }
}

int Window::pump_events(const EventCallback& callback) {
    if (!window_) return 0;
    int n = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ++n;
        handle(e);
        if (e.type == wake_event_) continue;
        if (callback) callback(e);
    }
    return n;
}

int Window::wait_event_timeout(int timeout_ms, const EventCallback& callback) {
    timeout_ms = std::max(0, timeout_ms);
    if (!window_) {
        if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return 0;
    }
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, timeout_ms)) return 0;
    handle(e);
    if (e.type != wake_event_ && callback) callback(e);
    return 1 + pump_events(callback);
}

void Window::wake() {
    if (!window_ || wake_event_ == Uint32(-1)) return;
    SDL_Event e{};
    e.type = wake_event_;
    SDL_PushEvent(&e);
}

void Window::swap() {
    if (window_ && gl_context_) SDL_GL_SwapWindow(window_);
    // After a swap the driver sizes its back buffer to the window again.
    swapped_size_ = drawable_size_;
    whole_copy_due_ = false;
}

bool Window::present(const std::vector<ClipRect>* parts) {
    if (!window_ || !gl_context_) return false;
    // Until a swap the driver's back buffer keeps its old size, so a new size (or a screen
    // that lost what it showed) takes a swap; the next frame is drawn whole after it.
    if (!parts || !partial_.available() || whole_copy_due_ || drawable_size_ != swapped_size_) {
        swap();
        return false;
    }
    const int h = int(drawable_size_.y);
    std::vector<int> rects;
    rects.reserve(parts->size() * 4);
    for (const ClipRect& p : *parts)
        rects.insert(rects.end(), {p.x, h - (p.y + p.height), p.width, p.height});
    if (!partial_.copy(rects.data(), int(parts->size()))) {
        // Once refused (seen after the window grew: the driver's copy keeps reading beyond
        // its buffer), it would be refused at every frame: the window swaps from now on.
        log_warning("Window: copie partielle refusee, la fenetre est desormais echangee entiere");
        partial_ = PartialPresent();
        return false;
    }
    return true;
}

}  // namespace engine
