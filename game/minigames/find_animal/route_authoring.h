#pragma once
// The two authoring nodes of the crowd scene. A RouteMarkerPath is one route through its
// marker children, in child order; a StaticSpotGroup holds static-spot markers. In the game
// both draw nothing: the crowd reads their settings and their markers' positions.
#include <cstdint>
#include <string>

#include "engine/canvas/node2d.h"

namespace pelko::find_animal {

/// Settings of one marker route, as the scene gives them.
struct RouteMarkerSettings {
    bool animal_route_enabled = true;
    bool animal_route_primary = false;
    int64_t animal_route_weight = 1;  ///< 1..12
    int64_t hide_at_point = 0;        ///< 1-based marker number, 0 for none
    int64_t show_at_point = 0;        ///< 1-based marker number, 0 for none
    // What the scene editor draws with.
    engine::Color line_color{0.96, 0.55, 0.18, 0.9};
    engine::Color point_color{1.0, 0.95, 0.7, 1.0};
    double line_width = 3.0;
    double point_radius = 7.0;
};

class RouteMarkerPath : public engine::Node2D {
  public:
    RouteMarkerPath() = default;
    explicit RouteMarkerPath(std::string name) : engine::Node2D(std::move(name)) {}
    RouteMarkerSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;
};

/// Editor looks of a group of static-spot markers.
struct StaticSpotGroupSettings {
    engine::Color point_color{0.3, 0.62, 0.95, 0.9};
    engine::Color point_inner_color{1.0, 1.0, 1.0, 1.0};
    double point_radius = 11.0;
};

class StaticSpotGroup : public engine::Node2D {
  public:
    StaticSpotGroup() = default;
    explicit StaticSpotGroup(std::string name) : engine::Node2D(std::move(name)) {}
    StaticSpotGroupSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;
};

/// A route setting of a node: its metadata entry, else the property of a RouteMarkerPath,
/// else the default.
engine::Variant route_setting(const engine::Node& node, const char* key,
                              const engine::Variant& fallback);

}  // namespace pelko::find_animal
