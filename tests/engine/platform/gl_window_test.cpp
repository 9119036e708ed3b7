// Window and GL behaviour that needs a display (Xvfb in CI); skipped without one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/log.h"
#include "engine/image/texture.h"
#include "support/screen_fixture.h"

using namespace engine;

namespace {

// The base class supplies the window and the renderer used by the tests below. This class changes
// only the settings the window opens with and the default background.
class GlWindow : public pelko_test::WindowTest {
  protected:
    WindowSettings window_settings() const override {
        WindowSettings ws = pelko_test::test_window_settings(320, 240);
        ws.resizable = true;  // the resize test changes the size
        return ws;
    }
    // Gives the base draw a black background by default, so a pixel that nothing covers reads as
    // black in the tests below.
    Image draw(const DrawList& list, const Color& clear = Color(0, 0, 0)) {
        return WindowTest::draw(list, clear);
    }
};

}  // namespace

TEST_F(GlWindow, ReportsSizesAndResizes) {
    EXPECT_TRUE(window.has_gl());
    EXPECT_EQ(window.get_window_size(), Vector2(320, 240));
    EXPECT_EQ(window.get_content_scale(), 1.0);
    // Forgets any resize noted while opening, so the later take_resized answers for the change to
    // 400x300.
    window.take_resized();
    SDL_SetWindowSize(window.sdl_window(), 400, 300);
    // The size change arrives as an event; the pump hands it on and updates the sizes.
    int seen = 0;
    // The window system applies the new size in its own time. Waiting in steps of 10 ms, at most
    // 200 times, allows about two seconds before the checks fail.
    for (int i = 0; i < 200 && window.get_window_size() != Vector2(400, 300); ++i) {
        window.wait_event_timeout(10, [&](const SDL_Event&) { ++seen; });
    }
    EXPECT_EQ(window.get_window_size(), Vector2(400, 300));
    EXPECT_EQ(window.get_drawable_size(), Vector2(400, 300));
    EXPECT_TRUE(window.take_resized());
    EXPECT_GT(seen, 0);
    // A wake from elsewhere ends a wait without reaching the callback.
    window.pump_events(nullptr);
    // The pump just above has emptied the queue, so the wait below has the wake to return for. It
    // counts as one event in the result, yet the callback does not see it.
    window.wake();
    int delivered = 0;
    EXPECT_EQ(window.wait_event_timeout(1000, [&](const SDL_Event&) { ++delivered; }), 1);
    EXPECT_EQ(delivered, 0);
}

TEST_F(GlWindow, TexturesUploadOnceAndAgainAfterAnUpdate) {
    Image red = Image::create(4, 4, Color(1, 0, 0));
    std::shared_ptr<Texture> tex = Texture::create(red);
    ASSERT_TRUE(tex);
    DrawList list;
    // The small image is stretched over the whole window, so the centre pixel shows the texture's
    // colour.
    list.add_texture_rect(std::shared_ptr<const Texture>(tex), Rect2(0, 0, 320, 240));
    Image first = draw(list);
    EXPECT_GE(renderer.stats().texture_uploads, 1u);
    EXPECT_TRUE(first.get_pixel(160, 120).is_equal_approx(Color(1, 0, 0)));
    // Not kept: the CPU copy goes once the GPU has the pixels.
    EXPECT_TRUE(tex->pixels_for_upload().is_empty());
    // Drawing again must work from the GPU copy alone, as the CPU pixels are gone by now.
    draw(list);
    EXPECT_EQ(renderer.stats().texture_uploads, 0u);
    // New pixels make the texture due for one more upload, and the same draw list shows them
    // without being rebuilt.
    ASSERT_TRUE(tex->update(Image::create(4, 4, Color(0, 0, 1))));
    Image after = draw(list);
    EXPECT_EQ(renderer.stats().texture_uploads, 1u);
    EXPECT_TRUE(after.get_pixel(160, 120).is_equal_approx(Color(0, 0, 1)));
}

TEST_F(GlWindow, BrokenShaderIsLoggedAndSkippedWhileTheRestDraws) {
    // The undeclared name makes compilation fail. The three rectangles stand side by side, at x 0
    // to 100, 100 to 200 and 200 to 320, and one pixel is read from each.
    auto broken = std::make_shared<ShaderMaterial2D>("void main() { frag_color = nonsense; }");
    auto tinted = std::make_shared<ShaderMaterial2D>(
        "uniform vec4 tint;\nuniform float gain;\nuniform vec2 unused_offset;\n"
        "void main() { frag_color = vec4(tint.rgb * gain, 1.0) + vec4(unused_offset, 0.0, 0.0) * "
        "0.0; }");
    tinted->set_shader_parameter("tint", Color(0, 0.5, 0));
    tinted->set_shader_parameter("gain", 2.0);
    tinted->set_shader_parameter("unused_offset", Vector2(1, 1));
    tinted->set_shader_parameter("not_in_the_shader", 3.0);  // ignored, not an error
    DrawList list;
    list.add_rect(Rect2(0, 0, 100, 240), Color(1, 1, 1));
    list.add_shader_rect(broken, nullptr, Rect2(100, 0, 100, 240));
    list.add_shader_rect(tinted, nullptr, Rect2(200, 0, 120, 240));
    LogCapture logs;
    Image img = draw(list);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Renderer2D: compilation du shader impossible"));
    EXPECT_TRUE(img.get_pixel(50, 120).is_equal_approx(Color(1, 1, 1)));
    EXPECT_TRUE(img.get_pixel(150, 120).is_equal_approx(Color(0, 0, 0)));
    // The tint's green of 0.5 times the gain of 2.0 gives 1.0, which shows that both parameters
    // reached the shader. The unused_offset term is multiplied by zero and adds nothing.
    EXPECT_NEAR(img.get_pixel(260, 120).g, 1.0, 0.01);
    // The broken program is not rebuilt (or logged) at every frame.
    logs.clear();
    draw(list);
    EXPECT_EQ(logs.count(LogLevel::Error), 0u);
}

TEST_F(GlWindow, ClipRectanglesCutDrawing) {
    DrawList list;
    list.add_rect(Rect2(0, 0, 320, 240), Color(0, 1, 0));
    renderer.begin_frame(window.get_drawable_size(), Color(0, 0, 0));
    // The clip covers x from 10 up to 60 and y from 20 up to 60, the ends not included. Pixel (59,
    // 59) is therefore the last one inside, while (5, 30) and (30, 61) keep the background.
    renderer.add(list, {}, Color::white(), Rect2(10, 20, 50, 40));
    renderer.end_frame();
    // Read before the swap, because the content of the back buffer is undefined after it.
    Image img = renderer.capture_frame();
    window.swap();
    EXPECT_TRUE(img.get_pixel(30, 30).is_equal_approx(Color(0, 1, 0)));
    EXPECT_TRUE(img.get_pixel(5, 30).is_equal_approx(Color(0, 0, 0)));
    EXPECT_TRUE(img.get_pixel(30, 61).is_equal_approx(Color(0, 0, 0)));
    EXPECT_TRUE(img.get_pixel(59, 59).is_equal_approx(Color(0, 1, 0)));
}

// Opens its own windows without the fixture, which is why it looks for a display itself.
TEST(WindowStart, DisplayReadyComesWithTheSizeBeforeTheWindowAndNeverHeadless) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    WindowSettings ws = pelko_test::test_window_settings(300, 200);
    Window window;
    std::vector<Vector2> sizes;
    // Both start at the opposite of the expected value, so a callback that never ran cannot pass.
    bool video_up = false, window_there = true;
    ws.on_display_ready = [&](Vector2 size) {
        sizes.push_back(size);
        video_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
        window_there = window.is_open();
    };
    ASSERT_TRUE(window.open(ws));
    ASSERT_EQ(sizes, std::vector<Vector2>{Vector2(300, 200)});
    EXPECT_TRUE(video_up);
    EXPECT_FALSE(window_there);
    window.close();
    // The callback is still set in these settings, so an unchanged count shows that the headless
    // open did not call it.
    ws.headless = true;
    Window headless;
    ASSERT_TRUE(headless.open(ws));
    EXPECT_EQ(sizes.size(), 1u);
}
