/*
 * Runs the real scheduler against the real population without a window and checks after each pass
 * that no limit is exceeded. SimHost links the two: the scheduler asks it for a category, it asks
 * the population for a plan, and an accepted plan becomes a registered group. The test removes
 * groups at random so that places and zones come free again. Upper limits alone would also hold in
 * empty water, so each run must have spawned more than three groups as well.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/minigames/aquarium/aquarium_population.h"
#include "game/minigames/aquarium/aquarium_population_rules.h"
#include "game/minigames/aquarium/aquarium_population_scheduler.h"
#include "game/minigames/aquarium/aquarium_profile.h"
#include "tests/game/minigames/aquarium/aquarium_test_data.h"

using namespace pelko::aquarium;
using aquarium_test::AREA;
using aquarium_test::jv;
using engine::Dictionary;

namespace {
// A headless aquarium: the scheduler drives the population, groups end at random.
struct SimHost : AquariumPopulationHost {
    // The bonuses grow with the step up to fixed caps. Step 40 gives 40, 20 and 13, by
    // whole-number division.
    SimHost(AquariumPopulation& p, engine::Random& r, int s) : pop(p), rng(r) {
        progress.step = s;
        progress.bonuses = {std::min(s, 140), std::min(s / 2, 48), std::min(s / 3, 32)};
    }
    bool category_under_limit(const char* c) override {
        return pop.active_group_count_for_category(c) <
               category_limit(c, progress.bonuses, pop.settings());
    }
    bool spawn_group_for_category(const char* c) override {
        auto plan = pop.plan_spawn_for_category(c, progress, AREA, rng);
        // No plan is an ordinary outcome; returning false tells the scheduler that the attempt
        // failed, so it can try another category.
        if (!plan) return false;
        // The id rises only once a plan exists, so ids start at 1 and next_id doubles as the count
        // of groups spawned, which the test reads at the end.
        LiveGroup g = AquariumPopulation::live_group_for_plan(*plan, ++next_id);
        pop.register_group(g, plan->zone_id);
        // Reported after registration and only for real spawns; a failed plan leaves no trace in
        // the population's spawn record.
        pop.note_spawned_population(plan->entry);
        return true;
    }
    bool try_spawn_rare_population() override {
        // Allows one large group at a time, before any planning is done.
        if (pop.active_group_count_for_category("large") > 0) return false;
        return spawn_group_for_category("large");
    }
    void decrement_special_spawn_cooldowns() override {
        pop.cooldowns().decrement_special_spawn_cooldowns();
    }
    // Held by reference, so both must outlive the host. The generator is shared with the scheduler
    // and the test loop, which makes a run one repeatable sequence of draws.
    AquariumPopulation& pop;
    engine::Random& rng;
    ProgressionView progress;
    int64_t next_id = 0;
};

}  // namespace

TEST(AquariumSimulation, LimitsHoldOverManySeedsAndSteps) {
    // Crabe and baleine carry no profile on purpose, so that fallback profiles take part in the
    // run beside written ones.
    engine::Array cat = load_aquarium_animals(jv(R"([
      {"id":"saumon","catchable":true,"max_count":30,"behavior":"horizontal",
       "aquarium_profile":{"role":"midwater_school","min_size":2,"max_size":4,
         "zones":["midwater_school_lane_left","midwater_school_lane_right"]}},
      {"id":"meduse","behavior":"float","max_count":3,
       "aquarium_profile":{"role":"jellyfish","zones":["jellyfish_zone"]}},
      {"id":"anguille_electrique","special":"electric","behavior":"horizontal",
       "aquarium_profile":{"role":"seabed","zones":["seabed_walk_lane"]}},
      {"id":"crabe","catchable":true,"behavior":"bottom_crawl","max_count":4},
      {"id":"crevette","catchable":true,"max_count":8,
       "aquarium_profile":{"role":"shelter_solitary","min_size":1,"max_size":3,
         "zones":["shrimp_shelter","small_rock_shelter"]}},
      {"id":"baleine","rare":true,"spawn_cooldown_spawns":4,"depth":"back"},
      {"id":"kraken","special":"kraken","aquarium_profile":{"role":"exceptional",
         "zones":["background_large_lane"]}}
    ])")
                                                  .array());
    for (int step : {0, 5, 12, 40}) {
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            AquariumPopulation pop;
            pop.set_catalogue(cat);
            // Steps stay below 1000, so each pair gets its own seed: seed 3 at step 12 gives 3012.
            engine::Random rng(seed * 1000 + uint64_t(step));
            SimHost host(pop, rng, step);
            AquariumPopulationScheduler sched;
            sched.start();
            // 240 passes of 0.25 s make one simulated minute.
            for (int tick = 0; tick < 240; ++tick) {
                sched.maintain_population(0.25, 1.0, host, rng);
                // Now and then a group swims away.
                if (!pop.active_groups().empty() && rng.randf() < 0.08) {
                    const auto& groups = pop.active_groups();
                    pop.on_group_finished(
                        groups[size_t(rng.randi_range(0, int64_t(groups.size()) - 1))].id);
                    // Restarts the wait for the next group after one has left.
                    sched.reset_group_respawn_timer(1.0, rng);
                }
                ASSERT_LE(pop.zones().reserved_zones().size(), 5u);
                std::map<std::string, int> members;
                for (const LiveGroup& g : pop.active_groups()) {
                    // Several groups may hold the same animal, so its members are added up before
                    // being compared with max_count.
                    members[g.animal_id] += g.members;
                    // The kraken's special puts it in the "exceptional" category, which is not
                    // among the five checked below; regular passes must not bring it in.
                    EXPECT_NE(g.animal_id, "kraken");
                }
                for (const auto& e : cat) {
                    std::string id = e.dictionary().get("id").as_string();
                    // The outer max keeps the bound at one or more, even for a max_count of zero
                    // or less.
                    EXPECT_LE(members[id],
                              std::max<int>(int(e.dictionary().get("max_count").as_int(1)), 1))
                        << id << " step " << step;
                }
                for (const char* c : {"school", "floating", "bottom", "eel", "large"}) {
                    EXPECT_LE(pop.active_group_count_for_category(c),
                              category_limit(c, host.progress.bonuses, pop.settings()))
                        << c;
                }
                EXPECT_LE(pop.active_group_count_for_role("jellyfish"), 2);
                EXPECT_LE(pop.active_group_count_for_role("background_large"), 1);
                // Failed EXPECT checks do not stop a test. Leaving at the first bad pass avoids
                // repeating the same failure over up to 19200 passes.
                if (::testing::Test::HasFailure()) return;
            }
            // The run did fill the water: the start fill and later passes spawned.
            EXPECT_GT(host.next_id, 3) << "seed " << seed << " step " << step;
        }
    }
}
