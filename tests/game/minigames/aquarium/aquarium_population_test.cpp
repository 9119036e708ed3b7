/*
 * Checks how the aquarium chooses its next animal group, from the single rules for size, weight,
 * limits and delays up to complete spawn plans. The rule tests draw many times from seeded
 * generators and compare ranges or frequencies. The fixture tests plan from a small catalogue and
 * register the result as a live group, whose zone, special key and animal slots then restrict
 * later plans, so the order of spawns inside a test matters. The last test puts the shipped animal
 * data through the same planning.
 */
#include <gtest/gtest.h>

#include "tests/game/minigames/aquarium/aquarium_test_data.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/random.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/aquarium/aquarium_population.h"
#include "game/minigames/aquarium/aquarium_population_rules.h"
#include "game/minigames/aquarium/aquarium_profile.h"

using namespace pelko;
using namespace pelko::aquarium;
using aquarium_test::AREA;
using aquarium_test::jv;
using aquarium_test::parse;
using engine::Array;
using engine::Dictionary;
using engine::Rect2;

namespace {

// Returns the smallest and largest size seen in 4000 draws, enough for both ends of these short
// ranges to turn up. A refused group has size 0, so a pair of zeros means that every draw was
// refused. The seed depends on the step only, which makes each result repeatable.
std::pair<int, int> size_range(const Dictionary& profile, int step, int free_slots,
                               const AquariumPopulationSettings& s = {}) {
    engine::Random rng(uint64_t(step) * 31 + 5);
    // Both start outside the possible sizes, so the first draw replaces them.
    int lo = 1 << 30, hi = -1;
    for (int i = 0; i < 4000; ++i) {
        int n = group_spawn_size_for_entry(profile, step, free_slots, s, rng);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    return {lo, hi};
}

// A small aquarium: a school, an eel, two bottom species, a rare visitor and the kraken.
const char* CATALOGUE = R"([
  {"id":"saumon","catchable":true,"max_count":12,"movement":"horizontal","depth":"middle",
   "aquarium_profile":{"role":"midwater_school","min_size":2,"max_size":4,
     "zones":["midwater_school_lane_left","midwater_school_lane_right"]}},
  {"id":"anguille_electrique","special":"electric","movement":"horizontal","depth":"bottom",
   "aquarium_profile":{"role":"seabed","zones":["seabed_walk_lane"]}},
  {"id":"crabe","catchable":true,"movement":"bottom_crawl","depth":"bottom"},
  {"id":"hippocampe","catchable":true,"movement":"float","depth":"middle",
   "aquarium_profile":{"role":"plant_habitat","zones":["seahorse_plant_zone"]}},
  {"id":"baleine","rare":true,"special_type":"giant","spawn_cooldown_spawns":5,
   "movement":"horizontal","depth":"back"},
  {"id":"orque","rare":true,"special_type":"giant","movement":"horizontal","depth":"back"},
  {"id":"kraken","special":"kraken","movement":"special_event","depth":"back",
   "aquarium_profile":{"role":"exceptional","zones":["background_large_lane"]}}
])";

// Holds one population with its catalogue, and the progression view and generator handed to each
// plan. Planning alone registers nothing; a test has to call spawn for a plan to affect the next
// one.
struct Population : ::testing::Test {
    Population() { pop.set_catalogue(jv(CATALOGUE).array()); }
    // Gives a copy that a test may change without touching the catalogue, or an empty dictionary
    // for an unknown id.
    Dictionary entry(const std::string& id) {
        for (const auto& e : pop.catalogue()) {
            if (e.dictionary().get("id").as_string() == id) return e.dictionary();
        }
        return {};
    }
    // Registers a plan as a live group, as the screen does after creating it.
    int64_t spawn(const SpawnPlan& plan) {
        // Ids start at 1 and are not reused within a test. The zone is passed along with the
        // group, so finishing that id can free it later.
        LiveGroup g = AquariumPopulation::live_group_for_plan(plan, ++next_id);
        pop.register_group(g, plan.zone_id);
        // Must follow a spawn as on the screen, because ordinary spawns count the special
        // cooldowns down.
        pop.note_spawned_population(plan.entry);
        return g.id;
    }
    AquariumPopulation pop;
    ProgressionView progress;
    engine::Random rng{99};
    int64_t next_id = 0;
};
}  // namespace

TEST(AquariumPopulationRules, GroupSizesGrowWithProgression) {
    Dictionary p = parse(R"({"min_size":2,"max_size":4})");
    EXPECT_EQ(size_range(p, 0, 100), std::make_pair(2, 4));
    // Each step adds one to the maximum and leaves the minimum alone: 4 + 6 = 10 here, 4 + 20 = 24
    // below. Free slots then cap the draw, so step 20 with 5 slots gives 2 to 5.
    EXPECT_EQ(size_range(p, 6, 100), std::make_pair(2, 10));
    EXPECT_EQ(size_range(p, 20, 100), std::make_pair(2, 24));
    EXPECT_EQ(size_range(p, 20, 5), std::make_pair(2, 5));
    // Too few slots for the minimum refuses the group; a minimum of 1 takes what is left.
    EXPECT_EQ(size_range(parse(R"({"min_size":3,"max_size":5})"), 0, 2), std::make_pair(0, 0));
    EXPECT_EQ(size_range(parse(R"({"max_size":5})"), 0, 1), std::make_pair(1, 1));
    EXPECT_EQ(size_range(p, 0, 0), std::make_pair(0, 0));
    // Hand-edited sizes: max below min and negatives.
    EXPECT_EQ(size_range(parse(R"({"min_size":4,"max_size":1})"), 0, 100), std::make_pair(4, 4));
    // Both bounds are raised to 1, so negative sizes still give a single animal.
    EXPECT_EQ(size_range(parse(R"({"min_size":-9,"max_size":-2})"), 0, 100), std::make_pair(1, 1));
    AquariumPopulationSettings off;
    off.enable_school_population = false;
    // With schools switched off the profile's minimum of 2 is ignored as well.
    EXPECT_EQ(size_range(p, 20, 100, off), std::make_pair(1, 1));
}

TEST(AquariumPopulationRules, TrickySoloChances) {
    AquariumPopulationSettings s;
    Dictionary school = parse(R"({"min_size":2,"max_size":4})");
    Dictionary single = parse(R"({"min_size":1,"max_size":1})");
    Dictionary fish = parse(R"({"id":"a","catchable":true})");
    // The chance opens at step 8 with 0.1 and grows by 0.018 a step: at 31 it is 0.1 + 23 * 0.018
    // = 0.514. One step more would pass the cap of 0.52.
    EXPECT_DOUBLE_EQ(tricky_solo_chance(fish, school, 7, s), 0.0);
    EXPECT_NEAR(tricky_solo_chance(fish, school, 8, s), 0.1, 1e-12);
    EXPECT_NEAR(tricky_solo_chance(fish, school, 31, s), 0.514, 1e-12);
    EXPECT_NEAR(tricky_solo_chance(fish, school, 90, s), 0.52, 1e-12);
    // A species that swims alone anyway has a higher chance at the same step, and an empty profile
    // is treated as such a species.
    EXPECT_NEAR(tricky_solo_chance(fish, single, 8, s), 0.182, 1e-12);
    EXPECT_NEAR(tricky_solo_chance(fish, parse("{}"), 8, s), 0.182, 1e-12);
    // At step 40 the school chance would be at its cap, so each zero comes from the exclusion. The
    // last entry is catchable and not marked special: its id alone rules it out.
    for (const char* e :
         {R"({"catchable":true,"rare":true})", R"({"catchable":true,"special":"x"})",
          R"({"catchable":false})", R"({"id":"anguille_electrique","catchable":true})"}) {
        EXPECT_DOUBLE_EQ(tricky_solo_chance(parse(e), school, 40, s), 0.0) << e;
    }
    engine::Random rng(3);
    int hits = 0;
    // The bool adds 0 or 1. The tolerance is about seven standard deviations of 20000 draws at
    // 0.1, so only a wrong chance should miss it.
    for (int i = 0; i < 20000; ++i) hits += should_spawn_tricky_solo(fish, school, 8, s, rng);
    EXPECT_NEAR(hits / 20000.0, 0.1, 0.015);

    // The solo profile overrides the species: a minimum of 3 becomes 1, and a scale of 2 ends at
    // 1.12 rather than being multiplied to 2.24.
    Dictionary solo = tricky_solo_profile(parse(R"({"min_size":3,"scale_multiplier":2})"), s);
    EXPECT_EQ(solo.get("min_size").as_int(), 1);
    EXPECT_EQ(solo.get("max_size").as_int(), 1);
    EXPECT_NEAR(solo.get("scale_multiplier").as_real(), 1.12, 1e-12);
}

TEST(AquariumPopulationRules, WeightedPicksOverManySeeds) {
    AquariumPopulationSettings s;
    Array entries =
        jv(
            R"([{"id":"a","spawn_weight":1},{"id":"b","spawn_weight":3},{"id":"c","spawn_weight":-5},
            {"id":"d","spawn_weight":0}])")
            .array();
    // Negative weights count as zero: 1 + 3 + 0 + 0 = 4. That gives a one draw in four and b three
    // in four.
    EXPECT_DOUBLE_EQ(total_spawn_weight(entries), 4.0);
    std::map<std::string, int> seen;
    // One draw from each of 8000 neighbouring seeds, so the first number of a fresh generator has
    // to be well spread too.
    for (uint64_t seed = 1; seed <= 8000; ++seed) {
        engine::Random rng(seed);
        ++seen[random_entry_for_group_category(entries, "school", s, rng).get("id").as_string()];
    }
    EXPECT_NEAR(seen["a"] / 8000.0, 0.25, 0.03);
    EXPECT_NEAR(seen["b"] / 8000.0, 0.75, 0.03);
    EXPECT_EQ(seen["c"] + seen["d"], 0);

    // Large visitors: three draws in four, unless every weight is zero.
    int yes = 0;
    // With no weight to go by, the pick is even between the entries and the one-in-four refusal is
    // skipped. A refused draw would leave the sum of z and y below 8000.
    Array zero = jv(R"([{"id":"z","spawn_weight":0},{"id":"y","spawn_weight":0}])").array();
    std::map<std::string, int> uniform;
    engine::Random rng(17);
    for (int i = 0; i < 8000; ++i) {
        yes += !random_entry_for_group_category(entries, "large", s, rng).empty();
        ++uniform[random_entry_for_group_category(zero, "large", s, rng).get("id").as_string()];
    }
    EXPECT_NEAR(yes / 8000.0, 0.75, 0.03);
    EXPECT_EQ(uniform["z"] + uniform["y"], 8000);
    EXPECT_NEAR(uniform["z"] / 8000.0, 0.5, 0.03);
    // An empty list yields an empty entry, which callers test with empty().
    EXPECT_TRUE(random_entry_for_group_category(Array{}, "school", s, rng).empty());
}

TEST(AquariumPopulationRules, KindsKeysLimitsAndTimers) {
    // The order of the tests matters: electric wins over rare. A special_event movement makes an
    // animal rare without the flag, and an entry with no marks at all is ambient.
    EXPECT_EQ(population_kind_for_entry(parse(R"({"special":"electric","rare":true})")), "eel");
    EXPECT_EQ(population_kind_for_entry(parse(R"({"movement":"special_event"})")), "rare");
    EXPECT_EQ(population_kind_for_entry(parse(R"({"catchable":true})")), "catchable");
    EXPECT_EQ(population_kind_for_entry(parse(R"({})")), "ambient");
    // The key is taken from special_type first, then special, then the id, with blanks trimmed.
    // Animals with the same special_type therefore share one key.
    EXPECT_EQ(special_spawn_key(parse(R"({"id":"a","special":"s","special_type":" t "})")), "t");
    EXPECT_EQ(special_spawn_key(parse(R"({"id":"a","special":" s "})")), "s");
    EXPECT_EQ(special_spawn_key(parse(R"({"animal_id":"g"})")), "g");

    AquariumPopulationSettings s;
    GroupBonuses b{6, 3, 2};
    EXPECT_EQ(category_limit("school", {}, s), 1);
    EXPECT_EQ(category_limit("bottom", {}, s), 2);
    // Bonuses add to the base limit: 1 + 6 = 7 schools and, below, 2 + 3 = 5 bottom groups. Eel,
    // large and exceptional stay at 1 whatever the progression.
    EXPECT_EQ(category_limit("school", b, s), 7);
    EXPECT_EQ(category_limit("floating", b, s), 3);
    EXPECT_EQ(category_limit("bottom", b, s), 5);
    EXPECT_EQ(category_limit("eel", b, s), 1);
    EXPECT_EQ(category_limit("large", b, s), 1);
    EXPECT_EQ(category_limit("exceptional", b, s), 1);
    // -10 + 6 is still negative, and the limit stops at 0.
    s.max_active_school_groups = -10;
    EXPECT_EQ(category_limit("school", b, s), 0);

    // A blank id gets no slot, since its animals could not be counted. A max_count of 0 is read as
    // 1, a fraction is cut off (6.9 gives 6, less 4 alive is 2), and too many alive gives 0
    // instead of a negative number.
    EXPECT_EQ(remaining_animal_slots(parse(R"({"id":" "})"), 0), 0);
    EXPECT_EQ(remaining_animal_slots(parse(R"({"id":"a","max_count":0})"), 0), 1);
    EXPECT_EQ(remaining_animal_slots(parse(R"({"id":"a","max_count":6.9})"), 4), 2);
    EXPECT_EQ(remaining_animal_slots(parse(R"({"id":"a","max_count":2})"), 5), 0);

    AquariumPopulationSettings d;
    engine::Random rng(5);
    // The delays are random, so each draw is held against both ends of its range.
    for (int i = 0; i < 500; ++i) {
        double g = group_respawn_delay(0.5, d, rng);
        EXPECT_GE(g, 1.25);
        EXPECT_LE(g, 2.5);
        double fl = floating_spawn_delay(true, 1.0, d, rng);
        EXPECT_GE(fl, 6.5);
        EXPECT_LE(fl, 12.0);
    }
    EXPECT_DOUBLE_EQ(large_event_delay(true, d), 12.0);
    EXPECT_DOUBLE_EQ(large_event_delay(false, d), 4.2);
}

TEST(AquariumCooldowns, CountDownAndExpire) {
    AquariumSpecialCooldowns c;
    // Stored under special_type, giant, and not under the id, so it also holds back other animals
    // with that type.
    c.set_special_spawn_cooldown(parse(R"({"id":"baleine","special_type":"giant",
                                           "spawn_cooldown_spawns":2})"));
    // A count of 0 and a blank key are both ignored, which leaves the single entry counted below.
    c.set_special_spawn_cooldown(parse(R"({"id":"x","spawn_cooldown_spawns":0})"));
    c.set_special_spawn_cooldown(parse(R"({"id":" ","spawn_cooldown_spawns":4})"));
    EXPECT_EQ(c.counts().size(), 1u);
    EXPECT_TRUE(c.has_cooldown("giant"));
    c.decrement_special_spawn_cooldowns();
    EXPECT_TRUE(c.has_cooldown("giant"));
    c.decrement_special_spawn_cooldowns();
    EXPECT_FALSE(c.has_cooldown("giant"));
    // A count that reaches zero is erased, so the map holds running cooldowns only.
    EXPECT_TRUE(c.counts().empty());
}

TEST_F(Population, StartFillsOneGroupPerCategoryThenAnotherBottom) {
    auto school = pop.plan_spawn_for_category("school", progress, AREA, rng);
    ASSERT_TRUE(school);
    EXPECT_EQ(school->animal_id, "saumon");
    // The left lane is the first zone in the salmon's profile, and nothing holds it yet.
    EXPECT_EQ(school->zone_id, "midwater_school_lane_left");
    EXPECT_GE(school->group_size, 2);
    EXPECT_LE(school->group_size, 4);
    spawn(*school);
    // The right lane is still free; it is the starting limit of one school that refuses this.
    EXPECT_FALSE(pop.plan_spawn_for_category("school", progress, AREA, rng));

    // The order matters: the eel has to come before the bottom draw to take the seabed lane from
    // the crab.
    auto eel = pop.plan_spawn_for_category("eel", progress, AREA, rng);
    ASSERT_TRUE(eel);
    EXPECT_EQ(eel->animal_id, "anguille_electrique");
    spawn(*eel);
    // The eel holds the seabed lane, so the crab (seabed fallback) cannot come.
    auto bottom = pop.plan_spawn_for_category("bottom", progress, AREA, rng);
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->animal_id, "hippocampe");
    spawn(*bottom);
    // The limit of two bottom groups is not reached. The refusal comes from the zones: the
    // seahorse's only zone is held by the first one, and the crab's lane by the eel.
    EXPECT_FALSE(pop.plan_spawn_for_category("bottom", progress, AREA, rng));
    EXPECT_EQ(pop.active_group_count_for_category("bottom"), 1);
    // The eel counts in its own category, although it swims in the seabed lane with a seabed role.
    EXPECT_EQ(pop.active_group_count_for_category("eel"), 1);
    EXPECT_EQ(pop.active_group_count_for_category("school"), 1);
}

TEST_F(Population, FallbackBottomDwellerPlan) {
    // The crab has no aquarium_profile, so its zone, role and size come from a fallback profile.
    auto plan = pop.plan_spawn_for_entry(entry("crabe"), false, progress, AREA, rng);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->group_size, 1);
    EXPECT_EQ(plan->zone_id, "seabed_walk_lane");
    EXPECT_EQ(plan->category, "bottom");
    EXPECT_EQ(plan->z_index, 18);
    EXPECT_EQ(plan->movement, "bottom_crawl");
    // Speed: the entry has no bounds, so 55..150 px/s, times 0.5, times 0.96..1.04.
    EXPECT_GE(plan->base_speed, 55 * 0.5 * 0.96);
    // Together the bounds allow 26.4 to 78 px/s.
    EXPECT_LE(plan->base_speed, 150 * 0.5 * 1.04);
    progress.speed_multiplier = 2.0;
    // The first plan was never registered, so the lane is still free. The new plan draws its own
    // base speed, which is why its speed is compared with that one and not with the earlier
    // plan's.
    plan = pop.plan_spawn_for_entry(entry("crabe"), false, progress, AREA, rng);
    ASSERT_TRUE(plan);
    EXPECT_DOUBLE_EQ(plan->speed, plan->base_speed * 2.0);
}

TEST_F(Population, CandidatesSkipKrakenFullSpeciesAndDisabledProfiles) {
    Array cat = pop.catalogue();
    // off is complete apart from enabled being false, and nozone lacks only its zones, so each
    // shows the effect of one setting.
    cat.push_back(jv(
        R"({"id":"off","rare":true,"aquarium_profile":{"enabled":false,"role":"background_large",
            "zones":["background_large_lane"]}})"));
    cat.push_back(
        jv(R"({"id":"nozone","rare":true,"aquarium_profile":{"role":"background_large"}})"));
    pop.set_catalogue(cat);
    Array large = pop.candidates_for_group_category("large", {});
    std::vector<std::string> ids;
    for (const auto& e : large) ids.push_back(e.dictionary().get("id").as_string());
    // Candidates keep the order of the catalogue. The disabled profile is left out, while the
    // missing zones are noticed only when planning.
    EXPECT_EQ(ids, (std::vector<std::string>{"baleine", "orque", "nozone"}));
    EXPECT_TRUE(pop.candidates_for_group_category("exceptional", {}).empty());
    // Drawn as a candidate, never spawned.
    EXPECT_FALSE(pop.plan_spawn_for_entry(cat.back().dictionary(), false, progress, AREA, rng));
    // Forcing a spawn does not help an animal that has no zone to go to.
    EXPECT_FALSE(pop.plan_spawn_for_entry(cat.back().dictionary(), true, progress, AREA, rng));

    // A species with max_count 1 swims alone, and not twice at once; a profile asking for
    // at least two members then never spawns.
    Dictionary lone = entry("saumon");
    // The one slot left is below the profile's minimum of 2, so the group is refused instead of
    // shrunk.
    lone.set("max_count", 1);
    EXPECT_FALSE(pop.plan_spawn_for_entry(lone, false, progress, AREA, rng));
    // This profile has no min_size, which then counts as 1. At step 6 the maximum would grow to
    // 10, but the single slot still holds the group to one.
    lone.set("aquarium_profile", jv(R"({"role":"midwater_school","max_size":4,
        "zones":["midwater_school_lane_left"]})"));
    pop.set_catalogue(Array{lone});
    progress.step = 6;
    auto plan = pop.plan_spawn_for_entry(lone, false, progress, AREA, rng);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->group_size, 1);
    spawn(*plan);
    // A bonus of 5 lifts the school limit to 6, so only the species' own cap can empty the list.
    EXPECT_TRUE(pop.candidates_for_group_category("school", GroupBonuses{5, 0, 0}).empty());
}

TEST_F(Population, RareVisitorsShareAKeyAndRestAfterLeaving) {
    auto whale = pop.plan_spawn_for_entry(entry("baleine"), false, progress, AREA, rng);
    ASSERT_TRUE(whale);
    EXPECT_EQ(whale->category, "large");
    EXPECT_EQ(whale->z_index, -20);
    int64_t id = spawn(*whale);
    // The orca has no live group of its own; the whale blocks it through the special_type giant
    // that they share.
    EXPECT_FALSE(pop.can_spawn_special_entry(entry("orque")));
    pop.on_group_finished(id);
    // The second call for the same id must do nothing: no zone is freed twice and, as the counts
    // below show, the cooldown stays at five.
    pop.on_group_finished(id);
    EXPECT_TRUE(pop.active_groups().empty());
    EXPECT_TRUE(pop.zones().reserved_zones().empty());
    // Five counts (passes or ordinary spawns) before the key is free again.
    for (int i = 0; i < 5; ++i) {
        // Checked before each count, so the key is still resting with one count to go. After the
        // fifth, both giants return together.
        EXPECT_TRUE(pop.candidates_for_group_category("large", {}).empty()) << i;
        pop.cooldowns().decrement_special_spawn_cooldowns();
    }
    EXPECT_EQ(pop.candidates_for_group_category("large", {}).size(), 2u);
    // Spawning a rare group does not count the cooldowns down.
    pop.cooldowns().set_special_spawn_cooldown(parse(R"({"id":"q","spawn_cooldown_spawns":1})"));
    // A rare spawn leaves q at 1; the crab, an ordinary animal, takes it to 0 and so removes it.
    pop.note_spawned_population(entry("baleine"));
    EXPECT_TRUE(pop.cooldowns().has_cooldown("q"));
    pop.note_spawned_population(entry("crabe"));
    EXPECT_FALSE(pop.cooldowns().has_cooldown("q"));
}

TEST_F(Population, KrakenOnlyByForcedSpawnEvenWhenZonesAreHeld) {
    // Without the forced flag the kraken is refused even in an empty aquarium.
    EXPECT_FALSE(pop.plan_spawn_for_entry(entry("kraken"), false, progress, AREA, rng));
    auto whale = pop.plan_spawn_for_entry(entry("baleine"), false, progress, AREA, rng);
    ASSERT_TRUE(whale);
    int64_t whale_id = spawn(*whale);
    // The flag is true here: it passes over the refusal above and the whale's hold on the lane.
    auto kraken = pop.plan_spawn_for_entry(entry("kraken"), true, progress, AREA, rng);
    ASSERT_TRUE(kraken);
    EXPECT_EQ(kraken->zone_id, "background_large_lane");
    EXPECT_EQ(kraken->category, "exceptional");
    // The catalogue gives the kraken no scale_max, so this bound was put into the plan's entry
    // during planning.
    EXPECT_DOUBLE_EQ(kraken->entry.get("scale_max").as_real(), 0.42);
    int64_t kraken_id = spawn(*kraken);
    // The kraken took over the lane; the whale ending does not free it.
    pop.on_group_finished(whale_id);
    // Zones are freed by group id. The lane now belongs to the kraken's id, so the whale's end
    // leaves it held.
    EXPECT_TRUE(pop.zones().is_zone_occupied("background_large_lane"));
    pop.on_group_finished(kraken_id);
    EXPECT_FALSE(pop.zones().is_zone_occupied("background_large_lane"));
    // Its entry has no spawn_cooldown_spawns, so leaving starts no rest.
    EXPECT_FALSE(pop.cooldowns().has_cooldown("kraken"));
}

TEST_F(Population, CaughtMembersFreeSlotsAtOnce) {
    Dictionary salmon = entry("saumon");
    salmon.set("max_count", 3);
    pop.set_catalogue(Array{salmon});
    auto plan = pop.plan_spawn_for_entry(salmon, false, progress, AREA, rng);
    ASSERT_TRUE(plan);
    // The draw may give 2 or 3, so the size is fixed to fill every slot before the counts are
    // checked.
    plan->group_size = 3;
    int64_t id = spawn(*plan);
    EXPECT_EQ(pop.remaining_animal_slots(salmon), 0);
    // The group is still alive, yet the slot is free at once: 3 - 2 = 1. Unregistering the group
    // then gives back the other two.
    pop.note_member_removed(id);
    EXPECT_EQ(pop.remaining_animal_slots(salmon), 1);
    pop.unregister_group(id);
    EXPECT_EQ(pop.remaining_animal_slots(salmon), 3);
}

TEST(AquariumShippedData, EveryAquaticAnimalHasAUsableProfile) {
    std::ifstream in(std::string(PELKO_SOURCE_DIR) + "/res/" + AnimalGameplayDatabase::DATA_PATH);
    std::stringstream text;
    text << in.rdbuf();
    Array raw = jv(text.str()).dictionary().get("animals").array();
    Array aquatic;
    for (const auto& r : raw) {
        // Records are normalized before the filter, because the group is read from the normalized
        // form.
        Dictionary rec = AnimalGameplayDatabase::normalize_record(r.dictionary());
        if (rec.get("group").as_string() == "aquatic") aquatic.push_back(rec);
    }
    Array cat = load_aquarium_animals(aquatic);
    // Asserted first, since an empty catalogue would let the loop below pass without checking
    // anything.
    ASSERT_GE(cat.size(), 27u);
    AquariumPopulation pop;
    pop.set_catalogue(cat);
    bool kraken = false;
    for (const auto& e : cat) {
        const Dictionary& entry = e.dictionary();
        std::string id = profile_string(entry, "id");
        kraken = kraken || id == "kraken";
        Dictionary profile = pop.profile_for_entry(entry);
        EXPECT_FALSE(profile.empty()) << id;
        EXPECT_FALSE(profile_string_array(profile, "zones").empty()) << id;
        for (const std::string& z : profile_string_array(profile, "zones")) {
            bool known = false;
            // Each name must match an entry of the zone table, so a misspelt zone in the data is
            // reported with its animal.
            for (const ZoneDefinition& known_zone : zone_table())
                known = known || z == known_zone.id;
            EXPECT_TRUE(known) << id << ": " << z;
        }
        engine::Random rng(1);
        // Each animal is planned at the start of progression and never registered, so none takes a
        // zone or slot from the next. The kraken needs the forced flag, as it is refused
        // otherwise.
        EXPECT_TRUE(pop.plan_spawn_for_entry(entry, id == "kraken", {}, AREA, rng)) << id;
    }
    EXPECT_TRUE(kraken);
    // The shipped data must also offer something for these two categories from the first step,
    // with no bonus groups.
    EXPECT_FALSE(pop.candidates_for_group_category("school", {}).empty());
    EXPECT_FALSE(pop.candidates_for_group_category("eel", {}).empty());
}
