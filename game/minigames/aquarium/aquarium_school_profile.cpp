#include "game/minigames/aquarium/aquarium_school_profile.h"

#include <algorithm>

#include "game/minigames/aquarium/aquarium_profile.h"

namespace pelko {

engine::Dictionary AquariumSchoolProfile::to_dictionary() const {
    engine::Array zone_list;
    for (const std::string& z : zones) zone_list.emplace_back(z);
    return engine::Dictionary{
        {"enabled", enabled},
        {"profile", profile},
        {"role", role},
        {"zones", zone_list},
        {"spawn_mode", spawn_mode},
        {"z_layer", z_layer},
        {"min_size", min_size},
        {"max_size", max_size},
        {"spacing", spacing},
        {"vertical_spacing", vertical_spacing},
        {"jitter", jitter},
        {"speed_multiplier", speed_multiplier},
        {"scale_multiplier", scale_multiplier},
        {"leader_scale_multiplier", leader_scale_multiplier},
        {"follower_scale_multiplier", follower_scale_multiplier},
        {"amplitude", amplitude},
        {"wiggle_speed_min", wiggle_speed_min},
        {"wiggle_speed_max", wiggle_speed_max},
        {"movement", movement_override},
        {"depth", depth_override},
    };
}

AquariumSchoolProfile AquariumSchoolProfile::from_dictionary(const engine::Dictionary& d) {
    using aquarium::profile_int;
    using aquarium::profile_real;
    using aquarium::profile_string;
    AquariumSchoolProfile p;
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
    p.movement_override = profile_string(d, "movement");
    p.depth_override = profile_string(d, "depth");
    return p;
}

}  // namespace pelko
