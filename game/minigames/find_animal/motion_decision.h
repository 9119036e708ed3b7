#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace pelko::find_animal {

/// Motion chosen for one animal of a crowd build.
struct MotionDecision {
    std::string motion_kind;                         ///< "route", "static" or "free"
    std::string route_group;                         ///< "primary", "secondary" or empty
    std::optional<engine::Vector2> static_position;  ///< assigned static-spot marker, if any
};

/// What the scene offers one habitat lane.
struct HabitatMotionOffer {
    std::vector<engine::Vector2> static_markers;  ///< static-spot markers of the habitat
    int64_t scene_route_count = 0;                ///< routes authored in the scene for it
    int64_t secondary_route_count = 0;            ///< its secondary routes (with fallbacks)
};

/// What the scene offers the motion choice (filled from the route and marker collection).
struct CrowdMotionScene {
    bool scene_placed = false;            ///< scene spawn points control the positions
    int64_t route_count = 0;              ///< all routes, default ones included
    int64_t primary_route_count = 0;      ///< routes flagged primary
    HabitatMotionOffer sky, land, water;  ///< per habitat

    /// Offer of a habitat; any unknown habitat reads the land lane.
    const HabitatMotionOffer& offer(std::string_view habitat) const;
};

/// Counters of one crowd build, shared by all its decisions.
struct RouteDistribution {
    int64_t static_spot_count = 0;      ///< animals sent to static spots so far
    int64_t secondary_route_count = 0;  ///< animals sent to secondary routes so far
    /// Markers not yet assigned, per habitat (sky, land, water), in random order.
    std::array<std::vector<engine::Vector2>, 3> static_positions_by_habitat;
};

/// Tuning of the motion choice.
struct MotionKindSettings {
    double target_static_chance = 0.3;          ///< chance of a static spot for the target
    double static_spot_ratio = 0.12;            ///< chance of a static spot for another animal
    double route_motion_ratio = 0.88;           ///< chance of a route in automatic mode
    bool primary_route_takes_remainder = true;  ///< allows the primary-route distribution
    bool fill_all_static_spots = true;          ///< every marker receives an animal
    int64_t static_spot_animal_cap = 1;         ///< 0..12
    int64_t secondary_route_animal_cap = 3;     ///< 0..12
    bool animate_crowd = true;                  ///< off: every animal is static
    bool use_route_paths = true;                ///< routes may be used at all
};

/// Chooses each crowd animal's motion kind, and spreads animals over routes and static spots.
class MotionKindPicker {
  public:
    explicit MotionKindPicker(MotionKindSettings s = {}) : settings(s) {}

    /// Whether the primary-route distribution is on for the scene.
    bool scene_primary_route_distribution_enabled(const CrowdMotionScene& scene) const;
    /// Off-primary budget for a round of `animal_count` animals.
    static int64_t max_off_primary_route_count(int64_t animal_count);
    /// Fresh counters with every habitat's markers shuffled.
    static RouteDistribution new_route_distribution(const CrowdMotionScene& scene,
                                                    engine::Random& rng);
    /// Removes and gives the last remaining marker of the habitat, if any.
    static std::optional<engine::Vector2> take_static_marker_position_for_habitat(
        std::string_view habitat, RouteDistribution& distribution);
    /// Motion kind without the distribution.
    std::string pick_motion_kind_for_entry(std::string_view habitat, bool target,
                                           const CrowdMotionScene& scene,
                                           engine::Random& rng) const;
    /// One animal's decision; `distribution` runs on from animal to animal.
    MotionDecision pick_motion_decision_for_entry(std::string_view habitat, bool target,
                                                  RouteDistribution& distribution,
                                                  bool distribution_enabled, int64_t budget,
                                                  const CrowdMotionScene& scene,
                                                  engine::Random& rng) const;

    MotionKindSettings settings;  ///< tuning values
};

}  // namespace pelko::find_animal
