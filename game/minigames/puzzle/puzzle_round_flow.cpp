/*
 * A request raises the pending flag, take_pending_start() lowers it once the screen is shown, and
 * start_restart_cooldown() follows the start itself. The two serials let the elapsed handlers drop
 * waits that a newer request or cooldown has replaced.
 */
#include "game/minigames/puzzle/puzzle_round_flow.h"

#include <algorithm>

#include "game/minigames/puzzle/puzzle_grid.h"

namespace pelko::puzzle {

bool PuzzleRoundFlow::request_new_puzzle(bool force) {
    if (restart_request_pending) return false;
    if (!force && restart_cooldown_active) return false;
    ++puzzle_round_serial;
    restart_request_pending = true;
    next_button_enabled = false;
    return true;
}

bool PuzzleRoundFlow::take_pending_start(bool screen_shown) {
    if (!restart_request_pending || !screen_shown) return false;
    restart_request_pending = false;
    return true;
}

int64_t PuzzleRoundFlow::start_restart_cooldown() {
    // The serial grows even when no cooldown follows, so a wait left from an earlier start no
    // longer matches in on_cooldown_elapsed().
    ++restart_cooldown_serial;
    // Written as a negation so that a NaN setting also means no cooldown.
    if (!(settings_.restart_button_cooldown > 0.0)) {
        restart_cooldown_active = false;
        next_button_enabled = true;
        return 0;
    }
    restart_cooldown_active = true;
    next_button_enabled = false;
    return restart_cooldown_serial;
}

void PuzzleRoundFlow::on_cooldown_elapsed(int64_t serial, bool screen_shown) {
    if (serial != restart_cooldown_serial) return;
    restart_cooldown_active = false;
    // While a request is pending the button stays off; the cooldown after that start gives it
    // back.
    if (screen_shown && !restart_request_pending) next_button_enabled = true;
}

int64_t PuzzleRoundFlow::schedule_auto_advance() {
    if (!settings_.auto_advance_after_completion) return 0;
    next_button_enabled = false;
    return puzzle_round_serial;
}

double PuzzleRoundFlow::auto_advance_wait() const {
    return std::max(settings_.auto_advance_delay, 0.05);
}

bool PuzzleRoundFlow::on_auto_advance_elapsed(int64_t round_serial, bool screen_shown,
                                              bool round_solved) {
    if (!screen_shown || round_serial != puzzle_round_serial) return false;
    if (!round_solved) {
        // If a cooldown is still running, its own end enables the button instead.
        if (!restart_cooldown_active) next_button_enabled = true;
        return false;
    }
    return request_new_puzzle(true);
}

bool PuzzleRoundFlow::change_grid_step(int delta, int last_offered) {
    int next = clamp_grid_step(selected_grid_step + delta, last_offered);
    if (next == selected_grid_step) return false;
    selected_grid_step = next;
    return true;
}

}  // namespace pelko::puzzle
