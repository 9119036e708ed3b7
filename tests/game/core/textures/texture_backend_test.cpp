// The game's texture cache over the resource loader.
#include <gtest/gtest.h>

#include "engine/scene/resource_loader.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/texture_backend.h"
#include "tests/engine/scene/resource_fixture.h"

using engine::ResourceLoader;
using resources_test::png_bytes;
using resources_test::ResourceFixture;

namespace {

// The picture cache is static and outlives each test, so it is emptied on both sides. The derived
// destructor runs before the base one, so the cache lets go of its textures while the resource
// fixture still stands.
struct TextureBackendTest : ResourceFixture {
    TextureBackendTest() { pelko::PelkoTextureCache::clear(); }
    ~TextureBackendTest() override { pelko::PelkoTextureCache::clear(); }
};

TEST_F(TextureBackendTest, DefaultBackendSharesTheLoaderCache) {
    put("assets/a.png", png_bytes(30, 10));
    put("scenes/menu.scene", "{}");
    pelko::TextureBackend& b = pelko::default_texture_backend();
    EXPECT_TRUE(b.resource_known("assets/a.png"));
    EXPECT_FALSE(b.resource_known("assets/none.png"));
    EXPECT_FALSE(b.resource_known("scenes/menu"));  // a scene is no picture

    auto t = b.load_resource("assets/a.png");
    ASSERT_NE(t, nullptr);
    // The same pointer, not an equal picture: backend and loader must share one texture.
    EXPECT_EQ(ResourceLoader::load_texture("assets/a.png"), t);

    // The private copy for scaling is decoded afresh and stays out of the loader's cache.
    t.reset();
    // With t released, nothing holds the texture any more. If this call went through the loader's
    // cache, has_cached below would report the path again.
    engine::Image img = b.load_resource_image_uncached("assets/a.png");
    EXPECT_EQ(img.width(), 30);
    EXPECT_EQ(img.height(), 10);
    EXPECT_FALSE(ResourceLoader::has_cached("assets/a.png"));

    auto full = pelko::PelkoTextureCache::texture("assets/a.png");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(ResourceLoader::load_texture("assets/a.png"), full);
    auto scaled = pelko::PelkoTextureCache::texture("assets/a.png", 160, 15);
    ASSERT_NE(scaled, nullptr);
    // The longer side is brought to 15, so 30 by 10 is halved to 15 by 5.
    EXPECT_EQ(scaled->width(), 15);
    EXPECT_EQ(scaled->height(), 5);
}

}  // namespace
