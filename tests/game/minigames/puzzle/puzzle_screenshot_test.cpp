// The puzzle in a real window (Xvfb under ./test.sh): pieces in the tray side by side on a
// landscape window and stacked on a portrait one (on a phone the status line under the buttons),
// and a solved 3x3. Written to
// <build>/screenshots for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/minigames/puzzle/puzzle_game.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko::puzzle {
// Reaches the grid step and the drops the way the buttons and fingers do.
struct PuzzleGameProbe {
    static void change_grid_step(PuzzleGame& g, int delta) { g.change_grid_step(delta); }
    static void solve(PuzzleGame& g) {
        for (int i = 0; i < g.board_.piece_count(); ++i) {
            g.board_.begin_drag(i, g.board_.pieces()[size_t(i)].rect.center());
            g.board_.move_drag(g.board_.targets()[size_t(i)].center());
            g.after_drop(g.board_.finish_drag());
        }
    }
};
}  // namespace pelko::puzzle

namespace pelko_test {
namespace {

using pelko::puzzle::PuzzleGame;
using pelko::puzzle::PuzzleGameProbe;

TEST_F(ScreenshotTest, PuzzleTrayBesideAndBelowTheBoardAndASolvedThreeByThree) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    for (Vector2 size :
         pelko_test::sizes_for_this_run({Vector2(1280, 720), Vector2(720, 1280), Vector2(360, 640),
                                         Vector2(640, 360), Vector2(800, 360)})) {
        SCOPED_TRACE(size_tag(size));
        Shot s(size, "fr");
        ASSERT_TRUE(s.ok());
        auto* g = dynamic_cast<PuzzleGame*>(s.open("MiniGames/Puzzle/PuzzleGame"));
        ASSERT_TRUE(g);
        s.frames(15);  // past the next button's short cooldown
        ASSERT_EQ(g->board().piece_count(), 4);
        const engine::Image img = s.capture("screenshots/puzzle_tray_" + size_tag(size) + ".png");
        ASSERT_FALSE(img.is_empty());
        // The board is cream where no piece lies, the window sky blue outside it.
        const engine::Rect2 board = g->layout().board;
        EXPECT_TRUE(near(img.get_pixel(int(board.position.x + 12), int(board.position.y + 12)),
                         Color(1.0, 0.96, 0.82)));
        EXPECT_TRUE(near(img.get_pixel(4, int(size.y) - 4), Color(0.6, 0.84, 0.92)));
        for (const auto& p : g->board().pieces())
            EXPECT_TRUE(g->layout().tray.grow(1).encloses(p.rect)) << p.piece_index;
        // The picture's name is whole and clear of the buttons and the board.
        auto rect = [&](const char* name) {
            return dynamic_cast<engine::Control*>(g->find_child(name))->get_global_rect();
        };
        auto* status = dynamic_cast<engine::Label*>(g->find_child("StatusLabel"));
        ASSERT_TRUE(status);
        EXPECT_FALSE(status->get_text().empty());
        EXPECT_LE(status->get_minimum_size().x, rect("StatusLabel").size.x);
        for (const char* other :
             {"MenuButton", "NextButton", "FewerPiecesButton", "MorePiecesButton"})
            EXPECT_FALSE(rect("StatusLabel").intersects(rect(other))) << other;
        EXPECT_LE(rect("StatusLabel").end().y, board.position.y);
        if (size.x > size.y) {
            PuzzleGameProbe::change_grid_step(*g, +2);
            s.frames(2);
            ASSERT_EQ(g->board().piece_count(), 9);
            PuzzleGameProbe::solve(*g);
            s.frames(2);
            EXPECT_EQ(g->status_text(), "Bravo !");
            s.capture("screenshots/puzzle_solved_3x3_" + size_tag(size) + ".png");
        }
    }
}

}  // namespace
}  // namespace pelko_test
