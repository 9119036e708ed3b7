/*
 * Small stateless helpers that turn the target card's geometry, an animal's depth and record, and
 * its velocity into values for drawing a crowd spot.
 */
#include "game/minigames/find_animal/crowd_spot_style.h"

#include <cmath>

#include "game/minigames/find_animal/crowd_layout.h"

namespace pelko::find_animal {

double target_card_top_y(engine::Vector2 viewport, const std::optional<TargetCardGeometry>& card) {
    const double height = CrowdLayout::effective_viewport(viewport).y;
    if (card) {
        const double top = card->global_rect.position.y;
        // The rectangle counts only with a real height and a top between 80 and the viewport
        // height.
        if (card->global_rect.size.y > 1.0 && top > 80.0 && top < height) return top;
        // A card anchored to the bottom edge before its first layout has no rectangle yet.
        if (card->anchor_top >= 0.99) return height + card->offset_top;
    }
    return CrowdLayout::default_target_card_top_y(viewport);
}

CrowdSpotStyle crowd_spot_style(double depth, bool target, bool scene_point_locked,
                                engine::Random& rng) {
    CrowdSpotStyle s;
    // Drawn before the target branch, so a target uses one random number and any other animal two.
    s.mirrored = rng.randf() < 0.5;
    if (target) {
        s.tint = engine::Color(1.0, 1.0, 0.96, 1.0);
        s.raise = scene_point_locked ? 0.0 : 9.0;
        return s;
    }
    // Depth 0.5 gives 0.87, hence a tint of about 0.83, 0.87, 0.78; depths outside 0..1 are
    // clamped.
    const double a = std::lerp(0.76, 0.98, crowd_clamp(depth, 0.0, 1.0));
    s.tint = engine::Color(0.95 * a, a, 0.9 * a, 0.96);
    s.tilt_degrees = rng.randf_range(-5.0, 5.0);
    return s;
}

bool source_faces_right_for_entry(const engine::Dictionary& entry, bool default_faces_right) {
    if (entry.get("source_faces_right_explicit").as_bool(false))
        return entry.get("source_faces_right").as_bool(default_faces_right);
    return default_faces_right;
}

std::optional<bool> mirrored_for_velocity(double velocity_x, bool faces_right) {
    // Written as a negated comparison so that a NaN velocity also returns empty.
    if (!(std::fabs(velocity_x) >= 0.01)) return std::nullopt;
    return faces_right ? velocity_x < 0.0 : velocity_x > 0.0;
}

}  // namespace pelko::find_animal
