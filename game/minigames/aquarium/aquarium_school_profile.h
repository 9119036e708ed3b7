#pragma once
// AquariumSchoolProfile: a species' layout profile as the aquarium scene lists it, for species
// whose animal record carries none.
#include <string>
#include <vector>

#include "engine/core/field_table.h"
#include "engine/core/variant.h"

namespace pelko {

struct AquariumSchoolProfile {
    std::string animal_id;                   ///< Selects the species; not part of the profile.
    bool enabled = true;                     ///< False keeps the species out.
    std::string profile;                     ///< Label only.
    std::string role;                        ///< Visual role.
    std::vector<std::string> zones;          ///< Zones in order of preference.
    std::string spawn_mode;                  ///< "transit", "habitat" or "float_zone".
    std::string z_layer;                     ///< Draw layer name.
    int min_size = 2;                        ///< Members per group, at least (1 to 12).
    int max_size = 4;                        ///< Members per group, at most (1 to 12).
    double spacing = 42.0;                   ///< px, 0 to 140.
    double vertical_spacing = 14.0;          ///< px, 0 to 80.
    double jitter = 10.0;                    ///< px, 0 to 60.
    double speed_multiplier = 1.0;           ///< 0.05 to 3.
    double scale_multiplier = 1.0;           ///< 0.05 to 3.
    double leader_scale_multiplier = 1.0;    ///< 0.05 to 3.
    double follower_scale_multiplier = 1.0;  ///< 0.05 to 3.
    double amplitude = 10.0;                 ///< px, 0 to 60.
    double wiggle_speed_min = 0.8;           ///< 0.05 to 6.
    double wiggle_speed_max = 1.6;           ///< 0.05 to 6.
    std::string movement_override;           ///< Blank keeps the species' movement.
    std::string depth_override;              ///< Blank keeps the species' depth.

    /// The twenty keys of a profile with the ranges above (`animal_id` is not one of them).
    static const engine::FieldTable<AquariumSchoolProfile>& fields();
    /// The profile with all twenty keys present (blank texts stay blank texts).
    engine::Dictionary to_dictionary() const;
    /// A profile as a scene lists it: numbers clamped to their ranges, absent keys default.
    static AquariumSchoolProfile from_dictionary(const engine::Dictionary& d);
};

}  // namespace pelko
