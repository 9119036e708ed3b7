/*
 * Checks the puzzle board by playing it: pieces are created, laid out over a board and a tray,
 * then grabbed, moved and let go as a pointer would do it. Most cases go through one fixture whose
 * helpers run begin_drag, move_drag and finish_drag in that order and hand back the drop outcome.
 * The cases then compare that outcome with the state kept by the board, such as each piece's
 * rectangle, tilt and cell. Creation has to come before layout, and layout before any drop,
 * because drops are aimed at cell rectangles.
 */
#include <gtest/gtest.h>

#include "game/minigames/puzzle/puzzle_board.h"
#include "game/minigames/puzzle/puzzle_grid.h"
#include "game/minigames/puzzle/puzzle_tray.h"

using namespace pelko::puzzle;
using engine::Rect2;
using engine::Vector2;

namespace {

// The 1280 x 720 screen: board and tray side by side.
const Rect2 kBoard(24, 124, 572, 572);
const Rect2 kTray(620, 124, 636, 572);

struct BoardFixture : ::testing::Test {
    PuzzleBoard board;
    // A fixed seed gives the same tray order, jitter and tilt on each run, and gtest builds a new
    // fixture for each test, so no test depends on the draws of another.
    engine::Random random{1234};

    void make(int columns, int rows, bool mobile = false) {
        board.create_pieces(columns, rows, random, mobile);
        board.relayout(kBoard, kTray);
    }
    // Grabs the piece at its centre and lets it go with its centre at `centre`.
    PuzzleDropOutcome drag_to(int piece, Vector2 centre) {
        // EXPECT and not ASSERT: gtest's fatal assertions return without a value and so do not
        // compile in a function that returns an outcome.
        EXPECT_TRUE(board.begin_drag(piece, board.pieces()[size_t(piece)].rect.center()));
        board.move_drag(centre);
        return board.finish_drag();
    }
    PuzzleDropOutcome drop_on(int piece, int cell) {
        return drag_to(piece, board.targets()[size_t(cell)].center());
    }
    // The margin of 1e-9 absorbs floating-point rounding where a rectangle ends exactly on the
    // tray's edge.
    bool inside_tray(const Rect2& r) const {
        return r.position.x >= kTray.position.x - 1e-9 && r.position.y >= kTray.position.y - 1e-9 &&
               r.end().x <= kTray.end().x + 1e-9 && r.end().y <= kTray.end().y + 1e-9;
    }
};

}  // namespace

TEST_F(BoardFixture, EveryGridSizeSolvesOnlyWithEveryPieceHome) {
    for (const GridStep& step : GRID_STEPS) {
        // The assertions below are shared by all grid sizes, so the trace adds the piece count to
        // a failure message.
        SCOPED_TRACE(step.pieces());
        make(step.columns, step.rows);
        ASSERT_EQ(board.piece_count(), step.pieces());
        ASSERT_EQ(board.targets().size(), size_t(step.pieces()));
        const int n = step.pieces();
        // Last two pieces swapped: every cell filled, wrongly.
        for (int i = 0; i < n - 2; ++i) {
            PuzzleDropOutcome out = drop_on(i, i);
            EXPECT_TRUE(out.placed);
            EXPECT_FALSE(out.wrong_cell);
            EXPECT_EQ(out.completion, PuzzleCompletion::Incomplete);
        }
        // One cell is still empty here, so only the wrong cell is checked. With 4 pieces, 0 and 1
        // are home, 2 goes to cell 3, and the next drop puts 3 into cell 2 and fills the board.
        EXPECT_TRUE(drop_on(n - 2, n - 1).wrong_cell);
        EXPECT_EQ(drop_on(n - 1, n - 2).completion, PuzzleCompletion::WrongShape);
        EXPECT_FALSE(board.puzzle_finished());
        // Putting one right sends the other back to the tray; then the last drop solves.
        PuzzleDropOutcome back = drop_on(n - 2, n - 2);
        // Piece n - 1 was sitting in cell n - 2, so it is the one pushed out. Piece n - 2 left
        // cell n - 1 empty when it was lifted, which frees that cell for the last drop.
        EXPECT_EQ(back.displaced_piece, n - 1);
        EXPECT_EQ(back.completion, PuzzleCompletion::Incomplete);
        EXPECT_FALSE(board.pieces()[size_t(n - 1)].placed);
        EXPECT_EQ(board.pieces()[size_t(n - 1)].target_index, -1);
        EXPECT_EQ(drop_on(n - 1, n - 1).completion, PuzzleCompletion::Solved);
        EXPECT_TRUE(board.puzzle_finished());
        // Solved: pieces ignore input, and the test does not fire again.
        EXPECT_FALSE(board.begin_drag(0, board.pieces()[0].rect.center()));
        // Solved is reported once, by the drop that solves; afterwards puzzle_finished is the call
        // that still tells a solved board.
        EXPECT_EQ(board.check_complete(), PuzzleCompletion::Incomplete);
    }
}

TEST_F(BoardFixture, TrayPiecesLieInsideTheTrayWithinTheirJitter) {
    for (const GridStep& step : GRID_STEPS) {
        make(step.columns, step.rows);
        Vector2 cell = board.targets()[0].size;
        // The expected layout is worked out again from the same three inputs: piece count, cell
        // size and tray size.
        TrayLayout layout = tray_layout_for_piece_count(step.pieces(), cell, kTray.size);
        for (int s = 0; s < board.piece_count(); ++s) {
            // Tray order maps a slot to a piece, so s counts slots and not pieces.
            const PuzzlePiece& p = board.pieces()[size_t(board.tray_order()[size_t(s)])];
            EXPECT_FALSE(p.placed);
            EXPECT_TRUE(inside_tray(p.rect)) << step.pieces() << " slot " << s;
            EXPECT_EQ(p.rect.size, layout.piece);
            EXPECT_LE(std::abs(p.rotation_degrees), TRAY_MAX_TILT_DEGREES);
            // Tilt is stored by piece, not by slot, unlike the tray order above.
            EXPECT_EQ(p.rotation_degrees, board.tray_rotation()[size_t(p.piece_index)]);
            // Slots fill row by row: with 4 columns, slot 6 is in column 2 of row 1. The piece may
            // lie off this corner by the jitter limit on each axis.
            Vector2 slot =
                kTray.position + Vector2((s % layout.columns) * (layout.piece.x + TRAY_GAP),
                                         (s / layout.columns) * (layout.piece.y + TRAY_GAP));
            EXPECT_LE(std::abs(p.rect.position.x - slot.x), tray_max_jitter(layout.piece.x) + 1e-9);
            EXPECT_LE(std::abs(p.rect.position.y - slot.y), tray_max_jitter(layout.piece.y) + 1e-9);
        }
    }
    // Without tilt under the mobile profile.
    make(3, 3, true);
    for (const PuzzlePiece& p : board.pieces()) EXPECT_EQ(p.rotation_degrees, 0.0);
}

TEST_F(BoardFixture, SnapReachAndTies) {
    make(3, 2);  // cells 190.67 x 286: reach 0.54 x 286 = 154.44
    Vector2 c0 = board.targets()[0].center();
    // The reach follows the longer side of the cell, here its height. Aiming straight up from cell
    // 0 keeps every other cell farther away, so 154.4 snaps and 154.5 does not.
    EXPECT_TRUE(drag_to(1, c0 - Vector2(0, 154.4)).placed);
    EXPECT_EQ(board.pieces()[1].target_index, 0);
    PuzzleDropOutcome missed = drag_to(2, c0 - Vector2(0, 154.5));
    EXPECT_FALSE(missed.placed);
    EXPECT_EQ(board.pieces()[2].target_index, -1);
    EXPECT_TRUE(inside_tray(board.pieces()[2].rect));
    // Half-way between cells 3 and 4: the lower-numbered takes it.
    Vector2 mid = (board.targets()[3].center() + board.targets()[4].center()) * 0.5;
    // The two centres are 190.67 apart, so the midpoint is 95.33 from each and well within reach
    // of both; only the tie rule decides.
    EXPECT_TRUE(drag_to(2, mid).placed);
    EXPECT_EQ(board.pieces()[2].target_index, 3);
    EXPECT_EQ(board.pieces()[2].rect, board.targets()[3]);
    EXPECT_EQ(board.pieces()[2].rotation_degrees, 0.0);
}

TEST_F(BoardFixture, DropOnAFilledCellSendsTheOtherHome) {
    make(2, 2);
    ASSERT_TRUE(drop_on(1, 0).wrong_cell);
    // Piece 0 belongs in cell 0, so the drop counts as right although the cell was taken; the
    // earlier piece gives way.
    PuzzleDropOutcome out = drop_on(0, 0);
    EXPECT_EQ(out.displaced_piece, 1);
    EXPECT_FALSE(out.wrong_cell);
    const PuzzlePiece& p1 = board.pieces()[1];
    EXPECT_FALSE(p1.placed);
    EXPECT_TRUE(inside_tray(p1.rect));
    // The displaced piece gets back the tilt it was first given, not a new draw.
    EXPECT_EQ(p1.rotation_degrees, board.tray_rotation()[1]);
    EXPECT_EQ(board.piece_on_target(0), 0);
    // Given 0 as second argument, the same query reports -1, the value for no piece, although
    // piece 0 sits there.
    EXPECT_EQ(board.piece_on_target(0, 0), -1);
}

TEST_F(BoardFixture, TapOnAWronglyPlacedPieceDropsItBackWrong) {
    make(2, 2);
    ASSERT_TRUE(drop_on(3, 1).wrong_cell);
    // Grabbing lifts the piece out of its cell at once, so the cell reads as empty and the piece
    // cannot displace itself when let go.
    ASSERT_TRUE(board.begin_drag(3, board.pieces()[3].rect.center()));
    EXPECT_FALSE(board.pieces()[3].placed);
    EXPECT_EQ(board.piece_on_target(1), -1);
    // No move comes between grab and release, so the piece is still over cell 1 and snaps to it
    // again.
    PuzzleDropOutcome again = board.finish_drag();
    EXPECT_TRUE(again.placed && again.wrong_cell);
    EXPECT_EQ(board.pieces()[3].target_index, 1);
    EXPECT_EQ(board.dragging_piece(), -1);
}

TEST_F(BoardFixture, GrabOffsetAndFreeMovement) {
    make(2, 2);
    const Rect2 r = board.pieces()[0].rect;
    ASSERT_TRUE(board.begin_drag(0, r.position + Vector2(10, 20)));
    EXPECT_EQ(board.drag_offset(), Vector2(10, 20));
    EXPECT_EQ(board.pieces()[0].rotation_degrees, 0.0);
    EXPECT_EQ(board.dragging_piece(), 0);
    board.move_drag({-5000, -5000});  // may leave the screen
    // The corner is the pointer minus the grab offset: -5000 - 10 and -5000 - 20.
    EXPECT_EQ(board.pieces()[0].rect.position, Vector2(-5010, -5020));
    EXPECT_FALSE(board.finish_drag().placed);
    // A press outside the untilted rectangle grabs the centre.
    const Rect2 r2 = board.pieces()[0].rect;
    // The press is accepted although it is 3 pixels past the corner, since a tilted piece can
    // reach outside its untilted rectangle.
    ASSERT_TRUE(board.begin_drag(0, r2.end() + Vector2(3, 3)));
    EXPECT_EQ(board.drag_offset(), r2.size * 0.5);
    EXPECT_FALSE(board.begin_drag(9, {0, 0}));
    EXPECT_FALSE(board.begin_drag(-1, {0, 0}));
}

TEST_F(BoardFixture, LayoutChangesKeepPlacedPiecesOnTheirCells) {
    make(3, 3);
    drop_on(4, 4);
    ASSERT_TRUE(board.begin_drag(2, board.pieces()[2].rect.center()));
    board.move_drag({100, 100});
    // The upright arrangement: the board ends at 124 + 688 = 812 and the tray starts 16 pixels
    // below it.
    const Rect2 board2(16, 124, 688, 688), tray2(16, 828, 688, 432);
    board.relayout(board2, tray2);
    EXPECT_EQ(board.pieces()[4].rect, board.targets()[4]);
    // Cell 4 of a 3 x 3 grid is the middle one, one third of the board in from the left and from
    // the top.
    EXPECT_EQ(board.targets()[4].position, Vector2(16 + 688 / 3.0, 124 + 688 / 3.0));
    // The dragged piece went back to its slot; the next move brings it back under the pointer.
    EXPECT_GE(board.pieces()[2].rect.position.y, 828.0);
    // The drag and its grab offset outlive the relayout, so no second begin_drag is needed.
    board.move_drag({300, 300});
    EXPECT_EQ(board.pieces()[2].rect.position, Vector2(300, 300) - board.drag_offset());
}

TEST(PuzzleBoard, RegionsAndBadSizes) {
    PuzzleBoard board;
    engine::Random random(5);
    board.create_pieces(6, 5, random, false);
    // Each region is 420 / 6 = 70 wide and 420 / 5 = 84 high. Piece 7 is in column 1 of row 1, and
    // piece 29, the last, in column 5 of row 4.
    EXPECT_EQ(board.piece_region(7, {420, 420}), Rect2(70, 84, 70, 84));
    EXPECT_EQ(board.piece_region(29, {420, 420}), Rect2(350, 336, 70, 84));
    // Fractional bounds for a picture that is not a multiple of the grid.
    EXPECT_NEAR(board.piece_region(1, {100, 100}).position.x, 100.0 / 6, 1e-12);
    // Pieces run from 0 to 29, so 30 yields an empty rectangle.
    EXPECT_EQ(board.piece_region(30, {420, 420}), Rect2());
    // A grid with no columns makes an empty board, on which layout, release and the completion
    // check must all still be callable.
    board.create_pieces(0, 3, random, false);
    EXPECT_EQ(board.piece_count(), 0);
    board.relayout(kBoard, kTray);
    EXPECT_TRUE(board.targets().empty());
    EXPECT_EQ(board.finish_drag().placed, false);
    EXPECT_EQ(board.check_complete(), PuzzleCompletion::Incomplete);
}
