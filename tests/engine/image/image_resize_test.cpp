/*
 * Checks resizing against ImageMagick and against results that can be worked out by hand. For the
 * comparison, ImageMagick draws a fixture and resizes it, the same file is resized here, and the
 * largest channel difference decides. The other tests build their pictures in memory and cover
 * alpha weighting, extreme reductions, single pixels and refused sizes.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "tests/engine/image/magick_fixtures.h"

using namespace engine;
using pelko_test::magick;
using pelko_test::TempDir;

namespace {

// Largest per-channel difference; colour is compared only where both alphas reach
// `min_alpha`, because the colour of a nearly transparent pixel carries no weight.
int max_difference(const Image& a, const Image& b, int min_alpha) {
    // The loops follow the size of a, so b must be at least as large; the caller asserts both
    // sizes first.
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = a.get_pixel_rgba32(x, y), q = b.get_pixel_rgba32(x, y);
            // Alpha is compared before the skip below, so an alpha error counts even where the
            // colour is ignored.
            worst = std::max(worst, std::abs(int(p & 255) - int(q & 255)));
            // One faint pixel is enough to skip: with min_alpha 64, alphas of 63 and 64 are
            // compared on alpha alone.
            if (int(p & 255) < min_alpha || int(q & 255) < min_alpha) continue;
            for (int s : {8, 16, 24})
                worst = std::max(worst, std::abs(int((p >> s) & 255) - int((q >> s) & 255)));
        }
    return worst;
}

struct Fixture {
    const char* name;
    const char* args;
};

// The thin diagonal and the narrow bar supply hard edges, where a wrong filter weight shows more
// than in the smooth gradient.
const Fixture OPAQUE = {
    "opaque.png",
    "-size 96x72 gradient:red-blue -fill yellow -draw 'circle 40,30 40,45' "
    "-fill black -draw 'line 0,0 95,71' -fill white -draw 'rectangle 70,5 72,60' "
    "PNG32:"};
// Partly transparent and opaque shapes on an invisible ground, so edge pixels come out right only
// if colour is weighted by alpha.
const Fixture TRANSPARENT = {"transparent.png",
                             "-size 96x72 xc:none -fill 'rgba(255,0,0,0.8)' -draw 'circle 40,30 "
                             "40,50' -fill 'rgb(0,200,0)' -draw 'rectangle 60,10 90,60' PNG32:"};

}  // namespace

// Our filters follow ImageMagick's definitions (Lanczos: 3-lobe windowed sinc; Triangle: tent of
// support 1; both stretched by the reduction factor), so the results agree to within rounding
// and ImageMagick's clamping of its 16-bit intermediate rows.
TEST(ImageResize, MatchesImageMagick) {
    PELKO_REQUIRE_MAGICK();
    TempDir dir;
    struct Case {
        const Fixture* fixture;
        Interpolation filter;
        int w, h;
    };
    // Tolerance: 1 per channel (8-bit rounding of two pipelines; colour compared where alpha
    // is at least 64).
    const std::vector<Case> cases = {
        {&OPAQUE, Interpolation::Lanczos, 37, 29},
        {&OPAQUE, Interpolation::Lanczos, 150, 101},
        {&OPAQUE, Interpolation::Lanczos, 48, 36},
        {&OPAQUE, Interpolation::Lanczos, 96, 20},
        {&OPAQUE, Interpolation::Lanczos, 13, 9},
        {&OPAQUE, Interpolation::Lanczos, 200, 7},
        {&OPAQUE, Interpolation::Bilinear, 37, 29},
        {&OPAQUE, Interpolation::Bilinear, 150, 101},
        {&OPAQUE, Interpolation::Bilinear, 48, 36},
        {&OPAQUE, Interpolation::Bilinear, 11, 140},
        {&TRANSPARENT, Interpolation::Lanczos, 41, 30},
        {&TRANSPARENT, Interpolation::Lanczos, 170, 111},
        {&TRANSPARENT, Interpolation::Bilinear, 41, 30},
        {&TRANSPARENT, Interpolation::Bilinear, 130, 90},
    };
    for (const Case& c : cases) {
        // ImageMagick's name for the filter called Bilinear here.
        const char* filter = c.filter == Interpolation::Lanczos ? "Lanczos" : "Triangle";
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        SCOPED_TRACE(std::string(c.fixture->name) + " " + filter + " " + size);
        const std::string src_path = dir.file(c.fixture->name);
        ASSERT_TRUE(magick(c.fixture->args, src_path));
        const std::string ref_path = dir.file("ref.png");
        // The "!" forces the exact size. Without it ImageMagick keeps the aspect ratio, and 37x29
        // would become 37x28, since 72 * 37 / 96 = 27.75.
        ASSERT_TRUE(magick("'" + src_path + "' -filter " + filter + " -resize " + size + "! PNG32:",
                           ref_path));
        // Both resizes start from the same file, so any difference comes from the resizing.
        Image src = load_image(src_path), ref = load_image(ref_path);
        ASSERT_FALSE(src.is_empty());
        ASSERT_EQ(ref.width(), c.w);
        Image ours = src.resized(c.w, c.h, c.filter);
        ASSERT_EQ(ours.width(), c.w);
        ASSERT_EQ(ours.height(), c.h);
        EXPECT_LE(max_difference(ours, ref, 64), 1);
    }
}

TEST(ImageResize, TransparentPixelsDoNotBleedTheirColour) {
    // Left half invisible red, right half opaque blue: no visible pixel may turn purple.
    Image img = Image::create(16, 4, Color(0, 0, 1));
    img.fill_rect({0, 0, 8, 4}, Color(1, 0, 0, 0));
    // 5x3 reduces and 37x9 enlarges, so both directions are tried with each filter.
    for (Interpolation f : {Interpolation::Bilinear, Interpolation::Lanczos})
        for (auto [w, h] : {std::pair{5, 3}, std::pair{37, 9}}) {
            Image out = img.resized(w, h, f);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = out.get_pixel_rgba32(x, y);
                    // Fully invisible pixels may hold any colour. For the others the mask drops
                    // alpha and leaves pure blue as the only accepted value.
                    if ((p & 255) > 0) {
                        EXPECT_EQ(p & 0xffffff00u, 0x0000ff00u) << x << "," << y;
                    }
                }
            // Alpha must still rise from left to right; a result that had become opaque blue
            // everywhere would pass the colour check alone.
            EXPECT_LT(out.get_pixel_rgba32(0, 0) & 255, out.get_pixel_rgba32(w - 1, 0) & 255);
        }
}

TEST(ImageResize, OddSizesAndFormats) {
    Image one = Image::create(1, 1, Color::from_rgba8(10, 20, 30, 40));
    for (Interpolation f : {Interpolation::Bilinear, Interpolation::Lanczos}) {
        // With a single source pixel, every sample the filter takes has to come from that pixel,
        // so colour and alpha must stay exact: 10, 20, 30, 40 is 0a 14 1e 28.
        Image up = one.resized(7, 3, f);
        ASSERT_EQ(up.width(), 7);
        for (int x = 0; x < 7; ++x) EXPECT_EQ(up.get_pixel_rgba32(x, 2), 0x0a141e28u);
        // Averaging 300 equal pixels must give the same colour back, which holds only if the
        // filter weights add up to one.
        Image line = Image::create(300, 1, Color(0.2, 0.4, 0.6)).resized(1, 1, f);
        EXPECT_EQ(line.get_pixel_rgba32(0, 0), Color(0.2, 0.4, 0.6).to_rgba32());
    }
    // Deep windows (one destination pixel from 6000 rows) average the whole picture.
    Image halves = Image::create(3, 6000, Color::black());
    halves.fill_rect({0, 3000, 3, 3000}, Color::white());
    for (Interpolation f : {Interpolation::Bilinear, Interpolation::Lanczos}) {
        Image flat = halves.resized(3, 1, f);
        ASSERT_EQ(flat.height(), 1);
        // Half black and half white average to 127.5, hence 128 with a tolerance of 1. The shift
        // picks the red channel.
        EXPECT_NEAR(int(flat.get_pixel_rgba32(1, 0) >> 24), 128, 1);
    }
    Image grey = Image::create(9, 9, Color(0.5, 0.5, 0.5), ImageFormat::L8);
    ASSERT_TRUE(grey.resize(4, 4, Interpolation::Lanczos));
    EXPECT_EQ(grey.format(), ImageFormat::L8);
    // 0.5 * 255 = 127.5 is stored as 128, and a flat picture must keep it. Sixteen bytes are 4 x 4
    // pixels at one byte each, with no row padding.
    EXPECT_EQ(grey.data(), std::vector<uint8_t>(16, 128));

    LogCapture log;
    Image img = Image::create(4, 4);
    // A zero side, a negative side, an overlong side and 81 million pixels in all: each must be
    // refused.
    for (auto [w, h] :
         {std::pair{0, 4}, std::pair{4, -1}, std::pair{20000, 2}, std::pair{9000, 9000}})
        EXPECT_FALSE(img.resize(w, h));
    // A refused resize leaves the width as it was.
    EXPECT_EQ(img.width(), 4);
    EXPECT_TRUE(Image().resized(3, 3).is_empty());
    // Four refused sizes and one empty source, with one error each.
    EXPECT_EQ(log.count(LogLevel::Error), 5u);
}
