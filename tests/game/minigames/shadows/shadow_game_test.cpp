// The shadow game driven through its real scene with synthetic touches: from the home card
// through the loading screen to a right answer and its save, back home, the pencil's road to
// the colouring scene, the layout at several sizes and a scene that holds only its root.
#include <gtest/gtest.h>

#include "engine/core/strings.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/minigames/coloring_request.h"
#include "tests/game/minigames/shadows/shadow_fixture.h"

namespace pelko_test {
namespace {

using engine::Rect2;
using engine::Vector2;
using pelko::SaveGame;
namespace keys = pelko::drawing_request_keys;

TEST_F(ShadowFixture, LeftUntouchedTheScreenAsksForNoFrame) {
    ASSERT_TRUE(open());
    // Three seconds let the opening animations finish. From then on, two more seconds must leave
    // the change counter where it was, since a change would cause a redraw.
    frames(180);
    const uint64_t before = tree.get_change_counter();
    frames(120);
    EXPECT_EQ(tree.get_change_counter(), before);
    EXPECT_FALSE(tree.has_running_animations());
}

TEST_F(ShadowFixture, FromTheHomeCardARightDragSavesTwoPointsAndTheAnimalThenBackGoesHome) {
    viewport.set_size({1280, 720});
    tree.change_scene_to_file(pelko::scene_paths::TITLE_SCREEN);
    frames(2);
    tap(node("BtnShadow"));
    ASSERT_TRUE(run_until_scene("ShadowGame"));
    frames(2);
    pelko::shadows::ShadowGame* g = game();
    ASSERT_TRUE(g);
    // The target is drawn by the game, so the test asks for it instead of assuming an animal.
    const std::string target = g->debug_current_target_id();
    ASSERT_FALSE(target.empty());
    // Checked before the answer, so the same question after it proves that this round recorded the
    // animal.
    EXPECT_FALSE(SaveGame::is_animal_encountered(target));

    // A release far from the silhouette answers nothing.
    const std::string prompt = g->feedback_text();
    drag_card(card_of(target), {40, 200});
    EXPECT_FALSE(g->round_locked());
    EXPECT_EQ(g->feedback_text(), prompt);
    // The picture under the finger goes away even when the drop counts for nothing.
    EXPECT_EQ(g->drag_preview(), nullptr);

    drag_card(card_of(target), shadow_centre());
    EXPECT_TRUE(g->round_locked());
    EXPECT_EQ(g->feedback_text(), "Bravo !");
    // The points are read back from the save, not from the game, so this covers the writing too.
    EXPECT_EQ(SaveGame::get_minigame_score("shadows").get("points").as_int(), 2);
    EXPECT_TRUE(SaveGame::is_animal_encountered(target));

    tap(node<engine::Button>("BackButton"));
    EXPECT_TRUE(run_until_scene("TitleScreen"));
}

TEST_F(ShadowFixture, ThePencilLeavesTheRequestForTheAnimalFoundAndOpensTheColouringScene) {
    // Must come before the pencil is tapped: it supplies the scene that the request opens, seen at
    // the end as ColoringStandIn.
    with_coloring_scene();
    pelko::shadows::ShadowGame* g = open();
    ASSERT_TRUE(g);
    const std::string target = g->debug_current_target_id();
    g->debug_submit_choice(target);  // the pencil during the pause sends the animal just found
    // The new request names an animal and no path. If the old path stayed, the colouring scene
    // would find two different subjects in the metadata.
    tree.set_meta(keys::IMAGE_PATH, "assets/coloriages/old.png");  // an earlier request's path
    tap(node<engine::Button>("DrawTargetButton"));
    EXPECT_FALSE(tree.has_meta(keys::IMAGE_PATH));
    EXPECT_EQ(tree.get_meta(keys::ANIMAL_ID).as_string(), target);
    EXPECT_EQ(tree.get_meta(keys::RETURN_SCENE).as_string(), pelko::scene_paths::SHADOWS);
    const engine::Dictionary item = tree.get_meta(keys::ITEM).dictionary();
    EXPECT_EQ(item.get("id").as_string(), target);
    // The item travels without its texture; only the size of the source picture goes with it.
    EXPECT_FALSE(item.has("texture"));
    EXPECT_TRUE(item.has("texture_source_size"));
    EXPECT_TRUE(run_until_scene("ColoringStandIn"));
}

TEST_F(ShadowFixture, WithoutAColouringSceneThePencilLogsLeavesNothingAndTheChildStays) {
    pelko::shadows::ShadowGame* g = open();
    ASSERT_TRUE(g);
    // Each key is filled beforehand, so the checks below show that a failed request clears old
    // values and does not merely avoid writing new ones.
    for (const char* k : keys::ALL) tree.set_meta(k, "stale");
    engine::LogCapture log;
    tap(node<engine::Button>("DrawTargetButton"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                             "Ombres: scene Dessiner introuvable: MiniGames/Dessiner/Dessiner"));
    for (const char* k : keys::ALL) EXPECT_FALSE(tree.has_meta(k)) << k;
    EXPECT_FALSE(g->debug_prepare_draw_target_request());
    frames(30);
    // The same pointer after half a second means the scene was neither left nor reloaded.
    EXPECT_EQ(game(), g);
}

TEST_F(ShadowFixture, AWrongCardCostsTimeAndALevelAndTheLanguageChangeRetextsEncoreNotBravo) {
    pelko::shadows::ShadowGame* g = open();
    ASSERT_TRUE(g);
    const std::string target = g->debug_current_target_id();
    std::string wrong;
    // Keeps the last dealt id that is not the target; which wrong animal it is does not matter.
    for (const std::string& id : g->debug_choice_ids())
        if (id != target) wrong = id;
    ASSERT_FALSE(wrong.empty());
    const double before = g->round_time_left();
    drag_card(card_of(wrong), shadow_centre());
    // The wrong card costs 1.8 s. The tolerance of 0.05 s is about three frames and absorbs the
    // time that runs during the drag itself.
    EXPECT_NEAR(g->round_time_left(), before - 1.8, 0.05);
    EXPECT_EQ(g->feedback_text(), "Encore");
    auto* loc = dynamic_cast<pelko::PelkoLocalization*>(tree.service_node("PelkoLocalization"));
    ASSERT_TRUE(loc);
    loc->set_locale("sq");
    // Encore follows the language, whereas the Bravo stored below must read the same after the
    // switch back to French.
    EXPECT_EQ(g->feedback_text(), "Përsëri");
    g->debug_submit_choice(target);
    const std::string bravo = g->feedback_text();
    loc->set_locale("fr");
    EXPECT_EQ(g->feedback_text(), bravo);
}

TEST_F(ShadowFixture, ATimeUpWhileACardIsHeldDropsThePictureAndTheReleaseDoesNothing) {
    pelko::shadows::ShadowGame* g = open();
    ASSERT_TRUE(g);
    const std::string target = g->debug_current_target_id();
    pelko::AnimalChoiceCard* card = card_of(target);
    ASSERT_TRUE(card);
    const Vector2 from = card->get_global_rect().center();
    touch(0, from, true);
    // Pressing is enough to show the picture; no move is needed.
    ASSERT_NE(g->drag_preview(), nullptr);
    // The loop ends as soon as the time is up. The bound of 19 s keeps the test from running
    // forever if it never is.
    for (int i = 0; i < 19 * 60 && !g->round_time_expired(); ++i) frame();
    EXPECT_TRUE(g->round_time_expired());
    EXPECT_EQ(g->drag_preview(), nullptr);
    EXPECT_EQ(g->feedback_text(), "Observe encore");
    // The finger lifts right over the silhouette, where a live drag would have answered. The round
    // stays open because the expiry already ended the drag.
    touch(0, shadow_centre(), false);
    EXPECT_FALSE(g->round_locked());
}

TEST_F(ShadowFixture, TheWorkedExampleAt1280x720AndEveryCardInsideTheScreenAtOtherSizes) {
    pelko::shadows::ShadowGame* g = open();
    ASSERT_TRUE(g);
    frames(1);
    auto rect = [&](const char* name) { return node(name)->get_global_rect(); };
    EXPECT_EQ(rect("TopBar"), Rect2(24, 12, 1232, 62));
    EXPECT_EQ(rect("FeedbackLabel"), Rect2(24, 78, 1232, 44));
    // The panel is centred, (1280 - 898) / 2 = 191, and ends at 522 + 178 = 700, 20 above the
    // bottom edge.
    EXPECT_EQ(rect("ChoicePanel"), Rect2(191, 522, 898, 178));
    const Rect2 s = node("ShadowTexture")->get_rect();
    // The silhouette's area runs from 0.22 to 0.78 of the width: 281.6 and 998.4 of 1280. It
    // starts 14 below the feedback line, which ends at 122, and stops 16 above the panel.
    EXPECT_NEAR(s.position.x, 281.6, 0.01);
    EXPECT_NEAR(s.end().x, 998.4, 0.01);
    EXPECT_EQ(s.position.y, 136);
    EXPECT_EQ(s.end().y, 506);
    EXPECT_FALSE(node("TimerBar")->is_visible());

    for (Vector2 size : {Vector2(800, 1280), Vector2(360, 640), Vector2(1920, 1080)}) {
        viewport.set_size(size);
        // The new size needs frames to reach the cards before their rects are read.
        frames(2);
        const Rect2 view(0, 0, size.x, size.y);
        for (pelko::AnimalChoiceCard* c : g->choice_cards())
            EXPECT_TRUE(view.encloses(c->get_global_rect()))
                << size.x << "x" << size.y << " " << c->animal_id;
        EXPECT_TRUE(view.encloses(rect("ChoicePanel"))) << size.x;
        EXPECT_FALSE(node("TimerBar")->is_visible());
    }
    viewport.set_size({360, 640});
    frames(2);
    // The scaled cards still take a drag onto the silhouette.
    const std::string target = g->debug_current_target_id();
    // The card's rect and the silhouette's are both read again after the resize, so the drag uses
    // the scaled positions.
    drag_card(card_of(target), shadow_centre());
    EXPECT_TRUE(g->round_locked());
}

TEST_F(ShadowFixture, ASceneWithOnlyItsRootGetsTheWholeInterfaceAndPlays) {
    engine::LogCapture log;
    pelko::shadows::ShadowGame* g = open("tests/shadows/fixtures/RootOnly");
    ASSERT_TRUE(g);
    // The game builds the missing nodes itself and reports them as a warning; the checks that
    // follow find them under their usual names, and a whole round can be played.
    EXPECT_TRUE(g->generated_interface());
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Ombres: noeuds requis absents"));
    EXPECT_EQ(g->feedback_text(), "Glisse l’animal sur son ombre");
    EXPECT_EQ(node<engine::Button>("BackButton")->get_text(), "Retour");
    EXPECT_GE(g->choice_cards().size(), 3u);
    EXPECT_FALSE(node("TimerBar")->is_visible());
    drag_card(card_of(g->debug_current_target_id()), shadow_centre());
    EXPECT_TRUE(g->round_locked());
    tap(node<engine::Button>("BackButton"));
    EXPECT_TRUE(run_until_scene("TitleScreen"));
}

TEST_F(ShadowFixture, TheNextRoundStopsTheLastAnimationsBeforeItResetsTheSilhouette) {
    pelko::shadows::ShadowGame* g = open();
    ASSERT_TRUE(g);
    // 0.2 s is 12 frames, so after 16 the next round has begun while the last answer's bounce
    // would still be running.
    g->settings.next_round_delay = 0.2;
    g->debug_submit_choice(g->debug_current_target_id());
    for (int i = 0; i < 16; ++i) frame();  // past the pause, inside the bounce
    EXPECT_FALSE(g->round_locked());
    // Half a second more gives an animation that was not stopped the time to overwrite the scale
    // or show the outline again.
    for (int i = 0; i < 30; ++i) frame();
    auto* shadow = node("ShadowTexture");
    EXPECT_EQ(shadow->get_scale(), Vector2(1, 1));
    EXPECT_FALSE(node("ShadowSuccessOutline")->is_visible());
}

}  // namespace
}  // namespace pelko_test
