/*
 * Turns a group's movement, depth and zone into a heading, a start point and a draw layer. The
 * heading comes first, because a horizontal start needs its sign to choose the side. Random values
 * are drawn from the caller's generator, so adding or reordering draws changes the sequence a
 * given seed produces. Texts that match no known name fall to a default branch.
 */
#include "game/minigames/aquarium/aquarium_spawn_geometry.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "game/minigames/aquarium/aquarium_profile.h"

namespace pelko::aquarium {
namespace {

// For a zone from x 100 to 180, insets of 50 give 150 and 130; swapping them draws between 130 and
// 150.
double uniform(engine::Random& rng, double a, double b) {
    // A zone narrower than the insets keeps its draw inside the bounds given, either way.
    return rng.randf_range(std::min(a, b), std::max(a, b));
}

}  // namespace

engine::Vector2 initial_direction_for_movement(std::string_view movement_text,
                                               engine::Random& rng) {
    std::string movement = engine::trim(movement_text);
    if (movement == "vertical_pop" || movement == "special_event") return {0.0, -1.0};
    double x = rng.randf() < 0.5 ? -1.0 : 1.0;
    // Normalizing keeps the length at 1 whatever the tilt, which reaches about 19 degrees at 0.35.
    if (movement == "float") return engine::Vector2(x, rng.randf_range(-0.35, 0.35)).normalized();
    return {x, 0.0};
}

engine::Vector2 spawn_position_for_movement(std::string_view movement_text, std::string_view depth,
                                            engine::Vector2 direction, const engine::Rect2& area,
                                            std::string_view zone_id, engine::Random& rng,
                                            const AquariumZones::MarkerLookup& markers) {
    std::string movement = engine::trim(movement_text);
    engine::Rect2 z = AquariumZones::zone_rect(zone_id, area, markers);
    // Only x comes from the zone; the height is taken from the whole play area, so the group rises
    // from below its bottom edge even when the zone lies high up.
    if (movement == "vertical_pop" || movement == "special_event") {
        return {uniform(rng, z.position.x + POP_SPAWN_INSET, z.end().x - POP_SPAWN_INSET),
                area.end().y + POP_SPAWN_BELOW};
    }
    if (movement == "horizontal") {
        // A group heading right starts beyond the left edge and one heading left beyond the right
        // edge, so it swims into view. The zone decides only the height.
        double x = direction.x > 0.0 ? area.position.x - HORIZONTAL_SPAWN_OUTSIDE
                                     : area.end().x + HORIZONTAL_SPAWN_OUTSIDE;
        return {x, random_y_for_depth(z, depth, rng)};
    }
    // The remaining movements, "float" among them, start inside the zone itself.
    return {uniform(rng, z.position.x, z.end().x), random_y_for_depth(z, depth, rng)};
}

double random_y_for_depth(const engine::Rect2& r, std::string_view depth_text,
                          engine::Random& rng) {
    std::string depth = engine::trim(depth_text);
    // Fractions of the rectangle's height from its top, with the middle band as the default. For
    // "surface" in a rectangle at y 100 and 200 high, the draw lies between 124 and 164.
    double a = 0.30, b = 0.72;
    if (depth == "surface")
        a = 0.12, b = 0.32;
    else if (depth == "bottom")
        a = 0.76, b = 0.96;
    else if (depth == "back")
        a = 0.20, b = 0.70;
    return uniform(rng, r.position.y + a * r.size.y, r.position.y + b * r.size.y);
}

int z_index_for_profile(std::string_view depth, const engine::Dictionary& profile) {
    std::string layer = profile_string(profile, "z_layer");
    if (layer == "back_large") return -20;
    if (layer == "special") return -16;
    if (layer == "middle") return 8;
    if (layer == "bottom") return 18;
    // A blank or unknown layer name leaves the choice to the depth.
    return z_index_for_depth(depth);
}

int z_index_for_depth(std::string_view depth_text) {
    std::string depth = engine::trim(depth_text);
    if (depth == "back") return -20;
    if (depth == "surface") return 12;
    if (depth == "bottom") return 18;
    // Blank and unknown depths share the value of the "middle" layer.
    return 8;
}

}  // namespace pelko::aquarium
