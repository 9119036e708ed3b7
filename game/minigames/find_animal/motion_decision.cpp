/*
 * Chooses whether a crowd animal follows a route, stands on a static spot or moves freely. For one
 * crowd, new_route_distribution() makes the counters and shuffled markers, and
 * pick_motion_decision_for_entry() then uses them up animal by animal, so the order of the calls
 * affects the result. When the distribution is off, the choice falls to
 * pick_motion_kind_for_entry(), which keeps no state between animals and relies on random draws
 * alone.
 */
#include "game/minigames/find_animal/motion_decision.h"

#include <algorithm>

namespace pelko::find_animal {

using engine::Random;
using engine::Vector2;

namespace {

double chance(double setting) {
    // NaN never passes a draw.
    return setting == setting ? std::clamp(setting, 0.0, 1.0) : 0.0;
}

bool draw(Random& rng, double setting) {
    return rng.randf() < chance(setting);
}

// These slots must match the order in which new_route_distribution() fills the array: sky 0, land
// 1, water 2. An unknown habitat counts as land, as it does in offer().
size_t habitat_slot(std::string_view habitat) {
    if (habitat == "sky") return 0;
    if (habitat == "water") return 2;
    return 1;
}

int64_t cap(int64_t v) {
    return std::clamp<int64_t>(v, 0, 12);
}

MotionDecision decide(std::string kind, std::string group = {},
                      std::optional<Vector2> marker = std::nullopt) {
    return {std::move(kind), std::move(group), marker};
}

}  // namespace

const HabitatMotionOffer& CrowdMotionScene::offer(std::string_view habitat) const {
    if (habitat == "sky") return sky;
    if (habitat == "water") return water;
    return land;
}

bool MotionKindPicker::scene_primary_route_distribution_enabled(
    const CrowdMotionScene& scene) const {
    return settings.animate_crowd && settings.primary_route_takes_remainder &&
           settings.use_route_paths && scene.scene_placed && scene.primary_route_count > 0;
}

int64_t MotionKindPicker::max_off_primary_route_count(int64_t animal_count) {
    // Keeps the animals off the primary routes in the minority: 7 animals give (7 - 1) / 2 = 3, 8
    // also give 3, and 0 or 1 give 0.
    return std::max<int64_t>((std::max<int64_t>(animal_count, 1) - 1) / 2, 0);
}

RouteDistribution MotionKindPicker::new_route_distribution(const CrowdMotionScene& scene,
                                                           Random& rng) {
    RouteDistribution d;
    d.static_positions_by_habitat = {scene.sky.static_markers, scene.land.static_markers,
                                     scene.water.static_markers};
    // The shuffle works on copies, so the scene's own marker order stays as it was. Taking from
    // the back afterwards gives random markers without repeats.
    for (auto& markers : d.static_positions_by_habitat) rng.shuffle(markers);
    return d;
}

std::optional<Vector2> MotionKindPicker::take_static_marker_position_for_habitat(
    std::string_view habitat, RouteDistribution& distribution) {
    auto& markers = distribution.static_positions_by_habitat[habitat_slot(habitat)];
    if (markers.empty()) return std::nullopt;
    const Vector2 p = markers.back();
    markers.pop_back();
    return p;
}

std::string MotionKindPicker::pick_motion_kind_for_entry(std::string_view habitat, bool target,
                                                         const CrowdMotionScene& scene,
                                                         Random& rng) const {
    if (!settings.animate_crowd) return "static";
    const HabitatMotionOffer& offer = scene.offer(habitat);
    if (scene.scene_placed) {
        const bool has_markers = !offer.static_markers.empty();
        const bool has_routes = settings.use_route_paths && offer.scene_route_count > 0;
        if (target) {
            if (has_markers && draw(rng, settings.target_static_chance)) return "static";
        } else if (has_markers && (!has_routes || draw(rng, settings.static_spot_ratio))) {
            return "static";
        }
        return has_routes ? "route" : "static";
    }
    const bool has_routes = settings.use_route_paths && scene.route_count > 0;
    if (draw(rng, target ? settings.target_static_chance : settings.static_spot_ratio))
        return "static";
    // The draws follow one another, so the ratios multiply. With the defaults a non-target animal
    // is static in 12% of cases, on a route in 0.88 * 0.88 = 77.4% and free in the remaining
    // 10.6%.
    if (has_routes && draw(rng, settings.route_motion_ratio)) return "route";
    return "free";
}

MotionDecision MotionKindPicker::pick_motion_decision_for_entry(
    std::string_view habitat, bool target, RouteDistribution& distribution,
    bool distribution_enabled, int64_t budget, const CrowdMotionScene& scene, Random& rng) const {
    if (!distribution_enabled)
        return decide(pick_motion_kind_for_entry(habitat, target, scene, rng));

    const int64_t static_cap = cap(settings.static_spot_animal_cap);
    // When filling is on, the cap serves as a switch: 0 turns filling off, and a value from 1 up
    // lets every marker be used.
    const bool fill = settings.fill_all_static_spots && static_cap > 0;
    if (target) {
        if (fill && draw(rng, settings.target_static_chance)) {
            if (auto marker = take_static_marker_position_for_habitat(habitat, distribution)) {
                ++distribution.static_spot_count;
                return decide("static", {}, marker);
            }
        }
        return decide("route", "primary");
    }
    // Markers are filled regardless of the budget: each one should show an animal.
    if (fill) {
        if (auto marker = take_static_marker_position_for_habitat(habitat, distribution)) {
            ++distribution.static_spot_count;
            return decide("static", {}, marker);
        }
    }
    const HabitatMotionOffer& offer = scene.offer(habitat);
    // Filled markers count here too and use up the budget for secondary routes. With a budget of 3
    // and 2 animals on static spots, one more animal may leave the primary routes.
    const int64_t off_primary = distribution.static_spot_count + distribution.secondary_route_count;
    if (!settings.fill_all_static_spots && off_primary < budget &&
        distribution.static_spot_count < static_cap && !offer.static_markers.empty()) {
        // This path hands out no marker, so the decision is static with an empty static_position.
        ++distribution.static_spot_count;
        return decide("static");
    }
    if (off_primary < budget &&
        distribution.secondary_route_count < cap(settings.secondary_route_animal_cap) &&
        offer.secondary_route_count > 0) {
        ++distribution.secondary_route_count;
        return decide("route", "secondary");
    }
    return decide("route", "primary");
}

}  // namespace pelko::find_animal
