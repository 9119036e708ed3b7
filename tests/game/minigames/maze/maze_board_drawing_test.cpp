/*
 * Draws the maze board into a painter that records shapes instead of painting them, then checks
 * the record by shape kind and colour. Each test builds a small maze, wraps it in a view with
 * view_of, changes the view's state and draws again, so no window or scene is needed. A new
 * painter is used for each drawing, because shapes left from an earlier one would spoil the
 * counts.
 */
#include "game/minigames/maze/maze_board_drawing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/recording_painter.h"
#include "tests/game/minigames/maze/maze_test_grids.h"

using engine::Color;
using engine::Vector2;
using pelko::maze::MazeBoardView;
using pelko::maze::MazeLayout;

namespace {

using RecordingPainter = pelko_test::RecordingPainter;
using Shape = pelko_test::RecordedShape;

// These are lookup keys and must follow the colours of the drawing. With an outdated colour a
// lookup finds nothing, and checks that expect an empty result would still pass.
const Color CREAM(0.93, 0.92, 0.76), RIM(0.52, 0.68, 0.51);
const Color ORANGE(1.0, 0.55, 0.08), BLUE(0.2, 0.49, 0.88), GOLD(1.0, 0.74, 0.18);

// The view keeps a pointer to the maze, so the layout must outlive it; pass a named variable, not
// a temporary.
MazeBoardView view_of(const MazeLayout& m, double board = 600) {
    MazeBoardView v;
    v.maze = &m;
    v.metrics = pelko::maze::MazeMetrics::compute({board, board}, m.size);
    v.boom_cell = m.exit_cell;
    return v;
}

TEST(MazeBoardDrawing, BelowTierFourOneWidthFromTierFourTheSameOnEveryPass) {
    MazeLayout low = maze_test::serpentine(2, false);
    RecordingPainter p;
    MazeBoardView v = view_of(low);
    pelko::maze::draw_maze_board(p, v);
    const double w = pelko::maze::MazeCorridors::base_corridor_width(v.metrics.cell_size);
    const auto corridors = p.of("line", CREAM);
    ASSERT_FALSE(corridors.empty());
    for (const Shape& s : corridors) EXPECT_DOUBLE_EQ(s.size, w);
    // The rim is drawn as a wider line along the corridor, 4 px more on either side.
    for (const Shape& s : p.of("line", RIM)) EXPECT_DOUBLE_EQ(s.size, w + 8.0);

    MazeLayout high = maze_test::serpentine(6, false);
    RecordingPainter first, second;
    pelko::maze::draw_maze_board(first, view_of(high));
    pelko::maze::draw_maze_board(second, view_of(high));
    const auto a = first.of("line", CREAM), b = second.of("line", CREAM);
    ASSERT_EQ(a.size(), b.size());
    // Widths must differ within one drawing yet match line by line between two drawings. A width
    // picked afresh on each pass would make the corridors flicker whenever the board is redrawn.
    bool varied = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_DOUBLE_EQ(a[i].size, b[i].size);
        varied |= std::abs(a[i].size - a[0].size) > 1e-6;
    }
    EXPECT_TRUE(varied);
}

TEST(MazeBoardDrawing, ADoorTurnsGreenWithItsTrigger) {
    MazeLayout m = maze_test::serpentine(5, true);
    const Color closed(0.62, 0.22, 0.16, 0.92), open(0.36, 0.78, 0.42, 0.42);
    RecordingPainter before, after;
    MazeBoardView v = view_of(m);
    pelko::maze::draw_maze_board(before, v);
    EXPECT_EQ(before.of("line", closed).size(), 1u);
    EXPECT_TRUE(before.of("disc", Color(1.0, 0.78, 0.2)).size() == 1u);
    // Trigger 0 is enough to open the single door counted above; its disc changes colour as well.
    v.activated_triggers = {0};
    pelko::maze::draw_maze_board(after, v);
    EXPECT_TRUE(after.of("line", closed).empty());
    EXPECT_EQ(after.of("line", open).size(), 1u);
    EXPECT_EQ(after.of("disc", Color(0.4, 0.86, 0.45)).size(), 1u);
}

TEST(MazeBoardDrawing, TheFuseGlowsOverProgressTimesTheLengthAndOnePointDrawsNoTrace) {
    MazeLayout m = maze_test::serpentine(0, false);
    MazeBoardView v = view_of(m);
    v.points = {{100, 100}, {300, 100}, {300, 200}};  // 300 px long
    v.validated = true;
    for (double progress : {1.0, 0.5, 0.2}) {
        v.burn_progress = progress;
        RecordingPainter p;
        pelko::maze::draw_maze_board(p, v);
        // Adds up lengths rather than counting lines, since the glow may end inside a segment: at
        // 0.5 it covers 150 px of the 200 + 100 px trace.
        double glowing = 0.0;
        for (const Shape& s : p.of("line", ORANGE)) glowing += s.a.distance_to(s.b);
        EXPECT_NEAR(glowing, 300.0 * progress, 1e-6) << progress;
    }
    v.burn_progress = 0.0;
    RecordingPainter at_zero;
    pelko::maze::draw_maze_board(at_zero, v);
    EXPECT_TRUE(at_zero.of("line", ORANGE).empty());
    EXPECT_EQ(at_zero.of("disc", ORANGE).size(), 1u);

    // A negative progress means no fuse is burning: the validated trace is plain gold, two lines
    // for three points. Zero is different, as it still leaves one orange disc.
    v.burn_progress = -1.0;
    RecordingPainter gold;
    pelko::maze::draw_maze_board(gold, v);
    EXPECT_EQ(gold.of("line", GOLD).size(), 2u);

    v.points = {{100, 100}};
    v.validated = false;
    RecordingPainter one;
    pelko::maze::draw_maze_board(one, v);
    EXPECT_TRUE(one.of("line", BLUE).empty());
    EXPECT_TRUE(one.of("disc", BLUE).empty());
}

TEST(MazeBoardDrawing, TheStartHandShowsOnlyOnAnEmptyTraceAndStaysOnTheBoard) {
    MazeLayout m = maze_test::serpentine(0, false);
    // 180 px is the smallest side the board gets, where the hand has the least room.
    MazeBoardView v = view_of(m, 180);
    v.hand = engine::Texture::create(engine::Image::create(4, 4));
    RecordingPainter board, p;
    pelko::maze::draw_maze_board(board, v);
    EXPECT_TRUE(board.of("picture", Color(1, 1, 1, 0.84)).empty()) << "a layer of its own";
    pelko::maze::draw_maze_start_hint(p, v);
    ASSERT_EQ(p.of("picture", Color(1, 1, 1, 0.84)).size(), 1u);
    const Shape hand = p.of("picture", Color(1, 1, 1, 0.84)).front();
    EXPECT_GE(hand.a.x, 4.0 - 1e-9);
    // For a picture, a is the corner and b the size, so the sum is the right edge, kept 4 px
    // inside the board.
    EXPECT_LE(hand.a.x + hand.b.x, 180 - 4.0 + 1e-9);
    EXPECT_LE(hand.a.y + hand.b.y, 180 - 4.0 + 1e-9);
    // The trace has no points here either; a finger held down is enough to hide the hand.
    v.drawing = true;
    RecordingPainter held;
    pelko::maze::draw_maze_start_hint(held, v);
    EXPECT_TRUE(held.of("picture", Color(1, 1, 1, 0.84)).empty());
}

}  // namespace
