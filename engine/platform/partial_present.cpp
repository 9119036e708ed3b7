#include "engine/platform/partial_present.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <epoxy/glx.h>
#endif

namespace engine {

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

void PartialPresent::copy(int x, int y, int width, int height) const {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (display_ && width > 0 && height > 0)
        glXCopySubBufferMESA(static_cast<Display*>(display_), GLXDrawable(drawable_), x, y, width,
                             height);
#else
    (void)x, (void)y, (void)width, (void)height;
#endif
}

}  // namespace engine
