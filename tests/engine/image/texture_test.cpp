/*
 * Follows a texture's pixels from creation to the renderer's upload and beyond, without any
 * renderer: the test calls pixels_for_upload() and release_cpu_image_after_upload() itself. It
 * tells apart textures that keep their image from those that hold it just until the upload, and
 * uses the revision number to see whether content changed. Regions are checked as views on a
 * shared atlas.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/image/region_texture.h"
#include "engine/image/texture.h"

using namespace engine;

namespace {

// Red holds the column and green the row, so a pixel tells where it came from. Sides must not
// exceed 256.
Image gradient(int w, int h) {
    Image img = Image::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.set_pixel_rgba32(x, y, uint32_t(x) << 24 | uint32_t(y) << 16 | 0xffu);
    return img;
}

}  // namespace

TEST(Texture, KeepsTheImageOnlyWhenAskedAndSurvivesTheUploadCycle) {
    const Image img = gradient(6, 4);
    auto kept = Texture::create(img, true);
    auto plain = Texture::create(img);
    ASSERT_TRUE(kept && plain);
    EXPECT_EQ(plain->size(), Vector2(6, 4));
    EXPECT_EQ(kept->get_image(), img);
    // The pixels are still there, as the upload call below shows; get_image() gives them out only
    // for a texture created to keep them.
    EXPECT_TRUE(plain->get_image().is_empty());
    // What a renderer sees, then the release after its upload.
    EXPECT_EQ(plain->pixels_for_upload(), img);
    plain->release_cpu_image_after_upload();
    kept->release_cpu_image_after_upload();
    EXPECT_TRUE(plain->pixels_for_upload().is_empty());
    // The size outlives the pixels, so layout code can go on asking for it after the release.
    EXPECT_EQ(plain->width(), 6);
    EXPECT_EQ(kept->get_image(), img);
    EXPECT_EQ(kept->pixels_for_upload(), img);
}

TEST(Texture, CreatedFromAnyFormatHoldsRgba) {
    auto t = Texture::create(Image::create(2, 2, Color(0.5, 0.5, 0.5), ImageFormat::L8), true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->get_image().format(), ImageFormat::RGBA8);
    EXPECT_EQ(t->get_image().get_pixel_rgba32(1, 1), 0x808080ffu);
    LogCapture log;
    // Creation fails with a null pointer, so callers have to test the result.
    EXPECT_EQ(Texture::create(Image()), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Texture: image vide"));
}

TEST(Texture, UpdateInPlaceBumpsTheRevisionAndRefusesAnotherSize) {
    auto t = Texture::create(gradient(3, 3));
    const uint64_t r0 = t->revision();
    // Drops the first pixels, so that whatever pixels_for_upload() returns later can come only
    // from the update.
    t->release_cpu_image_after_upload();
    Image next = Image::create(3, 3, Color(1, 0, 0));
    ASSERT_TRUE(t->update(next));
    EXPECT_NE(t->revision(), r0);
    // New pixels wait for the next upload even though the texture does not keep its image.
    EXPECT_EQ(t->pixels_for_upload(), next);

    LogCapture log;
    const uint64_t r1 = t->revision();
    // A refused update changes neither the revision nor the waiting pixels; otherwise a renderer
    // comparing revisions would upload for nothing.
    EXPECT_FALSE(t->update(Image::create(4, 3)));
    EXPECT_FALSE(t->update(Image()));
    EXPECT_EQ(t->revision(), r1);
    EXPECT_EQ(t->pixels_for_upload(), next);
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

TEST(Texture, RegionsShowOneRectangleAndCompose) {
    auto atlas = Texture::create(gradient(10, 8), true);
    auto region = RegionTexture::create(atlas, {2, 1, 5, 4});
    ASSERT_TRUE(region);
    EXPECT_EQ(region->size(), Vector2(5, 4));
    EXPECT_EQ(region->source_texture(), atlas.get());
    EXPECT_EQ(region->get_image(), gradient(10, 8).get_region({2, 1, 5, 4}));

    // In the 5x4 region, starting at (1, 1) leaves 4x3. Its place in the atlas is (2 + 1, 1 + 1) =
    // (3, 2), and its source is the atlas itself, not the region in between.
    auto inner = RegionTexture::create(region, {1, 1, 10, 10});  // clipped to the region
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->size(), Vector2(4, 3));
    EXPECT_EQ(inner->source_texture(), atlas.get());
    EXPECT_EQ(inner->source_rect(), Rect2i(3, 2, 4, 3));
    EXPECT_EQ(inner->get_image().get_pixel_rgba32(0, 0), gradient(10, 8).get_pixel_rgba32(3, 2));

    // The region follows its atlas's updates.
    const uint64_t before = inner->revision();
    ASSERT_TRUE(atlas->update(Image::create(10, 8, Color(0, 1, 0))));
    // The region has no update of its own here; its revision moves because the atlas's did.
    EXPECT_NE(inner->revision(), before);
    EXPECT_EQ(inner->get_image().get_pixel_rgba32(0, 0), 0x00ff00ffu);

    LogCapture log;
    EXPECT_FALSE(region->update(Image::create(5, 4)));
    EXPECT_EQ(RegionTexture::create(atlas, {20, 0, 4, 4}), nullptr);
    EXPECT_EQ(RegionTexture::create(nullptr, {0, 0, 4, 4}), nullptr);
    // This atlas does not keep its image, so the region is valid but has no pixels to hand out.
    EXPECT_TRUE(RegionTexture::create(Texture::create(gradient(4, 4)), {0, 0, 2, 2})
                    ->get_image()
                    .is_empty());
    EXPECT_EQ(log.count(LogLevel::Error), 3u);
}
