/*
 * Slot orders are drawn at random, tested, and replaced by a fixed rotation if the draws keep
 * failing; the layout search scores each column count that leaves usable room.
 */
#include "game/minigames/puzzle/puzzle_tray.h"

#include <algorithm>
#include <cmath>

namespace pelko::puzzle {

namespace {

bool is_identity(const std::vector<int>& order) {
    for (size_t s = 0; s < order.size(); ++s)
        if (order[s] != int(s)) return false;
    return true;
}

}  // namespace

int fixed_point_count(const std::vector<int>& order) {
    int count = 0;
    for (size_t s = 0; s < order.size(); ++s)
        if (order[s] == int(s)) ++count;
    return count;
}

void shuffle_tray_order(std::vector<int>& order, engine::Random& random) {
    const int n = int(order.size());
    if (n < 2) return;
    // With 9 pieces up to 2 may keep their own slot; with fewer than 8 the limit is 1.
    const int limit = std::max(1, n / 4);
    for (int attempt = 0; attempt < TRAY_SHUFFLE_ATTEMPTS; ++attempt) {
        random.shuffle(order);
        if (!is_identity(order) && fixed_point_count(order) <= limit) return;
    }
    tray_order_fallback(order);
}

void tray_order_fallback(std::vector<int>& order) {
    const int n = int(order.size());
    if (n < 2) return;
    if (is_identity(order)) {
        std::rotate(order.begin(), order.begin() + 1, order.end());
        return;
    }
    // Five pieces give k = 3 and the order 3, 4, 0, 1, 2. Since 0 < k < n, no slot holds its own
    // piece.
    const int k = std::max(1, (n + 1) / 2);
    for (int s = 0; s < n; ++s) order[size_t(s)] = (s + k) % n;
}

TrayLayout tray_layout_for_piece_count(int count, engine::Vector2 cell, engine::Vector2 tray) {
    const double g = TRAY_GAP;
    const int n = std::max(count, 1);
    const double w = cell.x, h = cell.y;
    const double tray_ratio = tray.x / std::max(tray.y, 1.0);
    bool found = false;
    double best_score = 0.0;
    TrayLayout best;
    for (int c = 1; c <= n; ++c) {
        // Rounds up: 7 pieces in 3 columns need 3 rows.
        int r = (n + c - 1) / c;
        double avail_w = tray.x - g * (c - 1);
        double avail_h = tray.y - g * (r - 1);
        if (avail_w <= 1.0 || avail_h <= 1.0) continue;
        double s = std::min(
            {TRAY_MAX_SCALE, (avail_w / c) / std::max(w, 1.0), (avail_h / r) / std::max(h, 1.0)});
        double pw = w * s, ph = h * s;
        double used_w = c * pw + g * (c - 1);
        double used_h = r * ph + g * (r - 1);
        // Area in square pixels counts for the piece; each unit of difference between the
        // outline's ratio and the tray's costs 18.
        double score = pw * ph - 18.0 * std::abs(used_w / std::max(used_h, 1.0) - tray_ratio);
        if (!found || score > best_score) {
            found = true;
            best_score = score;
            best = {c, r, {pw, ph}};
        }
    }
    if (!found) return {1, n, {w * TRAY_MIN_SCALE, h * TRAY_MIN_SCALE}};
    return best;
}

double tray_max_jitter(double piece_side) {
    return std::max(TRAY_JITTER_MIN, TRAY_JITTER_RATIO * piece_side);
}

}  // namespace pelko::puzzle
