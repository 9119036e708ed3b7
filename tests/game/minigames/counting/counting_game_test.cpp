// The counting game in its real scene with a seeded generator and stepped frames: deals,
// taps, answers, levels, the hidden timer and what reaches the save, the pencil and the
// widgets' own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/image/texture.h"
#include "game/core/pelko_texts.h"
#include "game/core/scene_paths.h"
#include "game/ui/minigame_timing_bar.h"
#include "game/ui/ui_style.h"
#include "support/minigame_fixture.h"
#include "support/window_sizes.h"
#include "tests/game/minigames/counting/counting_fixture.h"

namespace pelko_test {
namespace {

using pelko::CountingAnimal;
using pelko::FingerCountDisplay;
using pelko::counting::CountingGame;
using pelko::counting::CountingGameProbe;

/// Answers the round right and waits for the next deal.
void win_round(CountingFixture& f) {
    // The press in this helper reaches the game only after the landing, since a number pressed
    // while animals still arrive is ignored. A failed ASSERT leaves this helper alone; the calling
    // test runs on.
    ASSERT_TRUE(f.land());
    // Taken before the press, because the next deal is recognised by a higher serial. The wait
    // below allows 4.0 seconds of game time, which is 240 frames.
    const int serial = f.game()->round_serial();
    f.game()->on_number_pressed(f.game()->current_count());
    ASSERT_TRUE(f.wait_for([&] { return f.game()->round_serial() > serial; }, 4.0));
}

TEST_F(CountingFixture, FirstDealIsLevelOneWithLockedAnswersUntilTheAnimalsLand) {
    add_services(true, false);
    CountingGame* g = open_game();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->current_level(), 1);
    EXPECT_GE(g->current_count(), 1);
    EXPECT_LE(g->current_count(), 5);
    EXPECT_EQ(static_cast<int>(g->animal_tiles().size()), g->current_count());
    ASSERT_EQ(g->number_buttons().size(), 3u);
    EXPECT_FALSE(g->current_animal_id().empty());
    EXPECT_NE(g->current_animal_id(), "animal");  // the shipped animals have pictures
    EXPECT_TRUE(g->animal_tiles()[0]->animal_texture());
    for (auto* b : g->number_buttons()) EXPECT_TRUE(b->is_disabled());
    // The header keeps its labels hidden; the timer and hands are in place.
    EXPECT_FALSE(node("TitleLabel")->is_visible());
    ASSERT_TRUE(g->score_bar());
    EXPECT_FALSE(g->score_bar()->is_visible());
    // The limit follows the dealt count: one animal gives 8.0 + 1.2 = 9.2 seconds, five give 14.0.
    EXPECT_NEAR(g->score_bar()->time_limit, 8.0 + 1.2 * g->current_count(), 1e-9);
    ASSERT_TRUE(g->left_hand() && g->right_hand());
    EXPECT_TRUE(g->left_hand()->mirrored());
    ASSERT_TRUE(g->draw_button());

    // A press during the arrival does nothing.
    g->on_number_pressed(g->current_count());
    // A right answer closes the round when it is accepted, so a round still open shows that this
    // right number was ignored.
    EXPECT_TRUE(g->counting_round_open());
    ASSERT_TRUE(land());
    EXPECT_TRUE(g->counting_round_open());
}

TEST_F(CountingFixture, TilesAreNumberedOnceAndTheHandsRaiseFingers) {
    add_services(true, false);
    CountingGame* g = open_game();
    ASSERT_TRUE(g);
    // At level 2 (six to ten animals), deal until there are at least seven.
    CountingGameProbe::set_successes(*g, 5);
    // Setting the successes does not touch the round already dealt at level 1, so new deals are
    // needed for level 2 to apply. Seven or more animals fill the left hand and put at least two
    // fingers on the right one.
    do g->start_round();
    while (g->current_count() < 7);
    ASSERT_TRUE(land());
    const std::vector<CountingAnimal*> tiles = g->animal_tiles();
    tap_control(tiles[0]);
    // The second tap on the same tile must not count again: the total stays at 1 and the badge
    // keeps its "1".
    tap_control(tiles[0]);
    EXPECT_EQ(g->counted_animals(), 1);
    EXPECT_EQ(tiles[0]->counted_order(), 1);
    ASSERT_TRUE(tiles[0]->count_badge());
    EXPECT_EQ(tiles[0]->count_badge()->get_text(), "1");
    // A report carrying an older round number is dropped.
    CountingGameProbe::report_tap(*g, tiles[1], g->round_serial() - 1);
    // tiles[1] has not been counted yet and belongs to the current round, so the old serial is the
    // one reason for the report to be dropped.
    EXPECT_EQ(g->counted_animals(), 1);
    EXPECT_EQ(tiles[1]->counted_order(), 0);
    // Starts at 1 because tile 0 already has its number; after the loop the total must equal the
    // count exactly.
    for (size_t i = 1; i < tiles.size(); ++i) tap_control(tiles[i]);
    EXPECT_EQ(g->counted_animals(), g->current_count());
    // The left hand fills to five before the right one starts: 8 animals give 5 and 3. The right
    // hand's digit shows its own 3, not the total.
    const int left = std::min(g->current_count(), 5);
    EXPECT_EQ(g->left_hand()->fingers(), left);
    EXPECT_EQ(g->right_hand()->fingers(), g->current_count() - left);
    EXPECT_EQ(g->right_hand()->digit()->get_text(), std::to_string(g->current_count() - left));
}

TEST_F(CountingFixture, FiveRightAnswersReachSixToTenAndAWrongOneFallsBackNextDeal) {
    add_services(true, false);
    CountingGame* g = open_game(11);
    ASSERT_TRUE(g);
    // Each win adds one success, from 0 to 5, and 5 is where level 2 begins. The helper returns
    // after the following deal, so the count checked below already comes from the range 6 to 10.
    for (int i = 0; i < 5; ++i) win_round(*this);
    EXPECT_EQ(g->success_count(), 5);
    EXPECT_EQ(g->current_level(), 2);
    EXPECT_GE(g->current_count(), 6);
    ASSERT_TRUE(land());
    const int count = g->current_count();
    // The answers are three consecutive numbers, and the first button is taken as the lowest. If
    // it holds the count, count + 1 is on offer too; otherwise count - 1 is. For 6, 7, 8 with
    // count 6 this picks 7; for 8, 9, 10 with count 10 it picks 9.
    const int wrong = g->number_buttons()[0]->number() == count ? count + 1 : count - 1;
    const size_t tiles = g->animal_tiles().size();
    g->on_number_pressed(wrong);
    // The drop from 5 to 4 changes the level at once, while the animals on screen still come from
    // the level 2 deal. Level and count may therefore disagree until the next deal.
    EXPECT_EQ(g->success_count(), 4);
    EXPECT_EQ(g->current_level(), 1);
    // The round in progress keeps its animals, count and open answers.
    EXPECT_EQ(g->current_count(), count);
    EXPECT_EQ(g->animal_tiles().size(), tiles);
    EXPECT_TRUE(g->counting_round_open());
    EXPECT_FALSE(g->number_buttons()[0]->is_disabled());
    // The same round is still open and can be won. That brings the successes from 4 back to 5, so
    // the next deal uses level 2 again.
    win_round(*this);
    EXPECT_EQ(g->success_count(), 5);
    EXPECT_LE(g->current_count(), 10);
}

TEST_F(CountingFixture, QuickRightAnswersScoreTwoAndATimeOutScoresNothing) {
    add_services(true, false);
    CountingGame* g = open_game(5);
    ASSERT_TRUE(g);
    ASSERT_TRUE(land());
    for (auto* b : g->number_buttons())
        if (b->number() != g->current_count()) {
            // This goes through the real button, unlike the direct handler calls elsewhere. One
            // wrong number is enough, hence the break.
            tap_control(b);
            break;
        }
    EXPECT_EQ(g->success_count(), 0);  // a wrong answer at 0 stays at 0
    win_round(*this);
    pelko::MinigameScoreRecord score = counting_score();
    // The wrong tap before it costs nothing in the save: a right answer given in time still brings
    // 2 points and one round.
    EXPECT_EQ(score.points, 2);
    EXPECT_EQ(score.rounds, 1);
    EXPECT_EQ(g->success_count(), 1);

    // The next round runs out of time: nothing saved, the round stays open.
    ASSERT_TRUE(land());
    // Steps the whole limit plus 0.2 seconds, about 12 frames more, so the timer is past its end
    // however much of it the landing has already used.
    step(g->score_bar()->time_limit + 0.2);
    // Running out of time takes one success away, here from 1 to 0, just as a wrong answer does.
    EXPECT_EQ(g->success_count(), 0);
    EXPECT_TRUE(g->counting_round_open());
    EXPECT_FALSE(g->number_buttons()[0]->is_disabled());
    win_round(*this);
    // Read from the save again, since the earlier record is a snapshot. A right answer after the
    // time ran out still raises the successes from 0 to 1 and leads to a new deal, but adds
    // neither points nor a round.
    score = counting_score();
    EXPECT_EQ(score.points, 2);
    EXPECT_EQ(score.rounds, 1);
    EXPECT_EQ(g->success_count(), 1);
}

/// Every text the child can see in the scene: label and button texts and tooltips.
void collect_shown_texts(engine::Node* n, std::vector<std::string>& out) {
    auto* item = dynamic_cast<engine::CanvasItem*>(n);
    // A hidden item ends the walk for its whole branch. Nodes that are not canvas items have no
    // visibility of their own and are walked through.
    if (item && !item->is_visible_in_tree()) return;
    if (auto* l = dynamic_cast<engine::Label*>(n)) out.push_back(l->get_text());
    if (auto* b = dynamic_cast<engine::Button*>(n)) out.push_back(b->get_text());
    // Not an alternative to the lines above: a button is a control as well, so it adds both its
    // text and its tooltip, which may be empty.
    if (auto* c = dynamic_cast<engine::Control*>(n)) out.push_back(c->get_tooltip_text());
    for (engine::Node* child : n->get_children()) collect_shown_texts(child, out);
}

TEST_F(CountingFixture, EveryShownTextFollowsALanguageSwitch) {
    add_services(true, false);
    CountingGame* g = open_game(3);
    ASSERT_TRUE(g);
    ASSERT_TRUE(land());
    const engine::Dictionary fr = pelko::builtin_texts().get("fr").dictionary();
    const engine::Dictionary sq = pelko::builtin_texts().get("sq").dictionary();
    auto shown = [&] {
        // Collected afresh on each call, so a check made after a language switch sees the new
        // texts.
        std::vector<std::string> out;
        collect_shown_texts(g, out);
        return out;
    };
    auto shows = [&](const std::string& text) {
        const auto all = shown();
        return std::find(all.begin(), all.end(), text) != all.end();
    };
    // No text of one language may stay on screen once the other is chosen.
    auto none_left_in = [&](const engine::Dictionary& old, const engine::Dictionary& now) {
        for (const std::string& text : shown()) {
            // Controls without a tooltip put empty strings in the list; they say nothing about the
            // language.
            if (text.empty()) continue;
            for (const auto& [key, value] : old) {
                if (value.is_string() && value.as_string() == text) {
                    // A shown text that equals an old value passes only if the new language has
                    // the same text under that key. "Menu" left over after the switch to Albanian
                    // would fail against "Menyja", while a word spelt alike in both languages
                    // passes. Texts found in no dictionary value are not checked here.
                    EXPECT_EQ(now.get(key).as_string(), text) << key << " still shows " << text;
                }
            }
        }
    };
    EXPECT_TRUE(shows("Menu"));
    EXPECT_TRUE(shows("Dessiner"));
    loc->set_locale("sq");
    EXPECT_TRUE(shows("Menyja"));
    EXPECT_TRUE(shows("Vizato"));
    none_left_in(fr, sq);
    // The next deal, made in Albanian, stays so; and back to French at once.
    win_round(*this);
    ASSERT_TRUE(land());
    none_left_in(fr, sq);
    loc->set_locale("fr");
    EXPECT_TRUE(shows("Menu"));
    EXPECT_TRUE(shows("Dessiner"));
    none_left_in(sq, fr);
}

TEST_F(CountingFixture, ASecondPressAfterTheRightAnswerCannotScoreTwice) {
    add_services(true, false);
    CountingGame* g = open_game(9);
    ASSERT_TRUE(g);
    ASSERT_TRUE(land());
    g->on_number_pressed(g->current_count());
    // No frame runs between the two presses, so the first must close the round and lock the
    // buttons within its own call. The save is also read without a frame in between.
    g->on_number_pressed(g->current_count());
    EXPECT_FALSE(g->counting_round_open());
    EXPECT_EQ(g->success_count(), 1);
    EXPECT_EQ(counting_score().rounds, 1);
    for (auto* b : g->number_buttons()) EXPECT_TRUE(b->is_disabled());
}

TEST_F(CountingFixture, AResizePlacesTheTilesAgain) {
    add_services(true, false);
    CountingGame* g = open_game(3);
    ASSERT_TRUE(g);
    ASSERT_TRUE(land());
    const double before = g->animal_tiles()[0]->get_size().x;
    const engine::Vector2 old_stage = g->stage_size();
    gui.viewport.set_size({360, 640});
    // Six frames or so, in which the new window size reaches the layout and the tiles are placed
    // again.
    step(0.1);
    EXPECT_NE(g->stage_size(), old_stage);
    const double after = g->animal_tiles()[0]->get_size().x;
    EXPECT_NEAR(after, pelko::counting::tile_side(g->current_count(), g->stage_size()), 0.01);
    // Keeps the test from passing when the resize happens to leave the side unchanged, as the
    // clamps in tile_side could.
    EXPECT_NE(before, after);
    // Every tile stays on the stage.
    for (CountingAnimal* t : g->animal_tiles()) {
        // Tile positions are top-left corners in the stage's own coordinates, so the right edge is
        // position plus width. One pixel of slack absorbs rounding.
        EXPECT_GE(t->get_position().x, -1.0);
        EXPECT_LE(t->get_position().x + t->get_size().x, g->stage_size().x + 1.0);
    }
}

TEST_F(CountingFixture, WithoutAColouringSceneThePencilLeavesNoRequest) {
    add_services(true, false);
    CountingGame* g = open_game();
    ASSERT_TRUE(g);
    // The same resources with the colouring scene taken away.
    pelko_test::FixtureFileSystem hidden{
        engine::FileRoots{PELKO_RES_BUILD_DIR, folder.root() + "/user"}};
    engine::ScopedFileSystem without_colouring{hidden};
    // Whether a resource exists is cached, so an answer found under the full resource folder would
    // otherwise outlive the change of file system.
    engine::ResourceLoader::clear_exists_cache();
    ASSERT_FALSE(engine::ResourceLoader::exists(pelko::scene_paths::DRAW));
    g->on_draw_current_pressed();
    EXPECT_FALSE(gui.tree.has_meta("coloring_animal_id"));
    // With no scene to open, the game must stay the current scene, and no animal id may be left on
    // the tree for a later scene to pick up.
    EXPECT_EQ(game(), g);
    // Drops the answers cached while the colouring scene was hidden, so that later tests in this
    // process look again.
    engine::ResourceLoader::clear_exists_cache();
}

TEST(CountingWidgets, FingerDisplayAndItsTexts) {
    struct Case {
        int number;
        std::vector<int> parts;
        std::string text;
    } cases[] = {{0, {1}, "1 doigt"},       {1, {1}, "1 doigt"},      {4, {4}, "4 doigts"},
                 {6, {1, 5}, "1 + 5 = 6"},  {8, {3, 5}, "3 + 5 = 8"}, {10, {5, 5}, "5 + 5 = 10"},
                 {12, {5, 5}, "5 + 5 = 10"}};
    // Numbers are held to 1 to 10, so 0 reads as 1 and 12 as 10. Above five, the remainder comes
    // first and the full hand second: 8 gives 3 + 5. With no localization passed, the words are
    // French.
    for (const Case& c : cases) {
        EXPECT_EQ(FingerCountDisplay::composition_parts(c.number), c.parts) << c.number;
        EXPECT_EQ(FingerCountDisplay::composition_text(c.number, nullptr), c.text);
    }
}

TEST_F(CountingFixture, HandsShowTheirPicturesAndAButtonLockedDoesNothing) {
    auto* display = gui.add<FingerCountDisplay>();
    display->setup(10);
    ASSERT_EQ(display->get_child_count(), 2);
    auto* left = dynamic_cast<engine::TextureRect*>(display->get_child(0));
    auto* right = dynamic_cast<engine::TextureRect*>(display->get_child(1));
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->is_flipped_h());
    EXPECT_FALSE(right->is_flipped_h());
    EXPECT_TRUE(left->get_texture());
    display->setup(5);
    // Checked without a frame in between, so setup must remove the old pictures at once. Five
    // needs one hand, and a single hand is not mirrored.
    ASSERT_EQ(display->get_child_count(), 1);
    EXPECT_FALSE(dynamic_cast<engine::TextureRect*>(display->get_child(0))->is_flipped_h());
    display->setup(-3);
    EXPECT_EQ(display->number(), 1);

    auto* hand = gui.add<pelko::CountingHand>();
    hand->setup(true);
    hand->set_fingers(7);
    EXPECT_EQ(hand->fingers(), 5);
    EXPECT_EQ(hand->digit()->get_text(), "5");
    EXPECT_TRUE(hand->picture()->get_texture());
    // A CountingHand goes down to 0, unlike the finger display above, whose lowest number is 1.
    // Its upper end is 5, as the 7 showed.
    hand->set_fingers(-1);
    EXPECT_EQ(hand->digit()->get_text(), "0");
    EXPECT_TRUE(hand->picture()->get_texture());  // the empty hand's own picture

    auto* button = gui.add<pelko::NumberButton>();
    button->setup(4);
    // Zero stands for "nothing emitted", which works because this button's number is 4.
    int emitted = 0;
    button->number_pressed.connect([&](int n) { emitted = n; });
    button->set_disabled(true);
    gui.frame();
    tap_control(button);
    EXPECT_EQ(emitted, 0);
    // A locked button must not pulse either, or it would look as if the tap had been taken.
    EXPECT_EQ(button->get_scale(), engine::Vector2(1, 1));
    button->set_disabled(false);
    tap_control(button);
    EXPECT_EQ(emitted, 4);
    EXPECT_GT(button->get_scale().x, 1.0);  // the pulse has started
}

TEST(CountingHandDigit, ThePlateComesExactlyWhereTheCreamDigitWouldNotShow) {
    using pelko::CountingHand;
    using pelko::ui::contrast_ratio;
    // Black against white is the greatest possible ratio, (1 + 0.05) / (0 + 0.05) = 21; a colour
    // against itself gives 1. These two ends pin down the formula before the thresholds below rely
    // on it.
    EXPECT_NEAR(contrast_ratio(engine::Color(0, 0, 0), engine::Color(1, 1, 1)), 21.0, 1e-9);
    EXPECT_NEAR(contrast_ratio(engine::Color(0.5, 0.2, 0.7), engine::Color(0.5, 0.2, 0.7)), 1.0,
                1e-9);
    // The plate itself always carries the digit well.
    EXPECT_GE(contrast_ratio(CountingHand::DIGIT_COLOR, CountingHand::DIGIT_PLATE_COLOR), 3.0);
    struct Case {
        engine::Color behind;
        bool plate;
    };
    const Case cases[] = {
        {engine::Color(0.78, 0.75, 0.91), true},  // the lavender of the magician's backdrop
        {engine::Color(1.0, 0.97, 0.88), true},   // the digit's own cream
        {engine::Color(0.2, 0.25, 0.45), false},  // a night blue
        {engine::Color(0.27, 0.17, 0.1), false},  // dark brown
    };
    // One hand serves all the cases, with the plated ones first, so the plate must also go away
    // again when the colour behind turns dark.
    CountingHand hand;
    for (const Case& c : cases) {
        hand.set_backdrop_color(c.behind);
        EXPECT_EQ(hand.digit_on_plate(), c.plate) << c.behind.to_html();
        // Either way the digit reads at 3:1 or better against what is right behind it.
        const engine::Color under = c.plate ? CountingHand::DIGIT_PLATE_COLOR : c.behind;
        EXPECT_GE(contrast_ratio(CountingHand::DIGIT_COLOR, under), 3.0) << c.behind.to_html();
    }
}

TEST_F(CountingFixture, OnTheShippedBackdropBothDigitsStandOutAtEverySize) {
    add_services(true, false);
    for (engine::Vector2 size :
         {engine::Vector2(1280, 720), engine::Vector2(800, 1280), engine::Vector2(360, 640)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        CountingGame* g = open_game(7, size);
        ASSERT_TRUE(g);
        // The digit's rectangle picks the spot of the backdrop that is sampled, so the layout has
        // to be settled first.
        gui.layout();
        for (pelko::CountingHand* hand : {g->left_hand(), g->right_hand()}) {
            ASSERT_TRUE(hand);
            const auto behind = g->backdrop_color_at(hand->digit()->get_global_rect());
            ASSERT_TRUE(behind);
            // The digit is judged against what lies directly under it: the plate if there is one,
            // else the sampled backdrop colour.
            const engine::Color under =
                hand->digit_on_plate() ? pelko::CountingHand::DIGIT_PLATE_COLOR : *behind;
            EXPECT_GE(pelko::ui::contrast_ratio(pelko::CountingHand::DIGIT_COLOR, under), 3.0);
        }
    }
}

// The backdrop is cut to the window's shape, so the brim moves with the size: the hands and
// their digits keep off it at every size.
TEST_F(CountingFixture, TheHandsStayOffTheHatsBrimAtEverySize) {
    add_services(true, false);
    for (engine::Vector2 size : pelko_test::screen_sizes()) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        CountingGame* g = open_game(7, size);
        ASSERT_TRUE(g);
        gui.layout();
        auto* backdrop = g->get_node_as<engine::TextureRect>("Backdrop");
        ASSERT_TRUE(backdrop && backdrop->get_texture());
        // The brim is stored as fractions of the picture, which is scaled to cover the frame and
        // cut evenly. A 1280x720 picture in a 360x640 frame is scaled by 640/720 to about 1138
        // wide, losing some 389 pixels on each side.
        engine::Rect2 brim =
            pelko::counting::covered_rect(backdrop->get_texture()->size(), backdrop->get_size(),
                                          pelko::counting::HAT_BRIM_IN_BACKDROP);
        // covered_rect answers relative to the backdrop, while the hands are compared in global
        // coordinates.
        brim.position += backdrop->get_global_position();
        // An empty or very thin brim would make the overlap checks below pass without proving
        // anything.
        ASSERT_GT(brim.size.y, 20.0);
        for (pelko::CountingHand* hand : {g->left_hand(), g->right_hand()}) {
            ASSERT_TRUE(hand);
            const engine::Rect2 r = hand->get_global_rect();
            EXPECT_FALSE(r.intersects(brim))
                << r.position.x << "," << r.position.y << " " << r.size.x << "x" << r.size.y;
            // Hands moved above the brim must not leave the window at the top.
            EXPECT_GE(r.position.y, 0.0);
        }
    }
}

TEST_F(CountingFixture, ATileCountsOnlyWhenItMayAndOnlyOnce) {
    auto* tile = gui.add<CountingAnimal>();
    // The blanks around the id and the path are there to be trimmed. The null texture makes the
    // tile show its placeholder.
    tile->setup("  vache ", "Vache", " assets/x.png ", nullptr);
    EXPECT_EQ(tile->animal_id(), "vache");
    EXPECT_EQ(tile->image_path(), "assets/x.png");
    tile->set_display_size({120, 120});
    gui.frame();
    EXPECT_TRUE(tile->find_child("Placeholder")->is_inside_tree());
    EXPECT_TRUE(dynamic_cast<engine::Control*>(tile->find_child("Placeholder"))->is_visible());
    int requests = 0;
    tile->count_requested.connect([&](CountingAnimal*) { ++requests; });
    tap_control(tile);
    EXPECT_EQ(requests, 0);  // not countable yet
    // The tile stays silent until this flag is set.
    tile->counting_enabled = true;
    tap_control(tile);
    EXPECT_EQ(requests, 1);
    // The tile asks and its listener decides; here the test gives the number itself. The first
    // number sticks, so the later 4 changes neither the order nor the badge.
    tile->mark_counted(3);
    tile->mark_counted(4);
    EXPECT_EQ(tile->counted_order(), 3);
    EXPECT_EQ(tile->count_badge()->get_text(), "3");
    // A tile that has its number sends no further request, so the total stays at 1.
    tap_control(tile);
    EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace pelko_test
