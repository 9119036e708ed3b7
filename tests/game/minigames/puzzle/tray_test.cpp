/*
 * Checks the numbers behind the puzzle without a scene: the grid steps with their limits, the
 * order in which pieces lie in the tray, and the size they are drawn at. A grid step gives the
 * piece count, which sets both how many pieces may keep their own slot after a shuffle and how the
 * tray is split. The shuffle runs over many seeds, while the fallback orders are checked directly
 * with fixed inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "game/minigames/puzzle/puzzle_grid.h"
#include "game/minigames/puzzle/puzzle_tray.h"

using namespace pelko::puzzle;
using engine::Vector2;

TEST(PuzzleGrid, StepsAndLimits) {
    const int pieces[] = {4, 6, 9, 12, 16, 20, 25, 30};
    // A quarter of the pieces, rounded down, may keep their own slot: 9 gives 2, 30 gives 7.
    const int own_slot[] = {1, 1, 2, 3, 4, 5, 6, 7};
    // The times follow 22 + 4 per piece: 4 pieces give 38 s, 30 give 142 s.
    const double seconds[] = {38, 46, 58, 70, 86, 102, 122, 142};
    for (size_t i = 0; i < GRID_STEPS.size(); ++i) {
        EXPECT_EQ(GRID_STEPS[i].pieces(), pieces[i]);
        EXPECT_EQ(GRID_STEPS[i].fixed_point_limit(), own_slot[i]);
        EXPECT_DOUBLE_EQ(round_time_limit(pieces[i]), seconds[i]);
    }
    // The mobile limit of 3 has no effect when the first argument is false; when it is true, the
    // limit is held between 0 and 7.
    EXPECT_EQ(max_grid_step_index(false, 3), 7);
    EXPECT_EQ(max_grid_step_index(true, 3), 3);
    EXPECT_EQ(max_grid_step_index(true, 99), 7);
    EXPECT_EQ(max_grid_step_index(true, -4), 0);
    EXPECT_EQ(clamp_grid_step(9, 7), 7);
    EXPECT_EQ(clamp_grid_step(-1, 7), 0);
    EXPECT_EQ(clamp_grid_step(5, 42), 5);
}

TEST(PuzzleTray, ShuffleNeverLeavesTheIdentityAndRespectsTheLimit) {
    for (const GridStep& step : GRID_STEPS) {
        const int n = step.pieces();
        for (uint64_t seed = 1; seed <= 300; ++seed) {
            engine::Random random(seed);
            std::vector<int> order(static_cast<size_t>(n));
            std::iota(order.begin(), order.end(), 0);
            shuffle_tray_order(order, random);
            // Sorting a copy shows that each piece appears once, while the shuffled order stays
            // intact for the checks below.
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[size_t(i)], i) << "not a permutation";
            ASSERT_LE(fixed_point_count(order), step.fixed_point_limit()) << n << " seed " << seed;
            bool identity = true;
            for (int i = 0; i < n; ++i) identity = identity && order[size_t(i)] == i;
            ASSERT_FALSE(identity);
        }
    }
}

TEST(PuzzleTray, FallbacksAndSmallOrders) {
    std::vector<int> identity{0, 1, 2, 3};
    tray_order_fallback(identity);
    EXPECT_EQ(identity, (std::vector<int>{1, 2, 3, 0}));
    std::vector<int> other{0, 1, 3, 2};
    tray_order_fallback(other);
    // The sorted pieces are shifted by half rather than by one: slot i gets (i + 2) mod 4 here and
    // (i + 5) mod 9 below.
    EXPECT_EQ(other, (std::vector<int>{2, 3, 0, 1}));
    std::vector<int> nine{1, 0, 2, 3, 4, 5, 6, 7, 8};
    tray_order_fallback(nine);
    EXPECT_EQ(nine, (std::vector<int>{5, 6, 7, 8, 0, 1, 2, 3, 4}));
    EXPECT_EQ(fixed_point_count(nine), 0);

    engine::Random random(7);
    std::vector<int> one{0};
    shuffle_tray_order(one, random);
    // A single piece can only be the identity, so the shuffle must return instead of looking for
    // another order.
    EXPECT_EQ(one, std::vector<int>{0});
    std::vector<int> none;
    shuffle_tray_order(none, random);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(fixed_point_count({2, 1, 0}), 1);
}

TEST(PuzzleTray, ArrangementForTheScreenSizes) {
    struct Case {
        Vector2 tray, cell;
        int columns, rows;
        double side;
    } cases[] = {
        {{636, 572}, {286, 286}, 2, 2, 223.08},  // 1280 x 720
        {{496, 392}, {196, 196}, 3, 2, 152.88},  // 960 x 540: 3 columns win on proportion
        {{688, 432}, {344, 344}, 3, 2, 209.0},   // 720 x 1280
    };
    for (const Case& c : cases) {
        TrayLayout layout = tray_layout_for_piece_count(4, c.cell, c.tray);
        EXPECT_EQ(layout.columns, c.columns);
        EXPECT_EQ(layout.rows, c.rows);
        EXPECT_NEAR(layout.piece.x, c.side, 0.01);
        EXPECT_NEAR(layout.piece.y, c.side, 0.01);
        // The arrangement always fits in the tray.
        EXPECT_LE(layout.columns * layout.piece.x + TRAY_GAP * (layout.columns - 1),
                  c.tray.x + 1e-9);
        EXPECT_LE(layout.rows * layout.piece.y + TRAY_GAP * (layout.rows - 1), c.tray.y + 1e-9);
    }
    // Nothing fits: one column of 0.34-cell pieces.
    TrayLayout tiny = tray_layout_for_piece_count(4, {100, 80}, {10, 10});
    EXPECT_EQ(tiny.columns, 1);
    EXPECT_EQ(tiny.rows, 4);
    EXPECT_DOUBLE_EQ(tiny.piece.x, 34.0);
    EXPECT_DOUBLE_EQ(tiny.piece.y, 80 * 0.34);
    // Every grid fits a roomy tray.
    for (const GridStep& step : GRID_STEPS) {
        TrayLayout l = tray_layout_for_piece_count(step.pieces(), {95, 114}, {636, 572});
        EXPECT_GE(l.columns * l.rows, step.pieces());
        EXPECT_LE(l.piece.x, 95 * TRAY_MAX_SCALE + 1e-9);
    }
    EXPECT_DOUBLE_EQ(tray_max_jitter(152.88), 0.18 * 152.88);
    // 0.18 x 40 would be 7.2, so a small piece gets the lower bound of 7.7.
    EXPECT_DOUBLE_EQ(tray_max_jitter(40.0), 7.7);
}
