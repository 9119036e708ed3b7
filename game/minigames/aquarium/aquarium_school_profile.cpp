#include "game/minigames/aquarium/aquarium_school_profile.h"

namespace pelko {

const engine::FieldTable<AquariumSchoolProfile>& AquariumSchoolProfile::fields() {
    using P = AquariumSchoolProfile;
    using engine::FieldRule;
    const auto scale = FieldRule::range(0.05, 3.0);
    const auto wiggle = FieldRule::range(0.05, 6.0);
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

engine::Dictionary AquariumSchoolProfile::to_dictionary() const {
    return fields().to_dictionary(*this);
}

}  // namespace pelko
