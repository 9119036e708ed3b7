#pragma once
// The crowd's motion, headless: routes with their events, and one record per moving animal.
// The screen registers each spot, steps the motion every frame and copies the poses back
// onto its nodes; nothing here touches the scene tree.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/curve2d.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/variant.h"

namespace pelko::find_animal {

enum class RouteEventType { Wait, Hide, Show, SpeedChange, Other };

/// One event on a route, at a fraction of its length.
struct RouteEvent {
    double at = 0.0;  ///< 0..1
    RouteEventType type = RouteEventType::Other;
    double duration = 1.0;    ///< seconds, at least 0.1 where used
    bool until_show = false;  ///< a hide that lasts until a show
    double multiplier = 1.5;  ///< speed factor of a speed change
};

/// Events read from a list of records ("at", "type", "duration", "until_show", "multiplier");
/// items that are not records are skipped.
std::vector<RouteEvent> route_events_from_list(const engine::Array& list);
/// Events a route gets by its name when it carries none of its own.
std::vector<RouteEvent> route_events_by_name(std::string_view name,
                                             const std::vector<engine::Vector2>& points);
/// Straight-line share of the way from the first control point to point `n` (1-based; beyond
/// the last means the last); 0 for fewer than 2 points or no length.
double route_ratio_at_point(const std::vector<engine::Vector2>& points, int64_t n);
/// Habitat of a route from its joined, lower-cased names: sky, water or land.
std::string route_habitat_for_name(std::string_view joined_names);
/// HIDE at point `hide` (until the show when it comes later) and SHOW at point `show`.
std::vector<RouteEvent> marker_route_events(const std::vector<engine::Vector2>& points,
                                            int64_t hide, int64_t show);

/// One route in crowd space.
struct CrowdRoute {
    std::string name;
    std::vector<engine::Vector2> points;  ///< control points, crowd space
    std::shared_ptr<engine::Curve2D> curve;
    std::string habitat = "land";
    int64_t weight = 1;
    bool primary = false;
    bool scene_route = false;
    bool generated_default = false;
    /// Its own events (metadata or markers); empty: events by name apply.
    std::optional<std::vector<RouteEvent>> own_events;

    /// The route's events: its own, else by name.
    std::vector<RouteEvent> events() const;
    /// The curve's baked length, at least 1.
    double length() const;
    /// The point at a distance along the curve.
    engine::Vector2 position_at(double distance) const;
};

/// A route through straight segments between points.
CrowdRoute make_route(std::string name, std::vector<engine::Vector2> points);

/// The six routes of a scene without authored ones, laid over the play area.
std::vector<CrowdRoute> default_routes(const engine::Rect2& play_area,
                                       std::string_view primary_route_name);

/// Tuning of the motion.
struct CrowdMotionSettings {
    bool animate_crowd = true;
    double motion_update_interval = 0.033;
    double motion_speed_min = 4.0, motion_speed_max = 13.0;
    bool route_paths_loop = true;
    double route_speed_min = 42.0, route_speed_max = 76.0;
    bool randomize_route_spawn = true;
    std::string primary_route_name = "ShowRoute";
    bool lock_scene_spawn_point_motion = false;
    double static_spot_bob_amplitude_min = 2.0, static_spot_bob_amplitude_max = 5.0;
    double static_spot_drift_amplitude_min = 0.4, static_spot_drift_amplitude_max = 2.2;
    double locked_static_spot_bob_amplitude = 2.2, locked_static_spot_drift_amplitude = 0.6;
    double static_spot_animation_speed_min = 0.62, static_spot_animation_speed_max = 1.08;
};

/// Where one spot is drawn after a step.
struct SpotPose {
    engine::Vector2 position;
    int z_index = 0;
    bool visible = true;
    std::optional<bool> mirrored;  ///< set when the picture must turn
};

struct RouteMotionRecord {
    int spot = -1;
    int route = -1;
    double progress = 0.0, length = 1.0;
    double speed_base = 0.0, speed_multiplier = 1.0;
    double speed_timer = 0.0, wait_timer = 0.0, hide_timer = 0.0;
    double hide_jump = 0.0;
    std::vector<bool> triggered;
    std::vector<RouteEvent> events;
    bool faces_right = true;
    int z_bias = 0;
    bool target = false;
    bool hidden = false;
};

enum class CrowdMotionKind { Static, Free };

struct CrowdMotionRecord {
    CrowdMotionKind kind = CrowdMotionKind::Free;
    int spot = -1;
    double base_y = 0.0;
    double phase = 0.0, bob_speed = 1.0, bob_amplitude = 0.0;
    bool faces_right = true;
    int z_bias = 0;
    bool target = false;
    engine::Rect2 bounds;
    // free
    double speed_base = 0.0, direction_x = 1.0, velocity_x = 0.0;
    double speed_phase = 0.0, speed_pulse = 0.0, speed_variation = 0.0;
    double x = 0.0;
    // static
    engine::Vector2 base_position;
    double drift_amplitude = 0.0;
    bool scene_point_locked = false;
};

/// What a registration needs to know of the animal.
struct MotionAnimal {
    std::string id;
    std::string habitat = "land";
    double speed_min = 30.0, speed_max = 80.0;
    bool faces_right = true;
    bool target = false;
    double depth = 0.5;
    int z_bias = 0;
};

class CrowdMotion {
  public:
    static constexpr double MOTION_BOUNDS_PADDING = 10.0;
    static constexpr double PERSONAL_MOTION_HALF_WIDTH_MIN = 34.0;
    static constexpr double PERSONAL_MOTION_HALF_WIDTH_MAX = 82.0;
    static constexpr double PERSONAL_MOTION_HALF_HEIGHT = 15.0;

    CrowdMotionSettings settings;
    std::vector<CrowdRoute> routes;
    std::vector<RouteMotionRecord> route_motion;
    std::vector<CrowdMotionRecord> crowd_motion;
    double motion_accumulator = 0.0;
    /// One pose per registered spot index (grown on demand).
    std::vector<SpotPose> poses;

    /// Empties every record and pose (a new round).
    void clear();

    // Route lists.
    std::vector<int> routes_for_habitat(std::string_view habitat) const;
    std::vector<int> scene_routes(std::string_view habitat = {}) const;
    std::vector<int> primary_routes() const;
    std::vector<int> secondary_routes(std::string_view habitat = {}) const;
    bool is_primary(const CrowdRoute& route) const;

    /// Weighted pick (each route listed by its weight, 1..12); with random spawn off the
    /// placement index chooses.
    int pick_weighted_route(const std::vector<int>& candidates, int placement_index,
                            engine::Random& rng) const;
    /// Whether the route is visible at a distance (only hides until a show count).
    static bool route_visible_at(const CrowdRoute& route, const std::vector<RouteEvent>& events,
                                 double distance);
    /// Up to 16 draws for a visible start, then one more whatever it shows.
    static double random_visible_progress(const CrowdRoute& route,
                                          const std::vector<RouteEvent>& events,
                                          engine::Random& rng);

    struct RouteStartInfo {
        int route = -1;
        double progress = 0.0;
        engine::Vector2 position;
    };
    /// Start of a route animal in scene-placed mode: group "primary", "secondary" or none.
    std::optional<RouteStartInfo> pick_route_spawn_info(std::string_view habitat,
                                                        int placement_index, std::string_view group,
                                                        engine::Random& rng) const;

    /// Puts a spot on a route (picked for its habitat when `route` < 0); false when none.
    bool register_route_motion(int spot, const MotionAnimal& animal, engine::Random& rng,
                               int route = -1, double progress = -1.0);
    void register_static_motion(int spot, const MotionAnimal& animal, engine::Vector2 position,
                                bool locked, const engine::Rect2& bounds, engine::Random& rng);
    void register_crowd_motion(int spot, const MotionAnimal& animal, engine::Vector2 position,
                               const engine::Rect2& lane, const engine::Rect2& target_safe_rect,
                               engine::Random& rng);
    /// Bounds a free animal wanders in.
    static engine::Rect2 motion_bounds(engine::Vector2 position, const engine::Rect2& lane,
                                       const engine::Rect2& target_safe_rect, bool target,
                                       double depth);
    /// Wandering speed of an animal.
    double motion_speed(const MotionAnimal& animal, engine::Random& rng) const;

    /// Every frame; `frozen` (a right pick) stops everything.
    void update_route_motion(double delta, bool frozen);
    void update_crowd_motion(double delta, bool frozen);

    int route_record_count(bool primary) const;
    int crowd_record_count(CrowdMotionKind kind) const;

  private:
    SpotPose& pose(int spot);
    void apply_route_events(RouteMotionRecord& r, double previous, double next, bool wrapped);
    void place_on_route(RouteMotionRecord& r, double previous);
};

}  // namespace pelko::find_animal
