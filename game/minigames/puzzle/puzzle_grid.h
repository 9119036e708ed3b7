#pragma once
// The eight grid sizes the child chooses from, and the cell numbering shared by the board,
// the pieces and the composer.
#include <array>

namespace pelko::puzzle {

/// One selectable grid size.
struct GridStep {
    int columns;  ///< cells across
    int rows;     ///< cells down
    int pieces() const { return columns * rows; }
    /// Pieces the tray shuffle may leave in their own slot: max(1, pieces / 4).
    int fixed_point_limit() const { return pieces() / 4 > 1 ? pieces() / 4 : 1; }
};

/// 2x2 .. 6x5, from 4 to 30 pieces.
inline constexpr std::array<GridStep, 8> GRID_STEPS = {{
    {2, 2},
    {3, 2},
    {3, 3},
    {4, 3},
    {4, 4},
    {5, 4},
    {5, 5},
    {6, 5},
}};

/// Index of the last step.
inline constexpr int LAST_GRID_STEP = int(GRID_STEPS.size()) - 1;

/// The step index clamped to 0..last_offered (itself clamped to the table).
int clamp_grid_step(int step, int last_offered);

/// The last step offered: `mobile_max_grid_step` clamped to the table under the mobile
/// profile, otherwise the last step.
int max_grid_step_index(bool mobile_profile, int mobile_max_grid_step);

/// Round time limit (seconds) of the optional timing for a piece count.
double round_time_limit(int piece_count, double base_seconds = 22.0, double per_piece = 4.0);

}  // namespace pelko::puzzle
