/*
 * Keeps one counter per special spawn key: a blank key or a count of zero or less starts nothing,
 * and an entry's mere presence in the map means the cooldown still runs.
 */
#include "game/minigames/aquarium/aquarium_cooldowns.h"

#include <algorithm>

#include "game/minigames/aquarium/aquarium_population_rules.h"
#include "game/minigames/aquarium/aquarium_profile.h"

namespace pelko::aquarium {

void AquariumSpecialCooldowns::set_special_spawn_cooldown(const engine::Dictionary& data) {
    std::string key = special_spawn_key(data);
    int count = std::max(profile_int(data, "spawn_cooldown_spawns", 0), 0);
    if (!key.empty() && count > 0) counts_[key] = count;
}

void AquariumSpecialCooldowns::decrement_special_spawn_cooldowns() {
    for (auto it = counts_.begin(); it != counts_.end();) {
        if (--it->second <= 0) {
            // `erase` returns the next entry, so the loop must not advance as well; a count of 1
            // is removed on this pass.
            it = counts_.erase(it);
        } else {
            ++it;
        }
    }
}

bool AquariumSpecialCooldowns::has_cooldown(std::string_view key) const {
    return counts_.find(key) != counts_.end();
}

}  // namespace pelko::aquarium
