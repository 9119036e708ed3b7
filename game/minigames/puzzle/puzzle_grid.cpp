/*
 * Bounds step indexes to the size table and computes round time; the offered limit is clamped
 * first, so step 9 against an offer of 12 gives 7.
 */
#include "game/minigames/puzzle/puzzle_grid.h"

#include "engine/core/math.h"

namespace pelko::puzzle {

int clamp_grid_step(int step, int last_offered) {
    int last = engine::clamp_safe(last_offered, 0, LAST_GRID_STEP);
    return engine::clamp_safe(step, 0, last);
}

int max_grid_step_index(bool mobile_profile, int mobile_max_grid_step) {
    if (!mobile_profile) return LAST_GRID_STEP;
    return engine::clamp_safe(mobile_max_grid_step, 0, LAST_GRID_STEP);
}

// With the default rates, 30 pieces give 22 + 30 * 4 = 142 seconds.
double round_time_limit(int piece_count, double base_seconds, double per_piece) {
    return base_seconds + double(piece_count) * per_piece;
}

}  // namespace pelko::puzzle
