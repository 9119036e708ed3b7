// At the common screen sizes the maze board is fully on screen and every button above it.
#include <gtest/gtest.h>

#include "tests/game/minigames/maze/maze_game_fixture.h"

using engine::Rect2;
using engine::Vector2;
using pelko_test::MazeGameFixture;

namespace {

TEST_F(MazeGameFixture, TheBoardIsWhollyVisibleAndTheButtonsOffIt) {
    for (Vector2 size :
         {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280), Vector2(1024, 768)}) {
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
        EXPECT_LT(menu.end().x, status.position.x);
        EXPECT_LT(status.end().x, next.position.x);
        gui.tree.get_root()->remove_child(g);
    }
}

}  // namespace
