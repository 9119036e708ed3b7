/*
 * Works out how large a puzzle picture may be and how many objects its collage holds, using
 * integer arithmetic and no shared state. Profile and piece count give a largest side, which is
 * clamped and then rounded down to a common multiple of columns and rows, so the square divides
 * evenly both ways. The heavy-effects result is not read here but passed in as a flag that caps
 * the object count.
 */
#include "game/minigames/puzzle/puzzle_picture_sizes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/core/math.h"

namespace pelko::puzzle {

int greatest_common_divisor(int a, int b) {
    // Widened first because the absolute value of INT_MIN does not fit in an int.
    int64_t x = std::llabs(int64_t(a)), y = std::llabs(int64_t(b));
    while (y != 0) {
        int64_t t = x % y;
        x = y;
        y = t;
    }
    // Two zero inputs leave x at 0; raising it to 1 keeps the result usable as a divisor.
    return int(std::clamp<int64_t>(x, 1, INT32_MAX));
}

int least_common_multiple(int a, int b) {
    int64_t x = std::max(a, 1), y = std::max(b, 1);
    int64_t l = x / greatest_common_divisor(int(x), int(y)) * y;
    return int(std::clamp<int64_t>(l, 1, INT32_MAX));
}

int dimension_aligned_to_divisor(int value, int divisor) {
    int d = std::max(divisor, 1);
    if (value < d) return d;
    return value / d * d;
}

int effective_puzzle_texture_max_side(const PuzzleSizeSettings& s, bool mobile, int piece_count) {
    if (mobile) return std::max(s.mobile_puzzle_texture_max_side, 128);
    int side = std::max(s.puzzle_texture_max_side, 128);
    if (piece_count >= 25) side = std::min(side, 448);
    return side;
}

int puzzle_scene_texture_side(const PuzzleSizeSettings& s, bool mobile, int columns, int rows) {
    int side =
        effective_puzzle_texture_max_side(s, mobile, std::max(columns, 1) * std::max(rows, 1));
    side = mobile ? engine::clamp_safe(side, 320, 768) : engine::clamp_safe(side, 384, 768);
    // Must follow the clamp, which could break divisibility: outside mobile with default sizes, a
    // 5 by 5 grid goes from 512 to 448, then 445.
    return dimension_aligned_to_divisor(side, least_common_multiple(columns, rows));
}

bool puzzle_heavy_effects_enabled(const PuzzleSizeSettings& s, bool mobile, int piece_count) {
    return mobile || piece_count >= s.heavy_effect_piece_threshold;
}

bool puzzle_mobile_profile_enabled(bool force_tablet, bool mobile_system,
                                   std::string_view os_name) {
    return force_tablet || mobile_system || os_name == "Android" || os_name == "iOS";
}

int object_count_for_theme(std::string_view theme_id, int piece_count, bool heavy_effects) {
    int band = piece_count <= 6 ? 0 : piece_count <= 12 ? 1 : piece_count <= 20 ? 2 : 3;
    int count = 3, cap = 3;
    if (theme_id == "aquarium") {
        constexpr int counts[] = {4, 5, 6, 8};
        count = counts[band];
        cap = 5;
    } else if (theme_id == "fair") {
        constexpr int counts[] = {6, 8, 10, 12};
        count = counts[band];
        cap = 7;
    } else if (theme_id == "magic") {
        constexpr int counts[] = {1, 2, 2, 3};
        count = counts[band];
        cap = 2;
    }
    // The cap only lowers: fair with 20 pieces drops from 10 to 7, while magic with 12 stays at 2.
    return heavy_effects ? std::min(count, cap) : count;
}

}  // namespace pelko::puzzle
