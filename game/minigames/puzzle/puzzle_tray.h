#pragma once
// Where loose pieces lie: the shuffled slot order and the arrangement of slots in the tray.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace pelko::puzzle {

/// Gap between tray slots (pixels).
inline constexpr double TRAY_GAP = 14.0;
/// Largest piece scale in the tray, as a share of a cell.
inline constexpr double TRAY_MAX_SCALE = 0.78;
/// Piece scale when no arrangement fits, as a share of a cell.
inline constexpr double TRAY_MIN_SCALE = 0.34;
/// Largest jitter as a share of the piece's side.
inline constexpr double TRAY_JITTER_RATIO = 0.18;
/// Smallest largest-jitter (pixels): 0.55 of the gap.
inline constexpr double TRAY_JITTER_MIN = 0.55 * TRAY_GAP;
/// Shuffle attempts before the fallbacks.
inline constexpr int TRAY_SHUFFLE_ATTEMPTS = 8;

/// Number of slots s whose entry equals s.
int fixed_point_count(const std::vector<int>& order);

/// Shuffles `order` (normally 0..n-1) so that it is not the identity and at most
/// max(1, n / 4) slots hold their own piece; falls back to a rotation by one or the
/// half-turn after 8 rejected attempts. Fewer than 2 entries stay as they are.
void shuffle_tray_order(std::vector<int>& order, engine::Random& random);

/// After the rejected attempts: the identity moves its first entry to the end, any other
/// order becomes the half-turn (slot s holds (s + max(1, ceil(n / 2))) mod n).
void tray_order_fallback(std::vector<int>& order);

/// The chosen tray arrangement.
struct TrayLayout {
    int columns = 1;        ///< slots across
    int rows = 1;           ///< slots down
    engine::Vector2 piece;  ///< piece size in the tray (pixels)
};

/// Tries every column count and keeps the largest pieces, then the outline closest to the
/// tray's proportions; one column of 0.34-cell pieces when nothing fits.
TrayLayout tray_layout_for_piece_count(int count, engine::Vector2 cell, engine::Vector2 tray);

/// The largest jitter on one axis for a piece side (pixels).
double tray_max_jitter(double piece_side);

}  // namespace pelko::puzzle
