#include "game/minigames/aquarium/aquarium_school_profile.h"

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

}  // namespace pelko
