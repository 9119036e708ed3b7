#pragma once
// AquariumZones: the nine named zones of the play area, their conflicts and which live group
// holds which zone. Groups are known here by a numeric id only.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/variant.h"

namespace pelko::aquarium {

/// One zone of the table: fractions of the play area and the scene marker that may move it.
struct ZoneDefinition {
    const char* id;
    const char* marker_path;
    double left, top, width, height;
    std::vector<const char*> conflicts;
};

/// The zone table, in its fixed order.
const std::vector<ZoneDefinition>& zone_table();

class AquariumZones {
  public:
    /// Global position of a 2D marker node at a path, when the scene has one.
    using MarkerLookup = std::function<std::optional<engine::Vector2>(std::string_view path)>;

    /// The zone's rectangle in `area`; an unknown or blank id gives the whole area. A marker
    /// keeps the size and centres the rectangle on itself.
    static engine::Rect2 zone_rect(std::string_view zone_id, const engine::Rect2& area,
                                   const MarkerLookup& markers = {});
    /// The trimmed id first, then its table conflicts, without blanks or repeats.
    static std::vector<std::string> zone_conflicts(std::string_view zone_id);

    /// True when a reserved zone conflicts with this one (false for a blank id).
    bool is_zone_occupied(std::string_view zone_id) const;
    /// The first free zone of the profile's `zones` list, or "".
    std::string choose_available_zone(const engine::Dictionary& profile) const;
    /// Makes `group` the zone's holder, replacing any earlier one.
    void reserve_zone_for_group(std::string_view zone_id, int64_t group);
    /// Frees every zone held by `group`.
    void release_zone_for_group(int64_t group);
    /// Zone to holder.
    const std::map<std::string, int64_t>& reserved_zones() const { return reserved_; }

  private:
    std::map<std::string, int64_t> reserved_;
};

}  // namespace pelko::aquarium
