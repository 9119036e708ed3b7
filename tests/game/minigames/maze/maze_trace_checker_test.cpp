/*
 * Drives the trace checker as a finger would, with presses, drags and releases in board pixels,
 * and reads back the drawn points, the status text and two signal counters. The first tests pin
 * the geometry that maps pixels to cells and the corridor widths; the fixture tests then play
 * whole traces on a serpentine grid. A trace starts in the start cell and grows with the drags
 * until it reaches the goal or breaks a rule. After an error the next press wipes it, whereas a
 * lifted trace can be taken up again near its end.
 */
#include "game/minigames/maze/maze_trace_checker.h"

#include <gtest/gtest.h>

#include "tests/game/minigames/maze/maze_test_grids.h"

using engine::Vector2;
using pelko::maze::MazeCell;
using pelko::maze::MazeLayout;
using pelko::maze::MazeMetrics;
using pelko::maze::MazeTraceChecker;

namespace {

using maze_test::serpentine;

// The serpentine's cells in walking order. The grid has 16 cells and they are all on the path, so
// leaving out the last entry stops one cell before the goal.
const std::vector<MazeCell> kSolution = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1},
                                         {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2},
                                         {3, 3}, {2, 3}, {1, 3}, {0, 3}};

// Each test begins with a fresh checker and zeroed counters, on a 440 px board where a cell is
// 100.1 px wide.
struct MazeTraceFixture : ::testing::Test {
    MazeTraceChecker t;
    int penalties = 0;
    int completions = 0;
    void SetUp() override {
        t.penalty_applied.connect([this] { ++penalties; });
        t.trace_completed.connect([this] { ++completions; });
        use(serpentine(0, false), 440);
    }
    // Changes the board and the maze but leaves the counters alone, so penalties add up across
    // calls within a test.
    void use(const MazeLayout& m, double board) {
        t.set_board_size({board, board});
        t.set_maze(m);
    }
    // Reads the current metrics, so a centre must be taken after `use`; one kept from before a
    // change of board size would point elsewhere.
    Vector2 centre(MazeCell c) const { return t.metrics().cell_center(c); }
    // Drags from the current end through the centres of `cells`, in 5 px moves.
    void drag_through(const std::vector<MazeCell>& cells) {
        for (MazeCell c : cells) {
            // Starts from the last drawn point, which may not be where the previous drag aimed.
            // With nothing drawn the start equals the target, giving a single move.
            Vector2 a = t.drawn_points().empty() ? centre(c) : t.drawn_points().back();
            Vector2 b = centre(c);
            // Crossing one cell of 100.1 px takes 21 moves. The minimum of 1 makes sure a target
            // at zero distance still sends a drag.
            int n = std::max(1, int(std::ceil(a.distance_to(b) / 5.0)));
            for (int k = 1; k <= n; ++k) t.drag(a + (b - a) * (double(k) / n));
        }
    }
};

}  // namespace

TEST(MazeMetrics, BoardGeometry) {
    MazeMetrics m = MazeMetrics::compute({600, 440}, 4);
    EXPECT_DOUBLE_EQ(m.side, 440);
    // The square is as large as the shorter side allows and is centred: (600 − 440) / 2 = 80. Its
    // margin is 0.045 × 440 = 19.8 on each edge.
    EXPECT_DOUBLE_EQ(m.board_origin.x, 80);
    EXPECT_DOUBLE_EQ(m.origin.x, 80 + 19.8);
    EXPECT_DOUBLE_EQ(m.origin.y, 19.8);
    EXPECT_DOUBLE_EQ(m.maze_side, 440 - 39.6);
    EXPECT_DOUBLE_EQ(m.cell_size, (440 - 39.6) / 4);
    Vector2 far_edge = m.origin + Vector2{m.maze_side, m.maze_side};
    // The far edge still belongs to the last cell; plain division would give index 4, outside the
    // grid.
    EXPECT_EQ(m.cell_from_board_pos(far_edge), (MazeCell{3, 3}));
    EXPECT_EQ(m.cell_from_board_pos(m.origin - Vector2{0.5, 0}), std::nullopt);
    EXPECT_EQ(m.cell_from_board_pos(far_edge + Vector2{0.5, 0}), std::nullopt);
    // The margins are wider than this 1 px board, so no room is left for cells and no position may
    // map to one.
    EXPECT_EQ(MazeMetrics::compute({1, 300}, 4).cell_from_board_pos({10, 10}), std::nullopt);
    // 0.045 × 100 would be 4.5, so the minimum of 18 applies.
    EXPECT_DOUBLE_EQ(MazeMetrics::compute({100, 100}, 4).origin.x, 18);  // smallest margin
}

TEST(MazeCorridors, WidthsAndFactors) {
    EXPECT_DOUBLE_EQ(pelko::maze::MazeCorridors::base_corridor_width(10), 18);
    EXPECT_DOUBLE_EQ(pelko::maze::MazeCorridors::base_corridor_width(200), 62);
    EXPECT_DOUBLE_EQ(pelko::maze::MazeCorridors::corridor_edge_bite_allowance(100), 24);
    EXPECT_DOUBLE_EQ(pelko::maze::MazeCorridors::corridor_node_width(50, {1, 2}, 2), 50);  // tier 3
    for (int level : {3, 4, 5, 8, 20})
        for (int x = 0; x < 14; ++x) {
            double s = pelko::maze::MazeCorridors::corridor_width_scale(x, 13 - x, 37, level);
            // Tier is level + 1, and the lower bound shrinks by 0.06 a tier from tier 4. Level 5
            // gives 0.82 − 0.12 = 0.70, while level 8 would give 0.52 and is held at 0.56.
            double m = std::clamp(0.82 - 0.06 * (level + 1 - 4), 0.56, 0.82);
            EXPECT_GE(s, m - 1e-12);
            EXPECT_LE(s, 1.08 + 1e-12);
        }
    // A passage has one width whichever way it is taken.
    EXPECT_DOUBLE_EQ(pelko::maze::MazeCorridors::corridor_edge_width(40, {3, 2}, {4, 2}, 5),
                     pelko::maze::MazeCorridors::corridor_edge_width(40, {4, 2}, {3, 2}, 5));
    // h = |(0+17)·928371 + (0+31)·689287 + (3+5)·283923 + 11·1013| mod 1000 = 731.
    EXPECT_NEAR(pelko::maze::MazeCorridors::corridor_width_scale(0, 0, 11, 3),
                0.82 + 0.26 * 731 / 999.0, 1e-12);
}

TEST_F(MazeTraceFixture, TracingTheSolutionCompletes) {
    EXPECT_EQ(t.status_text(), "Commence au point rouge, puis relie le point vert");
    t.press(centre({0, 0}) + Vector2{10, 10});
    // A press off the centre leaves two points; the press exactly on the centre at the end of this
    // test leaves one.
    ASSERT_EQ(t.drawn_points().size(), 2u);
    EXPECT_EQ(t.drawn_points()[0], centre({0, 0}));  // the trace starts at the centre
    EXPECT_EQ(t.status_key(), "maze.validate_prompt");
    drag_through(kSolution);
    // Reaching the goal is enough here, because automatic validation is on unless a test turns it
    // off.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(penalties, 0);
    EXPECT_TRUE(t.trace_validated());
    EXPECT_EQ(t.drawn_points().back(), centre({0, 3}));
    EXPECT_EQ(t.status_text(), "Bravo !");
    EXPECT_EQ(t.last_connected_cell(), (MazeCell{0, 3}));
    size_t n = t.drawn_points().size();
    t.drag(centre({1, 3}));  // solved: drags do nothing
    EXPECT_EQ(t.drawn_points().size(), n);
    t.press(centre({0, 0}));  // a press after solving wipes and starts again
    EXPECT_FALSE(t.trace_validated());
    EXPECT_EQ(t.drawn_points().size(), 1u);
}

TEST_F(MazeTraceFixture, GoalReachedMidDragAppendsItsCentre) {
    t.press(centre({0, 0}));
    drag_through({kSolution.begin(), kSolution.end() - 1});
    // A point 25 px off the centre but inside the goal cell. Entering the cell completes the
    // trace, and the centre is added so that the line ends on the goal point.
    Vector2 into_goal = centre({0, 3}) + Vector2{20, -15};
    t.drag(into_goal);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(t.drawn_points().back(), centre({0, 3}));
}

TEST_F(MazeTraceFixture, WrongStartCostsAPenalty) {
    t.press(centre({1, 1}));
    EXPECT_EQ(penalties, 1);
    EXPECT_TRUE(t.drawn_points().empty());
    EXPECT_EQ(t.status_text(), "Commence au point rouge");
    EXPECT_FALSE(t.drawing_active());
    t.press({2, 2});  // outside the maze square: no cell, a wrong start too
    EXPECT_EQ(penalties, 2);
}

TEST_F(MazeTraceFixture, WallsStopTheTrace) {
    t.press(centre({0, 0}));
    // 40 px is less than half a cell, so this drag stays in the start cell and the next one is
    // what crosses the wall.
    t.drag(centre({0, 0}) + Vector2{0, 40});
    t.drag(centre({0, 1}));  // closed wall below the start
    EXPECT_EQ(penalties, 1);
    EXPECT_TRUE(t.trace_restart_required());
    EXPECT_FALSE(t.drawing_active());
    ASSERT_EQ(t.trace_error_points().size(), 1u);
    // The error point lies in the refused cell, beyond the wall.
    EXPECT_EQ(t.metrics().cell_from_board_pos(t.trace_error_points()[0]), (MazeCell{0, 1}));
    EXPECT_EQ(
        t.status_text(),
        "La poudre ne traverse pas les murs - Touche le labyrinthe pour recommencer le tracé");
    EXPECT_TRUE(t.status_key().empty());
    size_t n = t.drawn_points().size();
    // The way to (1, 0) is open, but the error has ended the trace, so the drag adds nothing.
    t.drag(centre({1, 0}));
    EXPECT_EQ(t.drawn_points().size(), n);
    // The next press wipes the trace; outside the start cell it is a wrong start.
    t.press(centre({1, 0}));
    EXPECT_TRUE(t.drawn_points().empty());
    EXPECT_TRUE(t.trace_error_points().empty());
    EXPECT_EQ(penalties, 2);
    EXPECT_EQ(t.status_text(), "Commence au point rouge");
}

TEST_F(MazeTraceFixture, DiagonalStepThroughACornerIsRefused) {
    t.press(centre({0, 0}));
    t.drag(centre({1, 1}));  // one move through the shared corner of four cells
    EXPECT_EQ(penalties, 1);
    EXPECT_EQ(t.metrics().cell_from_board_pos(t.trace_error_points()[0]), (MazeCell{1, 1}));
    // Searching backwards from position 0 tests for a prefix, so the restart hint after it is not
    // compared.
    EXPECT_EQ(t.status_text().rfind("La poudre ne traverse pas les murs", 0), 0u);
}

TEST_F(MazeTraceFixture, LockedDoorOpensWithItsTrigger) {
    use(serpentine(4, true), 440);
    EXPECT_EQ(t.status_text(), "Active le bouton, puis commence au point rouge");
    t.press(centre({0, 0}));
    drag_through({{1, 0}, {2, 0}});
    EXPECT_EQ(penalties, 1);
    EXPECT_EQ(t.status_text(),
              "Porte fermée : active un bouton - Touche le labyrinthe pour recommencer le tracé");
    t.press(centre({0, 0}));
    // The extra passage below the start leads to the trigger, and entering its cell is enough to
    // activate it.
    drag_through({{0, 1}});
    EXPECT_EQ(t.activated_triggers().count(0), 1u);
    EXPECT_EQ(t.status_text(), "Porte ouverte !");
    // Going over cells already traced is allowed, which the player needs in order to come back
    // from the trigger.
    drag_through({{0, 0}, {1, 0}, {2, 0}, {1, 0}, {2, 0}});  // both ways through the door
    EXPECT_EQ(penalties, 1);
    EXPECT_FALSE(t.trace_restart_required());
    // An error clears every trigger again.
    drag_through({{2, 1}});
    EXPECT_EQ(penalties, 2);
    t.press(centre({0, 0}));
    EXPECT_TRUE(t.activated_triggers().empty());
}

TEST_F(MazeTraceFixture, LiftedTraceResumesNearItsEnd) {
    ASSERT_NEAR(t.metrics().cell_size, 100.1, 1e-9);
    // The reach is 0.32 of a cell. The press 40 px away below is therefore refused, and the one 30
    // px away resumes the trace.
    EXPECT_NEAR(t.rejoin_distance(), 32.032, 1e-9);
    t.press(centre({0, 0}));
    drag_through({{1, 0}});
    t.release();
    Vector2 end = t.drawn_points().back();
    t.press(end + Vector2{0, 40});
    EXPECT_EQ(penalties, 1);
    EXPECT_EQ(t.status_text(), "Reprends le fil où tu l’as laissé");
    EXPECT_FALSE(t.drawing_active());
    t.press(end + Vector2{-30, 0});
    EXPECT_EQ(penalties, 1);
    EXPECT_TRUE(t.drawing_active());
    EXPECT_EQ(t.status_key(), "maze.validate_prompt");

    use(serpentine(0, false), 300);  // cells of about 68 px
    // The reach is limited at both ends: the share of this cell would be under 22 px and is raised
    // to 24, while the larger board below would give about 51 and is cut to 48.
    EXPECT_EQ(t.rejoin_distance(), 24);
    use(serpentine(0, false), 700);  // cells of about 160 px
    EXPECT_EQ(t.rejoin_distance(), 48);
}

TEST_F(MazeTraceFixture, DragsOutsideTheSquare) {
    t.press(centre({0, 0}));
    size_t n = t.drawn_points().size();
    Vector2 origin = t.metrics().origin;
    // The origin is at y = 19.8, so this point is at −0.2, just off the board. The next one, at
    // 9.8, is in the margin and is pulled to the edge.
    t.drag({centre({0, 0}).x, origin.y - 20});  // ignored
    EXPECT_EQ(t.drawn_points().size(), n);
    t.drag({centre({0, 0}).x, origin.y - 10});  // clamped onto the edge
    ASSERT_EQ(t.drawn_points().size(), n + 1);
    EXPECT_DOUBLE_EQ(t.drawn_points().back().y, origin.y);
    EXPECT_EQ(penalties, 0);
}

TEST_F(MazeTraceFixture, CorridorShapeFromTierFour) {
    const double board = 880;  // cells of about 200 px: widest corridors and bites
    // 90 px is inside the half cell of about 100 px but far from the corridor's middle, so the
    // same drag passes at tier 3 and fails at tier 4.
    Vector2 off{0, 0.45 * 200};
    use(serpentine(2, false), board);  // tier 3: anywhere inside the cells
    t.press(centre({0, 0}));
    drag_through({{1, 0}});
    t.drag(centre({1, 0}) + off);
    EXPECT_EQ(penalties, 0);

    use(serpentine(3, false), board);  // tier 4
    t.press(centre({0, 0}));
    drag_through({{1, 0}});
    EXPECT_EQ(penalties, 0);
    t.drag(centre({1, 0}) + off);
    EXPECT_EQ(penalties, 1);
    EXPECT_EQ(t.status_text(),
              "Reste bien sur le chemin - Touche le labyrinthe pour recommencer le tracé");
    EXPECT_TRUE(t.point_inside_corridor_area(centre({2, 0}), t.metrics()));
    // A cell this large has a base corridor of 62 px, 31 to either side. A point 50 px off must
    // still pass, so the accepted area reaches beyond that base width.
    EXPECT_TRUE(t.point_inside_corridor_area(
        (centre({1, 0}) + centre({2, 0})) * 0.5 + Vector2{0, 50}, t.metrics()));
}

TEST_F(MazeTraceFixture, ValidateButton) {
    t.auto_validate_trace = false;
    t.draw_validate_button = true;
    // Validating with nothing drawn just shows a prompt and costs nothing, unlike the unfinished
    // trace in the next test.
    t.validate_trace();
    EXPECT_EQ(t.status_text(), "Trace d’abord un chemin");
    EXPECT_EQ(penalties, 0);
    t.press(centre({0, 0}));
    drag_through(kSolution);
    // With automatic validation off, arriving at the goal completes nothing until `validate_trace`
    // is called.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(t.status_text(), "Relie l’autre point");
    t.validate_trace();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(penalties, 0);
}

TEST_F(MazeTraceFixture, ValidateButtonChecksEnds) {
    t.auto_validate_trace = false;
    t.draw_validate_button = true;
    t.press(centre({0, 0}));
    drag_through({{1, 0}, {2, 0}});
    t.validate_trace();
    EXPECT_EQ(penalties, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(t.status_text(),
              "Va jusqu’à l’autre point - Touche le labyrinthe pour recommencer le tracé");
}

TEST_F(MazeTraceFixture, BurningFuseIgnoresInput) {
    t.set_trace_burning(true);
    // This would be a wrong start and cost a penalty if the fuse were not burning.
    t.press(centre({1, 1}));
    t.validate_trace();
    EXPECT_EQ(penalties, 0);
    EXPECT_TRUE(t.drawn_points().empty());
}

TEST_F(MazeTraceFixture, DamagedGridTracesNothing) {
    MazeLayout bad = serpentine(0, false);
    // The masks of (0, 0) and (1, 0) survive and are open to each other, yet the move must not
    // succeed: a list of 3 for 16 cells spoils the whole grid.
    bad.cells.resize(3);
    use(bad, 440);
    t.press(centre({0, 0}));
    drag_through({{1, 0}});
    EXPECT_EQ(penalties, 1);
    EXPECT_EQ(completions, 0);
}
