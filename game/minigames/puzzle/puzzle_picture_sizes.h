#pragma once
// Whole-number helpers and the size rules of the puzzle picture, so that every piece is a
// whole number of pixels.
#include <string_view>

namespace pelko::puzzle {

/// Euclid on the absolute values; at least 1.
int greatest_common_divisor(int a, int b);
/// Product over the divisor; at least 1 (each side taken as at least 1).
int least_common_multiple(int a, int b);
/// The largest multiple of the divisor (at least 1) not above the value, never below the
/// divisor itself.
int dimension_aligned_to_divisor(int value, int divisor);

/// Size rules that depend on the profile and the grid.
struct PuzzleSizeSettings {
    int puzzle_texture_max_side = 512;         ///< largest side outside the mobile profile (px)
    int mobile_puzzle_texture_max_side = 768;  ///< largest side under the mobile profile (px)
    int heavy_effect_piece_threshold = 20;     ///< pieces from which heavy effects apply
};

/// The largest picture side for the profile and the piece count.
int effective_puzzle_texture_max_side(const PuzzleSizeSettings& s, bool mobile, int piece_count);
/// The square side of composed pictures: clamped, then a multiple of lcm(columns, rows).
int puzzle_scene_texture_side(const PuzzleSizeSettings& s, bool mobile, int columns, int rows);
/// Heavy effects: the mobile profile, or a piece count at or above the threshold.
bool puzzle_heavy_effects_enabled(const PuzzleSizeSettings& s, bool mobile, int piece_count);

/// The mobile puzzle profile: forced, a mobile system, or the system named "Android"/"iOS".
bool puzzle_mobile_profile_enabled(bool force_tablet, bool mobile_system, std::string_view os_name);

/// Objects in a collage for the theme and piece count, capped under heavy effects.
int object_count_for_theme(std::string_view theme_id, int piece_count, bool heavy_effects);

}  // namespace pelko::puzzle
