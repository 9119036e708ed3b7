#include <gtest/gtest.h>

#include "game/minigames/puzzle/puzzle_round_flow.h"

using namespace pelko::puzzle;

TEST(PuzzleRoundFlow, RequestsPendingAndCooldown) {
    PuzzleRoundFlow flow;
    ASSERT_TRUE(flow.request_new_puzzle(true));
    EXPECT_EQ(flow.puzzle_round_serial, 1);
    EXPECT_FALSE(flow.next_button_enabled);
    // Pending: refused even when forced.
    EXPECT_FALSE(flow.request_new_puzzle(true));
    EXPECT_FALSE(flow.request_new_puzzle());
    EXPECT_EQ(flow.puzzle_round_serial, 1);
    // Not shown any more: the start does not run.
    EXPECT_FALSE(flow.take_pending_start(false));
    ASSERT_TRUE(flow.take_pending_start(true));
    EXPECT_FALSE(flow.take_pending_start(true));
    int64_t cooldown = flow.start_restart_cooldown();
    EXPECT_EQ(cooldown, 1);
    EXPECT_TRUE(flow.restart_cooldown_active);
    EXPECT_FALSE(flow.request_new_puzzle());  // within 0.18 s
    // A newer cooldown makes the older wait end without effect.
    ASSERT_TRUE(flow.request_new_puzzle(true));
    ASSERT_TRUE(flow.take_pending_start(true));
    int64_t newer = flow.start_restart_cooldown();
    flow.on_cooldown_elapsed(cooldown, true);
    EXPECT_TRUE(flow.restart_cooldown_active);
    EXPECT_FALSE(flow.next_button_enabled);
    flow.on_cooldown_elapsed(newer, true);
    EXPECT_FALSE(flow.restart_cooldown_active);
    EXPECT_TRUE(flow.next_button_enabled);
    EXPECT_TRUE(flow.request_new_puzzle());
    EXPECT_EQ(flow.puzzle_round_serial, 3);
}

TEST(PuzzleRoundFlow, NoCooldownEnablesAtOnce) {
    PuzzleRoundFlow flow({0.0, false, 0.86});
    flow.request_new_puzzle(true);
    flow.take_pending_start(true);
    EXPECT_EQ(flow.start_restart_cooldown(), 0);
    EXPECT_TRUE(flow.next_button_enabled);
    EXPECT_FALSE(flow.restart_cooldown_active);
    EXPECT_TRUE(flow.request_new_puzzle());
}

TEST(PuzzleRoundFlow, AutomaticAdvance) {
    PuzzleRoundFlow off;
    EXPECT_EQ(off.schedule_auto_advance(), 0);

    PuzzleRoundFlow flow({0.18, true, 0.01});
    EXPECT_DOUBLE_EQ(flow.auto_advance_wait(), 0.05);
    flow.request_new_puzzle(true);
    flow.take_pending_start(true);
    int64_t cd = flow.start_restart_cooldown();
    flow.on_cooldown_elapsed(cd, true);
    int64_t serial = flow.schedule_auto_advance();
    EXPECT_EQ(serial, 1);
    EXPECT_FALSE(flow.next_button_enabled);
    // The child changed the grid during the wait: no new round, the button comes back.
    EXPECT_FALSE(flow.on_auto_advance_elapsed(serial, true, false));
    EXPECT_TRUE(flow.next_button_enabled);
    // Still solved: a forced request follows, even during a cooldown.
    flow.start_restart_cooldown();
    EXPECT_TRUE(flow.on_auto_advance_elapsed(serial, true, true));
    EXPECT_EQ(flow.puzzle_round_serial, 2);
    // An advance of an older round, or after leaving, does nothing.
    flow.take_pending_start(true);
    EXPECT_FALSE(flow.on_auto_advance_elapsed(serial, true, true));
    EXPECT_FALSE(flow.on_auto_advance_elapsed(2, false, true));
    EXPECT_EQ(flow.puzzle_round_serial, 2);
}

TEST(PuzzleRoundFlow, GridStepChanges) {
    PuzzleRoundFlow flow;
    EXPECT_FALSE(flow.change_grid_step(-1, 7));  // "-" at 2 x 2 does nothing
    EXPECT_TRUE(flow.change_grid_step(+1, 7));
    EXPECT_EQ(flow.selected_grid_step, 1);
    for (int i = 0; i < 10; ++i) flow.change_grid_step(+1, 7);
    EXPECT_EQ(flow.selected_grid_step, 7);
    EXPECT_FALSE(flow.change_grid_step(+1, 7));
    EXPECT_TRUE(flow.change_grid_step(+1, 4));  // a lower mobile limit pulls it back
    EXPECT_EQ(flow.selected_grid_step, 4);
}
