#pragma once
// The guards around starting rounds: the pending request, the restart cooldown, the
// optional automatic advance and the selected grid step. The screen owns the timers and the
// end-of-frame deferral; this class decides what each event may do, by serial numbers, so a
// late timer of an older round or cooldown never touches the next button.
#include <cstdint>

namespace pelko::puzzle {

/// Tuning of the round flow (seconds).
struct PuzzleRoundSettings {
    double restart_button_cooldown = 0.18;       ///< next button blocked after a start; <= 0: none
    bool auto_advance_after_completion = false;  ///< start the next round by itself after "Bravo !"
    double auto_advance_delay = 0.86;            ///< wait before that advance (at least 0.05)
};

class PuzzleRoundFlow {
  public:
    explicit PuzzleRoundFlow(PuzzleRoundSettings settings = {}) : settings_(settings) {}

    /// A round request; false (no effect) while one is pending or, unless forced, while the
    /// cooldown runs. On success the serial grows and the next button is disabled.
    bool request_new_puzzle(bool force = false);
    /// At the end of the frame: true when a pending start should run now (and clears it).
    bool take_pending_start(bool screen_shown);
    /// After every start: begins the cooldown and returns its serial, or 0 when there is
    /// no cooldown (the next button is then enabled at once).
    int64_t start_restart_cooldown();
    /// The cooldown's wait ended.
    void on_cooldown_elapsed(int64_t serial, bool screen_shown);

    /// The round was solved: returns the round serial to wait for with auto_advance_wait(),
    /// or 0 when the automatic advance is off.
    int64_t schedule_auto_advance();
    /// Seconds to wait before the automatic advance.
    double auto_advance_wait() const;
    /// The automatic advance's wait ended; true when it made a forced round request.
    bool on_auto_advance_elapsed(int64_t round_serial, bool screen_shown, bool round_solved);

    /// Moves the selected step by delta within 0..last_offered; true when it changed.
    bool change_grid_step(int delta, int last_offered);

    int selected_grid_step = 0;            ///< index into GRID_STEPS
    bool restart_request_pending = false;  ///< a start waits for the end of the frame
    bool restart_cooldown_active = false;  ///< the next button is held back
    int64_t restart_cooldown_serial = 0;   ///< run number of the latest cooldown
    int64_t puzzle_round_serial = 0;       ///< run number of the latest round request
    bool next_button_enabled = true;       ///< what the screen shows

  private:
    PuzzleRoundSettings settings_;
};

}  // namespace pelko::puzzle
