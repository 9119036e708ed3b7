/*
 * Plays the maze screen from its timing and width rules up to a full run from the home card to the
 * saved score. The first tests call the rules directly; the others put the screen in a headless
 * tree through the fixture, trace the solution with synthetic touches and let game time pass. Many
 * checks depend on the timeline after a solved maze: 0.92 s of fuse, 0.42 s of burst, then 0.35 s
 * of wait before the next maze. The waits are chosen to land inside one of these phases, so a
 * changed duration means choosing them again.
 */
#include "game/minigames/maze/maze_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/io/file_system.h"
#include "game/app/title_screen.h"
#include "game/core/pelko_localization.h"
#include "tests/game/minigames/maze/maze_game_fixture.h"
#include "tests/game/minigames/maze/maze_test_grids.h"
#include "tests/support/idle_damage.h"

using engine::Vector2;
using pelko::maze::MazeCell;
using pelko::maze::MazeCorridors;
using pelko::maze::MazeGame;
using pelko::maze::MazeGameProbe;
using pelko_test::holds;
using pelko_test::idle_damage;
using pelko_test::IdleDamage;
using pelko_test::MazeGameFixture;

namespace {

pelko::MinigameTimingBar* bar_of(MazeGame& g) {
    return dynamic_cast<pelko::MinigameTimingBar*>(g.find_child("ScoreBar"));
}

engine::Button* button_of(MazeGame& g, const char* name) {
    return dynamic_cast<engine::Button*>(g.find_child(name));
}

// A neighbour of the start behind a closed wall, or the start itself when there is none.
MazeCell walled_neighbour(const pelko::maze::MazeLayout& m) {
    const MazeCell s = m.start_endpoint_cell;
    for (int d = 0; d < 4; ++d) {
        MazeCell nb{s.x + pelko::maze::DIRS[d].dx, s.y + pelko::maze::DIRS[d].dy};
        // The board's edge is closed too, but there is no cell behind it to drag a finger to.
        if (nb.x < 0 || nb.y < 0 || nb.x >= m.size || nb.y >= m.size) continue;
        if (!pelko::maze::MazeGenerator::is_open(m.size, m.cells, s, d)) return nb;
    }
    return s;
}

TEST(MazeGameRules, RoundTimeForEachLevel) {
    MazeGame g;
    // The times do not simply rise with the level: 147.6 s at level 4 is followed by 138.84 s at
    // level 5.
    const double expected[] = {43.6,    58.0,    75.6,   96.4,    147.6,  138.84,
                               178.848, 163.944, 173.04, 155.736, 159.168};
    for (int level = 0; level <= 10; ++level)
        EXPECT_NEAR(g.maze_score_round_time(level), expected[level], 1e-9) << level;
    // This comes to 150.528 + 8.64 = 159.168 s, the same as level 10, so a very high level gets no
    // further change.
    EXPECT_NEAR(g.maze_score_round_time(30), 14 * 14 * 1.6 * 0.48 + 18 * 0.48, 1e-9);
}

TEST(MazeGameRules, TierFourFactorsAndWallsThatAlwaysShow) {
    // Level 3 (tier 4), cell (0, 0): its node, its right and its lower passage.
    EXPECT_NEAR(MazeCorridors::corridor_width_scale(0, 0, 11, 3), 1.0103, 5e-5);
    // Same cell and level as above; the third argument alone separates a node from its passages,
    // so each gets a factor of its own.
    EXPECT_NEAR(MazeCorridors::corridor_width_scale(0, 0, 37, 3), 0.8380, 5e-5);
    EXPECT_NEAR(MazeCorridors::corridor_width_scale(0, 0, 73, 3), 0.9598, 5e-5);
    // Neighbouring rims lie one cell apart: at least 3 px of wall stays between them, on the
    // 414 px board of a 960 × 540 screen, at 800 × 480 and on the smallest board.
    for (double board : {414.0, 354.0, 180.0}) {
        const auto m = pelko::maze::MazeMetrics::compute({board, board}, 14);
        // Runs past level 10 on purpose. Cells are taken along the diagonal and x stops at 12, so
        // the right-hand neighbour x + 1 is still inside the 14 cells.
        for (int level = 0; level <= 12; ++level)
            for (int x = 0; x < 13; ++x) {
                const MazeCell a{x, x}, b{x + 1, x};
                EXPECT_LE(MazeCorridors::node_width(m.cell_size, a, level, true),
                          m.cell_size - 3.0 + 1e-9);
                EXPECT_LE(MazeCorridors::edge_width(m.cell_size, a, b, level, true),
                          m.cell_size - 3.0 + 1e-9);
                // The limit on the rim must not shrink it to the corridor's own width, or the rim
                // would vanish on small boards.
                EXPECT_GT(MazeCorridors::edge_width(m.cell_size, a, b, level, true),
                          MazeCorridors::edge_width(m.cell_size, a, b, level));
            }
    }
    // Large cells keep the plain widths: a rim 4 px wider each side.
    EXPECT_DOUBLE_EQ(MazeCorridors::node_width(100, {1, 1}, 0), 54);
    EXPECT_DOUBLE_EQ(MazeCorridors::node_width(100, {1, 1}, 0, true), 62);
}

TEST(MazeGameRules, AStartHintAtTheFarCornerSendsTheGoalToTheOrigin) {
    pelko::maze::MazeLayout m = maze_test::serpentine(0, false);
    pelko::maze::MazeDifficultySettings no_dead_ends;
    // With dead ends out of the choice, the exit depends on the start alone.
    no_dead_ends.choose_dead_end_endpoints = false;
    pelko::maze::MazeEndpointHint start;
    start.node_name = "Start";
    start.cell = Vector2(3, 3);
    pelko::maze::MazeEndpointHints hints{start};
    // There is a hint for the start and none for the exit, which therefore has to be placed from
    // the start: opposite corners of the 4 × 4 grid.
    m.select_endpoints(no_dead_ends, &hints);
    EXPECT_EQ(m.start_endpoint_cell, (MazeCell{3, 3}));
    EXPECT_EQ(m.exit_cell, (MazeCell{0, 0}));
}

TEST_F(MazeGameFixture, OverAnEmptyRootTheBoardSitsWhereTheLayoutSays) {
    MazeGame* g = bare();
    auto* board = dynamic_cast<engine::Control*>(g->find_child("MazeBoard"));
    ASSERT_TRUE(board);
    // The side is the smaller of 1280 - 32 and 720 - 126, so 594; the left edge is (1280 - 594) /
    // 2 = 343.
    EXPECT_EQ(board->get_global_rect(), engine::Rect2(343, 92, 594, 594));
    const auto& m = g->trace().metrics();
    EXPECT_NEAR(m.maze_side, 540.54, 1e-9);
    // 540.54 / 4, as a level 0 maze has four cells a side.
    EXPECT_NEAR(m.cell_size, 135.135, 1e-9);
    ASSERT_TRUE(bar_of(*g));
    EXPECT_FALSE(bar_of(*g)->is_visible());
    // The bar is hidden but already holds the round time of level 0.
    EXPECT_NEAR(bar_of(*g)->time_limit, 43.6, 1e-9);
    EXPECT_EQ(g->status_text(), "Commence au point rouge, puis relie le point vert");
    EXPECT_EQ(button_of(*g, "NextButton")->get_text(), "Encore");
    EXPECT_EQ(button_of(*g, "MenuButton")->get_text(), "Menu");
    EXPECT_FALSE(button_of(*g, "ValidateButton")->is_visible());
}

TEST_F(MazeGameFixture, LeftUntouchedOnlyTheStartHintIsDrawnAgainAndATraceStillsIt) {
    MazeGame* g = scene();
    ASSERT_TRUE(g);
    auto* board = dynamic_cast<engine::Control*>(g->find_child("MazeBoard"));
    ASSERT_TRUE(board);
    const engine::Rect2 r = board->get_global_rect();
    const auto& m = g->trace().metrics();
    const IdleDamage idle = idle_damage(gui, 3, 30);
    // Redrawing the whole screen for a pulsing hand would waste power on an idle screen, so the
    // damage must stay partial.
    EXPECT_FALSE(idle.full);
    // The hint pulses at its own pace, below the display's.
    EXPECT_GE(idle.changed_frames, int(30 * pelko::ui::FramePace::HINT_RATE / 60.0) - 1);
    // One frame of slack either way, because the measured stretch can begin at any point of the
    // pulse.
    EXPECT_LE(idle.changed_frames, int(30 * pelko::ui::FramePace::HINT_RATE / 60.0) + 1);
    EXPECT_TRUE(
        holds(idle.rect, board_to_screen(*g, m.cell_center(g->maze().start_endpoint_cell))));
    // The start lies in the redrawn area and the exit does not, which shows that the damage
    // follows the hand and not the board.
    EXPECT_FALSE(holds(idle.rect, board_to_screen(*g, m.cell_center(g->maze().exit_cell))));
    EXPECT_LT(double(idle.rect.width) * idle.rect.height, 0.2 * r.size.x * r.size.y);
    // A finger on the start hides the hint; the held trace then draws nothing more.
    gui.touch(0, board_to_screen(*g, m.cell_center(g->maze().start_endpoint_cell)), true);
    const IdleDamage held = idle_damage(gui, 3, 30);
    EXPECT_EQ(held.changed_frames, 0);
}

TEST_F(MazeGameFixture, ASolvedMazeBurnsBurstsAndDealsTheNextAtTheNextLevel) {
    MazeGame* g = scene();
    ASSERT_TRUE(g);
    trace_solution(*g);
    EXPECT_EQ(g->status_text(), "Bravo !");
    EXPECT_TRUE(g->trace().status_key().empty());
    // Level and points change as soon as the trace is accepted; the maze on the board stays the
    // old one until the burst and the wait are over.
    EXPECT_EQ(g->level(), 1);
    EXPECT_EQ(maze_points(), 2);
    EXPECT_TRUE(g->trace_burning());
    EXPECT_TRUE(button_of(*g, "NextButton")->is_disabled());
    seconds(0.5);
    EXPECT_GT(g->burn_progress(), 0.0);
    EXPECT_LT(g->burn_progress(), 1.0);
    // 1.05 s in all: the fuse ended at 0.92 s and the burst lasts until 1.34 s.
    seconds(0.55);
    EXPECT_GT(g->boom_alpha(), 0.0);
    EXPECT_EQ(g->mazes_started(), 1);
    // 1.75 s in all, just past the 1.69 s at which the next maze is dealt.
    seconds(0.7);  // 0.92 s of fuse, 0.42 s of burst, 0.35 s of wait
    EXPECT_EQ(g->mazes_started(), 2);
    EXPECT_EQ(g->maze().level, 1);
    EXPECT_FALSE(button_of(*g, "NextButton")->is_disabled());
    EXPECT_EQ(g->boom_alpha(), 0.0);
    EXPECT_EQ(maze_points(), 2);
}

TEST_F(MazeGameFixture, ATimeOutAtLevelThreeThenASuccessKeepsLevelThreeAndSavesMinusOne) {
    MazeGame* g = bare();
    MazeGameProbe::set_level_and_restart(*g, 3);
    ASSERT_EQ(g->maze().level, 3);
    // One tick far beyond the 96.4 s of level 3 forces the time-out without running frames.
    bar_of(*g)->tick(1000.0);
    EXPECT_EQ(g->level(), 2);
    EXPECT_EQ(g->status_text(), "Continue tranquillement");
    trace_solution(*g);
    EXPECT_EQ(g->level(), 3);
    // A plain success gives 2, so the time-out has weighed on the total, and the saved score may
    // go below zero.
    EXPECT_EQ(maze_points(), -1);
    seconds(2.0);
    EXPECT_EQ(g->maze().level, 3);
}

TEST_F(MazeGameFixture, TheNextButtonSavesNothingAndATimeOutNeverComesWithTheTimerOff) {
    MazeGame* g = bare();
    tap_center(*button_of(*g, "NextButton"));
    EXPECT_EQ(g->mazes_started(), 2);
    EXPECT_EQ(g->level(), 0);
    EXPECT_EQ(maze_points(), 0);

    auto off = std::make_unique<MazeGame>();
    // The property is set before the node enters the tree, so the screen starts with it.
    off->set_value("score_bar_enabled", false);
    // Taken before the move below, which leaves the unique_ptr empty; from then on the tree owns
    // the screen.
    MazeGame* quiet = off.get();
    // The first screen leaves the root so that touches reach the second one alone.
    gui.tree.get_root()->remove_child(g);
    gui.tree.get_root()->add_child(std::move(off));
    frames(2);
    MazeGameProbe::set_level_and_restart(*quiet, 2);
    bar_of(*quiet)->tick(1000.0);
    EXPECT_EQ(quiet->level(), 2);
    trace_solution(*quiet);
    EXPECT_EQ(quiet->level(), 3);
    // Without the timer a success still raises the level but saves no points.
    EXPECT_EQ(maze_points(), 0);
}

TEST_F(MazeGameFixture, ALanguageChangeRelabelsAKeyedStatusButNotAnErrorLine) {
    // Added ahead of the screen, so the language service is already in the tree when the screen
    // starts.
    auto* loc = gui.add<pelko::PelkoLocalization>();
    MazeGame* g = bare();
    ASSERT_EQ(g->status_text(), "Commence au point rouge, puis relie le point vert");
    auto* label = dynamic_cast<engine::Label*>(g->find_child("StatusLabel"));
    loc->set_locale("sq");
    EXPECT_NE(label->get_text(), "Commence au point rouge, puis relie le point vert");
    EXPECT_EQ(button_of(*g, "NextButton")->get_text(), loc->text("common.next"));
    const auto& m = g->trace().metrics();
    const MazeCell wall = walled_neighbour(g->maze());
    // Without a closed wall next to the start the drag below could not cause an error.
    ASSERT_FALSE(wall == g->maze().start_endpoint_cell);
    gui.touch(0, board_to_screen(*g, m.cell_center(g->maze().start_endpoint_cell)), true);
    gui.drag(0, board_to_screen(*g, m.cell_center(wall)));
    const std::string error = label->get_text();
    ASSERT_TRUE(g->trace().trace_restart_required());
    // The error was stored as finished text, not as a key, so there is nothing to translate again
    // and the line must stay as it was.
    loc->set_locale("fr");
    EXPECT_EQ(label->get_text(), error);
}

TEST_F(MazeGameFixture, TheNextButtonDuringTheWaitGivesOneMazeNotTwo) {
    MazeGame* g = bare();
    trace_solution(*g);
    // 1.4 s falls between the end of the burst at 1.34 s and the automatic deal at 1.69 s.
    seconds(1.4);  // fuse and burst done, the wait runs
    ASSERT_FALSE(g->trace_burning());
    ASSERT_EQ(g->mazes_started(), 1);
    tap_center(*button_of(*g, "NextButton"));
    EXPECT_EQ(g->mazes_started(), 2);
    // Goes past the moment of the automatic deal. The button must have cancelled it, otherwise the
    // count would be 3.
    seconds(1.0);
    EXPECT_EQ(g->mazes_started(), 2);
}

TEST_F(MazeGameFixture, WithoutAutoAdvanceASolvedMazeTracedAgainCountsOnce) {
    auto owned = std::make_unique<MazeGame>();
    owned->set_value("auto_advance_after_success", false);
    MazeGame* g = owned.get();
    gui.tree.get_root()->add_child(std::move(owned));
    frames(2);
    trace_solution(*g);
    seconds(2.0);
    ASSERT_EQ(g->level(), 1);
    ASSERT_EQ(maze_points(), 2);
    // The solved maze is still on the board and accepts a second trace, which is praised again but
    // must not raise the level or the points.
    trace_solution(*g);
    EXPECT_EQ(g->status_text(), "Bravo !");
    EXPECT_TRUE(g->trace().trace_validated());
    seconds(2.0);
    EXPECT_EQ(g->level(), 1);
    EXPECT_EQ(maze_points(), 2);
    EXPECT_EQ(g->mazes_started(), 1);
}

TEST_F(MazeGameFixture, AResizeDuringATraceKeepsItOnTheMaze) {
    MazeGame* g = bare();
    const auto path = g->maze().solution();
    ASSERT_GE(path.size(), 3u);
    // A copy on purpose: it holds the cell centres from before the resize and has to be read again
    // afterwards.
    auto m = g->trace().metrics();
    gui.touch(0, board_to_screen(*g, m.cell_center(path[0])), true);
    gui.drag(0, board_to_screen(*g, m.cell_center(path[1])));
    gui.touch(0, board_to_screen(*g, m.cell_center(path[1])), false);
    gui.viewport.set_size({800, 1280});
    frames(2);
    m = g->trace().metrics();
    // The board grows from 594 to 768 px, so the stored points must be scaled with it; otherwise
    // the trace would end away from its cell.
    EXPECT_NEAR(g->trace().drawn_points().back().distance_to(m.cell_center(path[1])), 0.0, 1e-6);
    gui.touch(0, board_to_screen(*g, m.cell_center(path[1])), true);
    gui.drag(0, board_to_screen(*g, m.cell_center(path[2])));
    EXPECT_FALSE(g->trace().trace_restart_required()) << g->status_text();
    // One point for each of the three cells: the new touch continued the old trace instead of
    // starting another.
    EXPECT_EQ(g->trace().drawn_points().size(), 3u);
}

TEST_F(MazeGameFixture, TheBurstShakesTheDrawingAndAResizeLeavesTheNodesInPlace) {
    MazeGame* g = bare();
    trace_solution(*g);
    seconds(1.0);  // into the burst
    ASSERT_GT(g->boom_alpha(), 0.0);
    gui.viewport.set_size({1024, 768});
    frames(1);
    // The shake may move what is drawn, never the nodes. If it moved the nodes, a layout during
    // the burst could leave them off their places.
    EXPECT_EQ(g->get_global_rect(), engine::Rect2(0, 0, 1024, 768));
    auto* board = dynamic_cast<engine::Control*>(g->find_child("MazeBoard"));
    // Here the height decides: min(992, 642) gives a side of 642 and a left edge of 191.
    const double side = std::max(180.0, std::min(1024.0 - 32, 768.0 - 126));
    EXPECT_EQ(board->get_global_rect(),
              engine::Rect2(std::floor((1024 - side) / 2), 92, side, side));
    seconds(0.5);
    // Compared exactly, since a small remaining offset would leave the drawing displaced after the
    // burst.
    EXPECT_EQ(g->shake_offset(), Vector2());
}

TEST_F(MazeGameFixture, FromTheHomeCardThroughLoadingToBravoAndTwoPointsSaved) {
    pelko::create_pelko_services(gui.tree);
    gui.viewport.set_size({1280, 720});
    gui.tree.change_scene_to_file(pelko::scene_paths::TITLE_SCREEN);
    frames(3);
    auto* home = dynamic_cast<pelko::TitleScreen*>(gui.tree.get_current_scene());
    ASSERT_TRUE(home);
    auto* card = dynamic_cast<engine::Control*>(home->find_child("BtnMaze"));
    ASSERT_TRUE(card);
    tap_center(*card);
    // The maze loads in the background, so the wait is for the scene itself and not for a fixed
    // number of frames.
    ASSERT_TRUE(frames_until(
        [&] { return dynamic_cast<MazeGame*>(gui.tree.get_current_scene()) != nullptr; }));
    // Looked up again from the tree; home and card belong to the scene that was replaced and must
    // not be used from here on.
    auto* g = dynamic_cast<MazeGame*>(gui.tree.get_current_scene());
    frames(2);
    // The gain is measured from here, so the test does not rely on the score being zero once the
    // real services run.
    const int64_t before = maze_points();
    trace_solution(*g);
    EXPECT_EQ(g->status_text(), "Bravo !");
    EXPECT_TRUE(g->trace_burning());
    seconds(1.0);
    EXPECT_GT(g->boom_alpha(), 0.0);
    seconds(0.8);
    EXPECT_EQ(g->maze().level, 1);
    EXPECT_EQ(maze_points() - before, 2);
    EXPECT_TRUE(engine::files().exists("user://savegame.json"));
}

}  // namespace
