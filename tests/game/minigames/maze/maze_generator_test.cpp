/*
 * Checks the maze generators by property and by hand-computed numbers. `is_perfect` judges a grid
 * from its wall bits, so generated mazes of many sizes and seeds can be tested without stored
 * pictures. Other tests pin the tables that turn a level into side, attempts and branch target,
 * then replay the candidate search with the same seeds and scoring to find the winner
 * independently. The scoring formula is worked out on a small grid carved from solid walls, and
 * malformed grids must give empty or lowest results.
 */
#include "game/minigames/maze/maze_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/game/minigames/maze/maze_test_grids.h"

using pelko::maze::MazeCell;
using pelko::maze::MazeDifficultySettings;
using pelko::maze::MazeGenerator;
using pelko::maze::WallMask;

namespace {

// Checks a grid is a perfect maze: matching wall bits on both sides, closed border, every
// cell reachable from (0, 0) and exactly n² − 1 passages (so no cycle).
::testing::AssertionResult is_perfect(int n, const WallMask& cells) {
    // The length has to be right before anything else, because the loops below index up to n * n -
    // 1 without a bounds check.
    if (cells.size() != size_t(n * n)) return ::testing::AssertionFailure() << "size";
    int passages = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // A set bit is a wall: 1 above, 2 below, 4 left, 8 right. The value 13, for example,
            // is 1 + 4 + 8, a cell open only downwards.
            int v = cells[size_t(y * n + x)];
            if (v < 0 || v > 15) return ::testing::AssertionFailure() << "bits " << v;
            if ((y == 0 && !(v & 1)) || (y == n - 1 && !(v & 2)) || (x == 0 && !(v & 4)) ||
                (x == n - 1 && !(v & 8)))
                return ::testing::AssertionFailure() << "open border at " << x << "," << y;
            // Both cells store their shared wall, so bit 8 here must agree with bit 4 of the
            // right-hand neighbour.
            if (x + 1 < n && bool(v & 8) != bool(cells[size_t(y * n + x + 1)] & 4))
                return ::testing::AssertionFailure() << "one-sided wall at " << x << "," << y;
            if (y + 1 < n && bool(v & 2) != bool(cells[size_t((y + 1) * n + x)] & 1))
                return ::testing::AssertionFailure() << "one-sided wall at " << x << "," << y;
            // Looking right and down counts a passage once, from its left or upper cell.
            passages += (x + 1 < n && !(v & 8)) + (y + 1 < n && !(v & 2));
        }
    // A connected grid of n² cells with n² − 1 passages is a tree. The count alone is not enough,
    // since a cycle could make up for a cut-off cell, so reachability is checked next.
    if (passages != n * n - 1) return ::testing::AssertionFailure() << passages << " passages";
    for (int d : MazeGenerator::distances_from(n, cells, {0, 0}))
        if (d < 0) return ::testing::AssertionFailure() << "unreachable cell";
    return ::testing::AssertionSuccess();
}

// Solid grid to carve from: 15 sets the four wall bits of a cell.
WallMask closed(int n) {
    return WallMask(size_t(n * n), 15);
}

void open(int n, WallMask& cells, MazeCell a, MazeCell b) {
    maze_test::open_between(n, cells, a, b);
}

}  // namespace

TEST(MazeGenerator, BothGeneratorsMakePerfectMazes) {
    // Side 1 is the smallest case: one cell, four border walls and zero passages.
    for (int n = 1; n <= 14; ++n)
        for (int seed = 0; seed < 40; ++seed) {
            EXPECT_TRUE(is_perfect(n, MazeGenerator::generate_maze(n, seed))) << n << " " << seed;
            EXPECT_TRUE(is_perfect(n, MazeGenerator::generate_branchy_maze(n, seed)))
                << n << " " << seed;
        }
    EXPECT_TRUE(MazeGenerator::debug_generate_many(70));
}

TEST(MazeGenerator, SameSeedSameGrid) {
    EXPECT_EQ(MazeGenerator::generate_maze(9, 77), MazeGenerator::generate_maze(9, 77));
    EXPECT_EQ(MazeGenerator::generate_branchy_maze(9, 77),
              MazeGenerator::generate_branchy_maze(9, 77));
    // The seeds are fixed, so these inequalities give the same answer on each run and are not left
    // to chance.
    EXPECT_NE(MazeGenerator::generate_maze(9, 77), MazeGenerator::generate_maze(9, 78));
    EXPECT_NE(MazeGenerator::generate_maze(9, 77), MazeGenerator::generate_branchy_maze(9, 77));
}

TEST(MazeGenerator, EveryLevelGivesAPerfectMazeOfItsSide) {
    MazeDifficultySettings s;
    for (int level = 0; level <= 12; ++level)
        for (int64_t seed : {1LL, 4242LL, 4294967295LL}) {
            int n = MazeGenerator::maze_size_for_level(level, s);
            // Side and attempts come from the same settings, as the chosen candidate depends on
            // both.
            WallMask g = MazeGenerator::generate_maze_for_level(
                n, seed, level, MazeGenerator::seed_attempts_for_level(level, s));
            EXPECT_TRUE(is_perfect(n, g)) << level << " " << seed;
        }
}

TEST(MazeGenerator, LevelTables) {
    // The tables are indexed by level, and the loop bounds below must match their lengths of 14, 8
    // and 12.
    const int sides[] = {4, 5, 6, 7, 9, 10, 12, 12, 13, 13, 14, 14, 14, 14};
    const int attempts[] = {4, 6, 11, 126, 131, 136, 220, 220};
    const int branches[] = {0, 0, 2, 6, 8, 9, 19, 19, 20, 20, 22, 22};
    for (int level = 0; level < 14; ++level)
        EXPECT_EQ(MazeGenerator::maze_size_for_level(level), sides[level]) << level;
    for (int level = 0; level < 8; ++level)
        EXPECT_EQ(MazeGenerator::seed_attempts_for_level(level), attempts[level]) << level;
    for (int level = 0; level < 12; ++level)
        EXPECT_EQ(MazeGenerator::target_branch_count_for_level(
                      MazeGenerator::maze_size_for_level(level), level),
                  branches[level])
            << level;
    MazeDifficultySettings flat;
    // A zero interval must switch the extra growth off rather than be divided by; the side stays
    // at 12 even at level 30.
    flat.maze_extra_size_every_levels = 0;
    EXPECT_EQ(MazeGenerator::maze_size_for_level(30, flat), 12);
    EXPECT_EQ(MazeGenerator::maze_size_for_level(-3), 4);
    MazeDifficultySettings none;
    // A maximum of zero still leaves one attempt, so there is a grid to return.
    none.maze_seed_attempts_max = 0;
    EXPECT_EQ(MazeGenerator::seed_attempts_for_level(5, none), 1);
    // An exact half tells this rounding from half-to-even, which would turn 2.5 into 2.
    EXPECT_EQ(pelko::maze::round_half_up(2.5), 3);
    EXPECT_EQ(pelko::maze::round_half_up(5.94), 6);
}

TEST(MazeGenerator, CandidateSearchKeepsTheEarliestBest) {
    // One candidate: the seed's own grid, by the level's generator.
    EXPECT_EQ(MazeGenerator::generate_maze_for_level(6, 99, 2, 1),
              MazeGenerator::generate_maze(6, 99));
    // Zero attempts still yields the seed's own grid. Level 3 is also the first to use the branchy
    // generator, while level 2 above uses the plain one.
    EXPECT_EQ(MazeGenerator::generate_maze_for_level(7, 99, 3, 0),
              MazeGenerator::generate_branchy_maze(7, 99));
    // One level on either side of the change of generator at level 3.
    for (int level : {0, 4}) {
        int n = MazeGenerator::maze_size_for_level(level);
        int64_t seed = 1234;
        double best = -std::numeric_limits<double>::infinity();
        WallMask expected;
        for (int k = 0; k < 12; ++k) {
            // The first candidate uses the seed unchanged. For level 4 and k = 1 the seed is 1234
            // + 7919 + 418916 = 428069.
            int64_t s = k == 0 ? seed : seed + 7919 * k + 104729 * level;
            WallMask g = level >= 3 ? MazeGenerator::generate_branchy_maze(n, s)
                                    : MazeGenerator::generate_maze(n, s);
            double score = MazeGenerator::maze_difficulty_score(n, g, level);
            // The strict comparison keeps the earlier grid on a tie; with >= the last of equal
            // candidates would win.
            if (score > best) {
                best = score;
                expected = g;
            }
        }
        EXPECT_EQ(MazeGenerator::generate_maze_for_level(n, seed, level, 12), expected) << level;
    }
}

TEST(MazeGenerator, ScoreOfAHandMadeMaze) {
    // Corner path along the top row and down the right column; a side branch hangs from
    // (1, 0) three cells deep.
    const int n = 3;
    WallMask g = closed(n);
    open(n, g, {0, 0}, {1, 0});
    open(n, g, {1, 0}, {2, 0});
    open(n, g, {2, 0}, {2, 1});
    open(n, g, {2, 1}, {2, 2});
    open(n, g, {1, 0}, {1, 1});
    open(n, g, {1, 1}, {0, 1});
    open(n, g, {1, 1}, {1, 2});
    open(n, g, {1, 2}, {0, 2});
    auto path = MazeGenerator::solution_path(n, g, {0, 0}, {2, 2});
    ASSERT_EQ(path.size(), 5u);
    // One branch leaves the path, and its farthest cell (0, 2) is three steps from (1, 0): 1 +
    // 1.05 = 2.05.
    EXPECT_NEAR(MazeGenerator::off_solution_branch_score(n, g, path), 1 + 0.35 * 3, 1e-12);
    // Levels 0 and 1: length, one turn and coverage only.
    EXPECT_NEAR(MazeGenerator::maze_difficulty_score(n, g, 0),
                8 * 5 + 6 * 1 + 20 * (1 - std::abs(5.0 / 9 - 0.4)), 1e-12);
    // The path covers 5 of 9 cells, and the coverage aimed at rises by 0.03 a level. Here that
    // gives 40 + 6 + 17.49, about 63.49.
    EXPECT_NEAR(MazeGenerator::maze_difficulty_score(n, g, 1),
                8 * 5 + 6 * 1 + 20 * (1 - std::abs(5.0 / 9 - 0.43)), 1e-12);
    // Level 2: branch cells (1, 0) and (1, 1), dead ends (0, 0), (2, 2), (0, 1), (0, 2);
    // branch target 2 for side 3, so no shortfall.
    double cov = 1 - std::abs(5.0 / 9 - 0.46);
    EXPECT_NEAR(MazeGenerator::maze_difficulty_score(n, g, 2),
                8 * 5 + 6 * 1 + 20 * cov + 6 * 2 + 2.2 * 4 + 2.8 * 2.05, 1e-9);
    // Level 6: heavier weights and a shortfall of 3 × 2 − 2 = 4 (target max(6, round(4.65))).
    cov = 1 - std::abs(5.0 / 9 - 0.58);
    // Coverage now lies below its target, 0.556 against 0.58, so the absolute value matters. The
    // penalty of 360 brings the total to about −122.6.
    EXPECT_NEAR(MazeGenerator::maze_difficulty_score(n, g, 6),
                8 * 5 + 6 * 1 + 20 * cov + 75.24 * 2 + 2.2 * 4 + 6.16 * 2.05 - 90 * 4, 1e-9);
}

TEST(MazeGenerator, DisconnectedOrDamagedGrids) {
    EXPECT_EQ(MazeGenerator::maze_difficulty_score(4, closed(4), 3),
              -std::numeric_limits<double>::infinity());
    EXPECT_FALSE(MazeGenerator::has_solution(4, closed(4)));
    // Five cells cannot form a side of 4. Their zero bits would read as open on four sides, yet
    // the degree expected below is 0, so the length must count first.
    WallMask short_grid(5, 0);
    EXPECT_TRUE(MazeGenerator::solution_path(4, short_grid, {0, 0}, {3, 3}).empty());
    EXPECT_EQ(MazeGenerator::maze_difficulty_score(4, short_grid, 0),
              -std::numeric_limits<double>::infinity());
    EXPECT_EQ(MazeGenerator::open_degree(4, short_grid, {0, 0}), 0);
    EXPECT_TRUE(
        MazeGenerator::solution_path(4, MazeGenerator::generate_maze(4), {0, 0}, {9, 9}).empty());
    EXPECT_EQ(MazeGenerator::off_solution_branch_score(4, short_grid, {{0, 0}}), 0.0);
}
