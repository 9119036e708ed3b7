/*
 * Exercises Image through creation, pixel access, format conversion, copying, blending and
 * geometry, on small pictures whose results can be worked out by hand. The copy and geometry tests
 * paint a source with numbered() and ask numbered_at() which source pixel should have landed
 * where, so those two must use the same formula. Blending is compared with a slow calculation in
 * doubles instead. Tests of refused input check that the old pixels survive, and several of them
 * hold a LogCapture to look for the error line.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/image/image.h"

using namespace engine;

namespace {

// Every pixel gets a distinct value so a misplaced copy shows.
Image numbered(int w, int h) {
    // Pixel (0, 0) becomes 0x010100ff: column plus one in red, row plus one in green, alpha full.
    // The plus one keeps red and green above zero. Sides must stay at 255 or less, or the numbers
    // spill out of their bytes.
    Image img = Image::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.set_pixel_rgba32(x, y, uint32_t(x + 1) << 24 | uint32_t(y + 1) << 16 | 0xffu);
    return img;
}

uint32_t numbered_at(int x, int y) {
    return uint32_t(x + 1) << 24 | uint32_t(y + 1) << 16 | 0xffu;
}

// Reference source-over in doubles, straight alpha.
uint32_t reference_over(uint32_t dst, uint32_t src) {
    // Shift 24 picks red, 16 green, 8 blue and 0 alpha, the packing used by the rgba32 calls.
    auto ch = [](uint32_t c, int s) { return double((c >> s) & 255); };
    const double sa = ch(src, 0) / 255, da = ch(dst, 0) / 255;
    // Colours are weighted by alpha and divided by the result's alpha, as straight alpha needs.
    // White under 0xff000080 gives green 255 * 127 / 255 = 127, so the result is 0xff7f7fff.
    const double oa = sa + da * (1 - sa);
    uint32_t out = 0;
    for (int s : {24, 16, 8}) {
        // Two fully transparent pixels give oa = 0; the test avoids dividing by zero and yields
        // black.
        double v = oa > 0 ? (ch(src, s) * sa + ch(dst, s) * da * (1 - sa)) / oa : 0;
        out |= uint32_t(std::lround(v)) << s;
    }
    return out | uint32_t(std::lround(oa * 255));
}

}  // namespace

TEST(Image, SizesOutsideTheLimitsAreRefusedWithALogLine) {
    struct Case {
        int w, h;
        bool ok;
    };
    // Two limits are probed, one on the side and one on the bytes. 16385x1 is tiny but its side is
    // too long; 16384x4096 and 8192x8192 take exactly 256 MiB at four bytes a pixel and pass,
    // while one more row on the latter fails.
    for (Case c : std::vector<Case>{{1, 1, true},
                                    {0, 0, false},
                                    {0, 5, false},
                                    {-3, 4, false},
                                    {16384, 4096, true},
                                    {16385, 1, false},
                                    {16384, 16384, false},  // 1 GiB of RGBA: over 256 MiB
                                    {8192, 8192, true},
                                    {8192, 8193, false},
                                    {INT32_MAX, INT32_MAX, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // A new capture for each size, made before create() runs, so an error logged for an
        // earlier size cannot satisfy this one.
        LogCapture log;
        // 16384x4096 and 8192x8192 are both 67,108,864 pixels, above this bar, so 1x1 is the one
        // valid size really created. The product is taken in 64 bits because INT32_MAX squared
        // does not fit in an int.
        Image img = c.ok && int64_t(c.w) * c.h > 64'000'000
                        ? Image()  // the big valid ones are only asked, not allocated
                        : Image::create(c.w, c.h, Color(1, 0, 0));
        EXPECT_EQ(Image::is_valid_size(c.w, c.h), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(img.is_empty());
            EXPECT_TRUE(log.contains(LogLevel::Error, "Image: taille invalide"));
        } else if (!img.is_empty()) {
            EXPECT_EQ(img.data().size(), size_t(c.w) * c.h * 4);
            EXPECT_EQ(img.get_pixel_rgba32(c.w - 1, c.h - 1), 0xff0000ffu);
        }
    }
    // A grey picture holds a quarter of the bytes, so it may be larger.
    EXPECT_TRUE(Image::is_valid_size(16384, 16384, ImageFormat::L8));
}

TEST(Image, SetDataValidatesTheByteCountAndKeepsTheOldPixels) {
    Image img = Image::create(2, 2, Color(0, 1, 0));
    const Image before = img;
    LogCapture log;
    // Nine RGBA pixels need 36 bytes, so 35 is one short. In the next call the byte count does
    // match 0x0, and it is the size itself that is refused.
    EXPECT_FALSE(img.set_data(3, 3, std::vector<uint8_t>(35)));
    EXPECT_FALSE(img.set_data(0, 0, {}));
    EXPECT_EQ(img, before);
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    EXPECT_TRUE(img.set_data(1, 2, {1, 2, 3, 4, 5, 6, 7, 8}));
    // Bytes are stored row by row in red, green, blue, alpha order, so the second row of this 1x2
    // picture is bytes 5 to 8.
    EXPECT_EQ(img.get_pixel_rgba32(0, 1), 0x05060708u);
    EXPECT_TRUE(img.set_data(3, 1, {9, 8, 7}, ImageFormat::L8));
    EXPECT_EQ(img.get_pixel_rgba32(2, 0), 0x070707ffu);
}

TEST(Image, PixelAccessIsBoundsCheckedInEveryFormat) {
    for (ImageFormat f : {ImageFormat::L8, ImageFormat::RGB8, ImageFormat::RGBA8}) {
        Image img = Image::create(3, 2, Color::black(), f);
        // Comparing the raw bytes also catches a write that lands on a neighbour: without a check
        // on x, (3, 0) in a picture three wide is the same address as (0, 1).
        const std::vector<uint8_t> fresh = img.data();
        img.set_pixel(-1, 0, Color::white());
        img.set_pixel(3, 0, Color::white());
        img.set_pixel(0, 2, Color::white());
        img.set_pixel_rgba32(0, -1, 0xffffffffu);
        EXPECT_EQ(img.data(), fresh) << int(f);
        EXPECT_EQ(img.get_pixel_rgba32(7, 7), 0u);
        EXPECT_EQ(img.get_pixel(-1, -1), Color::transparent());
        img.set_pixel(2, 1, Color::white());
        EXPECT_EQ(img.get_pixel(2, 1), Color::white());
        EXPECT_EQ(img.row(2), nullptr);
        // Rows are packed without padding, so the step from one row to the next is the width times
        // the pixel size in all three formats.
        EXPECT_EQ(img.row(1) - img.row(0), 3 * bytes_per_pixel(f));
    }
    // An empty image has no valid coordinate: reads give 0, and a write must neither fail nor
    // bring pixels into being.
    Image empty;
    EXPECT_EQ(empty.get_pixel_rgba32(0, 0), 0u);
    empty.set_pixel(0, 0, Color::white());
    EXPECT_TRUE(empty.is_empty());
}

TEST(Image, ConversionsBetweenFormats) {
    Image rgba = Image::from_data(2, 1, {255, 0, 0, 100, 10, 20, 30, 0});
    Image rgb = rgba.converted(ImageFormat::RGB8);
    // Dropping alpha does not blend or blacken anything: the second pixel is fully transparent and
    // still keeps 10, 20, 30.
    EXPECT_EQ(rgb.data(), (std::vector<uint8_t>{255, 0, 0, 10, 20, 30}));
    Image grey = rgba.converted(ImageFormat::L8);
    // 0.299 * 255 = 76.2 gives 76, and 2.99 + 11.74 + 3.42 = 18.15 gives 18. Alpha plays no part.
    EXPECT_EQ(grey.data(), (std::vector<uint8_t>{76, 18}));  // Rec. 601 luma
    grey.convert(ImageFormat::RGBA8);
    EXPECT_EQ(grey.data(), (std::vector<uint8_t>{76, 76, 76, 255, 18, 18, 18, 255}));
}

TEST(Image, FillRectIsClipped) {
    struct Case {
        Rect2i rect;
        int painted;
    };
    // {-5, -5, 7, 7} ends at 2 on both axes, leaving 2x2 pixels. The last two rows use extreme
    // coordinates: INT32_MAX - 1 plus INT32_MAX overflows 32 bits, while INT32_MIN plus INT32_MAX
    // is -1, so that rectangle ends before the picture starts.
    for (Case c : std::vector<Case>{{{1, 1, 2, 2}, 4},
                                    {{-5, -5, 7, 7}, 4},
                                    {{3, 0, 100, 1}, 1},
                                    {{4, 0, 1, 1}, 0},
                                    {{0, 0, -2, 3}, 0},
                                    {{INT32_MAX - 1, 0, INT32_MAX, 1}, 0},
                                    {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0}}) {
        Image img = Image::create(4, 3);
        img.fill_rect(c.rect, Color(0, 0, 1));
        int painted = 0;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool in = c.rect.has_point(x, y);
                EXPECT_EQ(img.get_pixel_rgba32(x, y), in ? 0x0000ffffu : 0u);
                painted += in;
            }
        // The count worked out by hand guards against has_point() and fill_rect() sharing the same
        // mistake.
        EXPECT_EQ(painted, c.painted);
    }
}

TEST(Image, BlitRectClipsBothSides) {
    struct Case {
        const char* name;
        Rect2i src_rect;
        int dx, dy;
    };
    const std::vector<Case> cases = {
        {"inside", {1, 1, 3, 2}, 2, 3},
        {"negative offset", {0, 0, 5, 4}, -2, -1},
        {"source rect beyond the source", {-2, -2, 10, 10}, 0, 0},
        {"past the far edge", {0, 0, 5, 4}, 6, 4},
        {"fully outside", {0, 0, 5, 4}, 100, 0},
        {"empty rect", {1, 1, 0, 3}, 0, 0},
        {"huge offsets", {0, 0, 5, 4}, INT32_MIN, INT32_MAX},
    };
    const Image src = numbered(5, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler has alpha 9 whereas numbered pixels have alpha 255, so an untouched pixel
        // cannot be taken for a copied one.
        Image dst = Image::create(8, 6, Color::from_rgba8(9, 9, 9, 9));
        dst.blit_rect(src, c.src_rect, c.dx, c.dy);
        // The offset belongs to the corner of the rectangle as requested, not as clipped. With
        // {-2, -2, 10, 10} at offset 0, source pixel (0, 0) must land on (2, 2), which is why the
        // mapping below starts from src_rect and only the range test uses the clipped one.
        const Rect2i clipped = c.src_rect.intersection(src.rect());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // Where does (x, y) come from in the source, if anywhere?
                const int64_t sx = int64_t(x) - c.dx + c.src_rect.x,
                              sy = int64_t(y) - c.dy + c.src_rect.y;
                const bool from_src = sx >= clipped.x && sx < clipped.end_x() && sy >= clipped.y &&
                                      sy < clipped.end_y();
                EXPECT_EQ(dst.get_pixel_rgba32(x, y),
                          from_src ? numbered_at(int(sx), int(sy)) : 0x09090909u)
                    << x << "," << y;
            }
    }
}

TEST(Image, BlitOntoItselfHandlesOverlap) {
    Image img = numbered(6, 6);
    // Source and target share the square from (2, 2) to (3, 3). A plain forward copy would
    // overwrite (3, 3) with (1, 1) before reading it for (5, 5), which the next check would show.
    img.blit_rect(img, {0, 0, 4, 4}, 2, 2);
    EXPECT_EQ(img.get_pixel_rgba32(5, 5), numbered_at(3, 3));
    EXPECT_EQ(img.get_pixel_rgba32(2, 2), numbered_at(0, 0));
    EXPECT_EQ(img.get_pixel_rgba32(1, 1), numbered_at(1, 1));
}

TEST(Image, BlitConvertsTheSourceFormat) {
    Image grey = Image::create(2, 2, Color(0.5, 0.5, 0.5), ImageFormat::L8);
    Image dst = Image::create(3, 3);
    dst.blit_rect(grey, grey.rect(), 1, 1);
    EXPECT_EQ(dst.format(), ImageFormat::RGBA8);
    // 0.5 is stored as grey 128, or 0x80, and becomes an opaque RGBA pixel. The target keeps its
    // own format.
    EXPECT_EQ(dst.get_pixel_rgba32(2, 2), 0x808080ffu);
    EXPECT_EQ(dst.get_pixel_rgba32(0, 0), 0u);
}

TEST(Image, MaskedCopyOnlyWhereTheMaskAlphaIsAboveZero) {
    const Image src = numbered(3, 2);
    Image mask = Image::create(3, 2);
    mask.set_pixel_rgba32(0, 0, 0xffffff01u);  // alpha 1 counts
    mask.set_pixel_rgba32(2, 1, 0x000000ffu);  // colour does not matter
    mask.set_pixel_rgba32(1, 0, 0xffffff00u);  // alpha 0 never copies
    Image dst = Image::create(4, 3, Color::white());
    dst.blit_rect_mask(src, mask, src.rect(), 1, 1);
    EXPECT_EQ(dst.get_pixel_rgba32(1, 1), numbered_at(0, 0));
    EXPECT_EQ(dst.get_pixel_rgba32(3, 2), numbered_at(2, 1));
    // Offset (1, 1) makes this source pixel (1, 0), whose mask is white with alpha 0. The next
    // check is source (0, 1), where the mask was never written.
    EXPECT_EQ(dst.get_pixel_rgba32(2, 1), 0xffffffffu);
    EXPECT_EQ(dst.get_pixel_rgba32(1, 2), 0xffffffffu);
    // The mask is read at the source position, also when the copy is clipped.
    Image clipped = Image::create(2, 2, Color::white());
    // Only source (2, 1) falls inside the target, at (0, 0); the pixel to its right would come
    // from column 3, which the source does not have.
    clipped.blit_rect_mask(src, mask, src.rect(), -2, -1);
    EXPECT_EQ(clipped.get_pixel_rgba32(0, 0), numbered_at(2, 1));
    EXPECT_EQ(clipped.get_pixel_rgba32(1, 0), 0xffffffffu);

    LogCapture log;
    Image untouched = Image::create(4, 3, Color::white());
    // A 2x2 mask cannot cover the 3x2 source, so the whole call is refused before any pixel
    // changes.
    untouched.blit_rect_mask(src, Image::create(2, 2, Color::white()), src.rect(), 0, 0);
    EXPECT_EQ(untouched, Image::create(4, 3, Color::white()));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Image: masque de taille differente"));
}

TEST(Image, BlendIsSourceOverWithStraightAlphaAndExactRounding) {
    // The list mixes alphas 0, 1, 4, 64, 128, 200, 254 and 255, and all 100 ordered pairs are
    // tried, since rounding errors show up mostly at low alphas.
    const std::vector<uint32_t> colours = {0x00000000u, 0xffffffffu, 0x12345600u, 0xff000080u,
                                           0x00ff0001u, 0x0000fffeu, 0x80808040u, 0x3c6e9fc8u,
                                           0xfa0a64ffu, 0x01020304u};
    for (uint32_t d : colours)
        for (uint32_t s : colours) {
            Image dst = Image::create(1, 1), src = Image::create(1, 1);
            dst.set_pixel_rgba32(0, 0, d);
            src.set_pixel_rgba32(0, 0, s);
            dst.blend_rect(src, src.rect(), 0, 0);
            const uint32_t got = dst.get_pixel_rgba32(0, 0);
            // A transparent source must leave the target bit for bit as it was. The reference
            // cannot serve here: over 0x12345600 it gives 0 and so loses the hidden colour.
            const uint32_t want = (s & 255) == 0 ? d : reference_over(d, s);
            EXPECT_EQ(got, want) << std::hex << "dst " << d << " src " << s;
        }
}

TEST(Image, BlendClipsAndConvertsTheDestination) {
    Image dst = Image::create(3, 3, Color(1, 1, 1), ImageFormat::RGB8);
    Image src = Image::create(2, 2, Color::from_rgba8(0, 0, 0, 128));
    dst.blend_rect(src, src.rect(), 2, -1);
    EXPECT_EQ(dst.format(), ImageFormat::RGBA8);
    // Only source (0, 1) lands inside. Black at alpha 128 over white leaves 255 * 127 / 255 = 127,
    // or 0x7f. The target had no alpha channel and is converted to RGBA8 by the blend.
    EXPECT_EQ(dst.get_pixel_rgba32(2, 0), 0x7f7f7fffu);
    EXPECT_EQ(dst.get_pixel_rgba32(1, 0), 0xffffffffu);
    EXPECT_EQ(dst.get_pixel_rgba32(2, 1), 0xffffffffu);
}

TEST(Image, FlipsCropsAndRegions) {
    Image img = numbered(3, 2);
    img.flip_x();
    EXPECT_EQ(img.get_pixel_rgba32(0, 0), numbered_at(2, 0));
    EXPECT_EQ(img.get_pixel_rgba32(1, 1), numbered_at(1, 1));
    img.flip_y();
    EXPECT_EQ(img.get_pixel_rgba32(0, 0), numbered_at(2, 1));

    // The region starts one row above the source and reaches one column past it, yet keeps its
    // full 3x3 size. Region (x, y) is source (x + 2, y - 1), and whatever falls outside stays
    // transparent.
    Image region = numbered(4, 4).get_region({2, -1, 3, 3});
    ASSERT_EQ(region.width(), 3);
    EXPECT_EQ(region.get_pixel_rgba32(0, 1), numbered_at(2, 0));
    EXPECT_EQ(region.get_pixel_rgba32(2, 1), 0u);  // beyond the source
    EXPECT_EQ(region.get_pixel_rgba32(0, 0), 0u);

    Image cropped = numbered(4, 4);
    // Crop can shrink one side and grow the other: 4x4 becomes 2x5, and the added row 4 is
    // transparent.
    ASSERT_TRUE(cropped.crop(2, 5));
    EXPECT_EQ(cropped.width(), 2);
    EXPECT_EQ(cropped.get_pixel_rgba32(1, 3), numbered_at(1, 3));
    EXPECT_EQ(cropped.get_pixel_rgba32(1, 4), 0u);

    LogCapture log;
    EXPECT_TRUE(numbered(2, 2).get_region({0, 0, 0, 5}).is_empty());
    EXPECT_FALSE(cropped.crop(0, 1));
    EXPECT_EQ(cropped.width(), 2);
}

TEST(Image, UsedRectFollowsTheAlphaThreshold) {
    Image img = Image::create(10, 8);
    EXPECT_EQ(img.get_used_rect(), Rect2i());
    img.set_pixel_rgba32(7, 2, 0x00000002u);
    img.set_pixel_rgba32(3, 6, 0x00000001u);
    // Columns 3 to 7 and rows 2 to 6 enclose both pixels, hence 5x5. The threshold is exclusive: 1
    // drops the pixel of alpha 1, and 2 drops both.
    EXPECT_EQ(img.get_used_rect(), Rect2i(3, 2, 5, 5));
    EXPECT_EQ(img.get_used_rect(1), Rect2i(7, 2, 1, 1));
    EXPECT_EQ(img.get_used_rect(2), Rect2i());
    // A format without alpha counts as opaque, so even a black picture is used in full.
    EXPECT_EQ(Image::create(4, 3, Color::black(), ImageFormat::RGB8).get_used_rect(),
              Rect2i(0, 0, 4, 3));
}

TEST(Image, PremultiplyAndBack) {
    Image img = Image::from_data(3, 1, {255, 128, 0, 128, 200, 100, 50, 0, 10, 20, 30, 255});
    img.premultiply_alpha();
    // 128 * 128 / 255 = 64.25 rounds to 64. Alpha 0 turns the colour to zero, so the round trip
    // below cannot bring back 200, 100, 50.
    EXPECT_EQ(img.data(), (std::vector<uint8_t>{128, 64, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255}));
    img.unpremultiply_alpha();
    // 64 * 255 / 128 = 127.5 rounds up to the original 128.
    EXPECT_EQ(img.data(), (std::vector<uint8_t>{255, 128, 0, 128, 0, 0, 0, 0, 10, 20, 30, 255}));
}
