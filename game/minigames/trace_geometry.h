#pragma once
// Point-to-segment distance shared by the finger-tracing games.
#include <algorithm>

#include "engine/core/math.h"

namespace pelko {

/// Distance from `p` to the nearest point of the segment a–b; to `a` when the segment's
/// squared length is at most `degenerate_length_squared`.
inline double distance_to_segment(engine::Vector2 p, engine::Vector2 a, engine::Vector2 b,
                                  double degenerate_length_squared = 1e-12) {
    engine::Vector2 ab = b - a;
    double len2 = ab.length_squared();
    if (len2 <= degenerate_length_squared) return p.distance_to(a);
    double t = std::clamp((p - a).dot(ab) / len2, 0.0, 1.0);
    return p.distance_to(a + ab * t);
}

}  // namespace pelko
