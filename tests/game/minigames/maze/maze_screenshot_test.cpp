// The maze in a real window at three screen sizes, written to <build>/screenshots for a person
// to look at: a fresh maze with its start hint, a tier-5 maze with door, trigger and a trace,
// the fuse half burnt and the burst.
#include <gtest/gtest.h>

#include "tests/game/app/shot_fixture.h"
#include "tests/game/minigames/maze/maze_game_fixture.h"

namespace {

using engine::Vector2;
using pelko::maze::MazeGame;
using pelko::maze::MazeGameProbe;
using pelko_test::Shot;
using pelko_test::size_tag;

// Drags along the solution, `steps` cells at most (all of it for -1).
void trace_along(MazeGame& g, int cells, bool lift = true) {
    const auto path = g.maze().solution();
    const auto& m = g.trace().metrics();
    MazeGameProbe::press(g, m.cell_center(path.front()));
    const size_t last = cells < 0 ? path.size() - 1 : std::min(path.size() - 1, size_t(cells));
    for (size_t i = 1; i <= last; ++i) {
        const Vector2 a = m.cell_center(path[i - 1]), b = m.cell_center(path[i]);
        for (int s = 1; s <= 4; ++s) MazeGameProbe::drag(g, a + (b - a) * (s / 4.0));
    }
    if (lift) MazeGameProbe::release(g);
}

struct MazeShots : pelko_test::ScreenshotTest, ::testing::WithParamInterface<Vector2> {};

TEST_P(MazeShots, StartHintDoorFuseAndBurst) {
    const Vector2 size = GetParam();
    if (pelko_test::skipped_in_quick_run(size, Vector2(1280, 720)))
        GTEST_SKIP() << "quick run: one size";
    Shot shot(size, "");
    ASSERT_TRUE(shot.ok());
    auto* g = dynamic_cast<MazeGame*>(shot.open(pelko::scene_paths::MAZE));
    ASSERT_TRUE(g);
    const std::string tag = size_tag(size);
    shot.frames(10);
    const engine::Image fresh = shot.capture("screenshots/maze_level0_start_hint_" + tag + ".png");
    ASSERT_GT(fresh.width(), 0);
    // The board lies fully on screen and every button above it, clear of it.
    const engine::Rect2 board = shot.rect_of("MazeBoard");
    EXPECT_GE(board.position.x, 0);
    EXPECT_LE(board.end().x, size.x + 0.5);
    EXPECT_LE(board.end().y, size.y + 0.5);
    for (const char* b : {"MenuButton", "NextButton"}) {
        const engine::Rect2 r = shot.rect_of(b);
        EXPECT_GE(r.size.y, 54.0) << b;
        EXPECT_LE(r.end().y, board.position.y) << b;
        EXPECT_GE(r.position.x, 0) << b;
        EXPECT_LE(r.end().x, size.x) << b;
    }
    EXPECT_LT(shot.rect_of("MenuButton").end().x, shot.rect_of("NextButton").position.x);

    MazeGameProbe::set_level_and_restart(*g, 4);
    trace_along(*g, 5);
    shot.frames(2);
    shot.capture("screenshots/maze_tier5_door_trace_" + tag + ".png");

    MazeGameProbe::set_level_and_restart(*g, 0);
    trace_along(*g, -1);
    shot.frames(30);
    EXPECT_GT(g->burn_progress(), 0.0);
    shot.capture("screenshots/maze_fuse_" + tag + ".png");
    shot.frames(35);
    EXPECT_GT(g->boom_alpha(), 0.0);
    shot.capture("screenshots/maze_burst_" + tag + ".png");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MazeShots,
                         ::testing::Values(Vector2(1280, 720), Vector2(800, 1280),
                                           Vector2(360, 640), Vector2(640, 360), Vector2(800, 360)),
                         [](const auto& info) { return size_tag(info.param); });

}  // namespace
