#pragma once
// AquariumPopulation: the live groups as the population upkeep sees them (role, special, zone,
// member ids), with the queries that decide which species may spawn now and the spawn plan
// of one group. Creating the swimming groups themselves is the screen's job.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/variant.h"
#include "game/minigames/aquarium/aquarium_cooldowns.h"
#include "game/minigames/aquarium/aquarium_population_settings.h"
#include "game/minigames/aquarium/aquarium_roles.h"
#include "game/minigames/aquarium/aquarium_school_profile.h"
#include "game/minigames/aquarium/aquarium_zones.h"

namespace pelko::aquarium {

/// A live group as the upkeep counts it.
struct LiveGroup {
    int64_t id = 0;                 ///< The screen's handle of the group.
    std::string animal_id;          ///< Trimmed species id.
    std::string visual_role;        ///< The profile's role.
    std::string special;            ///< The entry's special.
    std::string special_type;       ///< The entry's special type.
    std::string population_kind;    ///< "eel", "rare", "catchable" or "ambient".
    int spawn_cooldown_spawns = 0;  ///< Counts a rare group's key rests once it ends.
    int members = 0;                ///< Members still swimming.
};

/// Everything a spawn decided; the screen turns it into a group.
struct SpawnPlan {
    engine::Dictionary entry;        ///< The spawn copy of the catalogue entry.
    std::string animal_id;           ///< Trimmed id.
    engine::Dictionary profile;      ///< The profile, or its tricky-solo copy.
    std::string category;            ///< Group category.
    std::string population_kind;     ///< Population kind of the entry.
    bool tricky_solo = false;        ///< One small member.
    int group_size = 0;              ///< Members.
    std::string zone_id;             ///< Chosen zone.
    std::string movement;            ///< Profile's movement, else the entry's.
    std::string depth;               ///< Profile's depth, else the entry's.
    engine::Vector2 direction;       ///< Start direction.
    engine::Vector2 spawn_position;  ///< Start point.
    engine::Rect2 zone_rect;         ///< Zone rectangle in the play area.
    int z_index = 0;                 ///< Draw order.
    double base_speed = 0.0;         ///< px/s before progression.
    double speed = 0.0;              ///< px/s at the current progression.
};

/// The progression as the upkeep reads it.
struct ProgressionView {
    int step = 0;                   ///< Whole progression step.
    GroupBonuses bonuses;           ///< Category bonuses.
    double speed_multiplier = 1.0;  ///< Speed factor of new groups.
};

class AquariumPopulation {
  public:
    explicit AquariumPopulation(AquariumPopulationSettings settings = {},
                                std::vector<AquariumSchoolProfile> school_profiles = {});

    /// Sets the aquatic catalogue (already filtered by `load_aquarium_animals`).
    void set_catalogue(engine::Array catalogue) { catalogue_ = std::move(catalogue); }
    const engine::Array& catalogue() const { return catalogue_; }
    const AquariumPopulationSettings& settings() const { return settings_; }
    /// The scene's zone markers, when it has them; without, every zone keeps its table place.
    void set_marker_lookup(AquariumZones::MarkerLookup markers) { markers_ = std::move(markers); }

    /// The species' profile from its three sources.
    engine::Dictionary profile_for_entry(const engine::Dictionary& entry) const;

    int active_group_count_for_role(std::string_view role) const;
    int active_group_count_for_category(std::string_view category) const;
    int count_active_animal_id(std::string_view animal_id) const;
    int remaining_animal_slots(const engine::Dictionary& entry) const;
    bool can_spawn_profile_now(const engine::Dictionary& profile,
                               const GroupBonuses& bonuses) const;
    bool has_active_special_entry(const engine::Dictionary& entry) const;
    bool can_spawn_special_entry(const engine::Dictionary& entry) const;
    /// Catalogue entries that may spawn now as a group of `category`, in catalogue order.
    engine::Array candidates_for_group_category(std::string_view category,
                                                const GroupBonuses& bonuses) const;

    /// The plan of a spawn of `entry`, or none when it is refused.
    std::optional<SpawnPlan> plan_spawn_for_entry(const engine::Dictionary& entry,
                                                  bool ignore_zone_conflicts,
                                                  const ProgressionView& progression,
                                                  const engine::Rect2& area,
                                                  engine::Random& rng) const;
    /// Candidates, weighted pick and plan of a category; none when refused.
    std::optional<SpawnPlan> plan_spawn_for_category(std::string_view category,
                                                     const ProgressionView& progression,
                                                     const engine::Rect2& area,
                                                     engine::Random& rng) const;

    /// The live-group record of a group created from `plan`.
    static LiveGroup live_group_for_plan(const SpawnPlan& plan, int64_t group_id);
    /// Lists a live group and reserves its zone.
    void register_group(const LiveGroup& group, std::string_view zone_id);
    /// Drops a group and frees its zone; a second call changes nothing.
    void unregister_group(int64_t group_id);
    /// A member of the group left (caught); the group stays until it ends.
    void note_member_removed(int64_t group_id);
    /// A group ended: a rare group's key starts resting, then it is unregistered.
    void on_group_finished(int64_t group_id);
    /// After a spawn: a non-rare one counts the cooldowns down.
    void note_spawned_population(const engine::Dictionary& entry);

    const std::vector<LiveGroup>& active_groups() const { return groups_; }
    AquariumZones& zones() { return zones_; }
    const AquariumZones& zones() const { return zones_; }
    AquariumSpecialCooldowns& cooldowns() { return cooldowns_; }
    const AquariumSpecialCooldowns& cooldowns() const { return cooldowns_; }

  private:
    AquariumPopulationSettings settings_;
    std::vector<AquariumSchoolProfile> school_profiles_;
    engine::Array catalogue_;
    std::vector<LiveGroup> groups_;
    AquariumZones zones_;
    AquariumSpecialCooldowns cooldowns_;
    AquariumZones::MarkerLookup markers_;
};

}  // namespace pelko::aquarium
