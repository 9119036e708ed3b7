/*
 * Drives the population scheduler with a scripted host and checks when it asks for spawns and how
 * it sets its timers afterwards. The host answers from its room and accept maps and logs each
 * attempt, so a test can see refused attempts as well as successful ones. Some tests call
 * maintain_population directly to run a single pass, while others go through update, which takes
 * frame times.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game/minigames/aquarium/aquarium_population_scheduler.h"

using namespace pelko::aquarium;

namespace {
// Records the calls of a pass; each category accepts as many groups as `room` allows.
struct FakeHost : AquariumPopulationHost {
    // A category not listed in room gets a zero entry from the map and so counts as full; tests
    // name only the categories they want tried.
    bool category_under_limit(const char* c) override { return room[c] > 0; }
    bool spawn_group_for_category(const char* c) override {
        // Recorded before the answer is decided, so that refusals appear in calls too.
        calls.push_back(c);
        if (!accept[c]) return false;
        --room[c];
        return true;
    }
    bool try_spawn_rare_population() override {
        calls.push_back("large");
        return accept["large"];
    }
    void decrement_special_spawn_cooldowns() override { ++decrements; }
    std::map<std::string, int> room;
    std::map<std::string, bool> accept;
    std::vector<std::string> calls;
    int decrements = 0;
};

// Runs frames of 1/60 s for `seconds` and gives the time of each spawn call.
std::vector<std::pair<double, std::string>> run(AquariumPopulationScheduler& s, FakeHost& host,
                                                double seconds, engine::Random& rng) {
    std::vector<std::pair<double, std::string>> out;
    int frames = int(seconds * 60);
    for (int i = 1; i <= frames; ++i) {
        size_t before = host.calls.size();
        // One frame can cause several attempts or none; comparing the list's size before and after
        // gives each new one this frame's time.
        s.update(1.0 / 60, 1.0, host, rng);
        for (size_t k = before; k < host.calls.size(); ++k)
            out.push_back({i / 60.0, host.calls[k]});
    }
    return out;
}
}  // namespace

TEST(AquariumScheduler, FirstFloatingAndLargeByTheirDelays) {
    AquariumPopulationScheduler s;
    s.start();
    FakeHost host;
    host.room = {{"floating", 1}, {"large", 1}};
    host.accept = {{"floating", true}, {"large", true}};
    engine::Random rng(4);
    auto calls = run(s, host, 9.0, rng);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].second, "floating");
    EXPECT_GE(calls[0].first, 5.0);
    EXPECT_LT(calls[0].first, 6.2);
    EXPECT_EQ(calls[1].second, "large");
    EXPECT_GE(calls[1].first, 8.0);
    EXPECT_LT(calls[1].first, 9.0);
    // Still exactly 12.0, so no pass has counted it down between the large spawn and the end of
    // the run.
    EXPECT_DOUBLE_EQ(s.large_event_timer, 12.0);
    // Rearmed with at least 6.5 s no sooner than 5.0 s into a 9.0 s run, it can have lost at most
    // 4.0 s.
    EXPECT_GE(s.floating_spawn_timer, 6.5 - 4.0);
}

TEST(AquariumScheduler, APassSpawnsAtMostOneGroupAndFailuresRetry) {
    AquariumPopulationScheduler s;
    s.start();
    FakeHost host;
    host.room = {{"school", 1}, {"eel", 1}, {"bottom", 3}};
    host.accept = {{"school", false}, {"eel", true}, {"bottom", true}};
    engine::Random rng(8);
    s.maintain_population(0.0, 1.0, host, rng);
    // School refuses, so eel is tried in the same pass; eel succeeds and ends the search, leaving
    // bottom untried despite its room.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"school", "eel"}));
    EXPECT_GE(s.group_respawn_timer, 2.5);
    EXPECT_LE(s.group_respawn_timer, 5.0);
    EXPECT_DOUBLE_EQ(s.population_timer, 0.85);
    EXPECT_EQ(host.decrements, 1);

    // Not yet due: the timers run but nothing is tried and nothing counts down.
    host.calls.clear();
    s.maintain_population(0.5, 1.0, host, rng);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.decrements, 1);

    // Every category refusing leaves the group timer run out for the next pass.
    host.accept = {};
    s.group_respawn_timer = 0.0;
    s.population_timer = 0.0;
    s.maintain_population(0.0, 1.0, host, rng);
    // Eel is absent because its one place was used up in the first pass, so it is not even asked.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"school", "bottom"}));
    EXPECT_LE(s.group_respawn_timer, 0.0);
    // The cooldowns count passes that were due, not successful spawns.
    EXPECT_EQ(host.decrements, 2);
}

TEST(AquariumScheduler, FailedFloatingAndLargeRearmAndProgressionShortensPasses) {
    AquariumPopulationScheduler s;
    s.start();
    FakeHost host;
    host.room = {{"floating", 1}, {"large", 1}};
    engine::Random rng(2);
    s.floating_spawn_timer = 0.0;
    s.large_event_timer = 0.0;
    s.maintain_population(0.0, 0.1, host, rng);
    // A refused floating spawn does not keep the large one from being tried in the same pass.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"floating", "large"}));
    EXPECT_GE(s.floating_spawn_timer, 0.25);
    EXPECT_LE(s.floating_spawn_timer, 0.5);
    EXPECT_DOUBLE_EQ(s.large_event_timer, 4.2);
    // At 0.1 the next pass comes after 0.18 s instead of the 0.85 s seen at 1.0. A tenth of 0.85
    // would be 0.085, so this is not plain scaling.
    EXPECT_DOUBLE_EQ(s.population_timer, 0.18);

    // Broken frame times never move the clock.
    s.update(-5.0, 1.0, host, rng);
    // A NaN added to a timer would stay there, and later comparisons with it would be false.
    s.update(std::numeric_limits<double>::quiet_NaN(), 1.0, host, rng);
    EXPECT_DOUBLE_EQ(s.population_maintenance_timer, 0.0);
}
