#pragma once

#include <optional>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/variant.h"

namespace pelko::find_animal {

/// What the screen reads of its target card control.
struct TargetCardGeometry {
    engine::Rect2 global_rect;  ///< the card's global rectangle
    double anchor_top = 0.0;    ///< its top anchor (1 = bottom edge)
    double offset_top = 0.0;    ///< its top offset from that anchor
};

/// Top edge of the target card; `card` is empty when the node is absent or not a control.
double target_card_top_y(engine::Vector2 viewport, const std::optional<TargetCardGeometry>& card);

/// Look of one crowd spot: mirroring, tint, tilt and the picture's lift.
struct CrowdSpotStyle {
    bool mirrored = false;      ///< picture flipped horizontally
    engine::Color tint;         ///< picture modulation
    double tilt_degrees = 0.0;  ///< rotation of the picture
    double raise = 0.0;         ///< pixels the picture is lifted
};

/// Style of a spot at a depth (0 top .. 1 bottom); higher animals look dimmer.
CrowdSpotStyle crowd_spot_style(double depth, bool target, bool scene_point_locked,
                                engine::Random& rng);

/// Whether an animal's picture faces right (record first, then the default).
bool source_faces_right_for_entry(const engine::Dictionary& entry, bool default_faces_right);

/// Mirroring that makes a picture face a horizontal velocity; empty when |v| < 0.01.
std::optional<bool> mirrored_for_velocity(double velocity_x, bool faces_right);

}  // namespace pelko::find_animal
