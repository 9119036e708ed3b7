#pragma once
// A real window for the tests that look at pixels (Xvfb in CI): skipped without a display,
// a fixed size without high-DPI scaling, frames written under <build>/screenshots for a person
// to look at, and colour comparisons that print what they saw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"

namespace pelko_test {

inline bool display_available() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

/// Window settings for a test frame: exactly `width` x `height` pixels.
inline engine::WindowSettings test_window_settings(int width, int height) {
    engine::WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.resizable = false;
    ws.high_dpi = false;
    return ws;
}

/// Writes `image` as <build>/screenshots/`file_name`; false when it could not be written.
inline bool save_screenshot(const engine::Image& image, const std::string& file_name) {
    const std::filesystem::path dir = std::filesystem::path(PELKO_BINARY_DIR) / "screenshots";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return engine::save_png(image, (dir / file_name).string());
}

/// True when the two colours differ by at most `tol` in each channel (alpha ignored).
inline bool near_color(const engine::Color& a, const engine::Color& b, double tol) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol &&
           std::fabs(a.b - b.b) <= tol;
}

/// "r,g,b" in bytes, for failure messages.
inline std::string describe(const engine::Color& c) {
    return std::to_string(c.r8()) + "," + std::to_string(c.g8()) + "," + std::to_string(c.b8());
}

/// A window with a 2D renderer, opened in SetUp (or the test is skipped without a display).
/// Derived fixtures choose the size by overriding `window_settings`.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!display_available()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(window.open(window_settings()));
        ASSERT_TRUE(renderer.init_gl());
    }
    void TearDown() override { renderer.shutdown_gl(); }

    virtual engine::WindowSettings window_settings() const {
        return test_window_settings(1280, 720);
    }

    /// Draws `list` over `clear`, captures the frame and shows it.
    engine::Image draw(const engine::DrawList& list, const engine::Color& clear) {
        renderer.begin_frame(window.get_drawable_size(), clear);
        renderer.add(list);
        renderer.end_frame();
        engine::Image img = renderer.capture_frame();
        window.swap();
        return img;
    }

    engine::Window window;
    engine::Renderer2D renderer;
};

}  // namespace pelko_test
