// The find-the-animal screen headless over the real scene: round sizes, the target and its
// distractors, taps with the touch protection, the reward in the save file, the feedback line
// and the way back.
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/log.h"
#include "game/core/save_game.h"
#include "game/ui/frame_pace.h"
#include "tests/game/minigames/find_animal/find_animal_fixture.h"
#include "tests/support/idle_damage.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using pelko::find_animal::FindAnimalChoiceSpot;
using pelko::find_animal::FindAnimalGame;

struct RoundSizeCase {
    int eligible;
    int64_t level;
    size_t expected;
};

TEST_F(FindAnimalFixture, TheWanderingCrowdIsDrawnAtHalfTheDisplaysRate) {
    write_many(40);
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    const IdleDamage d = idle_damage(gui, 60, 60);
    EXPECT_NEAR(d.changed_frames, pelko::ui::FramePace::CROWD_RATE, 1.0);
    // Between its frames the crowd still walks: each drawn frame shows where it is now.
    const Vector2 before = game->spots().front()->get_position();
    step(0.5);
    EXPECT_NE(game->spots().front()->get_position(), before);
}

TEST_F(FindAnimalFixture, RoundSizeFollowsTheLevelAndTheEligibleAnimals) {
    for (RoundSizeCase c : {RoundSizeCase{100, 1, 18}, RoundSizeCase{100, 4, 36},
                            RoundSizeCase{100, 8, 60}, RoundSizeCase{20, 4, 20}}) {
        SCOPED_TRACE(std::to_string(c.eligible) + " at level " + std::to_string(c.level));
        write_many(c.eligible);
        FindAnimalGame* game = open({{"difficulty_level", c.level}});
        ASSERT_TRUE(game);
        EXPECT_EQ(game->choice_ids().size(), c.expected);
        EXPECT_EQ(game->spots().size(), c.expected);
        EXPECT_EQ(game->level_label()->get_text(), std::to_string(c.level));
    }
}

TEST_F(FindAnimalFixture, TheTargetComesFromLockedPagesThenFromAllThenFromPicturesThatLoad) {
    write_many(30);
    for (int i = 0; i < 30; ++i)
        if (i != 4 && i != 9) pelko::SaveGame::unlock_encyclopedia_text_page(numbered("a", i));
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    for (int round = 0; round < 8; ++round) {
        const std::string t = game->current_target_id();
        EXPECT_TRUE(t == "a4" || t == "a9") << t;
        game->change_difficulty(round % 2 ? 1 : -1);
    }
    pelko::SaveGame::unlock_encyclopedia_text_page("a4");
    pelko::SaveGame::unlock_encyclopedia_text_page("a9");
    std::set<std::string> seen;
    for (int round = 0; round < 12; ++round) {
        seen.insert(game->current_target_id());
        game->change_difficulty(round % 2 ? 1 : -1);
    }
    EXPECT_GT(seen.size(), 3u);  // every page unlocked: any eligible animal
}

TEST_F(FindAnimalFixture, LockedPagesWhosePicturesAllFailLeaveTheTargetToTheOtherAnimals) {
    std::vector<TestAnimal> list;
    for (int i = 0; i < 20; ++i) list.push_back({numbered("a", i), "farm", "farm", i < 3});
    write_animals(list);
    for (int i = 3; i < 20; ++i) pelko::SaveGame::unlock_encyclopedia_text_page(numbered("a", i));
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->current_target_id().empty());
    EXPECT_EQ(game->feedback_text(), "");
    EXPECT_EQ(game->choice_ids().size(), 17u);  // the three broken pictures drop out
}

TEST_F(FindAnimalFixture, WithoutAnyPictureThatLoadsTheRoundSaysNotEnoughAnimals) {
    write_animals({{"a", "farm", "farm", true}, {"b", "farm", "farm", true}});
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->feedback_text(), "Pas assez d’animaux.");
    EXPECT_TRUE(game->spots().empty());
    EXPECT_FALSE(game->target_card()->is_visible());
    step(1.05);
    EXPECT_EQ(game->feedback_text(), "");
}

TEST_F(FindAnimalFixture, DistractorsOfOtherGroupsComeBeforeTheTargetsOwnGroup) {
    std::vector<TestAnimal> list;
    for (int i = 0; i < 40; ++i) list.push_back({numbered("f", i), "farm"});
    for (int i = 0; i < 10; ++i) list.push_back({numbered("w", i), "forest"});
    write_animals(list);
    FindAnimalGame* game = open({{"difficulty_level", 1}});
    ASSERT_TRUE(game);
    ASSERT_TRUE(game->debug_force_round_for_test("w3"));
    int farm = 0;
    for (const std::string& id : game->choice_ids()) farm += id[0] == 'f';
    EXPECT_EQ(farm, 17);  // every other animal of the round is of the other group
    ASSERT_TRUE(game->debug_force_round_for_test("f0"));
    int forest = 0;
    for (const std::string& id : game->choice_ids()) forest += id[0] == 'w';
    EXPECT_EQ(forest, 10);  // the whole other group, then the target's own
}

/// A round with its motion off, the target at (500, 300) and one neighbour beside it.
struct ProtectionFixture : FindAnimalFixture {
    FindAnimalGame* game = nullptr;
    FindAnimalChoiceSpot* target = nullptr;
    FindAnimalChoiceSpot* neighbour = nullptr;

    void deal() {
        write_many(30);
        game = open({{"animate_crowd", false}, {"difficulty_level", 1}});
        ASSERT_TRUE(game);
        target = game->target_spot();
        ASSERT_TRUE(target);
        for (FindAnimalChoiceSpot* s : game->spots()) {
            if (s == target) continue;
            if (!neighbour)
                neighbour = s;
            else
                s->hide();
        }
        target->set_position({500, 300});
        target->set_z_index(0);
        neighbour->set_z_index(10);
    }
};

TEST_F(ProtectionFixture, ANeighbourInsideTheTargetsProtectionCountsAsTheTarget) {
    struct Case {
        double centre_distance;
        double touch_offset;  // from the neighbour's centre, away from the target
        bool right;
    };
    for (Case c : {Case{140.0, -46.0, true}, Case{120.0, 50.0, true}, Case{120.2, 50.0, false}}) {
        SCOPED_TRACE(c.centre_distance);
        deal();
        neighbour->set_position({500 + c.centre_distance, 300});
        tap({500 + c.centre_distance + c.touch_offset, 300});
        EXPECT_EQ(game->input_locked(), c.right);
        EXPECT_EQ(saved_encountered(game->current_target_id()), c.right);
        EXPECT_EQ(target->halo()->is_visible(),
                  c.right);  // the target's spot plays, not the tapped one
        EXPECT_EQ(game->feedback_text(), c.right ? "Bravo !" : "Encore");
        neighbour = nullptr;
    }
}

TEST_F(ProtectionFixture, WithoutATouchPointTheTappedSpotsOwnPositionCounts) {
    deal();
    neighbour->set_position({620, 300});
    ASSERT_TRUE(std::isinf(neighbour->get_last_touch_global_position().x));
    neighbour->animal_selected.emit(neighbour->animal_id(), neighbour);
    EXPECT_TRUE(game->input_locked());
}

TEST_F(FindAnimalFixture, ARightPickSavesLocksAndDealsTheNextRoundAfterTheDelay) {
    write_many(30);
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    const std::string first = game->current_target_id();
    FindAnimalChoiceSpot* spot = game->target_spot();
    ASSERT_TRUE(spot);
    tap(spot->get_global_position());
    EXPECT_TRUE(saved_encountered(first));
    EXPECT_TRUE(saved_unlocked(first));
    EXPECT_TRUE(game->input_locked());
    EXPECT_TRUE(game->minus_button()->is_disabled());
    EXPECT_TRUE(game->plus_button()->is_disabled());
    for (FindAnimalChoiceSpot* s : game->spots()) EXPECT_FALSE(s->is_choice_enabled());
    EXPECT_TRUE(game->target_card()->showing_success_style());
    const Vector2 frozen = game->spots().back()->get_position();
    step(1.1);
    EXPECT_EQ(game->spots().back()->get_position(), frozen);  // the crowd stands still
    EXPECT_TRUE(game->input_locked());
    step(0.15);
    EXPECT_FALSE(game->input_locked());
    EXPECT_NE(game->current_target_id(), first);  // its page is unlocked now
    EXPECT_FALSE(game->minus_button()->is_disabled());
}

TEST_F(FindAnimalFixture, BackDuringTheWaitKeepsTheSaveAndStartsNoRound) {
    write_many(30);
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    const std::string first = game->current_target_id();
    game->debug_submit_choice(first);
    step(0.3);
    game->back_button()->pressed.emit();
    EXPECT_EQ(nav_backend->changes.size(), 1u);  // through the loading screen
    gui.tree.change_scene_to_node(std::make_unique<engine::Node2D>("Elsewhere"));
    step(1.5);
    EXPECT_TRUE(saved_encountered(first));
    EXPECT_TRUE(saved_unlocked(first));
}

TEST_F(FindAnimalFixture, AWrongPickWritesNothingAndTheBravoAfterItStaysItsFullTime) {
    write_many(30);
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    // The spot farthest from the target lies outside its touch protection.
    std::string other;
    double farthest = 0.0;
    const Vector2 at = game->target_spot()->get_global_position();
    for (FindAnimalChoiceSpot* s : game->spots())
        if (s->get_global_position().distance_to(at) > farthest) {
            farthest = s->get_global_position().distance_to(at);
            other = s->animal_id();
        }
    ASSERT_GT(farthest, 200.0);
    game->debug_submit_choice(other);
    EXPECT_EQ(game->feedback_text(), "Encore");
    EXPECT_FALSE(game->input_locked());
    EXPECT_FALSE(saved_encountered(other));
    step(0.5);
    game->debug_submit_choice(game->current_target_id());
    EXPECT_EQ(game->feedback_text(), "Bravo !");
    step(0.35);  // past the end of the wrong pick's 0.7 s
    EXPECT_EQ(game->feedback_text(), "Bravo !");
    step(0.5);
    EXPECT_EQ(game->feedback_text(), "");
    EXPECT_EQ(nlohmann::json(save()).dump().find(other), std::string::npos);
}

TEST_F(FindAnimalFixture, TheLevelButtonsStopAtTheEndsOfTheRange) {
    write_many(80);
    FindAnimalGame* game = open({{"difficulty_level", 7}});
    ASSERT_TRUE(game);
    game->plus_button()->pressed.emit();
    EXPECT_EQ(game->level_label()->get_text(), "8");
    EXPECT_TRUE(game->plus_button()->is_disabled());
    EXPECT_EQ(game->choice_ids().size(), 60u);
    for (int i = 0; i < 9; ++i) game->change_difficulty(-1);
    EXPECT_EQ(game->level_label()->get_text(), "1");
    EXPECT_TRUE(game->minus_button()->is_disabled());
    EXPECT_FALSE(game->plus_button()->is_disabled());
}

}  // namespace
}  // namespace pelko_test
