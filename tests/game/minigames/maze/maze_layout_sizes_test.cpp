// At the common screen sizes the maze board is fully on screen, every button above it and the
// status line whole in its box.
#include <gtest/gtest.h>

#include "tests/game/minigames/maze/maze_game_fixture.h"

using engine::Rect2;
using engine::Vector2;
using pelko_test::MazeGameFixture;

namespace {

TEST_F(MazeGameFixture, TheBoardIsWhollyVisibleAndTheButtonsOffIt) {
    for (Vector2 size : {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280),
                         Vector2(1024, 768), Vector2(360, 640)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        auto* g = bare(size);
        auto rect = [&](const char* name) {
            return dynamic_cast<engine::Control*>(g->find_child(name))->get_global_rect();
        };
        const Rect2 board = rect("MazeBoard");
        EXPECT_GE(board.position.x, 0);
        EXPECT_LE(board.end().x, size.x);
        EXPECT_LE(board.end().y, size.y);
        const Rect2 menu = rect("MenuButton"), next = rect("NextButton"),
                    status = rect("StatusLabel");
        for (const Rect2& b : {menu, next}) {
            EXPECT_GE(b.size.y, 54.0);
            EXPECT_GE(b.position.x, 0);
            EXPECT_LE(b.end().x, size.x);
            EXPECT_LE(b.end().y, board.position.y);
        }
        // Between the buttons, or on a phone in a row of its own under them.
        const bool own_row = status.position.y >= menu.end().y;
        if (!own_row) {
            EXPECT_LT(menu.end().x, status.position.x);
            EXPECT_LT(status.end().x, next.position.x);
        }
        EXPECT_EQ(own_row, size.x < 600);
        EXPECT_LE(status.end().y, board.position.y);
        auto* label = dynamic_cast<engine::Label*>(g->find_child("StatusLabel"));
        ASSERT_FALSE(label->get_text().empty());
        EXPECT_LE(label->get_minimum_size().y, status.size.y) << label->get_text();
        gui.tree.get_root()->remove_child(g);
    }
}

}  // namespace
