/*
 * Checks how a maze gets its start, goal, locked doors and triggers. Hint lookup is tested first,
 * then whole layouts over many levels and seeds, where the endpoints are compared with a
 * brute-force diameter and the doors with the rules that keep a maze solvable. Hand-carved grids
 * finally pin exact door positions: the path from start to goal fixes where doors go, and dead
 * ends off that path supply the triggers. Those grids set their level and endpoints themselves and
 * then call `setup_level_challenges`, which reads them.
 */
#include "game/minigames/maze/maze_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/minigames/maze/maze_test_grids.h"

using pelko::maze::configured_endpoint_cell;
using pelko::maze::LockedDoor;
using pelko::maze::MazeCell;
using pelko::maze::MazeDifficultySettings;
using pelko::maze::MazeEndpointHint;
using pelko::maze::MazeEndpointHints;
using pelko::maze::MazeGenerator;
using pelko::maze::MazeLayout;

namespace {

// Longest shortest path between two cells, in steps, found by searching from each cell in turn. It
// is slow but does not rely on how the layout picks its endpoints.
int diameter(const MazeLayout& m) {
    int best = 0;
    for (int y = 0; y < m.size; ++y)
        for (int x = 0; x < m.size; ++x)
            for (int d : MazeGenerator::distances_from(m.size, m.cells, {x, y}))
                best = std::max(best, d);
    return best;
}

bool contains(const std::vector<MazeCell>& v, MazeCell c) {
    return std::find(v.begin(), v.end(), c) != v.end();
}

}  // namespace

TEST(MazeEndpoint, HintLookup) {
    // An entry holds a name, an optional kind and an optional cell. The kind is trimmed, so "
    // start " counts as start; a missing or blank one is taken from the name, as with GoalPoint
    // and BoomWall.
    MazeEndpointHints hints = {
        {"Marker", std::string(" start "), engine::Vector2{20, -3}},
        {"GoalPoint", std::nullopt, std::nullopt},
        {"BoomWall", std::string("  "), engine::Vector2{2.7, 1.2}},
        {"start", std::nullopt, engine::Vector2{1, 1}},  // a later start hint is not used
    };
    EXPECT_EQ(hints[1].kind(), "goal");
    EXPECT_EQ(hints[2].kind(), "boom");
    // The first start hint decides although its negative y makes it unusable. The result is the
    // fallback (0, 0), not the later hint's (1, 1).
    EXPECT_EQ(configured_endpoint_cell(&hints, "start", {0, 0}, 7), (MazeCell{0, 0}));
    // This hint has no cell, so the fallback is used, and it is clamped too: (9, 9) becomes (6, 6)
    // on side 7.
    EXPECT_EQ(configured_endpoint_cell(&hints, "goal", {9, 9}, 7), (MazeCell{6, 6}));
    EXPECT_EQ(configured_endpoint_cell(&hints, "boom", {0, 0}, 7), (MazeCell{2, 1}));
    EXPECT_EQ(configured_endpoint_cell(nullptr, "goal", {6, 6}, 7), (MazeCell{6, 6}));
    MazeEndpointHints far = {{"StartPoint", std::nullopt, engine::Vector2{20, 3}}};
    // Too large a coordinate is clamped on its own axis: x goes from 20 to 6 while y stays 3.
    EXPECT_EQ(configured_endpoint_cell(&far, "start", {0, 0}, 7), (MazeCell{6, 3}));
}

TEST(MazeLayout, EndpointsSpanALongestPath) {
    MazeDifficultySettings s;
    for (int level = 0; level <= 8; ++level)
        for (int64_t seed = 1; seed <= 6; ++seed) {
            MazeLayout m = MazeLayout::new_maze(level, seed * 7777, s, nullptr);
            ASSERT_EQ(m.size, MazeGenerator::maze_size_for_level(level));
            EXPECT_NE(m.start_endpoint_cell, m.exit_cell);
            // In a maze without cycles a longest path must end in dead ends, otherwise it could be
            // extended by another step.
            EXPECT_TRUE(MazeGenerator::is_dead_end(m.size, m.cells, m.start_endpoint_cell));
            EXPECT_TRUE(MazeGenerator::is_dead_end(m.size, m.cells, m.exit_cell));
            // The solution lists cells with both ends included, so it has one step fewer than
            // cells.
            int steps = int(m.solution().size()) - 1;
            EXPECT_EQ(steps, diameter(m)) << level << " " << seed;
        }
}

TEST(MazeLayout, HintEndpointsWithoutDeadEndChoice) {
    MazeDifficultySettings s;
    s.choose_dead_end_endpoints = false;
    MazeEndpointHints hints = {{"StartPoint", std::nullopt, engine::Vector2{2, 2}},
                               {"GoalPoint", std::nullopt, engine::Vector2{2, 2}}};
    MazeLayout m = MazeLayout::new_maze(0, 5, s, &hints);
    EXPECT_EQ(m.start_endpoint_cell, (MazeCell{2, 2}));
    EXPECT_EQ(m.exit_cell, (MazeCell{3, 3}));  // a goal on the start moves to the corner
    // Without hints the fallbacks are opposite corners; level 1 has side 5, hence (4, 4).
    MazeLayout corners = MazeLayout::new_maze(1, 5, s, nullptr);
    EXPECT_EQ(corners.start_endpoint_cell, (MazeCell{0, 0}));
    EXPECT_EQ(corners.exit_cell, (MazeCell{4, 4}));
}

TEST(MazeLayout, DoorsAndTriggersFollowTheRules) {
    MazeDifficultySettings s;
    int mazes_with_two = 0;
    for (int level = 0; level <= 10; ++level)
        for (int64_t seed = 1; seed <= 8; ++seed) {
            MazeLayout m = MazeLayout::new_maze(level, seed * 31337, s, nullptr);
            if (m.tier() < 5) {
                EXPECT_TRUE(m.locked_doors.empty());
                EXPECT_TRUE(m.trigger_cells.empty());
                continue;
            }
            // These are upper limits, since a door is dropped when no suitable trigger can be
            // found for it.
            EXPECT_LE(m.locked_doors.size(), m.tier() >= 6 ? 2u : 1u);
            EXPECT_EQ(m.locked_doors.size(), m.trigger_cells.size());
            mazes_with_two += m.locked_doors.size() == 2;
            auto path = m.solution();
            std::vector<int> positions;
            for (const LockedDoor& d : m.locked_doors) {
                // A door lies between two consecutive path cells, with `b` on the goal's side. The
                // check against begin() must stop the test before `it - 1` is read.
                auto it = std::find(path.begin(), path.end(), d.b);
                ASSERT_NE(it, path.end());
                ASSERT_NE(it, path.begin());
                EXPECT_EQ(*(it - 1), d.a);
                positions.push_back(int(it - path.begin()));
            }
            // Cells reachable while the doors are still shut. Triggers must lie among them, or a
            // player could need to pass a door in order to open it.
            auto reachable = m.reachable_without_doors(path, positions);
            for (size_t t = 0; t < m.trigger_cells.size(); ++t) {
                MazeCell c = m.trigger_cells[t];
                // Doors and triggers are paired by index, so their order in the two lists has to
                // agree.
                EXPECT_EQ(m.locked_doors[t].trigger_index, int(t));
                EXPECT_FALSE(contains(path, c));
                EXPECT_TRUE(MazeGenerator::is_dead_end(m.size, m.cells, c));
                EXPECT_TRUE(contains(reachable, c)) << "behind a door";
                for (const LockedDoor& d : m.locked_doors) {
                    EXPECT_NE(c, d.a);
                    EXPECT_NE(c, d.b);
                }
            }
            if (m.trigger_cells.size() == 2) {
                EXPECT_NE(m.trigger_cells[0], m.trigger_cells[1]);
            }
        }
    // Guards against an empty success: if no maze had two doors, the test for distinct triggers
    // above would never run.
    EXPECT_GT(mazes_with_two, 0);
}

TEST(MazeLayout, DoorPositionsWithoutCandidates) {
    // A serpentine: the solution path is every cell, so no door can get a trigger.
    MazeLayout m = maze_test::serpentine(0, false);
    auto path = m.solution();
    ASSERT_EQ(path.size(), 16u);
    // The position is 0.66 of the steps: 16 cells make 15 steps, and 9.9 rounds to 10.
    EXPECT_EQ(m.door_indices_for_path(path, 1), std::vector<int>{10});  // round(9.9)
    EXPECT_EQ(m.door_indices_for_path(path, 2), (std::vector<int>{8, 12}));
    // Short paths: every door stays between two cells of the path, before the goal.
    for (size_t n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        const std::vector<pelko::maze::MazeCell> head(path.begin(), path.begin() + long(n));
        for (int wanted : {1, 2}) {
            const std::vector<int> doors = m.door_indices_for_path(head, wanted);
            if (n < 4) {
                EXPECT_TRUE(doors.empty());
            }
            // Door i sits between cells i − 1 and i. With four cells the allowed range is 1 to 2,
            // which keeps the door's far cell off the goal at index 3.
            for (int i : doors) {
                EXPECT_GE(i, 1);
                EXPECT_LE(i, int(n) - 2);
            }
        }
    }
    // Level 5 is tier 6, where doors are wanted, so the missing triggers are the reason for the
    // empty lists.
    m.level = 5;
    m.setup_level_challenges();
    EXPECT_TRUE(m.locked_doors.empty());
    EXPECT_TRUE(m.trigger_cells.empty());
}

namespace {

// Side 5: a path along the top row and down the right column, `down` cells deep, ending one
// cell left; a one-cell dead end hangs below (1, 0).
MazeLayout comb(int down, int level) {
    // The path has 5 + `down` cells, which gives the tests lengths of 5, 7 and 9. Cells that are
    // not opened here stay walled in.
    MazeLayout m;
    m.size = 5;
    m.level = level;
    m.cells.assign(25, 15);
    for (int x = 0; x < 4; ++x) maze_test::open_between(5, m.cells, {x, 0}, {x + 1, 0});
    for (int y = 0; y < down; ++y) maze_test::open_between(5, m.cells, {4, y}, {4, y + 1});
    // The dead end at (1, 1) is off the path and before the doors, so it can serve as a trigger.
    maze_test::open_between(5, m.cells, {1, 0}, {1, 1});
    m.start_endpoint_cell = {0, 0};
    // The goal is the foot of the column. A test that lengthens the path has to move it as well.
    m.exit_cell = {4, down};
    return m;
}

}  // namespace

TEST(MazeLayout, OneDoorAtTwoThirdsOfTheWay) {
    MazeLayout ten = comb(4, 4);  // tier 5; one more cell left of the corner makes 10
    maze_test::open_between(5, ten.cells, {4, 4}, {3, 4});
    ten.exit_cell = {3, 4};
    ASSERT_EQ(ten.solution().size(), 10u);
    ten.setup_level_challenges();
    ASSERT_EQ(ten.locked_doors.size(), 1u);
    // Ten cells make nine steps, and 0.66 × 9 = 5.94. Index 6 on the path is (4, 2), so the door
    // joins it to (4, 1) at index 5.
    EXPECT_EQ(ten.locked_doors[0], (LockedDoor{{4, 1}, {4, 2}, 0}));  // position round(5.94) = 6
    EXPECT_EQ(ten.trigger_cells, (std::vector<MazeCell>{{1, 1}}));

    MazeLayout seven = comb(2, 5);  // tier 6 wants two doors, but 7 cells allow one
    ASSERT_EQ(seven.solution().size(), 7u);
    seven.setup_level_challenges();
    ASSERT_EQ(seven.locked_doors.size(), 1u);
    EXPECT_EQ(seven.locked_doors[0].b, (MazeCell{4, 0}));  // position round(3.96) = 4

    MazeLayout gentle = comb(2, 3);  // tier 4: no doors
    gentle.setup_level_challenges();
    EXPECT_TRUE(gentle.locked_doors.empty());
    // Level 6 is a tier with doors, so the length alone rules one out here.
    MazeLayout short_path = comb(0, 6);  // 5 cells: too short for a door
    short_path.setup_level_challenges();
    EXPECT_TRUE(short_path.locked_doors.empty());
}
