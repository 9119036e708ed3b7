#include "engine/platform/window.h"

#include <SDL.h>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/log.h"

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

}  // namespace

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
    const int w = clamp_safe(s.width, 1, 16384), h = clamp_safe(s.height, 1, 16384);
    if (s.headless) {
        headless_ = true;
        open_ = true;
        window_size_ = drawable_size_ = Vector2(w, h);
        return true;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, s.touch_emulates_mouse ? "1" : "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log_error(std::string("Window: initialisation video impossible: ") + SDL_GetError());
        return false;
    }
    sdl_started_ = true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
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
        window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   w, h, flags);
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
    wake_event_ = SDL_RegisterEvents(1);
    open_ = true;
    refresh_sizes();
    return true;
}

void Window::close() {
    if (gl_context_) SDL_GL_DeleteContext(gl_context_);
    gl_context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    // SDL_Quit (not only the subsystem) also ends SDL's D-Bus connection.
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
    open_ = headless_ = gles_ = false;
    msaa_ = 0;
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

void Window::set_title(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::refresh_sizes() {
    if (!window_) return;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    Vector2 ws(w, h), ds(dw, dh);
    if (ws != window_size_ || ds != drawable_size_) resized_ = true;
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
}

}  // namespace engine
