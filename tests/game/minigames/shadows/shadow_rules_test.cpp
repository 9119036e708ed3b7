// The shadow game's rules with the numbers they are tuned to: levels, card counts, round
// times, the vanishing silhouette, points, look-alikes and mirrors.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/minigames/shadows/shadow_drop_target.h"
#include "game/minigames/shadows/shadow_rules.h"

namespace {

using namespace pelko::shadows;

// Builds the smallest entry the look-alike picks are given here: an id and a group, no title or
// picture, so the choice in these tests can rest on those two keys alone.
engine::Dictionary animal(const char* id, const char* group) {
    engine::Dictionary d;
    d.set("id", id);
    d.set("group", group);
    return d;
}

// The level is the success count divided by three, rounded down: 2 successes give 0, 3 give 1, 9
// give 3.
TEST(ShadowRules, LevelsClimbEveryThreeSuccessesAndAMissFallsBackToTheLevelsFirstCount) {
    ShadowSettings s;
    ShadowLevel l;
    const int expected[] = {0, 0, 1, 1, 1, 2, 2, 2, 3};
    for (int i = 0; i < 9; ++i) {
        l.note_success(s);
        EXPECT_EQ(l.difficulty_level, expected[i]) << i + 1 << " successes";
    }
    EXPECT_EQ(l.difficulty_level, 3);
    // Seven successes at level 2. The miss drops to level 1 and rewinds the count to 1 * 3 = 3, so
    // the surplus success is lost and three more, not two, are needed to reach 6 and level 2
    // again.
    ShadowLevel m{7, 2};
    m.note_miss(s);
    EXPECT_EQ(m.difficulty_level, 1);
    EXPECT_EQ(m.successful_rounds, 3);
    for (int i = 0; i < 3; ++i) m.note_success(s);
    EXPECT_EQ(m.difficulty_level, 2);
    // At the bottom a miss changes nothing: neither the level nor the count goes below zero.
    ShadowLevel zero;
    zero.note_miss(s);
    EXPECT_EQ(zero.difficulty_level, 0);
    EXPECT_EQ(zero.successful_rounds, 0);
}

TEST(ShadowRules, CardCountsRoundTimesAndDrain) {
    ShadowSettings s;
    struct Case {
        // The fourth card comes at level 3 and the count stays at four after that; a pool of two
        // animals gives two cards, since no animal can be dealt twice.
        int level, pool, cards;
    } cases[] = {{0, 40, 3}, {2, 40, 3}, {3, 40, 4}, {12, 40, 4}, {0, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(round_choice_count(s, c.level, c.pool), c.cards) << c.level << " " << c.pool;
    ShadowSettings many;
    // A setting above the limit is cut to four cards, even at level 0.
    many.choices_per_round = 10;
    EXPECT_EQ(round_choice_count(many, 0, 40), 4);
    // Each level takes 0.75 s off the 18 s: level 8 gives 18 - 6 = 12. Level 16 reaches the 6 s
    // floor, which level 30 does not pass.
    EXPECT_DOUBLE_EQ(round_time_for_difficulty(s, 0), 18.0);
    EXPECT_DOUBLE_EQ(round_time_for_difficulty(s, 8), 12.0);
    EXPECT_DOUBLE_EQ(round_time_for_difficulty(s, 16), 6.0);
    EXPECT_DOUBLE_EQ(round_time_for_difficulty(s, 30), 6.0);
    EXPECT_NEAR(timer_drain(s, 10), 1.6, 1e-12);
    // The limit at level 10 is 18 - 7.5 = 10.5 s, but the clock runs 1.6 times as fast, so the
    // player really has 10.5 / 1.6 = 6.5625 s.
    EXPECT_NEAR(round_time_for_difficulty(s, 10) / timer_drain(s, 10), 6.5625, 1e-9);
    ShadowSettings off;
    off.timer_enabled = false;
    EXPECT_EQ(round_time_for_difficulty(off, 0), 0.0);
}

TEST(ShadowRules, TheSilhouetteVanishesFromLevelEight) {
    ShadowSettings s;
    // The third argument is the time left, not the time passed. With 6 of 12 s left the silhouette
    // is already down to about a third of its size.
    const VanishLook half = vanishing_look(s, 8, 6.0, 12.0);
    EXPECT_NEAR(half.scale, 0.327, 0.001);
    EXPECT_NEAR(half.alpha, 0.243, 0.001);
    // The fade ends before the round does: with 32% of the time left (3.84 s) it reaches its
    // smallest look, which is faint but not zero. At level 13 the same size is reached with 68%
    // still left.
    const VanishLook gone = vanishing_look(s, 8, 0.32 * 12.0, 12.0);
    EXPECT_NEAR(gone.scale, 0.16, 1e-9);
    EXPECT_NEAR(gone.alpha, 0.06, 1e-9);
    const VanishLook fast = vanishing_look(s, 13, 0.68 * 8.25, 8.25);
    EXPECT_NEAR(fast.scale, 0.16, 1e-9);
    EXPECT_EQ(vanishing_look(s, 7, 0.0, 12.75).scale, 1.0);
}

TEST(ShadowRules, PointsByTheShareOfTimeLeft) {
    ShadowSettings s;
    struct Case {
        double left;
        // Both limits are inclusive: exactly three quarters of the time left still earns 2,
        // exactly half still earns 1, and anything less costs a point.
        int points;
    } cases[] = {{0.8, 2}, {0.75, 2}, {0.6, 1}, {0.5, 1}, {0.4, -1}, {0.0, -1}};
    for (const Case& c : cases) EXPECT_EQ(timed_points(s, c.left * 18.0, 18.0), c.points) << c.left;
    ShadowSettings off;
    off.timer_enabled = false;
    EXPECT_EQ(timed_points(off, 18.0, 18.0), 0);
}

TEST(ShadowRules, LookAlikesPrimatesTogetherListedFishNeverWithOtherAquaticAnimals) {
    ShadowSettings s;
    std::vector<engine::Dictionary> pool{
        animal("gorille", "wild"),   animal("vache", "farm"),    animal("babouin", "wild"),
        animal("capucin", "wild"),   animal("cochon", "farm"),   animal("macaque_japonais", "wild"),
        animal("saumon", "aquatic"), animal("thon", "aquatic"),  animal("dauphin", "aquatic"),
        animal("phoque", "aquatic"), animal("truite", "aquatic")};
    engine::Random random(7);
    for (int round = 0; round < 20; ++round) {
        // The returned values are indices into the pool, not ids. The pool holds exactly three
        // other primates, so asking for three at level 3 leaves no room for another wild or farm
        // animal.
        for (int i : pick_shadow_distractors(pool, pool[0], 3, 3, s, random)) {
            const std::string id = pool[size_t(i)].get("id").as_string();
            EXPECT_TRUE(id == "babouin" || id == "capucin" || id == "macaque_japonais") << id;
        }
        // The salmon shares the group "aquatic" with the dolphin and the seal, so the group alone
        // cannot decide; only the other two fish may come. The dolphin below must get the seal for
        // the same reason.
        for (int i : pick_shadow_distractors(pool, pool[6], 2, 3, s, random)) {
            const std::string id = pool[size_t(i)].get("id").as_string();
            EXPECT_TRUE(id == "thon" || id == "truite") << id;
        }
        for (int i : pick_shadow_distractors(pool, pool[8], 1, 3, s, random))
            EXPECT_EQ(pool[size_t(i)].get("id").as_string(), "phoque");
    }
    // Level 0: random, never the target and never twice.
    std::vector<int> picked = pick_shadow_distractors(pool, pool[0], 3, 0, s, random);
    // Sorting puts equal indices side by side, which std::unique needs to find repeats; it returns
    // the end only when there were none. Index 0 is the target itself.
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(std::unique(picked.begin(), picked.end()), picked.end());
    EXPECT_EQ(std::count(picked.begin(), picked.end(), 0), 0);
}

TEST(ShadowRules, MirrorsFromLevelThreeAndSixInAboutHalfTheRounds) {
    ShadowSettings s;
    engine::Random random(11);
    int h = 0, v = 0;
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(configure_round_mirrors(s, 2, random).horizontal);
        const ShadowMirrors m = configure_round_mirrors(s, 6, random);
        h += m.horizontal;
        v += m.vertical;
    }
    // For 1000 even draws the standard deviation is about 16, so 60 leaves nearly four of them on
    // either side; the fixed seed keeps the counts the same on every run.
    EXPECT_NEAR(h, 500, 60);
    EXPECT_NEAR(v, 500, 60);
}

TEST(ShadowDropTarget, AcceptsOnlyAnimalChoiceDataWithAnId) {
    // Spaces around the type and the id are trimmed before they are checked, which is also why the
    // id of blanks below counts as missing.
    engine::Dictionary ok{{"type", " animal_choice "}, {"animal_id", " lion "}};
    engine::Dictionary other{{"type", "fruit"}, {"animal_id", "lion"}};
    engine::Dictionary blank{{"type", "animal_choice"}, {"animal_id", "  "}};
    EXPECT_EQ(ShadowDropTarget::accepted_animal_id(engine::Variant(ok)), "lion");
    EXPECT_EQ(ShadowDropTarget::accepted_animal_id(engine::Variant("animal_choice")), "");
    EXPECT_EQ(ShadowDropTarget::accepted_animal_id(engine::Variant(other)), "");
    EXPECT_EQ(ShadowDropTarget::accepted_animal_id(engine::Variant(blank)), "");
    ShadowDropTarget target;
    std::string got;
    // Connected before the drop, because the signal is emitted during _drop_data and the result is
    // read straight after. It carries the trimmed id.
    target.animal_dropped.connect([&](const std::string& id) { got = id; });
    target._drop_data({}, engine::Variant(ok));
    EXPECT_EQ(got, "lion");
}

}  // namespace
