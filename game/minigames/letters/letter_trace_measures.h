#pragma once
// Sizes that follow the tracing control's size, and lengths and distances along a letter's
// guide path, in control pixels.
#include <vector>

#include "engine/core/math.h"
#include "game/minigames/letters/letter_geometry.h"

namespace pelko::letters {

struct TraceSizes {
    static constexpr double GUIDE_HIT_RADIUS_MULTIPLIER = 1.36;
    static constexpr double FREE_FILL_TARGET_RADIUS_MULTIPLIER = 0.36;
    static constexpr double FREE_FILL_BRUSH_RADIUS_MULTIPLIER = 0.7;

    engine::Vector2 size;
    bool guided = true;

    double guide_bubble_radius() const;
    double guide_hit_radius() const;
    double trace_wrong_radius() const;
    double validation_radius() const;
    double cell_size() const;
    double target_radius() const;
    double brush_radius() const;
    double free_fill_zone() const;
    double trace_width() const;
};

/// Distance from `p` to the guide segment a-b; a near-zero segment counts as its start.
double guide_segment_distance(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b);
/// The path's length; a one-point stroke (a dot) counts as 0.6 trace widths.
double guide_total_length(const LetterGuide& guide, double trace_width);
/// The point `f` (0..1) of the way along the path; the control's centre for an empty path.
engine::Vector2 guide_point_at_fraction(const LetterGuide& guide, double trace_width,
                                        engine::Vector2 size, double f);
/// Shortest distance from `p` to any stroke of the path; infinity for an empty path.
double distance_to_guide_path(const LetterGuide& guide, engine::Vector2 p);

}  // namespace pelko::letters
