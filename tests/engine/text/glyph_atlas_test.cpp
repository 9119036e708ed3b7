/*
 * Checks how glyph rectangles are packed into fixed-size pages and how coverage bytes reach them.
 * allocate gives a slot with its page and position; write_coverage then copies a glyph into that
 * slot and raises the page's revision. The packing test allocates many random sizes and compares
 * the slots pair by pair, while the other writes one small slot and reads it back as coverage and
 * as colour.
 */
#include "engine/text/glyph_atlas.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"

using namespace engine;

TEST(GlyphAtlas, SlotsNeverOverlapAndNewPagesOpenWhenFull) {
    GlyphAtlas atlas;
    // A fixed seed gives the same sizes on each run.
    Random rng(7);
    struct Placed {
        CoverageTexture* page;
        int x, y, w, h;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 3000; ++i) {
        int w = int(rng.randi_range(1, 60)), h = int(rng.randi_range(1, 60));
        AtlasSlot s = atlas.allocate(w, h);
        ASSERT_TRUE(s.page);
        ASSERT_EQ(s.width, w);
        ASSERT_GE(s.x, 0);
        ASSERT_LE(s.x + w, GlyphAtlas::PAGE_SIZE);
        ASSERT_LE(s.y + h, GlyphAtlas::PAGE_SIZE);
        // The white block stays white.
        ASSERT_FALSE(s.x < 4 && s.y < 4);
        placed.push_back({s.page.get(), s.x, s.y, w, h});
    }
    EXPECT_GE(atlas.page_count(), 2u);
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const Placed &a = placed[i], &b = placed[j];
            if (a.page != b.page) continue;
            // Two rectangles are apart if one ends where the other starts or earlier, on either
            // axis; touching edges are allowed.
            bool apart =
                a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
            ASSERT_TRUE(apart) << i << " overlaps " << j;
        }
    // A glyph wider than a page, or with no width, gets a slot with a null page, which callers
    // must test.
    EXPECT_FALSE(atlas.allocate(GlyphAtlas::PAGE_SIZE + 1, 4).page);
    EXPECT_FALSE(atlas.allocate(0, 4).page);
}

TEST(GlyphAtlas, CoverageLandsInItsSlotAndOnlyThatRectangleChanges) {
    GlyphAtlas atlas;
    AtlasSlot s = atlas.allocate(2, 2);
    const uint64_t rev = s.page->revision();
    const uint8_t cov[] = {10, 20, 99, 30, 40, 99};  // pitch 3: the third byte is padding
    atlas.write_coverage(s, cov, 3);
    EXPECT_GT(s.page->revision(), rev);
    EXPECT_EQ(s.page->changed_since(rev), Rect2i(s.x, s.y, 2, 2));
    const auto& c = s.page->coverage();
    auto at = [&](int x, int y) {
        return c[size_t(s.y + y) * GlyphAtlas::PAGE_SIZE + size_t(s.x + x)];
    };
    EXPECT_EQ(at(0, 0), 10);
    EXPECT_EQ(at(1, 0), 20);
    EXPECT_EQ(at(1, 1), 40);
    EXPECT_EQ(at(2, 0), 0);  // the padding byte stayed out
    // Read as colour the page is white with the coverage as alpha, its corner block opaque.
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(s.page->read_rgba8(rgba));
    // Four bytes per pixel with alpha last: the byte at i is red, and the one at i + 3 is the
    // coverage of 10.
    const size_t i = (size_t(s.y) * GlyphAtlas::PAGE_SIZE + size_t(s.x)) * 4;
    EXPECT_EQ(rgba[i], 255);
    EXPECT_EQ(rgba[i + 3], 10);
    EXPECT_TRUE(s.page->has_white_corner());
    EXPECT_EQ(rgba[3], 255);
    EXPECT_EQ(s.page->texel_format(), TexelFormat::WhiteAlpha8);
}
