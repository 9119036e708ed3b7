// The cache files that the build writes into the built resource folder must answer the game's
// lookups with exactly the index the canvas would build itself from the same template.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/image/image_codec.h"
#include "engine/io/file_system.h"
#include "engine/io/posix_file_system.h"
#include "game/data/content_registry.h"
#include "game/drawing/coloring_region_cache.h"

namespace {

using pelko::ColoringRegionCache;

TEST(ColoringPackagedCache, AgreesWithTheIndexBuiltAtRunTime) {
    const std::string res = PELKO_RES_BUILD_DIR;
    ASSERT_EQ(::access((res + "/data/coloring_region_cache.dat").c_str(), R_OK), 0)
        << "no cache in the built resource folder";
    engine::PosixFileSystem fs(engine::FileRoots{res, "/nonexistent-pelko-user"});
    engine::ScopedFileSystem scope(fs);
    ColoringRegionCache::reset_loaded_cache();
    // As the installed game reads it: a copied folder need not keep the files' times, which
    // only a development run compares.
    ColoringRegionCache::set_development_run(false);

    // Every template the build tool caches, each category's outlines among them.
    const std::vector<std::string> folders = ColoringRegionCache::template_folders();
    const std::vector<std::string> paths = pelko::ContentRegistry::png_files_in_roots(folders);
    for (const char* category : {"vehicules", "habits", "instruments"})
        for (const std::string& root : pelko::ContentRegistry::drawing_outline_roots(category))
            EXPECT_FALSE(pelko::ContentRegistry::png_files_in_roots({root}).empty()) << root;
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        engine::Image image = engine::load_image(path);
        ASSERT_FALSE(image.is_empty());
        image.convert(engine::ImageFormat::RGBA8);
        ColoringRegionCache::resize_coloring_image_for_work(image);
        const pelko::CompactRegionIndex cached =
            ColoringRegionCache::region_index_for_path(path, image.width(), image.height());
        ASSERT_FALSE(cached.empty());
        const pelko::CompactRegionIndex fresh =
            ColoringRegionCache::build_compact_region_index_for_image(image);
        EXPECT_EQ(*cached.region_runs, *fresh.region_runs);
        EXPECT_EQ(*cached.paint_runs, *fresh.paint_runs);
        EXPECT_EQ(*cached.row_runs, *fresh.row_runs);
        EXPECT_GT(cached.region_count(), 1u);
    }
    ColoringRegionCache::reset_loaded_cache();
    ColoringRegionCache::set_development_run(std::nullopt);
}

}  // namespace
