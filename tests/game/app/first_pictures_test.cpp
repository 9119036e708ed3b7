// The pictures the start decodes ahead, while the window opens, are the ones the home screen
// then draws: a stale list would decode for nothing and leave the real ones to the first frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/renderer2d.h"
#include "game/app/app_frame.h"
#include "tests/game/app/home_fixture.h"

namespace pelko_test {
namespace {

using pelko::PelkoTextureCache;
using pelko::TitleScreen;

TEST_F(HomeFixture, FirstPicturesAreWhatTheHomeScreenDrawsAtEachShape) {
    add_services();
    for (const engine::Vector2 size :
         {engine::Vector2(1280, 720), engine::Vector2(800, 1280), engine::Vector2(2560, 1080)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        PelkoTextureCache::clear();
        ASSERT_TRUE(open_home(size));
        engine::Renderer2D renderer;  // headless: collects what the frame would draw
        pelko::draw_viewport_frame(gui.viewport, renderer, size);
        const std::vector<std::string> first = TitleScreen::first_pictures(size);
        for (const std::string& path : first)
            EXPECT_TRUE(PelkoTextureCache::is_cached(path)) << path;
        // Nothing the home screen took from the picture cache is missing from the list.
        EXPECT_EQ(PelkoTextureCache::cached_count(), int(first.size()));
        // Only the backdrop of this shape: another would be decoded for nothing.
        for (const char* other :
             {"assets/ui/home/farm_landscape.png", "assets/ui/home/farm_portrait.png",
              "assets/ui/home/farm_wide.png", "assets/ui/home/farm_landscape_small.png",
              "assets/ui/home/farm_portrait_small.png", "assets/ui/home/farm_wide_small.png"})
            EXPECT_EQ(std::find(first.begin(), first.end(), other) != first.end(),
                      PelkoTextureCache::is_cached(other))
                << other;
    }
}

}  // namespace
}  // namespace pelko_test
