// Textures that go up in parts: which rectangle a coverage texture reports changed, and, in a
// real window, that pictures built up by partial uploads equal ones uploaded whole.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "engine/platform/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer2d.h"
#include "engine/render/texture_source.h"
#include "support/test_window.h"

using namespace engine;

using pelko_test::has_display;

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
    if (!has_display()) GTEST_SKIP() << "no display";
    Window window;
    ASSERT_TRUE(pelko_test::open_fixed_window(window, 256, 256));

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

// A picture shown smaller than it is reads from its smaller copies, which blend its fine
// pattern evenly instead of picking texels here and there; once it changes in place it is
// read from its own texels, never from copies of what it was.
TEST(PixelTexture, APictureShownSmallerIsSmoothAndShowsWhatItBecame) {
    if (!has_display()) GTEST_SKIP() << "no display";
    Window window;
    ASSERT_TRUE(pelko_test::open_fixed_window(window, 256, 256));
    Renderer2D r;
    ASSERT_TRUE(r.init_gl());

    // A one-texel checkerboard, drawn at about a fifth of its size.
    auto picture = std::make_shared<PixelTexture>(256, 256, 0xffffffffu);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if ((x + y) % 2)
                for (int c = 0; c < 3; ++c) picture->pixels()[(size_t(y) * 256 + x) * 4 + c] = 0;
    picture->mark_changed();
    auto draw = [&] {
        DrawList list;
        list.add_texture_rect(std::shared_ptr<const TextureSource>(picture), Rect2(0, 0, 50, 50));
        r.invalidate();
        r.begin_frame({256, 256}, Color(0, 0, 0, 1));
        r.add(list);
        r.end_frame();
        Image frame = r.capture_frame();
        window.swap();
        return frame;
    };
    auto red_range = [](const Image& frame) {
        std::pair<int, int> range{255, 0};
        for (int y = 2; y < 48; ++y)
            for (int x = 2; x < 48; ++x) {
                const int red = int(frame.get_pixel_rgba32(x, y) >> 24);
                range = {std::min(range.first, red), std::max(range.second, red)};
            }
        return range;
    };
    const auto [darkest, lightest] = red_range(draw());
    EXPECT_GE(darkest, 90);
    EXPECT_LE(lightest, 165);
    // Painted white in place: white, not the grey of its former copies.
    std::fill(picture->pixels().begin(), picture->pixels().end(), uint8_t(255));
    picture->mark_changed();
    EXPECT_GE(red_range(draw()).first, 250);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    r.shutdown_gl();
}
