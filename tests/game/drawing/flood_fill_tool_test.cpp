/*
 * Checks how a boundary mask is split into regions and how a fill paints them. Masks drawn as text
 * or generated from fixed seeds become a region index, which is compared with hand-written ids and
 * with a separate breadth-first labelling. The fill tests then paint small images through the
 * index or straight from the mask, and check the changed rectangle as well as single pixels. A
 * region is a set of open pixels joined by their sides, numbered from 0 in reading order of its
 * first pixel, and -1 marks a line. The tests share no state, so they can run in any order.
 */
#include "game/drawing/flood_fill_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "game/drawing/coloring_region_cache.h"
#include "tests/game/drawing/mask_fixtures.h"

namespace {

using coloring_test::draw_mask;
using coloring_test::DrawnMask;
using engine::Color;
using engine::Image;
using engine::Rect2i;
using pelko::ColoringRegionCache;
using pelko::FloodFillTool;
using pelko::RegionIndex;
using pelko::RunSequence;

RegionIndex index_of(const DrawnMask& m) {
    return FloodFillTool::build_region_index(m.bytes, m.width, m.height);
}

TEST(ColoringRegionIndex, OpenImageIsOneRegionOfFullRows) {
    const RegionIndex idx = index_of(draw_mask({"....", "....", "...."}));
    ASSERT_EQ(idx.region_runs.size(), 1u);
    // A region's runs are triples of row, left and right, with both ends included. Here rows 0, 1
    // and 2 each span 0 to 3.
    EXPECT_EQ(idx.region_runs[0], (RunSequence{0, 0, 3, 1, 0, 3, 2, 0, 3}));
    ASSERT_EQ(idx.row_runs.size(), 3u);
    // A row's runs are triples too, but of left, right and region id: columns 0 to 3 belong to
    // region 0.
    for (const RunSequence& row : idx.row_runs) EXPECT_EQ(row, (RunSequence{0, 3, 0}));
    EXPECT_EQ(idx.region_ids, std::vector<int32_t>(12, 0));
}

TEST(ColoringRegionIndex, RunsFollowTheLabellingOrder) {
    // A U-shaped area: the walk goes down the left arm, along the bottom, up the right arm.
    const RegionIndex idx = index_of(draw_mask({".#.", ".#.", "..."}));
    ASSERT_EQ(idx.region_runs.size(), 1u);
    // Read in threes: (0, 0-0) and (1, 0-0) go down the left arm, (2, 0-2) is the bottom, then (1,
    // 2-2) and (0, 2-2) climb the right arm. The runs follow the walk, so they are not sorted by
    // row.
    EXPECT_EQ(idx.region_runs[0], (RunSequence{0, 0, 0, 1, 0, 0, 2, 0, 2, 1, 2, 2, 0, 2, 2}));
    EXPECT_EQ(idx.row_runs[0], (RunSequence{0, 0, 0, 2, 2, 0}));
}

TEST(ColoringRegionIndex, AllLinesGiveNoRegions) {
    const RegionIndex idx = index_of(draw_mask({"####", "####", "####"}));
    EXPECT_TRUE(idx.region_runs.empty());
    EXPECT_EQ(idx.region_ids, std::vector<int32_t>(12, -1));
    // A row without open pixels still has its own, empty entry, so row_runs can be indexed by y.
    ASSERT_EQ(idx.row_runs.size(), 3u);
    for (const RunSequence& row : idx.row_runs) EXPECT_TRUE(row.empty());
}

TEST(ColoringRegionIndex, HandDrawnShapes) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<int32_t> ids;  // expected id per pixel
    };
    // Pixels that touch only at a corner are not joined, which is why the diagonal pair gives ids
    // 0 and 1. In the ring, the outside is region 0 because its first pixel comes first in reading
    // order, and the hole is region 1.
    const std::vector<Case> cases = {
        {"vertical line",
         {"..#..", "..#..", "..#.."},
         {0, 0, -1, 1, 1, 0, 0, -1, 1, 1, 0, 0, -1, 1, 1}},
        {"diagonal touch", {".#", "#."}, {0, -1, -1, 1}},
        {"ring",
         {".....", ".###.", ".#.#.", ".###.", "....."},
         {0, 0, 0, 0, 0, 0, -1, -1, -1, 0, 0, -1, 1, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0}},
        {"one-pixel regions", {".#.#.", "#####"}, {0, -1, 1, -1, 2, -1, -1, -1, -1, -1}},
        {"diagonal gap in a line",
         {"..#..", "..#..", ".#...", "#...."},
         {0, 0, -1, 1, 1, 0, 0, -1, 1, 1, 0, -1, 1, 1, 1, -1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawnMask m = draw_mask(c.rows);
        const RegionIndex idx = index_of(m);
        EXPECT_EQ(idx.region_ids, c.ids);
        // The compact form must answer each lookup just as the full id table does, lines included.
        const pelko::CompactRegionIndex compact = ColoringRegionCache::compact_region_index(idx);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                EXPECT_EQ(FloodFillTool::region_id_at(compact, x, y), c.ids[y * m.width + x])
                    << x << "," << y;
    }
}

TEST(ColoringRegionIndex, ShortMaskOrBadSizeGivesNoRegions) {
    // Three bytes cannot cover 2 x 2 pixels, so the mask is not used at all: four ids of -1 and
    // two empty rows. A negative or zero size gives empty tables instead.
    const RegionIndex short_mask = FloodFillTool::build_region_index({0, 0, 0}, 2, 2);
    EXPECT_TRUE(short_mask.region_runs.empty());
    EXPECT_EQ(short_mask.region_ids, std::vector<int32_t>(4, -1));
    EXPECT_EQ(short_mask.row_runs.size(), 2u);
    const RegionIndex bad = FloodFillTool::build_region_index({}, -3, 0);
    EXPECT_TRUE(bad.region_ids.empty());
    EXPECT_TRUE(bad.row_runs.empty());
}

// Random masks against an independent breadth-first labelling, plus the run invariants.
TEST(ColoringRegionIndex, MatchesReferenceLabellingOnRandomMasks) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const DrawnMask m = coloring_test::random_mask(37 + int(seed), 23, seed, 0.3);
        const RegionIndex idx = index_of(m);
        // The ids must be equal, not merely equivalent, since both sides number regions by their
        // first pixel.
        EXPECT_EQ(idx.region_ids, coloring_test::reference_labels(m));
        // Counts how many runs cover each pixel. Open pixels must end at 1 and line pixels at 0,
        // which catches gaps, overlaps and runs that cross a line.
        std::vector<int> covered(m.bytes.size(), 0);
        for (size_t id = 0; id < idx.region_runs.size(); ++id) {
            const RunSequence& runs = idx.region_runs[id];
            ASSERT_FALSE(runs.empty());
            // The first run holds the region's first pixel.
            const auto first = std::find(idx.region_ids.begin(), idx.region_ids.end(), int(id));
            const int fp = int(first - idx.region_ids.begin());
            EXPECT_EQ(runs[0], fp / m.width);
            EXPECT_TRUE(runs[1] <= fp % m.width && fp % m.width <= runs[2]);
            for (size_t i = 0; i < runs.size(); i += 3) {
                const int y = runs[i], l = runs[i + 1], r = runs[i + 2];
                const auto at = [&](int x) { return size_t(y) * m.width + x; };
                // A run must stop only at the image edge or at a line. A run cut short would still
                // label its own pixels correctly, so the ids alone would not show it.
                EXPECT_TRUE(l == 0 || m.bytes[at(l - 1)]);  // maximal
                EXPECT_TRUE(r == m.width - 1 || m.bytes[at(r + 1)]);
                for (int x = l; x <= r; ++x) ++covered[at(x)];
            }
        }
        for (size_t p = 0; p < covered.size(); ++p) EXPECT_EQ(covered[p], m.bytes[p] ? 0 : 1);
        // Index 2, 5, 8 and so on hold the ids, so the runs of a row are ordered by region and not
        // by column. In the middle row of the ring above, both runs of region 0 come before the
        // run of region 1 that lies between them.
        for (const RunSequence& row : idx.row_runs)
            for (size_t i = 5; i < row.size(); i += 3) EXPECT_LE(row[i - 3], row[i]);
    }
}

TEST(ColoringRegionIndex, LookupOutsideOrOnLines) {
    const RegionIndex idx = index_of(draw_mask({"..#..", "....."}));
    const pelko::CompactRegionIndex compact = ColoringRegionCache::compact_region_index(idx);
    EXPECT_EQ(FloodFillTool::region_id_at(idx, 2, 0), -1);
    EXPECT_EQ(FloodFillTool::region_id_at(compact, 2, 0), -1);
    // One point past each side of a 5 x 2 image. Without a check on x, (5, 0) would read entry 5
    // of the flat table, which is pixel (0, 1) of region 0.
    for (auto [x, y] : {std::pair{-1, 0}, {5, 0}, {0, 2}, {0, -1}}) {
        EXPECT_EQ(FloodFillTool::region_id_at(idx, x, y), -1);
        EXPECT_EQ(FloodFillTool::region_id_at(compact, x, y), -1);
    }
    EXPECT_EQ(FloodFillTool::region_id_at(pelko::CompactRegionIndex{}, 0, 0), -1);
}

TEST(ColoringFill, ColourChannelBytes) {
    // Values are scaled by 255 and rounded to nearest: 0.92 gives 234.6 and so 235, and 0.5 gives
    // 127.5 and so 128. Out of range values are clamped. NaN compares false with everything, so a
    // plain clamp would not settle it; the expected result is 0.
    const std::pair<double, int> cases[] = {{0.92, 235}, {0.5, 128}, {0.0, 0}, {1.0, 255},
                                            {-2.0, 0},   {7.0, 255}, {NAN, 0}};
    for (auto [value, byte] : cases) EXPECT_EQ(FloodFillTool::color_channel_to_byte(value), byte);
}

/// A transparent image with the mask's lines drawn opaque black.
Image template_image(const DrawnMask& m) {
    // The open pixels have alpha 0, so a fill that starts on one takes the transparent case.
    Image img = Image::create(m.width, m.height, Color(1, 1, 1, 0));
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            if (m.bytes[y * m.width + x]) img.set_pixel(x, y, Color(0, 0, 0, 1));
    return img;
}

// On a blank template the indexed fill along region runs and the scanline fill agree exactly.
TEST(ColoringFill, IndexedFillEqualsScanlineFill) {
    for (unsigned seed = 3; seed <= 6; ++seed) {
        const DrawnMask m = coloring_test::random_mask(41, 29, seed, 0.25);
        const RegionIndex idx = index_of(m);
        for (size_t id = 0; id < idx.region_runs.size(); id += 3) {
            // The left end of a region's first run is used as the start, as it is sure to lie
            // inside the region.
            const int x = idx.region_runs[id][1], y = idx.region_runs[id][0];
            Image a = template_image(m);
            Image b = a;
            const Color red(1, 0, 0, 0.92);
            const Rect2i ra = FloodFillTool::fill_region_from_index(a, idx, x, y, red);
            const Rect2i rb = FloodFillTool::fill_region(b, m.bytes, x, y, red);
            EXPECT_TRUE(ra.has_area());
            EXPECT_EQ(ra, rb) << seed << " region " << id;
            EXPECT_TRUE(a == b) << seed << " region " << id;
            // The alpha byte EB is 235, from 0.92. The fill replaces the pixel and does not blend
            // with what was there.
            EXPECT_EQ(a.get_pixel_rgba32(x, y), 0xFF0000EBu);
        }
    }
}

TEST(ColoringFill, TransparentStartKeepsEarlierPaint) {
    const DrawnMask m = draw_mask({"......", "......", "......"});
    const RegionIndex idx = index_of(m);
    Image img = template_image(m);
    img.set_pixel(5, 2, Color(0, 0, 1, 1));
    img.set_pixel(4, 2, Color(1, 1, 1, 20.0 / 255.0));  // alpha 20 still counts as transparent
    const Rect2i r = FloodFillTool::fill_region_from_index(img, idx, 0, 0, Color(0, 1, 0, 1));
    // The rectangle bounds all changed pixels, so it still spans the full image although the blue
    // pixel inside it was skipped.
    EXPECT_EQ(r, Rect2i(0, 0, 6, 3));
    EXPECT_EQ(img.get_pixel_rgba32(5, 2), 0x0000FFFFu);
    EXPECT_EQ(img.get_pixel_rgba32(4, 2), 0x00FF00FFu);
    EXPECT_EQ(img.get_pixel_rgba32(3, 1), 0x00FF00FFu);
}

// When the start is painted, a pixel matches if its channels are within 20 of the start's. Red
// 0x94 is 148 against 128 and passes, while 0x95 is 149 and does not.
TEST(ColoringFill, PaintedStartRecoloursOnlyNearColours) {
    const DrawnMask m = draw_mask({"....", "...."});
    const RegionIndex idx = index_of(m);
    Image img = Image::create(4, 2, Color(0, 0, 0, 0));
    img.set_pixel_rgba32(0, 0, 0x804020FF);
    img.set_pixel_rgba32(1, 0, 0x945020FF);  // red 20 away: matches
    img.set_pixel_rgba32(2, 0, 0x955020FF);  // red 21 away: kept
    const Rect2i r = FloodFillTool::fill_region_from_index(img, idx, 0, 0, Color(0, 1, 0, 1));
    EXPECT_EQ(r, Rect2i(0, 0, 2, 1));
    EXPECT_EQ(img.get_pixel_rgba32(1, 0), 0x00FF00FFu);
    EXPECT_EQ(img.get_pixel_rgba32(2, 0), 0x955020FFu);
    EXPECT_EQ(img.get_pixel_rgba32(3, 1), 0u);  // transparent: not the start's colour
}

TEST(ColoringFill, RefusalsLeaveTheImageAlone) {
    const DrawnMask m = draw_mask({"..#.", "..#."});
    const RegionIndex idx = index_of(m);
    const Image original = [&] {
        Image i = template_image(m);
        i.set_pixel_rgba32(0, 0, 0xFF0000FF);
        return i;
    }();
    // Differs from the painted start by 5 in red and 10 in green, both within the tolerance of 20,
    // so the fill has nothing to do.
    const Color near_red(250.0 / 255.0, 10.0 / 255.0, 0, 1);
    struct Case {
        const char* name;
        std::function<Rect2i(Image&)> fill;
    };
    const std::vector<Case> cases = {
        {"indexed, start already fill colour",
         [&](Image& i) { return FloodFillTool::fill_region_from_index(i, idx, 0, 0, near_red); }},
        {"scanline, start already fill colour",
         [&](Image& i) { return FloodFillTool::fill_region(i, m.bytes, 0, 0, near_red); }},
        {"scanline on a line pixel",
         [&](Image& i) { return FloodFillTool::fill_region(i, m.bytes, 2, 1, Color(0, 1, 0)); }},
        {"indexed on a line pixel",
         [&](Image& i) {
             return FloodFillTool::fill_region_from_index(i, idx, 2, 0, Color(0, 1, 0));
         }},
        {"start outside",
         [&](Image& i) { return FloodFillTool::fill_region(i, m.bytes, 4, 0, Color(0, 1, 0)); }},
        {"short mask",
         [&](Image& i) {
             return FloodFillTool::fill_region(i, {0, 0}, 1, 1, Color(0, 1, 0));
         }},
        {"index of another size",
         [&](Image& i) {
             // This index describes 3 x 2 pixels and the image has 4 x 2. The start lies inside
             // both, so only a comparison of the sizes can refuse it.
             const RegionIndex other = index_of(draw_mask({"...", "..."}));
             return FloodFillTool::fill_region_from_index(i, other, 0, 0, Color(0, 1, 0));
         }},
        {"empty index",
         [&](Image& i) {
             return FloodFillTool::fill_region_from_index(i, RegionIndex{}, 0, 0, Color(0, 1, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image img = original;
        // An empty rectangle is how a caller learns that nothing was painted. The comparison after
        // it proves that no pixel changed before the refusal.
        EXPECT_EQ(c.fill(img), Rect2i());
        EXPECT_TRUE(img == original);
    }
    Image empty;
    EXPECT_EQ(FloodFillTool::fill_region(empty, {}, 0, 0, Color(0, 1, 0)), Rect2i());
}

// Paint runs reach two pixels past the region: the anti-aliased rim under a line is coloured.
TEST(ColoringFill, PaintRunsColourUnderTheLineEdges) {
    const DrawnMask m = draw_mask({"..........", "....###...", "....#.#...", "....###..."});
    const RegionIndex idx = index_of(m);
    const pelko::CompactRegionIndex compact = ColoringRegionCache::compact_region_index(idx);
    Image img = Image::create(10, 4, Color(0, 0, 0, 0));
    // Alpha 16 is below the limit of 20, so this pixel takes the paint although the mask marks it
    // as a line.
    img.set_pixel_rgba32(4, 1, 0x00000010);  // faint pixel under a line
    img.set_pixel_rgba32(5, 1, 0x000000FF);  // solid ink stays ink
    const Rect2i r = FloodFillTool::fill_region_from_index(img, compact, 0, 0, Color(1, 0, 0, 1));
    EXPECT_TRUE(r.has_area());
    EXPECT_EQ(img.get_pixel_rgba32(4, 1), 0xFF0000FFu);
    EXPECT_EQ(img.get_pixel_rgba32(5, 1), 0x000000FFu);
    // The inner one-pixel region is two pixels from the outer region too, so it is reached.
    EXPECT_EQ(img.get_pixel_rgba32(5, 2), 0xFF0000FFu);
}

TEST(ColoringFill, ConvertsOtherFormatsBeforeFilling) {
    const DrawnMask m = draw_mask({"...", "..."});
    // RGB8 has no alpha, so the start counts as painted white rather than transparent. All six
    // pixels match it, and the image is left as RGBA8 so that it can hold the fill's alpha.
    Image img = Image::create(3, 2, Color(1, 1, 1, 1), engine::ImageFormat::RGB8);
    const Rect2i r = FloodFillTool::fill_region(img, m.bytes, 1, 1, Color(0, 0, 1, 1));
    EXPECT_EQ(r, Rect2i(0, 0, 3, 2));
    EXPECT_EQ(img.format(), engine::ImageFormat::RGBA8);
    EXPECT_EQ(img.get_pixel_rgba32(2, 0), 0x0000FFFFu);
}

}  // namespace
