// Markers a scene author places under MazeBoard/EditableHints, read from real scene files.
#include <gtest/gtest.h>

#include "game/minigames/maze/maze_game.h"
#include "support/minigame_fixture.h"

namespace pelko_test {
namespace {

using pelko::maze::MazeCell;
using pelko::maze::MazeGame;

struct MazeSceneHints : MinigameFixture {
    MazeGame* open(const char* path) { return dynamic_cast<MazeGame*>(open_scene(path)); }
};

TEST_F(MazeSceneHints, MarkersGiveTheStartTheGoalAndTheBurstCell) {
    MazeGame* g = open("tests/maze/fixtures/EditableHints");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->maze().size, 4);
    EXPECT_EQ(g->maze().start_endpoint_cell, (MazeCell{2, 1}));
    EXPECT_EQ(g->maze().exit_cell, (MazeCell{1, 3}));
    // Real-valued coordinates give their whole parts.
    EXPECT_EQ(g->board_view().boom_cell, (MazeCell{2, 0}));
}

TEST_F(MazeSceneHints, ANegativeCellFallsBackAndAFarOneIsClampedIntoTheGrid) {
    MazeGame* g = open("tests/maze/fixtures/OutsideHints");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->maze().size, 4);
    // [20, -3]: a negative coordinate gives the start's own fallback, the origin.
    EXPECT_EQ(g->maze().start_endpoint_cell, (MazeCell{0, 0}));
    // A plain node's metadata cell [20, 1] is clamped to the last column.
    EXPECT_EQ(g->maze().exit_cell, (MazeCell{3, 1}));
}

}  // namespace
}  // namespace pelko_test
