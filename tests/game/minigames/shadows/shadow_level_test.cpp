// Rounds at a chosen level, reached through a probe: the last seconds of a round, mirrored
// silhouettes with cards that never are.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/core/save_game.h"
#include "tests/game/minigames/shadows/shadow_fixture.h"

namespace pelko::shadows {
struct ShadowGameProbe {
    static void set_level(ShadowGame& g, int level) {
        g.level_.difficulty_level = level;
        g.level_.successful_rounds = level * 3;
    }
    static void set_time_left(ShadowGame& g, double seconds) { g.round_time_left_ = seconds; }
    static void deal(ShadowGame& g) { g.start_round(); }
    /// The game seeds itself from the clock; a fixed seed makes its draws the same every run.
    static void seed(ShadowGame& g, uint64_t s) { g.random_.set_seed(s); }
};
}  // namespace pelko::shadows

namespace pelko_test {
namespace {

using pelko::shadows::ShadowGameProbe;

TEST_F(ShadowFixture, AWrongAnswerWithFivePercentLeftExpiresTheRoundAndLowersTheLevelOnce) {
    pelko::shadows::ShadowGame* g = open();
    ASSERT_TRUE(g);
    ShadowGameProbe::set_level(*g, 2);
    ShadowGameProbe::deal(*g);
    ShadowGameProbe::set_time_left(*g, 0.05 * g->round_time_limit());
    std::string wrong;
    for (const std::string& id : g->debug_choice_ids())
        if (id != g->debug_current_target_id()) wrong = id;
    g->debug_submit_choice(wrong);
    EXPECT_TRUE(g->round_time_expired());
    EXPECT_EQ(g->difficulty_level(), 1);
    EXPECT_EQ(g->feedback_text(), "Encore");
    g->debug_submit_choice(wrong);  // after the time-up a miss costs nothing more
    EXPECT_EQ(g->difficulty_level(), 1);
    g->debug_submit_choice(g->debug_current_target_id());
    EXPECT_EQ(pelko::SaveGame::get_minigame_score("shadows").get("points").as_int(), -1);
}

TEST_F(ShadowFixture, MirroredSilhouettesNeverMirrorTheCardsOrTheDraggedPicture) {
    pelko::shadows::ShadowGame* g = open();
    ASSERT_TRUE(g);
    ShadowGameProbe::set_level(*g, 6);
    ShadowGameProbe::seed(*g, 12345);
    int flipped_h = 0, flipped_v = 0;
    for (int round = 0; round < 24; ++round) {
        ShadowGameProbe::deal(*g);
        frame();
        flipped_h += g->shadow_flip_h();
        flipped_v += g->shadow_flip_v();
        for (pelko::AnimalChoiceCard* c : g->choice_cards()) {
            EXPECT_FALSE(c->is_image_flipped_h());
            EXPECT_FALSE(c->is_image_flipped_v());
        }
        pelko::AnimalChoiceCard* card = g->choice_cards().front();
        touch(0, card->get_global_rect().center(), true);
        ASSERT_TRUE(g->drag_preview());
        EXPECT_FALSE(g->drag_preview()->is_flipped_h());
        EXPECT_FALSE(g->drag_preview()->is_flipped_v());
        touch(0, {5, 5}, false);
    }
    EXPECT_GT(flipped_h, 3);
    EXPECT_GT(flipped_v, 3);
}

}  // namespace
}  // namespace pelko_test
