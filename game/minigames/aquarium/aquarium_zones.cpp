/*
 * Maps zone names to rectangles and tracks which group holds which zone. The fixed table gives
 * fractions that zone_rect scales to the play area, and conflict lists that is_zone_occupied
 * checks against the reservations. Choosing a zone does not reserve it: the caller picks with
 * choose_available_zone, then calls reserve_zone_for_group, and later frees it by group number.
 */
#include "game/minigames/aquarium/aquarium_zones.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "game/minigames/aquarium/aquarium_profile.h"

namespace pelko::aquarium {
namespace {

// The pointer leads into the static table, so it stays valid for the rest of the run; null means
// an unknown id.
const ZoneDefinition* find_zone(std::string_view id) {
    for (const ZoneDefinition& z : zone_table()) {
        if (id == z.id) return &z;
    }
    return nullptr;
}

}  // namespace

const std::vector<ZoneDefinition>& zone_table() {
    // Conflicts are entered on both sides of a pair, because an occupancy check reads only the
    // list of the zone it is asked about. An entry on one side would block in one direction only.
    static const std::vector<ZoneDefinition> table = {
        {"background_large_lane", "AquariumZones/BackgroundLargeLane", 0.02, 0.12, 0.96, 0.28, {}},
        {"midwater_school_lane_left",
         "AquariumZones/MidwaterSchoolLaneLeft",
         0.06,
         0.30,
         0.44,
         0.30,
         {"jellyfish_zone"}},
        {"midwater_school_lane_right",
         "AquariumZones/MidwaterSchoolLaneRight",
         0.50,
         0.30,
         0.44,
         0.30,
         {}},
        {"jellyfish_zone",
         "AquariumZones/JellyfishZone",
         0.08,
         0.16,
         0.44,
         0.28,
         {"midwater_school_lane_left"}},
        {"seahorse_plant_zone",
         "AquariumZones/SeahorsePlantZone",
         0.12,
         0.50,
         0.24,
         0.28,
         {"shrimp_shelter"}},
        {"shrimp_shelter",
         "AquariumZones/ShrimpShelter",
         0.11,
         0.70,
         0.26,
         0.22,
         {"seahorse_plant_zone", "seabed_walk_lane"}},
        {"small_rock_shelter",
         "AquariumZones/SmallRockShelter",
         0.72,
         0.68,
         0.22,
         0.24,
         {"right_low_habitat", "seabed_walk_lane"}},
        {"seabed_walk_lane",
         "AquariumZones/SeabedWalkLane",
         0.06,
         0.78,
         0.88,
         0.18,
         {"shrimp_shelter", "small_rock_shelter", "right_low_habitat"}},
        {"right_low_habitat",
         "AquariumZones/RightLowHabitat",
         0.62,
         0.70,
         0.28,
         0.22,
         {"small_rock_shelter", "seabed_walk_lane"}},
    };
    return table;
}

engine::Rect2 AquariumZones::zone_rect(std::string_view zone_id, const engine::Rect2& area,
                                       const MarkerLookup& markers) {
    std::string id = engine::trim(zone_id);
    const ZoneDefinition* z = id.empty() ? nullptr : find_zone(id);
    // A blank or unknown id gets the whole play area rather than an empty rectangle.
    if (!z) return area;
    // In a 1000 by 600 area at the origin, "jellyfish_zone" becomes x 80, y 96, width 440 and
    // height 168.
    engine::Rect2 r(area.position.x + z->left * area.size.x, area.position.y + z->top * area.size.y,
                    z->width * area.size.x, z->height * area.size.y);
    if (markers) {
        if (std::optional<engine::Vector2> at = markers(z->marker_path)) {
            // A marker gives the centre and moves the zone without resizing it: at (500, 300) a
            // 440 by 168 zone starts at (280, 216). Without a position for the path, the table's
            // place stands.
            r.position = *at - r.size * 0.5;
        }
    }
    return r;
}

std::vector<std::string> AquariumZones::zone_conflicts(std::string_view zone_id) {
    std::vector<std::string> out;
    std::string id = engine::trim(zone_id);
    if (id.empty()) return out;
    // The zone itself comes first, so a zone blocks itself, and an id missing from the table can
    // still be reserved and found occupied.
    out.push_back(id);
    if (const ZoneDefinition* z = find_zone(id)) {
        for (const char* c : z->conflicts) {
            std::string other = engine::trim(c);
            if (!other.empty() && std::find(out.begin(), out.end(), other) == out.end()) {
                out.push_back(std::move(other));
            }
        }
    }
    return out;
}

// A reservation on "jellyfish_zone" also makes "midwater_school_lane_left" occupied, while the
// right lane stays free. A blank id has no conflicts and is never occupied.
bool AquariumZones::is_zone_occupied(std::string_view zone_id) const {
    std::vector<std::string> conflicts = zone_conflicts(zone_id);
    for (const std::string& c : conflicts) {
        if (reserved_.count(c)) return true;
    }
    return false;
}

std::string AquariumZones::choose_available_zone(const engine::Dictionary& profile) const {
    // The profile's order is the preference, so the first free zone wins. An empty result means
    // either that its zones are all occupied or that it lists none.
    for (const std::string& zone : profile_string_array(profile, "zones")) {
        if (!is_zone_occupied(zone)) return zone;
    }
    return {};
}

void AquariumZones::reserve_zone_for_group(std::string_view zone_id, int64_t group) {
    std::string id = engine::trim(zone_id);
    // A zone has one holder: a later reservation replaces the earlier group, whose release then no
    // longer frees it.
    if (!id.empty()) reserved_[id] = group;
}

void AquariumZones::release_zone_for_group(int64_t group) {
    // Removal goes by group, so it frees all zones the group holds and does nothing for a group
    // that holds none.
    std::erase_if(reserved_, [group](const auto& item) { return item.second == group; });
}

}  // namespace pelko::aquarium
