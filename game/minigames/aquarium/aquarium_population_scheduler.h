#pragma once
// AquariumPopulationScheduler: the timers of population upkeep and the order in which a spawn
// pass tries the categories. The actual spawns go through the host, so the same schedule
// drives the screen and headless tests.
#include "engine/core/random.h"
#include "game/minigames/aquarium/aquarium_population_settings.h"

namespace pelko::aquarium {

/// What a spawn pass asks of the screen.
class AquariumPopulationHost {
  public:
    virtual ~AquariumPopulationHost() = default;
    /// Drops groups and members that no longer exist or are ending.
    virtual void cleanup_invalid_groups() {}
    /// True while the category's live groups are under its limit.
    virtual bool category_under_limit(const char* category) = 0;
    /// Spawns one group of the category; true on success.
    virtual bool spawn_group_for_category(const char* category) = 0;
    /// A large visitor; true on success.
    virtual bool try_spawn_rare_population() = 0;
    /// Counts the special cooldowns down by one.
    virtual void decrement_special_spawn_cooldowns() = 0;
    /// The kraken's own schedule.
    virtual void try_spawn_scheduled_kraken() {}
};

class AquariumPopulationScheduler {
  public:
    /// Time between maintenance ticks (s).
    static constexpr double POPULATION_MAINTENANCE_STEP = 0.25;
    /// Shortest time between spawn passes (s).
    static constexpr double MIN_RESPAWN_INTERVAL = 0.18;

    explicit AquariumPopulationScheduler(AquariumPopulationSettings settings = {})
        : settings_(settings) {}

    /// Arms the timers for a new screen.
    void start();
    /// Adds frame time; runs a tick with the accumulated time once it reaches the step.
    /// `f` is the progression's respawn speed-up (1 at the start, smaller later).
    void update(double frame_delta, double f, AquariumPopulationHost& host, engine::Random& rng);
    /// One maintenance tick (a capture may call it with 0).
    void maintain_population(double delta, double f, AquariumPopulationHost& host,
                             engine::Random& rng);
    /// Arms the group timer (after a spawn or a group's end).
    void reset_group_respawn_timer(double f, engine::Random& rng);

    double population_timer = 0.0;              ///< s to the next spawn pass.
    double group_respawn_timer = 0.0;           ///< s to the next school/eel/bottom try.
    double floating_spawn_timer = 0.0;          ///< s to the next floating try.
    double large_event_timer = 0.0;             ///< s to the next large-visitor draw.
    double population_maintenance_timer = 0.0;  ///< s since the last tick.

  private:
    AquariumPopulationSettings settings_;
};

}  // namespace pelko::aquarium
