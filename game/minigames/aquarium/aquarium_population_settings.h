#pragma once
// Tuning of the aquarium's population upkeep (the screen may override each value).

namespace pelko::aquarium {

struct AquariumPopulationSettings {
    int max_electric_eels = 1;               ///< Eel limit and eels at start.
    double respawn_interval = 0.85;          ///< s between spawn passes before progression.
    double rare_spawn_chance = 0.75;         ///< Chance that a due large-visitor draw yields one.
    double fish_min_speed = 55.0;            ///< px/s, for an entry without its own bounds.
    double fish_max_speed = 150.0;           ///< px/s, for an entry without its own bounds.
    int initial_school_groups = 1;           ///< Schools at start before progression.
    int max_active_school_groups = 1;        ///< School limit before progression.
    int max_active_floating_groups = 1;      ///< Floating limit before progression.
    int max_active_bottom_habitats = 2;      ///< Bottom limit before progression.
    int max_active_large_events = 1;         ///< Large limit.
    double large_event_initial_delay = 8.0;  ///< s to the first large-visitor draw.
    double large_event_min_interval = 12.0;  ///< s after a large visitor spawned.
    double group_respawn_delay_min = 2.5;    ///< s, group and floating timer range.
    double group_respawn_delay_max = 5.0;    ///< s, group and floating timer range.
    double floating_group_initial_delay = 5.0;   ///< s to the first floating group.
    bool debug_force_kraken_spawn = false;       ///< Lets the kraken spawn outside its event.
    bool enable_school_population = true;        ///< Off: every group has one member.
    int max_school_spawn_members = 10;           ///< Members per group before progression.
    int max_school_group_bonus = 140;            ///< Cap of the step added to a group's size.
    int tricky_solo_start_step = 8;              ///< First step with tricky solos.
    double tricky_solo_max_chance = 0.52;        ///< Highest chance of a tricky solo.
    double tricky_solo_scale_multiplier = 0.56;  ///< Size factor of a tricky solo.
};

}  // namespace pelko::aquarium
