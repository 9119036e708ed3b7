/*
 * Decides which animal group may enter the water and works out its spawn as a SpawnPlan. A
 * category request is filtered to candidates, one is picked at random, and plan_spawn_for_entry
 * settles its zone, size, movement and speed. Planning is const and reserves nothing: limits and
 * zones take a new group into account only once live_group_for_plan and register_group have run.
 * The live groups, zone reservations and cooldowns kept here then steer later plans until
 * on_group_finished or unregister_group removes the group.
 */
#include "game/minigames/aquarium/aquarium_population.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "game/minigames/aquarium/aquarium_population_rules.h"
#include "game/minigames/aquarium/aquarium_profile.h"
#include "game/minigames/aquarium/aquarium_spawn_geometry.h"

namespace pelko::aquarium {

AquariumPopulation::AquariumPopulation(AquariumPopulationSettings settings,
                                       std::vector<AquariumSchoolProfile> school_profiles)
    : settings_(settings), school_profiles_(std::move(school_profiles)) {}

engine::Dictionary AquariumPopulation::profile_for_entry(const engine::Dictionary& entry) const {
    // The namespace must be spelled out: inside the class the plain name finds this one-argument
    // method and hides the free function.
    return aquarium::profile_for_entry(entry, school_profiles_);
}

// Counts groups, not animals: a school of five adds one here but five in count_active_animal_id.
int AquariumPopulation::active_group_count_for_role(std::string_view role) const {
    return int(std::count_if(groups_.begin(), groups_.end(),
                             [&](const LiveGroup& g) { return g.visual_role == role; }));
}

int AquariumPopulation::active_group_count_for_category(std::string_view category) const {
    return int(std::count_if(groups_.begin(), groups_.end(), [&](const LiveGroup& g) {
        return group_category_for_role(g.visual_role, g.special) == category;
    }));
}

int AquariumPopulation::count_active_animal_id(std::string_view animal_id) const {
    int n = 0;
    for (const LiveGroup& g : groups_) {
        if (g.animal_id == animal_id) n += std::max(g.members, 0);
    }
    return n;
}

int AquariumPopulation::remaining_animal_slots(const engine::Dictionary& entry) const {
    return aquarium::remaining_animal_slots(entry,
                                            count_active_animal_id(profile_string(entry, "id")));
}

bool AquariumPopulation::can_spawn_profile_now(const engine::Dictionary& profile,
                                               const GroupBonuses& bonuses) const {
    // An empty profile passes, so callers that need a real one must test for that themselves.
    if (profile.empty()) return true;
    std::string role = profile_string(profile, "role");
    if (!role.empty() && active_group_count_for_role(role) >= role_limit_for_role(role, bonuses)) {
        return false;
    }
    std::vector<std::string> zones = profile_string_array(profile, "zones");
    if (zones.empty()) return true;
    // One free zone is enough; the profile is held back only when all its listed zones are
    // occupied.
    return std::any_of(zones.begin(), zones.end(),
                       [&](const std::string& z) { return !zones_.is_zone_occupied(z); });
}

bool AquariumPopulation::has_active_special_entry(const engine::Dictionary& entry) const {
    std::string key = special_spawn_key(entry);
    return std::any_of(groups_.begin(), groups_.end(), [&](const LiveGroup& g) {
        // The live group is put back into dictionary form so that its key comes from the same
        // function as the entry's key.
        engine::Dictionary data{
            {"special_type", g.special_type}, {"special", g.special}, {"animal_id", g.animal_id}};
        return special_spawn_key(data) == key;
    });
}

// Covers both halves of a special animal's absence: no second one while a group with its key is
// live, and none while the cooldown set by on_group_finished lasts.
bool AquariumPopulation::can_spawn_special_entry(const engine::Dictionary& entry) const {
    return !has_active_special_entry(entry) && !cooldowns_.has_cooldown(special_spawn_key(entry));
}

engine::Array AquariumPopulation::candidates_for_group_category(std::string_view category,
                                                                const GroupBonuses& bonuses) const {
    engine::Array out;
    for (const engine::Variant& item : catalogue_) {
        const engine::Dictionary& entry = item.dictionary();
        // The kraken is never a category candidate; it has to be planned by name through
        // plan_spawn_for_entry.
        if (profile_string(entry, "id") == "kraken") continue;
        if (remaining_animal_slots(entry) <= 0) continue;
        engine::Dictionary profile = profile_for_entry(entry);
        // The empty test has to come before can_spawn_profile_now, which would accept an empty
        // profile.
        if (profile.empty() || !profile_enabled(profile)) continue;
        if (group_category_for_profile(profile, entry) != category) continue;
        if (!can_spawn_profile_now(profile, bonuses)) continue;
        if (category == "large" && !can_spawn_special_entry(entry)) continue;
        out.push_back(item);
    }
    return out;
}

// Returns nullopt as soon as a rule refuses the entry. ignore_zone_conflicts lifts only the kraken
// guard and the need for a free zone; the category limit still holds. Random draws are taken in
// the order of the steps, so moving one changes what a given seed produces.
std::optional<SpawnPlan> AquariumPopulation::plan_spawn_for_entry(
    const engine::Dictionary& source, bool ignore_zone_conflicts,
    const ProgressionView& progression, const engine::Rect2& area, engine::Random& rng) const {
    SpawnPlan plan;
    plan.animal_id = profile_string(source, "id");
    if (plan.animal_id.empty()) return std::nullopt;
    bool kraken = plan.animal_id == "kraken";
    if (kraken && !ignore_zone_conflicts && !settings_.debug_force_kraken_spawn) {
        return std::nullopt;
    }
    plan.entry = source;
    if (kraken) {
        plan.entry.set("scale_min", 0.3);
        plan.entry.set("scale_max", 0.42);
    }
    plan.profile = profile_for_entry(plan.entry);
    if (plan.profile.empty() || !profile_enabled(plan.profile)) return std::nullopt;

    plan.category = group_category_for_profile(plan.profile, plan.entry);
    // Among exceptional entries only the kraken goes on, and it skips the category limit. For the
    // others, reaching the limit is enough to refuse: with a limit of 3, a fourth group is not
    // planned.
    if (plan.category == "exceptional") {
        if (!kraken) return std::nullopt;
    } else if (active_group_count_for_category(plan.category) >=
               category_limit(plan.category, progression.bonuses, settings_)) {
        return std::nullopt;
    }
    plan.population_kind = population_kind_for_entry(plan.entry);

    plan.tricky_solo =
        should_spawn_tricky_solo(plan.entry, plan.profile, progression.step, settings_, rng);
    // The solo profile replaces the normal one before zone, movement, depth and speed are read, so
    // all of them follow it. The category was already fixed from the normal profile.
    if (plan.tricky_solo) plan.profile = tricky_solo_profile(plan.profile, settings_);

    plan.zone_id = zones_.choose_available_zone(plan.profile);
    if (plan.zone_id.empty()) {
        // With no zone on offer, a forced spawn shares the first zone its profile lists, even if
        // another group holds it. A profile that lists none is refused even then.
        std::vector<std::string> listed = profile_string_array(plan.profile, "zones");
        if (listed.empty() || !ignore_zone_conflicts) return std::nullopt;
        plan.zone_id = listed.front();
    }

    plan.group_size = plan.tricky_solo ? 1
                                       : group_spawn_size_for_entry(
                                             plan.profile, progression.step,
                                             remaining_animal_slots(plan.entry), settings_, rng);
    if (plan.group_size <= 0) return std::nullopt;

    // The profile's movement and depth take precedence, with the entry's own values as fallback.
    // Direction is drawn before the position, which depends on it.
    plan.movement =
        profile_string(plan.profile, "movement", profile_string(plan.entry, "movement"));
    plan.depth = profile_string(plan.profile, "depth", profile_string(plan.entry, "depth"));
    plan.direction = initial_direction_for_movement(plan.movement, rng);
    plan.zone_rect = AquariumZones::zone_rect(plan.zone_id, area, markers_);
    plan.spawn_position = spawn_position_for_movement(plan.movement, plan.depth, plan.direction,
                                                      area, plan.zone_id, rng, markers_);
    plan.z_index = z_index_for_profile(plan.depth, plan.profile);

    double lo = profile_real(plan.entry, "speed_min", settings_.fish_min_speed);
    double hi = profile_real(plan.entry, "speed_max", settings_.fish_max_speed);
    // base_speed leaves out the progression multiplier, which goes only into speed. A draw of 50
    // with a profile multiplier of 1.2 and a variation of 1.04 gives 62.4; at a progression
    // multiplier of 1.5 the group swims at 93.6.
    plan.base_speed = rng.randf_range(lo, hi) *
                      profile_real(plan.profile, "speed_multiplier", 1.0) *
                      rng.randf_range(0.96, 1.04);
    plan.speed = plan.base_speed * progression.speed_multiplier;
    return plan;
}

std::optional<SpawnPlan> AquariumPopulation::plan_spawn_for_category(
    std::string_view category, const ProgressionView& progression, const engine::Rect2& area,
    engine::Random& rng) const {
    // Tested before the catalogue is searched, so a full category costs no candidate list and no
    // random draw.
    if (active_group_count_for_category(category) >=
        category_limit(category, progression.bonuses, settings_)) {
        return std::nullopt;
    }
    engine::Array candidates = candidates_for_group_category(category, progression.bonuses);
    if (candidates.empty()) return std::nullopt;
    engine::Dictionary picked =
        random_entry_for_group_category(candidates, category, settings_, rng);
    if (picked.empty()) return std::nullopt;
    return plan_spawn_for_entry(picked, false, progression, area, rng);
}

LiveGroup AquariumPopulation::live_group_for_plan(const SpawnPlan& plan, int64_t group_id) {
    LiveGroup g;
    g.id = group_id;
    g.animal_id = plan.animal_id;
    // The role comes from the plan's final profile, so a tricky solo is counted under whatever
    // role its replaced profile carries.
    g.visual_role = profile_string(plan.profile, "role");
    g.special = profile_string(plan.entry, "special");
    g.special_type = profile_string(plan.entry, "special_type");
    g.population_kind = plan.population_kind;
    g.spawn_cooldown_spawns = std::max(profile_int(plan.entry, "spawn_cooldown_spawns", 0), 0);
    g.members = plan.group_size;
    return g;
}

// A repeated id keeps the group already listed, with its current member count, but the zone
// reservation is still made.
void AquariumPopulation::register_group(const LiveGroup& group, std::string_view zone_id) {
    auto same = [&](const LiveGroup& g) { return g.id == group.id; };
    if (std::none_of(groups_.begin(), groups_.end(), same)) groups_.push_back(group);
    zones_.reserve_zone_for_group(zone_id, group.id);
}

void AquariumPopulation::unregister_group(int64_t group_id) {
    zones_.release_zone_for_group(group_id);
    std::erase_if(groups_, [&](const LiveGroup& g) { return g.id == group_id; });
}

void AquariumPopulation::note_member_removed(int64_t group_id) {
    for (LiveGroup& g : groups_) {
        // The count stops at zero and the group stays listed, so an emptied group still counts
        // towards role and category limits until it is unregistered.
        if (g.id == group_id && g.members > 0) --g.members;
    }
}

void AquariumPopulation::on_group_finished(int64_t group_id) {
    auto it = std::find_if(groups_.begin(), groups_.end(),
                           [&](const LiveGroup& g) { return g.id == group_id; });
    // An unknown or already finished id ends here, so a second call for the same group cannot
    // restart its cooldown.
    if (it == groups_.end()) return;
    bool kraken = it->animal_id == "kraken" || it->special == "kraken";
    // Only rare groups start a cooldown, and the kraken never does, whatever its population kind.
    if (!kraken && it->population_kind == "rare") {
        cooldowns_.set_special_spawn_cooldown(engine::Dictionary{
            {"id", it->animal_id},
            {"special", it->special},
            {"special_type", it->special_type},
            {"spawn_cooldown_spawns", it->spawn_cooldown_spawns},
        });
    }
    // This comes last because it erases the element `it` points to, which the cooldown above still
    // reads.
    unregister_group(group_id);
}

// Cooldowns are measured in spawns, not seconds: a spawn that is not rare moves them on, while a
// rare one leaves them as they are.
void AquariumPopulation::note_spawned_population(const engine::Dictionary& entry) {
    if (population_kind_for_entry(entry) != "rare") cooldowns_.decrement_special_spawn_cooldowns();
}

}  // namespace pelko::aquarium
