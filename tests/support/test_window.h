#pragma once
// A real window for the tests that draw with GL: whether a display is there, and a fixed-size
// window whose pixels are exactly the ones drawn (no resizing, no high-DPI scaling).
#include <cstdlib>

#include "engine/platform/window.h"

namespace pelko_test {

inline bool has_display() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

inline bool open_fixed_window(engine::Window& window, int width, int height) {
    engine::WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.resizable = false;
    ws.high_dpi = false;
    return window.open(ws);
}

}  // namespace pelko_test
