/*
 * Decides kinds, limits, group sizes, species picks and delays from the dictionaries, settings and
 * Random passed in, and keeps no state between calls. Texts and numbers are read through the
 * profile readers, so a missing or mistyped field falls back to a default instead of failing. The
 * tricky-solo rules build on the population kind, and the weighted pick builds on the summed
 * weights. Each random draw advances the caller's generator, so adding or reordering draws changes
 * every later result of a seeded run.
 */
#include "game/minigames/aquarium/aquarium_population_rules.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"
#include "game/minigames/aquarium/aquarium_profile.h"

namespace pelko::aquarium {
namespace {

bool flag(const engine::Dictionary& d, std::string_view key) {
    const engine::Variant* v = d.find(key);
    return v && v->truthy();
}

// A missing or non-numeric weight counts as 1.0 and a negative one as 0. The sum and the pick both
// read weights through here, which keeps them in agreement.
double weight_of(const engine::Variant& entry) {
    return std::max(profile_real(entry.dictionary(), "spawn_weight", 1.0), 0.0);
}

}  // namespace

// The order of tests decides: an electric entry that is also flagged rare is still "eel", and a
// rare one that is catchable is "rare".
std::string population_kind_for_entry(const engine::Dictionary& entry) {
    std::string special = profile_string(entry, "special");
    if (special == "electric" || profile_string(entry, "id") == "anguille_electrique") {
        return "eel";
    }
    if (special == "kraken" || flag(entry, "rare") ||
        profile_string(entry, "movement") == "special_event") {
        return "rare";
    }
    return flag(entry, "catchable") ? "catchable" : "ambient";
}

std::string special_spawn_key(const engine::Dictionary& data) {
    std::string key = profile_string(data, "special_type");
    if (key.empty()) key = profile_string(data, "special");
    if (key.empty()) key = profile_string(data, "id");
    if (key.empty()) key = profile_string(data, "animal_id");
    return key;
}

// Bonuses may be negative, so the sums are floored at 0. Eel and large ignore the bonuses, and an
// unknown category gets 0, which leaves no room for a group.
int category_limit(std::string_view category, const GroupBonuses& b,
                   const AquariumPopulationSettings& s) {
    if (category == "school") return std::max(s.max_active_school_groups + b.school, 0);
    if (category == "floating") return std::max(s.max_active_floating_groups + b.floating, 0);
    if (category == "bottom") return std::max(s.max_active_bottom_habitats + b.bottom, 0);
    if (category == "eel") return std::max(s.max_electric_eels, 0);
    if (category == "large") return std::max(s.max_active_large_events, 0);
    if (category == "exceptional") return 1;
    return 0;
}

int remaining_animal_slots(const engine::Dictionary& entry, int active_count) {
    if (profile_string(entry, "id").empty()) return 0;
    // A max_count of 0 or less still allows one member. With max_count 5 and 3 active, 2 slots
    // remain.
    int max_count = std::max(profile_int(entry, "max_count", 1), 1);
    return std::max(max_count - std::max(active_count, 0), 0);
}

int group_spawn_size_for_entry(const engine::Dictionary& profile, int step, int free_slots,
                               const AquariumPopulationSettings& s, engine::Random& rng) {
    if (!s.enable_school_population) return 1;
    step = std::max(step, 0);
    int lo = std::max(profile_int(profile, "min_size", 1), 1);
    int hi = std::max(profile_int(profile, "max_size", lo), lo);
    // Progression raises only the upper bound. For sizes 3 to 6 at step 8 with default settings,
    // hi becomes 14, under the cap of 10 + 8 = 18, so the roll runs from 3 to 14.
    hi += std::min(step, s.max_school_group_bonus);
    hi = std::min(hi, std::max(s.max_school_spawn_members + step, 1));
    if (free_slots <= 0) return 0;
    // A school that cannot reach its minimum size is refused rather than started short: with lo 3
    // and 2 free slots the result is 0, before any number is drawn.
    if (lo > 1 && free_slots < lo) return 0;
    int n = int(rng.randi_range(lo, hi));
    // The roll ignores the free slots, so it is cut here: a roll of 9 with 5 slots gives 5. The
    // earlier return on no slots keeps the clamp bounds in order.
    return std::clamp(n, 1, free_slots);
}

double tricky_solo_chance(const engine::Dictionary& entry, const engine::Dictionary& profile,
                          int step, const AquariumPopulationSettings& s) {
    if (step < s.tricky_solo_start_step) return 0.0;
    if (population_kind_for_entry(entry) != "catchable" ||
        !profile_string(entry, "special").empty() || flag(entry, "rare")) {
        return 0.0;
    }
    double top = engine::clamp_safe(s.tricky_solo_max_chance, 0.0, 1.0);
    // Species that already come singly get a flat chance that does not grow with the step: 0.35 *
    // 0.52 = 0.182 by default.
    if (profile_int(profile, "min_size", 1) <= 1 && profile_int(profile, "max_size", 1) <= 1) {
        return engine::clamp_safe(0.35 * s.tricky_solo_max_chance, 0.0, 1.0);
    }
    // The ramp is anchored at step 8 whatever the start step is set to. It gives 0.1 at step 8,
    // 0.316 at step 20, and reaches the default top of 0.52 at step 32.
    return engine::clamp_safe(0.1 + 0.018 * double(step - 8), 0.0, top);
}

bool should_spawn_tricky_solo(const engine::Dictionary& entry, const engine::Dictionary& profile,
                              int step, const AquariumPopulationSettings& s, engine::Random& rng) {
    double chance = tricky_solo_chance(entry, profile, step, s);
    // The first test skips the draw when a solo is impossible, so such entries do not advance the
    // generator.
    return chance > 0.0 && rng.randf() < chance;
}

engine::Dictionary tricky_solo_profile(const engine::Dictionary& profile,
                                       const AquariumPopulationSettings& s) {
    engine::Dictionary solo = profile;
    solo.set("min_size", 1);
    solo.set("max_size", 1);
    // The shrink multiplies the profile's own scale: 1.5 becomes 0.84 with the default 0.56.
    solo.set("scale_multiplier",
             profile_real(profile, "scale_multiplier", 1.0) * s.tricky_solo_scale_multiplier);
    return solo;
}

double total_spawn_weight(const engine::Array& entries) {
    double total = 0.0;
    for (const engine::Variant& e : entries) total += weight_of(e);
    return total;
}

// `total` must be the sum for these same entries. With weights 1 and 3 and a random value of 0.5,
// the roll is 2: the running sum goes 1, then 4, and the second entry is taken.
engine::Dictionary weighted_random_entry(const engine::Array& entries, double total,
                                         engine::Random& rng) {
    if (entries.empty()) return {};
    double roll = rng.randf() * total;
    double running = 0.0;
    for (const engine::Variant& e : entries) {
        running += weight_of(e);
        if (running >= roll) return e.dictionary();
    }
    return entries.back().dictionary();
}

engine::Dictionary random_entry(const engine::Array& entries, engine::Random& rng) {
    if (entries.empty()) return {};
    return entries[size_t(rng.randi_range(0, int64_t(entries.size()) - 1))].dictionary();
}

engine::Dictionary random_entry_for_group_category(const engine::Array& entries,
                                                   std::string_view category,
                                                   const AquariumPopulationSettings& s,
                                                   engine::Random& rng) {
    if (entries.empty()) return {};
    double total = total_spawn_weight(entries);
    // When every weight is zero the pick is even, and since this comes first, "large" then skips
    // its chance roll.
    if (total <= 0.0) return random_entry(entries, rng);
    if (category == "large" && rng.randf() > engine::clamp_safe(s.rare_spawn_chance, 0.0, 1.0)) {
        return {};
    }
    return weighted_random_entry(entries, total, rng);
}

double group_respawn_delay(double f, const AquariumPopulationSettings& s, engine::Random& rng) {
    return rng.randf_range(s.group_respawn_delay_min * f, s.group_respawn_delay_max * f);
}

double floating_spawn_delay(bool spawned, double f, const AquariumPopulationSettings& s,
                            engine::Random& rng) {
    // A success adds to both ends of the range, 6.5 to 12 s at f = 1 by default; a failed try
    // waits the plain 2.5 to 5 s and so comes round sooner.
    if (spawned) {
        return rng.randf_range((s.group_respawn_delay_min + 4.0) * f,
                               (s.group_respawn_delay_max + 7.0) * f);
    }
    return group_respawn_delay(f, s, rng);
}

double large_event_delay(bool spawned, const AquariumPopulationSettings& s) {
    // A failed draw waits about a third as long, but at least 4 s: an interval of 12 gives 4.2, an
    // interval of 10 gives 4.
    return spawned ? s.large_event_min_interval : std::max(0.35 * s.large_event_min_interval, 4.0);
}

}  // namespace pelko::aquarium
