#pragma once
// Where a new group starts, which way it heads and in which draw layer it swims.
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/variant.h"
#include "game/minigames/aquarium/aquarium_zones.h"

namespace pelko::aquarium {

/// Offset of a horizontal start outside the play area (px).
inline constexpr double HORIZONTAL_SPAWN_OUTSIDE = 92.0;
/// Depth below the play area of a rising start (px).
inline constexpr double POP_SPAWN_BELOW = 86.0;
/// Inset from the zone's sides of a rising start (px).
inline constexpr double POP_SPAWN_INSET = 50.0;

/// Up for rising movements, else a side at even odds ("float" tilts a little).
engine::Vector2 initial_direction_for_movement(std::string_view movement, engine::Random& rng);
/// The start point of a group in `area`, within the zone's rectangle.
engine::Vector2 spawn_position_for_movement(std::string_view movement, std::string_view depth,
                                            engine::Vector2 direction, const engine::Rect2& area,
                                            std::string_view zone_id, engine::Random& rng,
                                            const AquariumZones::MarkerLookup& markers = {});
/// A height inside the depth's band of `rect`.
double random_y_for_depth(const engine::Rect2& rect, std::string_view depth, engine::Random& rng);
/// Draw order by the profile's `z_layer`, else by depth.
int z_index_for_profile(std::string_view depth, const engine::Dictionary& profile);
int z_index_for_depth(std::string_view depth);

}  // namespace pelko::aquarium
