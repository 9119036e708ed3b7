// Textures that go up in parts: which rectangle a coverage texture reports changed, and, in a
// real window, that pictures built up by partial uploads equal ones uploaded whole.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/platform/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer2d.h"
#include "engine/render/texture_source.h"

using namespace engine;

TEST(CoverageTexture, ChangedSinceMergesWhatCameAfterARevision) {
    CoverageTexture t(64, 32);
    ASSERT_EQ(t.coverage().size(), 64u * 32u);
    const uint64_t r0 = t.revision();
    EXPECT_FALSE(t.changed_since(r0).has_area());
    t.mark_changed({4, 4, 2, 2});
    const uint64_t r1 = t.revision();
    t.mark_changed({10, 20, 5, 3});
    t.mark_changed({60, 30, 10, 10});  // clipped to the texture
    t.mark_changed({100, 0, 4, 4});    // wholly outside: no change at all
    const uint64_t last = t.revision();
    struct Case {
        uint64_t since;
        Rect2i expected;
    };
    const Case cases[] = {
        {r0, {4, 4, 60, 28}},
        {r1, {10, 20, 54, 12}},
        {last, {}},
        {0, {0, 0, 64, 32}},  // never seen: the whole texture
    };
    for (const Case& c : cases) EXPECT_EQ(t.changed_since(c.since), c.expected) << c.since;
    // Beyond the remembered changes an old revision gets the whole texture again.
    for (size_t i = 0; i < CoverageTexture::KEPT_CHANGES; ++i) t.mark_changed({0, 0, 1, 1});
    EXPECT_EQ(t.changed_since(r1), Rect2i(0, 0, 64, 32));
    EXPECT_EQ(t.changed_since(last), Rect2i(0, 0, 1, 1));

    std::vector<uint8_t> out;
    t.coverage()[size_t(3) * 64 + 2] = 77;
    ASSERT_TRUE(t.read_texels({2, 3, 2, 1}, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{77, 0}));
    EXPECT_FALSE(t.read_texels({60, 0, 8, 1}, out));  // reaches outside
    EXPECT_TRUE(CoverageTexture(0, 5).coverage().empty());
}

TEST(CoverageTexture, PartialUploadsDrawTheSamePictureAsWholeOnes) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    WindowSettings ws;
    ws.width = 256;
    ws.height = 256;
    ws.resizable = false;
    ws.high_dpi = false;
    Window window;
    ASSERT_TRUE(window.open(ws));

    auto coverage = std::make_shared<CoverageTexture>(128, 128);
    // The same picture as colour: white texels with the coverage as alpha.
    auto colour = std::make_shared<PixelTexture>(128, 128, 0xffffff00u);
    auto paint = [&](int x0, int y0, int w, int h, int seed) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const uint8_t a = uint8_t((x * 7 + y * 13 + seed) % 256);
                coverage->coverage()[size_t(y) * 128 + size_t(x)] = a;
                colour->pixels()[(size_t(y) * 128 + size_t(x)) * 4 + 3] = a;
            }
        coverage->mark_changed({x0, y0, w, h});
        colour->mark_changed();
    };
    auto draw = [&](Renderer2D& r, const std::shared_ptr<const TextureSource>& t) {
        DrawList list;
        list.add_texture_rect(t, Rect2(0, 0, 256, 256), Color(0.2, 0.5, 0.9));
        r.begin_frame({256, 256}, Color(0.1, 0.1, 0.1, 1));
        r.add(list);
        r.end_frame();
        Image frame = r.capture_frame();
        window.swap();
        return frame;
    };
    Renderer2D kept, fresh;
    ASSERT_TRUE(kept.init_gl());
    ASSERT_TRUE(fresh.init_gl());
    paint(0, 0, 16, 16, 1);
    draw(kept, coverage);
    EXPECT_EQ(kept.stats().texture_upload_bytes, 128u * 128u);  // one byte a texel
    // Parts painted between frames go up as parts: what they cover together, no more.
    paint(20, 30, 40, 10, 2);
    draw(kept, coverage);
    EXPECT_EQ(kept.stats().texture_upload_bytes, 40u * 10u);
    paint(30, 25, 12, 30, 3);
    paint(120, 120, 8, 8, 4);
    draw(kept, coverage);
    EXPECT_EQ(kept.stats().texture_uploads, 1u);
    EXPECT_EQ(kept.stats().texture_upload_bytes, 98u * 103u);
    // More changes than are remembered before a frame: a whole upload, still the same picture.
    for (size_t i = 0; i <= CoverageTexture::KEPT_CHANGES; ++i) paint(int(i), 100, 1, 20, 5);
    const Image built_up = draw(kept, coverage);
    const Image whole_colour = draw(fresh, colour);
    ASSERT_EQ(built_up.width(), 256);
    EXPECT_TRUE(built_up == whole_colour);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    kept.shutdown_gl();
    fresh.shutdown_gl();
}
