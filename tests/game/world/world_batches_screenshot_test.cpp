// The world at its start pose drawn twice in a real window, through the merged scenery and
// with every mesh on its own, both written under the build folder's screenshots/: the two
// pictures match within a small tolerance while the merged one takes a fraction of the draws.
// Skipped without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/world3d/nodes/static_batching.h"
#include "game/world/world_map.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

struct WorldBatchesScreenshot : ScreenshotTest {};

TEST_F(WorldBatchesScreenshot, TheStartPoseLooksTheSameMergedAndApart) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    for (Vector2 size : {Vector2(1280, 720), Vector2(360, 640)}) {
        const std::string tag = size_tag(size);
        SCOPED_TRACE(tag);
        Shot shot(size, "");
        ASSERT_TRUE(shot.ok());
        engine::Node* world = shot.open(pelko::scene_paths::WORLD_MAP);
        ASSERT_TRUE(dynamic_cast<pelko::WorldMap*>(world));
        shot.frames(30);
        // No step between the two frames: only the way the meshes are cut differs.
        const engine::Image merged = shot.capture("screenshots/world_merged_" + tag + ".png");
        const size_t merged_draws = shot.renderer3d().stats().draw_calls;
        engine::clear_static_batches(world);
        const engine::Image apart = shot.capture("screenshots/world_apart_" + tag + ".png");
        const size_t apart_draws = shot.renderer3d().stats().draw_calls;
        ASSERT_FALSE(merged.is_empty());
        ASSERT_EQ(merged.width(), apart.width());
        ASSERT_EQ(merged.height(), apart.height());

        // Colours go through an 8-bit palette, edges may land a hair apart, and where two
        // surfaces of the scene lie in one plane the other may win: a few levels here and
        // there and a few stray pixels, never a different picture.
        size_t off = 0, far_off = 0;
        double total = 0.0;
        for (int y = 0; y < merged.height(); ++y)
            for (int x = 0; x < merged.width(); ++x) {
                const Color a = merged.get_pixel(x, y), b = apart.get_pixel(x, y);
                const int d = std::max({std::abs(a.r8() - b.r8()), std::abs(a.g8() - b.g8()),
                                        std::abs(a.b8() - b.b8())});
                total += d;
                off += d > 3;
                far_off += d > 48;
            }
        const double pixels = double(merged.width()) * merged.height();
        EXPECT_LT(off / pixels, 0.002) << off << " pixels differ by more than 3 levels";
        EXPECT_LT(far_off / pixels, 0.0005) << far_off << " pixels differ by more than 48";
        EXPECT_LT(total / pixels, 0.1);
        EXPECT_GT(merged_draws, 0u);
        EXPECT_LE(merged_draws * 2, apart_draws)
            << merged_draws << " merged, " << apart_draws << " apart";
    }
}

}  // namespace
}  // namespace pelko_test
