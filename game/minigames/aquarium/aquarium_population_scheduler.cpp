/*
 * Turns frame time into coarse ticks, and ticks into spawn passes that ask the host for new
 * groups. Each tick runs all countdowns, but due ones are acted on only when the pass timer has
 * also run out. Call start() before the first update so that the initial delays apply.
 */
#include "game/minigames/aquarium/aquarium_population_scheduler.h"

#include <algorithm>

#include "game/minigames/aquarium/aquarium_population_rules.h"

namespace pelko::aquarium {

// The zeroed timers make the first tick a spawn pass that may try a group at once, while floating
// and large visitors wait out their delays.
void AquariumPopulationScheduler::start() {
    group_respawn_timer = 0.0;
    floating_spawn_timer = settings_.floating_group_initial_delay;
    large_event_timer = settings_.large_event_initial_delay;
    population_timer = 0.0;
    population_maintenance_timer = 0.0;
}

void AquariumPopulationScheduler::update(double frame_delta, double f, AquariumPopulationHost& host,
                                         engine::Random& rng) {
    // A negative or broken frame time must not run the clock backwards.
    if (!(frame_delta > 0.0)) return;
    population_maintenance_timer += frame_delta;
    if (population_maintenance_timer < POPULATION_MAINTENANCE_STEP) return;
    // The whole accumulated time is handed on, so nothing is lost by zeroing the counter: frames
    // of 0.1 s tick on the third with 0.3. One long frame still gives a single tick.
    double elapsed = population_maintenance_timer;
    population_maintenance_timer = 0.0;
    maintain_population(elapsed, f, host, rng);
}

void AquariumPopulationScheduler::reset_group_respawn_timer(double f, engine::Random& rng) {
    group_respawn_timer = group_respawn_delay(f, settings_, rng);
}

void AquariumPopulationScheduler::maintain_population(double delta, double f,
                                                      AquariumPopulationHost& host,
                                                      engine::Random& rng) {
    // Runs first so that the limit checks below do not count groups that are gone.
    host.cleanup_invalid_groups();
    delta = std::max(delta, 0.0);
    population_timer -= delta;
    group_respawn_timer -= delta;
    floating_spawn_timer -= delta;
    large_event_timer -= delta;
    if (population_timer > 0.0) return;

    // Re-armed before the spawns because they may return early. At f = 0.2 the product 0.17 is
    // raised to 0.18.
    population_timer = std::max(settings_.respawn_interval * f, MIN_RESPAWN_INTERVAL);
    host.decrement_special_spawn_cooldowns();
    host.try_spawn_scheduled_kraken();

    if (group_respawn_timer <= 0.0) {
        // The first success ends the pass, leaving other due categories for a later one. If all
        // three fail, the timer stays due and the next pass tries again.
        for (const char* category : {"school", "eel", "bottom"}) {
            if (host.category_under_limit(category) && host.spawn_group_for_category(category)) {
                reset_group_respawn_timer(f, rng);
                return;
            }
        }
    }
    if (floating_spawn_timer <= 0.0 && host.category_under_limit("floating")) {
        bool spawned = host.spawn_group_for_category("floating");
        // Re-armed after a failed try too. At the limit it is left alone, so it stays due until a
        // place frees up.
        floating_spawn_timer = floating_spawn_delay(spawned, f, settings_, rng);
        if (spawned) return;
    }
    if (large_event_timer <= 0.0 && host.category_under_limit("large")) {
        large_event_timer = large_event_delay(host.try_spawn_rare_population(), settings_);
    }
}

}  // namespace pelko::aquarium
