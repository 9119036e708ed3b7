/*
 * Connects the settings of the crowd's authoring nodes with the scene data. On loading,
 * set_value() offers each key to a field table and passes those it doesn't take to Node2D. On
 * reading, route_setting() gives the crowd one way to ask a node for a route value, whatever the
 * type of that node.
 */
#include "game/minigames/find_animal/route_authoring.h"

#include "engine/core/field_table.h"

namespace pelko::find_animal {

namespace {

const engine::FieldTable<RouteMarkerSettings> ROUTE_MARKER_TUNING{
    "Trouve l'animal",
    {{"animal_route_enabled", &RouteMarkerSettings::animal_route_enabled},
     {"animal_route_primary", &RouteMarkerSettings::animal_route_primary},
     {"animal_route_weight", &RouteMarkerSettings::animal_route_weight,
      engine::FieldRule::range(1, 12)},
     {"hide_at_point", &RouteMarkerSettings::hide_at_point, engine::FieldRule::range(0, 12)},
     {"show_at_point", &RouteMarkerSettings::show_at_point, engine::FieldRule::range(0, 12)},
     {"line_color", &RouteMarkerSettings::line_color},
     {"point_color", &RouteMarkerSettings::point_color},
     {"line_width", &RouteMarkerSettings::line_width, engine::FieldRule::at_least(0)},
     {"point_radius", &RouteMarkerSettings::point_radius, engine::FieldRule::at_least(0)}}};

const engine::FieldTable<StaticSpotGroupSettings> STATIC_GROUP_TUNING{
    "Trouve l'animal",
    {{"point_color", &StaticSpotGroupSettings::point_color},
     {"point_inner_color", &StaticSpotGroupSettings::point_inner_color},
     {"point_radius", &StaticSpotGroupSettings::point_radius, engine::FieldRule::at_least(0)}}};

}  // namespace

bool RouteMarkerPath::set_value(const std::string& key, const engine::Variant& value) {
    // The table must come first: a true result ends the call, and other keys, such as those of the
    // base node, still reach Node2D.
    if (ROUTE_MARKER_TUNING.apply(settings, key, value)) return true;
    return engine::Node2D::set_value(key, value);
}

bool StaticSpotGroup::set_value(const std::string& key, const engine::Variant& value) {
    if (STATIC_GROUP_TUNING.apply(settings, key, value)) return true;
    return engine::Node2D::set_value(key, value);
}

engine::Variant route_setting(const engine::Node& node, const char* key,
                              const engine::Variant& fallback) {
    // Metadata wins over the typed property, so a plain node with the right metadata can serve as
    // a route, and an entry on a RouteMarkerPath overrides its field.
    if (node.has_meta(key)) return node.get_meta(key, fallback);
    if (const auto* route = dynamic_cast<const RouteMarkerPath*>(&node)) {
        const std::string k = key;
        const RouteMarkerSettings& s = route->settings;
        if (k == "animal_route_enabled") return s.animal_route_enabled;
        if (k == "animal_route_primary") return s.animal_route_primary;
        if (k == "animal_route_weight") return s.animal_route_weight;
        if (k == "hide_at_point") return s.hide_at_point;
        if (k == "show_at_point") return s.show_at_point;
    }
    // Reached for a node of another type and for keys not listed above, which include the editor's
    // colours and sizes.
    return fallback;
}

}  // namespace pelko::find_animal
