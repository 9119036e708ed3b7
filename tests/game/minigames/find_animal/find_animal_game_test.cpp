// The find-the-animal screen headless over the real scene: round sizes, the target and its
// distractors, taps with the touch protection, the reward in the save file, the feedback line
// and the way back.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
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

// One row of the round-size test. The sizes 18, 36 and 60 expected at levels 1, 4 and 8 fit 18 + 6
// * (level - 1); with too few eligible animals the round takes those there are, so 20 animals at
// level 4 give 20, not 36.
struct RoundSizeCase {
    int eligible;
    int64_t level;
    size_t expected;
};

// The number of frames that changed has to match CROWD_RATE within one. The position check
// afterwards tells a low drawing rate from a crowd that has stopped.
TEST_F(FindAnimalFixture, TheWanderingCrowdIsDrawnAtTheCrowdsRate) {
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
        // A level change deals a new round and with it a new target. Steps of -1 and +1 take
        // turns, so the rounds stay between two neighbouring levels.
        game->change_difficulty(round % 2 ? 1 : -1);
    }
    pelko::SaveGame::unlock_encyclopedia_text_page("a4");
    pelko::SaveGame::unlock_encyclopedia_text_page("a9");
    std::set<std::string> seen;
    // The round on screen was dealt before the last two unlocks, so the first id collected is
    // still a4 or a9. The eleven draws after it have to bring in animals outside that pair.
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
    // Unlocks a3 to a19, so the locked pages are exactly a0, a1 and a2, whose pictures fail to
    // load. The target then has to come from the unlocked animals.
    for (int i = 3; i < 20; ++i) pelko::SaveGame::unlock_encyclopedia_text_page(numbered("a", i));
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    EXPECT_FALSE(game->current_target_id().empty());
    EXPECT_EQ(game->feedback_text(), "");
    EXPECT_EQ(game->choice_ids().size(), 17u);  // the three broken pictures drop out
}

// Two animals are listed but neither can be drawn. The screen still opens, without spots or target
// card, and the message clears itself within 1.05 s.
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

// A round at level 1 holds 18 animals, target included. For a forest target, the 17 others can all
// come from the 40 farm animals. For a farm target the other group has just 10, so 7 more farm
// animals fill the round: 10 + 7 + 1 = 18.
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
    // Has to be null when deal() starts, which picks a neighbour only while this is null. With a
    // pointer kept from an earlier round, deal() would hide the whole new crowd except the target.
    FindAnimalChoiceSpot* neighbour = nullptr;

    // Opens a new screen and strips its round down to two visible spots. Motion is off so that the
    // positions set by hand still hold when the test taps.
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

// A pick counts as the target when either the touch point or the tapped spot's centre is close
// enough to the target's centre. Case 1: the touch at 500 + 140 - 46 = 594 is 94 away, though the
// neighbour's centre is 140 away. Case 2: the touch is 170 away, but the centre at exactly 120
// still counts. Case 3: the centre at 120.2 and the touch at 170.2 are both outside, so the pick
// is wrong.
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
        // The next deal() opens another screen and must choose its neighbour afresh.
        neighbour = nullptr;
    }
}

// Emits the signal with no tap before it, so the last touch position is still infinite and gives
// no usable distance. The neighbour's own centre is measured instead: 620 - 500 = 120, which the
// protection still covers.
TEST_F(ProtectionFixture, WithoutATouchPointTheTappedSpotsOwnPositionCounts) {
    deal();
    neighbour->set_position({620, 300});
    ASSERT_TRUE(std::isinf(neighbour->get_last_touch_global_position().x));
    neighbour->animal_selected.emit(neighbour->animal_id(), neighbour);
    EXPECT_TRUE(game->input_locked());
}

// The save is written at the pick itself, before any time passes. The lock and the frozen crowd
// last beyond 1.1 s, and the next round is there by 1.1 + 0.15 = 1.25 s.
TEST_F(FindAnimalFixture, ARightPickSavesLocksAndDealsTheNextRoundAfterTheDelay) {
    write_many(30);
    FindAnimalGame* game = open();
    ASSERT_TRUE(game);
    const std::string first = game->current_target_id();
    FindAnimalChoiceSpot* spot = game->target_spot();
    ASSERT_TRUE(spot);
    // Another animal may lie over the target here, but a touch at the target's own centre is
    // inside its protection and counts as right whichever spot takes it.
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
    // The minus button is off at level 1, so this also relies on the screen opening at a higher
    // level by default.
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
    // Puts another scene in the game's place, so the game pointer is not used from here on. The
    // 1.5 s that follow run past the moment when the next round would have been dealt.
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
    // Well beyond the 120 of the protection cases, so the pick cannot pass for the target. It also
    // stops the test if no other spot was found, as farthest would still be 0.
    ASSERT_GT(farthest, 200.0);
    game->debug_submit_choice(other);
    EXPECT_EQ(game->feedback_text(), "Encore");
    EXPECT_FALSE(game->input_locked());
    EXPECT_FALSE(saved_encountered(other));
    step(0.5);
    // The right pick comes at 0.5 s. At 0.85 s the wrong pick's time is over, and its end must not
    // clear the newer line. At 1.35 s, which is 0.85 s after the right pick, the line is empty.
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
    // Seven steps lead from 8 to 1; the two left over must change nothing.
    for (int i = 0; i < 9; ++i) game->change_difficulty(-1);
    EXPECT_EQ(game->level_label()->get_text(), "1");
    EXPECT_TRUE(game->minus_button()->is_disabled());
    EXPECT_FALSE(game->plus_button()->is_disabled());
}

// Pictures looking left ("l"), right ("r") and records that do not say ("n"): every animal
// walking a route or wandering faces where it goes; a record without a facing looks left unless the
// scene says pictures look right.
TEST_F(FindAnimalFixture, EveryWalkingAnimalFacesWhereItGoes) {
    // Three kinds of 12 make 36 animals, the round size of level 4, so each record is on screen.
    // The last field is the side the picture faces, false for left and true for right.
    std::vector<TestAnimal> list;
    for (int i = 0; i < 12; ++i) {
        list.push_back({numbered("l", i), "farm", "farm", false, false});
        list.push_back({numbered("r", i), "forest", "forest", false, true});
        list.push_back({numbered("n", i), "wild", "farm"});
    }
    write_animals(list);
    for (bool unsaid_right : {false, true}) {
        SCOPED_TRACE(unsaid_right ? "unsaid pictures look right" : "default");
        // Nobody is static, and the route ratio splits the crowd between routes and free
        // wandering. With lowest and highest speed equal, a step covers a known distance: 60 a
        // second is about 6 in 0.1 s, so a change over 15 cannot be walking.
        std::vector<std::pair<std::string, engine::Variant>> values = {
            {"difficulty_level", 4},     {"target_static_chance", 0.0}, {"static_spot_ratio", 0.0},
            {"route_motion_ratio", 0.6}, {"route_speed_min", 60.0},     {"route_speed_max", 60.0},
            {"motion_speed_min", 40.0},  {"motion_speed_max", 40.0}};
        if (unsaid_right) values.push_back({"default_source_faces_right", true});
        FindAnimalGame* game = open(values);
        ASSERT_TRUE(game);
        step(0.5);
        std::map<FindAnimalChoiceSpot*, Vector2> before;
        for (FindAnimalChoiceSpot* s : game->spots()) before[s] = s->get_position();
        step(0.1);
        int right = 0, left = 0;
        for (FindAnimalChoiceSpot* s : game->spots()) {
            const double dx = s->get_position().x - before[s].x;
            // Waiting at a stop, or back at the start of the route after a lap.
            if (std::abs(dx) < 1.0 || std::abs(dx) > 15.0) continue;
            const char kind = s->animal_id()[0];
            // An "l" picture walking right gives false != true and must be mirrored; an "r"
            // picture walking right gives true != true and must not.
            const bool looks_right = kind == 'r' || (kind == 'n' && unsaid_right);
            // A picture is mirrored exactly when it would otherwise look away from its way.
            EXPECT_EQ(s->sprite()->is_flipped_h(), looks_right != (dx > 0))
                << s->animal_id() << " dx " << dx;
            (dx > 0 ? right : left) += 1;
        }
        // Without these counts the test would pass even if the loop had skipped the whole crowd.
        EXPECT_GT(right, 3);
        EXPECT_GT(left, 0);
    }
}

// The crowd's sizes and the static spots' bobbing and drift as a scene sets them.
TEST_F(FindAnimalFixture, TheSceneSetsTheCrowdsSizesAndHowStaticAnimalsMove) {
    write_many(30);
    const std::vector<std::pair<std::string, engine::Variant>> all_static = {
        {"target_static_chance", 1.0}, {"static_spot_ratio", 1.0}};
    // Returns the greatest distance between a spot and its starting place over 60 frames. It looks
    // at each frame because bobbing swings back, so the last frame alone could show almost no
    // move.
    auto largest_move = [this](FindAnimalGame* game) {
        std::map<FindAnimalChoiceSpot*, Vector2> start;
        for (FindAnimalChoiceSpot* s : game->spots()) start[s] = s->get_position();
        double most = 0.0;
        for (int i = 0; i < 60; ++i) {
            gui.frame();
            for (FindAnimalChoiceSpot* s : game->spots())
                most = std::max(most, (s->get_position() - start[s]).length());
        }
        return most;
    };
    FindAnimalGame* game = open(all_static);
    ASSERT_TRUE(game);
    EXPECT_GT(largest_move(game), 0.5);

    auto values = all_static;
    for (const char* key : {"static_spot_bob_amplitude_min", "static_spot_bob_amplitude_max",
                            "static_spot_drift_amplitude_min", "static_spot_drift_amplitude_max"})
        values.push_back({key, 0.0});
    // With near and far size equal and no jitter or target bonus, neither depth, chance nor being
    // the target changes the size. What is left is 50 times the level's multiplier.
    values.push_back({"animal_display_size_near", 50.0});
    values.push_back({"animal_display_size_far", 50.0});
    values.push_back({"animal_display_size_jitter", 0.0});
    values.push_back({"target_display_size_bonus", 0.0});
    game = open(values);
    ASSERT_TRUE(game);
    EXPECT_LT(largest_move(game), 1e-9);
    const double size = 50.0 * game->difficulty.difficulty_size_multiplier();
    // An empty round would pass both the motion check above and the loop below.
    ASSERT_FALSE(game->spots().empty());
    for (FindAnimalChoiceSpot* s : game->spots())
        EXPECT_NEAR(64.0 * s->sprite()->get_scale().x, size, 1e-9) << s->animal_id();
}

// Every crowd setting a scene may give is taken under its key; a value out of range is
// brought back into it.
TEST_F(FindAnimalFixture, EveryCrowdLayoutAndStaticSpotSettingIsReadUnderItsKey) {
    using pelko::find_animal::CrowdLayoutSettings;
    using pelko::find_animal::CrowdMotionSettings;
    FindAnimalGame game;
    struct Case {
        const char* key;
        engine::Variant value;
        std::function<engine::Variant(const FindAnimalGame&)> read;
        engine::Variant expected;
    };
    // Turns a pointer to a settings member into a reader for it, so that a table row names the
    // member its key has to reach. A key that set some other member would leave the named one at
    // its old value.
    auto layout = [](auto member) {
        return [member](const FindAnimalGame& g) {
            return engine::Variant(g.layout.settings.*member);
        };
    };
    auto motion = [](auto member) {
        return [member](const FindAnimalGame& g) {
            return engine::Variant(g.motion.settings.*member);
        };
    };
    // Most rows expect the value they give. The negative size jitter and locked drift expect 0,
    // and the manual jitter, given as an array of two numbers, expects a vector.
    const Case cases[] = {
        {"minimum_animal_display_size", 20.0,
         layout(&CrowdLayoutSettings::minimum_animal_display_size), 20.0},
        {"animal_display_size_near", 44.0, layout(&CrowdLayoutSettings::animal_display_size_near),
         44.0},
        {"animal_display_size_far", 90.0, layout(&CrowdLayoutSettings::animal_display_size_far),
         90.0},
        {"animal_display_size_jitter", -3.0,
         layout(&CrowdLayoutSettings::animal_display_size_jitter), 0.0},
        {"target_display_size_bonus", 7.0, layout(&CrowdLayoutSettings::target_display_size_bonus),
         7.0},
        {"default_source_faces_right", true,
         layout(&CrowdLayoutSettings::default_source_faces_right), true},
        {"static_spot_jitter", Vector2(3, 4), layout(&CrowdLayoutSettings::static_spot_jitter),
         Vector2(3, 4)},
        {"manual_static_spot_jitter", engine::Array{5.0, 6.0},
         layout(&CrowdLayoutSettings::manual_static_spot_jitter), Vector2(5, 6)},
        {"include_route_points_as_spawn_points", false,
         layout(&CrowdLayoutSettings::include_route_points_as_spawn_points), false},
        {"static_spot_bob_amplitude_min", 1.5,
         motion(&CrowdMotionSettings::static_spot_bob_amplitude_min), 1.5},
        {"static_spot_bob_amplitude_max", 6.0,
         motion(&CrowdMotionSettings::static_spot_bob_amplitude_max), 6.0},
        {"static_spot_drift_amplitude_min", 0.1,
         motion(&CrowdMotionSettings::static_spot_drift_amplitude_min), 0.1},
        {"static_spot_drift_amplitude_max", 3.0,
         motion(&CrowdMotionSettings::static_spot_drift_amplitude_max), 3.0},
        {"locked_static_spot_bob_amplitude", 1.1,
         motion(&CrowdMotionSettings::locked_static_spot_bob_amplitude), 1.1},
        {"locked_static_spot_drift_amplitude", -1.0,
         motion(&CrowdMotionSettings::locked_static_spot_drift_amplitude), 0.0},
        {"static_spot_animation_speed_min", 0.5,
         motion(&CrowdMotionSettings::static_spot_animation_speed_min), 0.5},
        {"static_spot_animation_speed_max", 2.0,
         motion(&CrowdMotionSettings::static_spot_animation_speed_max), 2.0},
    };
    for (const Case& c : cases) {
        // A known key returns true even when its value had to be brought into range. The cases
        // share one game, so earlier values stay set while later ones are tried.
        EXPECT_TRUE(game.set_value(c.key, c.value)) << c.key;
        EXPECT_EQ(c.read(game), c.expected) << c.key;
    }
}

}  // namespace
}  // namespace pelko_test
