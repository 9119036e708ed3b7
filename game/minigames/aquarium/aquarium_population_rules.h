#pragma once
// The stateless rules of population upkeep: kinds, keys, limits, group sizes, tricky solos,
// weighted species picks and the timer draws. Chance comes from the Random passed in.
#include <string>
#include <string_view>

#include "engine/core/random.h"
#include "engine/core/variant.h"
#include "game/minigames/aquarium/aquarium_population_settings.h"
#include "game/minigames/aquarium/aquarium_roles.h"

namespace pelko::aquarium {

/// "eel", "rare", "catchable" or "ambient".
std::string population_kind_for_entry(const engine::Dictionary& entry);
/// `special_type`, else `special`, else the id (`id` or a group's `animal_id`), trimmed.
std::string special_spawn_key(const engine::Dictionary& data);
/// Most live groups of a category.
int category_limit(std::string_view category, const GroupBonuses& bonuses,
                   const AquariumPopulationSettings& settings);
/// Free id slots of a species with `active_count` members swimming (0 for a blank id).
int remaining_animal_slots(const engine::Dictionary& entry, int active_count);
/// Members of a new group at step `step` (0: no group).
int group_spawn_size_for_entry(const engine::Dictionary& profile, int step, int free_slots,
                               const AquariumPopulationSettings& settings, engine::Random& rng);
/// The chance that a catchable school comes as a single small member (0 when it cannot).
double tricky_solo_chance(const engine::Dictionary& entry, const engine::Dictionary& profile,
                          int step, const AquariumPopulationSettings& settings);
bool should_spawn_tricky_solo(const engine::Dictionary& entry, const engine::Dictionary& profile,
                              int step, const AquariumPopulationSettings& settings,
                              engine::Random& rng);
/// The profile of a tricky solo: one member, shrunk.
engine::Dictionary tricky_solo_profile(const engine::Dictionary& profile,
                                       const AquariumPopulationSettings& settings);

/// Sum of the non-negative `spawn_weight`s.
double total_spawn_weight(const engine::Array& entries);
/// Walks the running weight sum up to a roll in [0, total]; the last entry when none reaches.
engine::Dictionary weighted_random_entry(const engine::Array& entries, double total,
                                         engine::Random& rng);
/// One entry at even odds, or empty.
engine::Dictionary random_entry(const engine::Array& entries, engine::Random& rng);
/// The species pick of a category ("large" first rolls `rare_spawn_chance`); may be empty.
engine::Dictionary random_entry_for_group_category(const engine::Array& entries,
                                                   std::string_view category,
                                                   const AquariumPopulationSettings& settings,
                                                   engine::Random& rng);

/// Group timer after a group ended or spawned (s); `f` is the progression speed-up.
double group_respawn_delay(double f, const AquariumPopulationSettings& settings,
                           engine::Random& rng);
/// Floating timer after a floating attempt (s).
double floating_spawn_delay(bool spawned, double f, const AquariumPopulationSettings& settings,
                            engine::Random& rng);
/// Large-event timer after a large-visitor attempt (s); progression does not shorten it.
double large_event_delay(bool spawned, const AquariumPopulationSettings& settings);

}  // namespace pelko::aquarium
