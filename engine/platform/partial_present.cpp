#include "engine/platform/partial_present.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <epoxy/glx.h>
#endif

namespace engine {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// Set while a copy is checked; X calls its error handler on this (the event) thread.
bool g_copy_refused = false;

int note_refusal(Display*, XErrorEvent*) {
    g_copy_refused = true;
    return 0;
}
}  // namespace
#endif

bool PartialPresent::start(SDL_Window* window) {
    display_ = nullptr;
    drawable_ = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // SDL may drive the context through EGL instead; then there is no GLX drawable.
    if (!glXGetCurrentContext()) return false;
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (!display || !drawable ||
        !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer"))
        return false;
    display_ = display;
    drawable_ = drawable;
    return true;
#else
    (void)window;
    return false;
#endif
}

bool PartialPresent::copy(const int* rects, int count) const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!display_) return false;
    auto* display = static_cast<Display*>(display_);
    // The driver's back buffer keeps the size it had at the last swap; a rectangle beyond it
    // is an X error, which by default ends the program. The window can change size between
    // the frame's drawing and this copy, so the copy's errors are caught, not only avoided.
    XSync(display, False);
    g_copy_refused = false;
    const auto previous = XSetErrorHandler(note_refusal);
    for (int i = 0; i < count; ++i) {
        const int* r = rects + 4 * i;
        if (r[2] > 0 && r[3] > 0)
            glXCopySubBufferMESA(display, GLXDrawable(drawable_), r[0], r[1], r[2], r[3]);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return !g_copy_refused;
#else
    (void)rects, (void)count;
    return false;
#endif
}

}  // namespace engine
