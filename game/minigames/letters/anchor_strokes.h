#pragma once
// The geometry of one letter: strokes in writing order, points in ratios of the tracing
// control (x right, y down). A one-point stroke is a dot.
#include <vector>

#include "engine/core/math.h"

namespace pelko::letters {

using AnchorStroke = std::vector<engine::Vector2>;
using AnchorStrokes = std::vector<AnchorStroke>;

/// One numbered guide point of the guided trace.
struct GuideBubble {
    engine::Vector2 hit_point;  ///< the anchor point in control pixels
    int number = 0;             ///< 1..N over all anchor points in order
    int stroke_index = 0;       ///< position of its stroke among the anchor strokes
    int point_index = 0;        ///< position within its stroke; 0 starts a stroke
};

}  // namespace pelko::letters
