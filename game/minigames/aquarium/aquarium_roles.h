#pragma once
// Visual roles: how many live groups of a role may swim at once and which group category a
// profile belongs to.
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace pelko::aquarium {

/// Progression bonuses per category ("school", "bottom", "floating").
struct GroupBonuses {
    int school = 0;    ///< Bs.
    int bottom = 0;    ///< Bb.
    int floating = 0;  ///< Bf.
};

/// No limit on a role (blank role).
inline constexpr int NO_ROLE_LIMIT = 1 << 30;

/// Most live groups of the profile's trimmed role.
int role_limit_for_role(std::string_view role, const GroupBonuses& bonuses);
int role_limit_for_profile(const engine::Dictionary& profile, const GroupBonuses& bonuses);
/// "eel", "exceptional", "large", "school", "floating" or "bottom".
std::string group_category_for_role(std::string_view role, std::string_view special);
/// As above, with the entry's id and special going first.
std::string group_category_for_profile(const engine::Dictionary& profile,
                                       const engine::Dictionary& entry);

}  // namespace pelko::aquarium
