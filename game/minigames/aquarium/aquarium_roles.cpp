/*
 * Role texts are trimmed and compared exactly to give a group limit or a category name. The
 * profile variants only read the texts from the dictionaries and hand them on. The names "school",
 * "bottom" and "floating" are the ones AquariumProgression::group_bonus accepts, so both places
 * must change together.
 */
#include "game/minigames/aquarium/aquarium_roles.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "game/minigames/aquarium/aquarium_profile.h"

namespace pelko::aquarium {

int role_limit_for_role(std::string_view role_text, const GroupBonuses& b) {
    std::string role = engine::trim(role_text);
    // Only a blank role is unlimited; an unknown one falls through to the last line and gets a
    // single group.
    if (role.empty()) return NO_ROLE_LIMIT;
    if (role == "background_large" || role == "exceptional") return 1;
    if (role == "midwater_school") return 1 + std::max(b.school, 0);
    // The bonus adds one group at most: a floating bonus of 5 still gives 2.
    if (role == "jellyfish") return 1 + std::clamp(b.floating, 0, 1);
    if (role == "seabed") return 2 + std::max(b.bottom, 0);
    if (role == "plant_habitat" || role == "rock_habitat" || role == "low_habitat" ||
        role == "shelter_solitary") {
        return 1 + std::clamp(b.bottom, 0, 1);
    }
    return 1;
}

int role_limit_for_profile(const engine::Dictionary& profile, const GroupBonuses& bonuses) {
    return role_limit_for_role(profile_string(profile, "role"), bonuses);
}

std::string group_category_for_role(std::string_view role_text, std::string_view special_text) {
    std::string role = engine::trim(role_text);
    std::string special = engine::trim(special_text);
    // The special text is tested before the role, so an electric animal stays "eel" even with an
    // exceptional role.
    if (special == "electric") return "eel";
    if (special == "kraken" || role == "exceptional") return "exceptional";
    if (role == "background_large") return "large";
    if (role == "midwater_school") return "school";
    if (role == "jellyfish") return "floating";
    return "bottom";
}

std::string group_category_for_profile(const engine::Dictionary& profile,
                                       const engine::Dictionary& entry) {
    std::string special = profile_string(entry, "special");
    // The id alone is enough, so this species is an eel even when its record has no special text.
    if (special == "electric" || profile_string(entry, "id") == "anguille_electrique") {
        return "eel";
    }
    return group_category_for_role(profile_string(profile, "role"), special);
}

}  // namespace pelko::aquarium
