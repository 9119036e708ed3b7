#pragma once
// Counts, per special spawn key, how many passes and ordinary spawns must run before a rare
// visitor may come back.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace pelko::aquarium {

class AquariumSpecialCooldowns {
  public:
    /// Starts (or replaces) the cooldown of the data's key with its `spawn_cooldown_spawns`.
    void set_special_spawn_cooldown(const engine::Dictionary& data);
    /// Every key counts down by one; keys reaching 0 are removed.
    void decrement_special_spawn_cooldowns();
    /// True while the key has counts left.
    bool has_cooldown(std::string_view key) const;
    /// Key to counts left.
    const std::map<std::string, int, std::less<>>& counts() const { return counts_; }

  private:
    std::map<std::string, int, std::less<>> counts_;
};

}  // namespace pelko::aquarium
