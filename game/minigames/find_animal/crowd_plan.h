#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/variant.h"
#include "game/minigames/find_animal/crowd_layout.h"
#include "game/minigames/find_animal/motion_decision.h"

namespace pelko::find_animal {

/// Where and how one animal of a round starts.
struct CrowdPlacement {
    size_t entry_index = 0;           ///< index of the animal in the round's choices
    engine::Rect2 area;               ///< the animal's lane
    std::string habitat;              ///< "sky", "land" or "water"
    std::string motion_kind;          ///< "route", "static" or "free"
    std::string route_group;          ///< "primary", "secondary" or empty
    engine::Vector2 position;         ///< start in crowd space
    bool target = false;              ///< the round's target
    bool scene_point_locked = false;  ///< sits on a scene spawn point
    int route_path = -1;              ///< chosen route (scene-placed mode), -1 when none
    double route_progress = -1.0;     ///< start distance along it in pixels, -1 when none
};

/// Start of a route animal, supplied by the route owner.
struct RouteStart {
    int route_path = -1;       ///< index of the route
    double progress = 0.0;     ///< distance along it
    engine::Vector2 position;  ///< the point there
};

/// Scene spawn points as collected from the scene, per habitat (sky, land, water).
struct SceneSpawnPoints {
    std::array<std::vector<engine::Vector2>, 3> static_markers;      ///< static-spot markers
    std::array<std::vector<engine::Vector2>, 3> scene_route_points;  ///< scene routes' points
    bool include_route_points_as_spawn_points = true;  ///< route points count as spawn points
    bool scene_spawn_points_take_priority = true;      ///< spawn points select scene placing

    /// Markers of a habitat (land for unknown ones).
    const std::vector<engine::Vector2>& markers(std::string_view habitat) const;
    /// Every marker of every habitat, sky first.
    std::vector<engine::Vector2> all_markers() const;
    /// Distinct spawn points of a habitat: markers, then its route points.
    std::vector<engine::Vector2> manual_spawn_positions_for_habitat(std::string_view habitat) const;
    /// Distinct spawn points of all habitats.
    std::vector<engine::Vector2> manual_spawn_positions() const;
    /// Number of distinct spawn points.
    size_t manual_spawn_position_count() const { return manual_spawn_positions().size(); }
    /// Whether scene-placed mode is on.
    bool scene_spawn_points_control_positions() const;
};

/// Everything a crowd build reads.
struct CrowdPlanInput {
    engine::Vector2 viewport{1152.0, 648.0};  ///< visible viewport size
    double card_top_y = 432.0;                ///< top edge of the target card
    /// The screen's own play area (a tall window); none: the one of `viewport` and the card.
    std::optional<engine::Rect2> play_area;
    std::vector<engine::Dictionary> choices;  ///< the round's animals, the target first
    SceneSpawnPoints spawn_points;            ///< scene markers and route points
    CrowdMotionScene motion_scene;            ///< routes and markers for the motion choice
    /// Route start for a habitat, placement index and group; none when no route fits.
    std::function<std::optional<RouteStart>(const std::string& habitat, int placement_index,
                                            const std::string& group)>
        route_start;
};

/// Result of a crowd build, placements sorted top first.
struct CrowdPlan {
    engine::Rect2 play_area;                 ///< `last_play_area`
    engine::Rect2 target_safe_rect;          ///< `last_target_safe_rect`
    std::vector<CrowdPlacement> placements;  ///< one per animal, by y
};

/// Builds one round's crowd placements: the target first, then the others shuffled.
CrowdPlan build_crowd_plan(const CrowdLayout& layout, const MotionKindPicker& motion,
                           const CrowdPlanInput& input, engine::Random& rng);

}  // namespace pelko::find_animal
