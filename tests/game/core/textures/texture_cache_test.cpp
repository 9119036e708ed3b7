/*
 * Checks the static picture cache, mostly through a fake backend that holds a table of sizes
 * instead of pixels and counts the calls made to it. A test registers what the backend can load,
 * and writes a file where a header has to be read; then it asks for textures or sizes and looks at
 * the results, the entries and the counters. The cache belongs to the whole process, so each test
 * empties it before and after and must detach its backend before that is destroyed. The last test
 * uses the default backend and real PNG files instead.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "game/core/pelko_texture_cache.h"
#include "support/fake_texture_backend.h"
#include "support/temp_folder.h"

using namespace pelko;
using pelko_test::png_header;

namespace {
struct TextureCache : ::testing::Test {
    void SetUp() override {
        PelkoTextureCache::clear();
        PelkoTextureCache::set_backend(&backend);
    }
    // Runs before the members are destroyed, so the cache never keeps a pointer to a dead backend.
    // Passing null brings back the default one, which the last test needs when it runs in the same
    // process.
    void TearDown() override {
        PelkoTextureCache::clear();
        PelkoTextureCache::set_backend(nullptr);
    }
    /// A user-folder picture that exists as a file and decodes to w by h.
    std::string user_picture(const std::string& name, int w, int h) {
        std::string addr = files.user(name);
        // Size queries read this header from the file, while a texture load takes its size from
        // the decodable table. Both are filled with the same numbers so that the two routes agree.
        files.put(addr, png_header(uint32_t(w), uint32_t(h)));
        backend.decodable[addr] = {w, h};
        return addr;
    }
    pelko_test::ScopedTempFiles files;
    // Its resources table stands for what the resource loader knows, its decodable table for files
    // that can be decoded directly.
    pelko_test::FakeTextureBackend backend;
};
}  // namespace

TEST_F(TextureCache, BlankAndMissingPaths) {
    EXPECT_EQ(PelkoTextureCache::texture("   "), nullptr);
    // A blank path leaves no entry, whereas a missing file is stored as a failure. That is why
    // is_cached is true for it below although texture() returned null.
    EXPECT_EQ(PelkoTextureCache::cached_count(), 0);
    std::string missing = files.user("none.png");
    EXPECT_EQ(PelkoTextureCache::texture(missing), nullptr);
    int probes = backend.file_probes + backend.resource_probes;
    EXPECT_EQ(PelkoTextureCache::texture(missing), nullptr);
    EXPECT_EQ(backend.file_probes + backend.resource_probes, probes) << "the failure is remembered";
    EXPECT_TRUE(PelkoTextureCache::is_cached(missing));
}

TEST_F(TextureCache, KeysPerSideAndForget) {
    std::string p = user_picture("a.png", 1000, 10);
    user_picture("a.png.bak", 5, 5);
    // Begins with the whole of p, so a forget() that matched by bare prefix would drop it too.
    std::string other = p + ".bak";
    auto full = PelkoTextureCache::texture(p, 160, 0);
    auto s256 = PelkoTextureCache::texture(" " + p + " ", 160, 256);
    auto s384 = PelkoTextureCache::texture(p, 160, 384);
    ASSERT_TRUE(full && s256 && s384);
    EXPECT_EQ(full->width(), 1000);
    EXPECT_EQ(s384->width(), 384);
    // 10 × 384 / 1000 is 3.84, rounded to 4.
    EXPECT_EQ(s384->height(), 4);
    EXPECT_EQ(PelkoTextureCache::texture(p, 160, -5), full) << "a negative side is full size";
    PelkoTextureCache::texture(other);
    // Full size, 256 and 384 for p, plus the other path. The padded path and the side of -5 reused
    // existing entries. forget(p) then removes three of the four.
    EXPECT_EQ(PelkoTextureCache::cached_count(), 4);
    EXPECT_TRUE(PelkoTextureCache::is_cached(p + "::max_side=256"));
    PelkoTextureCache::forget(p);
    EXPECT_EQ(PelkoTextureCache::cached_count(), 1);
    EXPECT_TRUE(PelkoTextureCache::is_cached(other)) << "a path sharing the prefix stays";
    int decodes = backend.decodes;
    PelkoTextureCache::texture(p);
    EXPECT_EQ(backend.decodes, decodes + 1) << "decoded afresh after forget";
}

// The side limits the longer edge, and a picture that already fits keeps its size. The short edge
// is rounded but never reaches zero: 2 × 100 / 900 is about 0.22 and still gives 1.
TEST_F(TextureCache, ScalingNeverEnlarges) {
    struct Case {
        int w, h, side, out_w, out_h;
    } cases[] = {{200, 100, 384, 200, 100},
                 {1000, 10, 384, 384, 4},
                 {900, 2, 100, 100, 1},
                 {10, 1000, 384, 4, 384},
                 {385, 385, 384, 384, 384}};
    int n = 0;
    for (const auto& c : cases) {
        // A new name for each row, because a repeated path with the same side would return the
        // earlier row's picture.
        auto t = PelkoTextureCache::texture(
            user_picture(std::string("s").append(std::to_string(n++)).append(".png"), c.w, c.h),
            160, c.side);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->width(), c.out_w);
        EXPECT_EQ(t->height(), c.out_h);
    }
}

TEST_F(TextureCache, EveryRequestBoundsTheSharedList) {
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
        paths.push_back(
            user_picture(std::string("p").append(std::to_string(i)).append(".png"), 8, 8));
    for (const auto& p : paths) PelkoTextureCache::texture(p);
    EXPECT_EQ(PelkoTextureCache::cached_count(), 20);
    // Even a hit trims the list. The limit of 4 is raised to 16, so the four oldest go; paths[0]
    // has just been moved to the newest place, so those are paths[1] to paths[4].
    PelkoTextureCache::texture(paths[0], 4);  // hit; acts as 16
    EXPECT_EQ(PelkoTextureCache::cached_count(), 16);
    EXPECT_TRUE(PelkoTextureCache::is_cached(paths[0])) << "the touched entry is the newest";
    EXPECT_FALSE(PelkoTextureCache::is_cached(paths[1]));
    // A direct trim has no lower bound of 16, and a negative count empties the list.
    PelkoTextureCache::trim(4);
    EXPECT_EQ(PelkoTextureCache::cached_count(), 4);
    PelkoTextureCache::trim(-1);
    EXPECT_EQ(PelkoTextureCache::cached_count(), 0);
    EXPECT_EQ(PelkoTextureCache::source_size(paths[0], false), (engine::ImageSize{8, 8}))
        << "sizes stay";
}

TEST_F(TextureCache, MiniaturesReplaceSmallAnimalPictures) {
    const std::string full = "assets/Animaux coloriers/chat.png";
    const std::string mini = "assets/Animaux coloriers/_miniatures/chat.png";
    files.put(files.res(full), png_header(2000, 1000));
    backend.resources[full] = {2000, 1000};
    backend.resources[mini] = {300, 150};
    auto t = PelkoTextureCache::texture(full, 128, 384);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 300) << "a loadable miniature is never downscaled";
    // The entry is stored under the path that was asked for, not the miniature's, so forget() on
    // the full path finds it.
    EXPECT_TRUE(PelkoTextureCache::is_cached(full + "::max_side=384"));
    EXPECT_EQ(PelkoTextureCache::source_size(full, false), (engine::ImageSize{2000, 1000}))
        << "the full size comes from the header, the picture is not decoded";
    // No file was written for the miniature, so this size was recorded when it was loaded above.
    EXPECT_EQ(PelkoTextureCache::source_size(mini, false), (engine::ImageSize{300, 150}));
    // One above 384, the largest side a miniature may serve, so the full picture is loaded and
    // scaled.
    EXPECT_EQ(PelkoTextureCache::texture(full, 128, 385)->width(), 385);
    EXPECT_EQ(PelkoTextureCache::texture(mini, 128, 100)->width(), 300)
        << "asked for itself, a loadable miniature is still never downscaled";
}

TEST_F(TextureCache, MiniatureThatIsOnlyAFileIsDecoded) {
    const std::string full = "assets/Animaux coloriers/ane.png";
    const std::string mini = "assets/Animaux coloriers/_miniatures/ane.png";
    backend.resources[full] = {2000, 2000};
    // Left out of the resources table, so the loader route that keeps a miniature at its own size
    // is closed, and the result is scaled to 256.
    files.put(files.res(mini), png_header(500, 500));
    backend.decodable[mini] = {500, 500};
    auto t = PelkoTextureCache::texture(full, 128, 256);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width(), 256);
    EXPECT_EQ(PelkoTextureCache::source_size(mini, false), (engine::ImageSize{500, 500}));
}

TEST_F(TextureCache, SourceSizeFromHeaders) {
    // A PNG holds its width and height in bytes 16 to 23, so a header cut to 23 bytes is one
    // short. The signature, the IHDR name and the range are checked too: a zero edge or one too
    // large for an int gives no size. The ending is compared without case, and a .jpg is not read
    // as PNG even if its bytes are.
    struct Case {
        const char* name;
        std::string bytes;
        engine::ImageSize size;
    } cases[] = {
        {"ok.png", png_header(640, 480), {640, 480}},
        {"upper.PNG", png_header(3, 4), {3, 4}},
        {"short.png", png_header(640, 480).substr(0, 23), {}},
        {"zero.png", png_header(0, 480), {}},
        {"nosig.png", "GIF89a" + png_header(640, 480).substr(6), {}},
        {"noihdr.png", png_header(640, 480).replace(12, 4, "IDAT"), {}},
        {"huge.png", png_header(0xffffffffu, 2), {}},
        {"not_png.jpg", png_header(640, 480), {}},
    };
    for (const auto& c : cases) {
        files.put(files.user(c.name), c.bytes);
        EXPECT_EQ(PelkoTextureCache::source_size(files.user(c.name), false), c.size) << c.name;
    }
    // Without loading nothing is recorded, so a later loading call may still learn the size.
    std::string later = files.user("later.jpg");
    files.put(later, "jpeg");
    EXPECT_EQ(PelkoTextureCache::source_size(later, false), engine::ImageSize{});
    backend.decodable[later] = {7, 9};
    EXPECT_EQ(PelkoTextureCache::source_size(later, true), (engine::ImageSize{7, 9}));
    // A load that fails records 0 by 0 until forgotten.
    std::string broken = files.user("broken.jpg");
    files.put(broken, "x");
    EXPECT_EQ(PelkoTextureCache::source_size(broken), engine::ImageSize{});
    // Decodable from now on, yet the next call still answers 0 by 0: the recorded failure is used
    // and no new load is tried.
    backend.decodable[broken] = {1, 1};
    EXPECT_EQ(PelkoTextureCache::source_size(broken), engine::ImageSize{});
    PelkoTextureCache::forget(broken);
    EXPECT_EQ(PelkoTextureCache::source_size(broken), (engine::ImageSize{1, 1}));
}

TEST_F(TextureCache, ResourceFolderPathsNeedTheLoader) {
    files.put(files.res("assets/x.png"), png_header(4, 4));
    backend.decodable["assets/x.png"] = {4, 4};
    EXPECT_EQ(PelkoTextureCache::texture("assets/x.png"), nullptr)
        << "a resource the loader does not know fails without trying the file";
    EXPECT_EQ(backend.decodes, 0);
    // The failure above was stored for the full-size key only, so this scaled request has its own
    // key and is tried afresh.
    EXPECT_EQ(PelkoTextureCache::texture("assets\\x.png", 160, 2)->width(), 2)
        << "scaled loads may decode the file; backslashes read as slashes";
}

TEST(TextureCacheDefaultBackend, DecodesRealPicturesThroughTheFileSeam) {
    pelko_test::ScopedTempFiles files;
    PelkoTextureCache::clear();
    auto png = engine::encode_png(engine::Image::create(40, 20, engine::Color(1, 0, 0, 1)));
    files.put(files.res("assets/red.png"), std::string(png.begin(), png.end()));
    files.put(files.user("kid.png"), std::string(png.begin(), png.end()));
    files.put(files.user("bad.png"), "\x89PNG garbage");
    auto full = PelkoTextureCache::texture("res://assets/red.png");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 40);
    auto small = PelkoTextureCache::texture("user://kid.png", 160, 10);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 10);
    EXPECT_EQ(small->height(), 5);
    EXPECT_EQ(PelkoTextureCache::source_size("user://kid.png"), (engine::ImageSize{40, 20}));
    {
        engine::LogCapture quiet;
        EXPECT_EQ(PelkoTextureCache::texture("user://bad.png"), nullptr);
    }
    // Textures from these temporary folders must not stay in the static cache for a later test
    // that uses the same addresses.
    PelkoTextureCache::clear();
}
