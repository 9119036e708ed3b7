/*
 * Converts a school profile to and from a dictionary. Writing goes through the shared field table,
 * while reading is done key by key with the tolerant profile_ helpers and then clamped. The ranges
 * therefore stand in both places, and a new field or a changed range has to be entered in the
 * table and in from_dictionary alike.
 */
#include "game/minigames/aquarium/aquarium_school_profile.h"

#include <algorithm>

#include "game/minigames/aquarium/aquarium_profile.h"

namespace pelko {

const engine::FieldTable<AquariumSchoolProfile>& AquariumSchoolProfile::fields() {
    using P = AquariumSchoolProfile;
    using engine::FieldRule;
    // Shared by the four speed and scale multipliers; the lower bound above zero keeps a group
    // from standing still or shrinking to nothing.
    const auto scale = FieldRule::range(0.05, 3.0);
    const auto wiggle = FieldRule::range(0.05, 6.0);
    // Built once, on the first call. The last two keys differ from their members: "movement" and
    // "depth" fill movement_override and depth_override, the same names from_dictionary reads.
    static const engine::FieldTable<P> table{
        "AquariumSchoolProfile",
        {{"enabled", &P::enabled},
         {"profile", &P::profile},
         {"role", &P::role},
         {"zones", &P::zones},
         {"spawn_mode", &P::spawn_mode},
         {"z_layer", &P::z_layer},
         {"min_size", &P::min_size, FieldRule::range(1, 12)},
         {"max_size", &P::max_size, FieldRule::range(1, 12)},
         {"spacing", &P::spacing, FieldRule::range(0, 140)},
         {"vertical_spacing", &P::vertical_spacing, FieldRule::range(0, 80)},
         {"jitter", &P::jitter, FieldRule::range(0, 60)},
         {"speed_multiplier", &P::speed_multiplier, scale},
         {"scale_multiplier", &P::scale_multiplier, scale},
         {"leader_scale_multiplier", &P::leader_scale_multiplier, scale},
         {"follower_scale_multiplier", &P::follower_scale_multiplier, scale},
         {"amplitude", &P::amplitude, FieldRule::range(0, 60)},
         {"wiggle_speed_min", &P::wiggle_speed_min, wiggle},
         {"wiggle_speed_max", &P::wiggle_speed_max, wiggle},
         {"movement", &P::movement_override},
         {"depth", &P::depth_override}}};
    return table;
}

// The table leaves out animal_id, so reading this dictionary back with from_dictionary gives a
// profile with a blank id.
engine::Dictionary AquariumSchoolProfile::to_dictionary() const {
    return fields().to_dictionary(*this);
}

AquariumSchoolProfile AquariumSchoolProfile::from_dictionary(const engine::Dictionary& d) {
    using aquarium::profile_int;
    using aquarium::profile_real;
    using aquarium::profile_string;
    // The fresh object supplies the fallbacks below, so the defaults are kept only in the member
    // initialisers of the header.
    AquariumSchoolProfile p;
    // profile_real replaces a value that is not finite with the fallback, so the clamp sees a
    // usable number. For spacing, 200 becomes 140, -5 becomes 0 and a text gives the default 42.
    auto real = [&](const char* key, double fallback, double lo, double hi) {
        return std::clamp(profile_real(d, key, fallback), lo, hi);
    };
    p.animal_id = profile_string(d, "animal_id");
    p.enabled = aquarium::profile_enabled(d);
    p.profile = profile_string(d, "profile");
    p.role = profile_string(d, "role");
    p.zones = aquarium::profile_string_array(d, "zones");
    p.spawn_mode = profile_string(d, "spawn_mode");
    p.z_layer = profile_string(d, "z_layer");
    // Each size is clamped by itself: 0 becomes 1 and 20 becomes 12.
    p.min_size = std::clamp(profile_int(d, "min_size", p.min_size), 1, 12);
    p.max_size = std::clamp(profile_int(d, "max_size", p.max_size), 1, 12);
    p.spacing = real("spacing", p.spacing, 0, 140);
    p.vertical_spacing = real("vertical_spacing", p.vertical_spacing, 0, 80);
    p.jitter = real("jitter", p.jitter, 0, 60);
    p.speed_multiplier = real("speed_multiplier", p.speed_multiplier, 0.05, 3);
    p.scale_multiplier = real("scale_multiplier", p.scale_multiplier, 0.05, 3);
    p.leader_scale_multiplier = real("leader_scale_multiplier", p.leader_scale_multiplier, 0.05, 3);
    p.follower_scale_multiplier =
        real("follower_scale_multiplier", p.follower_scale_multiplier, 0.05, 3);
    p.amplitude = real("amplitude", p.amplitude, 0, 60);
    p.wiggle_speed_min = real("wiggle_speed_min", p.wiggle_speed_min, 0.05, 6);
    p.wiggle_speed_max = real("wiggle_speed_max", p.wiggle_speed_max, 0.05, 6);
    // An absent key gives a blank text here, which leaves the species' own movement in force; the
    // depth below works the same way.
    p.movement_override = profile_string(d, "movement");
    p.depth_override = profile_string(d, "depth");
    return p;
}

}  // namespace pelko
