#pragma once
// The looks the bushes and the collectibles build for themselves, in plain-colour primitives.
#include <string_view>

#include "engine/core/math.h"
#include "engine/world3d/nodes/node3d.h"

namespace pelko {

/// Five red berries around `root`'s origin.
void build_berry_look(engine::Node3D& root);
/// The look of a canonical item id (carrot, feather, milk, mushroom, wool, blue flower,
/// acorn), else three leaves of `leaf_color`.
void build_collectible_look(engine::Node3D& root, std::string_view canonical_id,
                            engine::Color leaf_color);

}  // namespace pelko
