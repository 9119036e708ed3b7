// Draws the demo frame in a real window (Xvfb in CI) and checks the captured pixels.
#include <gtest/gtest.h>

#include "support/screen_fixture.h"
#include "tools/render_demo/render_demo.h"

using namespace engine;

namespace {

using pelko_test::describe;

bool near(const Color& a, const Color& b, double tol = 0.04) {
    return pelko_test::near_color(a, b, tol);
}

// Pixels in the box that differ clearly from the background.
int inked(const Image& img, const Rect2& box, const Color& bg) {
    int n = 0;
    for (int y = int(box.position.y); y < int(box.end().y); ++y)
        for (int x = int(box.position.x); x < int(box.end().x); ++x)
            if (!near(img.get_pixel(x, y), bg, 0.15)) ++n;
    return n;
}

using Screenshot = pelko_test::WindowTest;

}  // namespace

TEST_F(Screenshot, RenderDemoLooksAsDrawn) {
    const Vector2 size = window.get_drawable_size();
    ASSERT_EQ(size, Vector2(1280, 720));

    DrawList list;
    RenderDemoLayout L = build_render_demo(list);
    renderer.begin_frame(size, L.background);
    renderer.add(list);
    renderer.end_frame();
    // The whole demo, text and shapes alike, fits in a handful of calls.
    EXPECT_LE(renderer.stats().draw_calls, 8u);
    Image img = renderer.capture_frame();
    window.swap();
    ASSERT_EQ(img.width(), 1280);
    ASSERT_EQ(img.height(), 720);

    EXPECT_TRUE(pelko_test::save_screenshot(img, "render_demo.png"));

    struct Probe {
        const char* what;
        Vector2 at;
        Color expected;
    };
    const Rect2 tr = L.texture_rect;
    const Probe probes[] = {
        {"background", {1270, 10}, L.background},
        {"blue fill", L.blue_box.center(), L.blue_fill},
        {"blue left border", {L.blue_box.position.x + 2, L.blue_box.center().y}, L.blue_border},
        {"blue square corner cut by the radius",
         {L.blue_box.position.x + 1, L.blue_box.position.y + 1},
         L.background},
        {"green top border", {L.green_box.center().x, L.green_box.position.y + 4}, L.green_border},
        {"green bottom border", {L.green_box.center().x, L.green_box.end().y - 6}, L.green_border},
        {"disc", L.disc_center, L.disc_color},
        {"star tip", L.star_center + Vector2(0, -70), L.star_color},
        {"star notch is empty", L.star_center + Vector2::from_angle(-PI / 2 + PI / 5) * 60,
         L.background},
        {"checker top-left cell", tr.position + Vector2(20, 20),
         Color::from_rgba8(0x20, 0x40, 0x80)},
        {"checker top-right cell", tr.position + Vector2(tr.size.x - 20, 20),
         Color::from_rgba8(0xf0, 0xf0, 0xf0)},
        {"shader outside the circle",
         L.shader_rect.position + Vector2(20, L.shader_rect.size.y / 2),
         Color::from_rgba8(0xe0, 0x30, 0x20)},
    };
    for (const Probe& p : probes) {
        Color got = img.get_pixel(int(p.at.x), int(p.at.y));
        EXPECT_TRUE(near(got, p.expected))
            << p.what << ": got " << describe(got) << " expected " << describe(p.expected);
    }
    // Inside the shader's circle the texture shows (green or white checker cells, never red).
    Color inside = img.get_pixel(int(L.shader_rect.end().x - 10), int(L.shader_rect.center().y));
    EXPECT_FALSE(inside.r > 0.7 && inside.g < 0.4) << describe(inside);

    // Text was drawn in both faces: ink in the text box and in the symbol line.
    EXPECT_GT(inked(img, L.text_box, L.background), 800);
    EXPECT_GT(inked(img, L.symbol_box, L.background), 800);
    // Antialiasing: the disc's rim has in-between shades, not only two colours.
    int blended = 0;
    for (int x = int(L.disc_center.x + 60); x < int(L.disc_center.x + 80); ++x) {
        Color c = img.get_pixel(x, int(L.disc_center.y + 20));
        if (!near(c, L.disc_color) && !near(c, L.background)) ++blended;
    }
    EXPECT_GE(blended, 1);
    renderer.shutdown_gl();
}
