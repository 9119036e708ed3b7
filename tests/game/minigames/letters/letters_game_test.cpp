/*
 * Runs the whole letters screen in a scene tree without a display and checks layout, alphabet,
 * prompts, the reward sequence, authored shapes and redrawing. Most tests put the screen under an
 * empty root with bare(), then tap buttons or emit the checker's signals directly, which skips the
 * drawing and goes straight to the screen's reaction. One test walks the real way from the title
 * screen with touches along the guide. Time advances through frames() and seconds(), so the order
 * of waits and checks decides which stage of a sequence is seen.
 */
#include "game/minigames/letters/letters_game.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/io/file_system.h"
#include "game/app/title_screen.h"
#include "game/core/pelko_localization.h"
#include "game/minigames/letters/letter_trace_shape_node.h"
#include "tests/game/minigames/letters/letters_game_fixture.h"
#include "tests/support/idle_damage.h"

using engine::Rect2;
using engine::Vector2;
using pelko::letters::LettersGame;
using pelko_test::LettersGameFixture;

namespace {

engine::Rect2 rect_of(LettersGame& g, const char* name) {
    auto* c = dynamic_cast<engine::Control*>(g.find_child(name));
    // A missing child, or one that isn't a Control, gives an empty rectangle, so an exact
    // comparison fails with readable values instead of a crash.
    return c ? c->get_global_rect() : Rect2();
}

TEST_F(LettersGameFixture, LayoutAtTheTwoSizesOfTheRules) {
    LettersGame* g = bare({960, 540});
    EXPECT_EQ(rect_of(*g, "LevelOneButton").position.x, 417);
    EXPECT_EQ(rect_of(*g, "LevelTwoButton").position.x, 485);
    EXPECT_EQ(g->content_area(), Rect2(28, 86, 904, 278));
    EXPECT_NEAR(rect_of(*g, "PreviousButton").position.y, 172.88, 1e-9);
    EXPECT_EQ(rect_of(*g, "NextButton").position.x, 864);
    EXPECT_EQ(rect_of(*g, "LetterAnimalReward"), Rect2(180, 86, 600, 278));
    EXPECT_EQ(rect_of(*g, "StatusLabel"), Rect2(24, 376, 912, 42));
    // The two buttons and their gap are centred: 302 + 172 + 12 + 172 = 658, which leaves 302 on
    // the right too.
    EXPECT_EQ(rect_of(*g, "RandomButton"), Rect2(302, 436, 172, 64));
    EXPECT_EQ(rect_of(*g, "ClearTraceButton"), Rect2(486, 436, 172, 64));
    // The picture and the control share the largest 1224 × 592 box inside the content area.
    const Rect2 box = rect_of(*g, "TraceCanvas");
    EXPECT_EQ(box, rect_of(*g, "LetterImage"));
    // The height is what limits the box: 278 × 1224 / 592 ≈ 574.8 px of width fits easily into
    // 904, so space stays free at both sides.
    EXPECT_NEAR(box.size.y, 278, 1e-9);
    EXPECT_NEAR(box.size.x / box.size.y, 1224.0 / 592.0, 1e-9);
    EXPECT_NEAR(box.position.x + box.size.x / 2, 28 + 904 / 2.0, 1e-9);

    // A phone held sideways: the arrows flank the letter, the status line and the buttons
    // share the bottom row.
    gui.viewport.set_size({640, 360});
    // A new viewport size reaches the controls only after a frame has run.
    frames(1);
    EXPECT_EQ(g->content_area(), Rect2(104, 76, 432, 214));
    // The bottom row adds up with gaps of 12: the status ends at 376, the buttons cover 388 to 500
    // and 512 to 624, and 16 px remain at the right edge.
    EXPECT_EQ(rect_of(*g, "StatusLabel"), Rect2(16, 298, 360, 58));
    EXPECT_EQ(rect_of(*g, "RandomButton"), Rect2(388, 296, 112, 54));
    EXPECT_EQ(rect_of(*g, "ClearTraceButton"), Rect2(512, 296, 112, 54));
    EXPECT_LE(rect_of(*g, "PreviousButton").end().x, 104);
    EXPECT_GE(rect_of(*g, "NextButton").position.x, 536);

    // A phone: the longest hint wraps inside the screen, above the buttons.
    gui.viewport.set_size({360, 640});
    frames(1);
    auto* status = dynamic_cast<engine::Label*>(g->find_child("StatusLabel"));
    ASSERT_TRUE(status);
    status->set_text("Regarde le doigt, puis essaie encore");
    frames(1);
    const Rect2 line = rect_of(*g, "StatusLabel");
    EXPECT_LE(line.end().x, 360);
    // The minimum width of the label must fit its rectangle; a line that didn't wrap would need
    // more.
    EXPECT_LE(status->get_minimum_size().x, line.size.x);
    EXPECT_LE(line.end().y, rect_of(*g, "RandomButton").position.y);
    EXPECT_GE(line.position.y, g->content_area().end().y);
}

TEST_F(LettersGameFixture, AlphabetSwitchesKeepTheLetterOrGoBackToA) {
    // Added before the screen, so the text service is there when the screen starts.
    auto* loc = gui.add<pelko::PelkoLocalization>();
    LettersGame* g = bare();
    EXPECT_EQ(g->current_letter(), "A");
    for (int i = 0; i < 10; ++i) tap_center(*button(*g, "NextButton"));
    ASSERT_EQ(g->current_letter(), "K");
    loc->set_locale("sq");
    EXPECT_EQ(g->current_letter(), "K");
    // The letter is kept, not the position: K is number 10 in the French alphabet, counted from 0,
    // and 14 in the Albanian one, where Ç, DH, Ë and GJ come before it.
    EXPECT_EQ(g->letter_index(), 14);
    while (g->current_letter() != "DH") tap_center(*button(*g, "PreviousButton"));
    loc->set_locale("fr");
    // French has no DH, so the screen falls back to the first letter.
    EXPECT_EQ(g->current_letter(), "A");
    tap_center(*button(*g, "PreviousButton"));
    EXPECT_EQ(g->current_letter(), "Z");
    loc->set_locale("sq");
    EXPECT_EQ(g->current_letter(), "Z");
    // Z isn't the last Albanian letter: the first tap leads to ZH and the second wraps round to A.
    tap_center(*button(*g, "NextButton"));
    tap_center(*button(*g, "NextButton"));
    EXPECT_EQ(g->current_letter(), "A");
    tap_center(*button(*g, "PreviousButton"));
    EXPECT_EQ(g->current_letter(), "ZH");
    // One draw could differ by luck, so 40 in a row are compared with the letter shown before
    // each.
    for (int i = 0; i < 40; ++i) {
        const std::string before = g->current_letter();
        tap_center(*button(*g, "RandomButton"));
        ASSERT_NE(g->current_letter(), before);
    }
}

TEST_F(LettersGameFixture, PromptsForProgressRefusalAndTheChildsTurn) {
    auto* loc = gui.add<pelko::PelkoLocalization>();
    LettersGame* g = bare({1280, 720}, [](LettersGame& s) {
        // The button for an explicit check is tapped below, so the manual controls are turned on
        // before the screen starts.
        s.settings.show_manual_trace_controls = true;
        s.settings.start_level = 2;
    });
    EXPECT_EQ(g->status_text(), "Trace la lettre avec ton doigt");
    // Emitting the signal stands in for a real hit and leaves the checker's own progress
    // untouched.
    g->canvas()->checker().guide_point_hit.emit(3, 7);
    EXPECT_EQ(g->status_text(), "Bien ! 3/7");
    // Nothing has been drawn, so the check is refused, which brings both the prompt and the
    // demonstration.
    tap_center(*button(*g, "ValidateTraceButton"));
    EXPECT_EQ(g->status_text(), "Essaie encore en suivant les numéros");
    ASSERT_TRUE(g->canvas()->checker().tutorial_active());
    // The limit of 600 frames makes the test fail instead of running on if the demonstration never
    // ends.
    EXPECT_TRUE(frames_until([&] { return !g->canvas()->checker().tutorial_active(); }, 600));
    EXPECT_EQ(g->status_text(), "À toi de tracer");
    (void)loc;
}

TEST_F(LettersGameFixture, WithoutTheTextServiceTheProgressLineSaysContinue) {
    // No localization node is added, unlike in the test above, so the line carries no numbers even
    // for the last bubble.
    LettersGame* g = bare({1280, 720}, [](LettersGame& s) { s.settings.start_level = 2; });
    g->canvas()->checker().guide_point_hit.emit(3, 7);
    EXPECT_EQ(g->status_text(), "Continue");
    g->canvas()->checker().guide_point_hit.emit(7, 7);
    EXPECT_EQ(g->status_text(), "Continue");
}

TEST_F(LettersGameFixture, TheCardComesAfterThePopAndTheButtonsAfterTheWait) {
    LettersGame* g = bare();
    // Without an animal there would be no card to wait for, and the timing checks below would mean
    // nothing.
    ASSERT_TRUE(g->letter_animal()) << "no animal with a picture starts with A";
    g->canvas()->checker().trace_completed.emit();
    EXPECT_TRUE(g->completion_in_progress());
    EXPECT_TRUE(button(*g, "NextButton")->is_disabled());
    // The menu stays usable during the celebration, so a child can always leave.
    EXPECT_FALSE(button(*g, "MenuButton")->is_disabled());
    seconds(0.25);
    EXPECT_FALSE(g->reward_visible());
    // The card appears between 0.25 s and 0.35 s after completion.
    seconds(0.1);
    EXPECT_TRUE(g->reward_visible());
    seconds(0.7);
    EXPECT_TRUE(button(*g, "NextButton")->is_disabled());
    // The waits add up to 0.25 + 0.1 + 0.7 + 0.12 = 1.17 s. At 1.05 s the buttons were still
    // locked, so they open in between, with the card still showing.
    seconds(0.12);
    EXPECT_FALSE(button(*g, "NextButton")->is_disabled());
    EXPECT_TRUE(g->reward_visible());
    EXPECT_FALSE(g->completion_in_progress());
}

TEST_F(LettersGameFixture, TheMenuButtonInsideThePopLeavesNoCard) {
    LettersGame* g = bare();
    ASSERT_TRUE(g->letter_animal());
    g->canvas()->checker().trace_completed.emit();
    // Early enough that the card, due after 0.25 s at the soonest, isn't there yet.
    seconds(0.1);
    tap_center(*button(*g, "MenuButton"));
    // Long enough to pass both the moment of the card and the end of the wait.
    seconds(1.5);
    EXPECT_FALSE(g->reward_visible());
}

TEST_F(LettersGameFixture, AutoAdvanceComesAfterTheCardAndALanguageChangeCutsItShort) {
    auto* loc = gui.add<pelko::PelkoLocalization>();
    LettersGame* g =
        bare({1280, 720}, [](LettersGame& s) { s.settings.auto_advance_after_success = true; });
    g->canvas()->checker().trace_completed.emit();
    seconds(0.35);
    ASSERT_TRUE(g->reward_visible());
    // The generation tells one display of a letter from the next, so it shows an advance whichever
    // letter follows.
    const int generation = g->letter_generation();
    seconds(2.7);
    EXPECT_EQ(g->letter_generation(), generation);
    // The advance falls between 0.35 + 2.7 = 3.05 s and 3.2 s after completion, and it happens
    // exactly once.
    seconds(0.15);
    EXPECT_EQ(g->letter_generation(), generation + 1);
    EXPECT_FALSE(g->reward_visible());
    EXPECT_NE(g->current_letter(), "A");

    g->canvas()->checker().trace_completed.emit();
    // The language changes before the card is due, so the pending card and the pending advance
    // both have to be dropped.
    seconds(0.1);
    loc->set_locale("sq");
    // Read after the change, because switching the alphabet may itself choose another letter.
    const std::string shown = g->current_letter();
    // Longer than the 3.2 s a full sequence needs, so a leftover timer would show up here.
    seconds(4.0);
    EXPECT_FALSE(g->reward_visible());
    EXPECT_EQ(g->current_letter(), shown);
    EXPECT_FALSE(g->completion_in_progress());
}

TEST_F(LettersGameFixture, FromTheHomeCardLevelTwoAlongAToTheRewardWithTheSaveUnchanged) {
    pelko::create_pelko_services(gui.tree);
    gui.viewport.set_size({1280, 720});
    gui.tree.change_scene_to_file(pelko::scene_paths::TITLE_SCREEN);
    frames(3);
    auto* home = dynamic_cast<pelko::TitleScreen*>(gui.tree.get_current_scene());
    ASSERT_TRUE(home);
    auto& files = engine::files();
    // Kept as text and compared at the end: playing a letter through to its reward must leave the
    // saved game exactly as it was.
    const auto save_before = files.read_text("user://savegame.json");
    auto* card = dynamic_cast<engine::Control*>(home->find_child("BtnLetters"));
    ASSERT_TRUE(card);
    tap_center(*card);
    // The tap only begins the scene change, so frames run until the current scene is the letters
    // screen.
    ASSERT_TRUE(frames_until(
        [&] { return dynamic_cast<LettersGame*>(gui.tree.get_current_scene()) != nullptr; }));
    auto* g = dynamic_cast<LettersGame*>(gui.tree.get_current_scene());
    frames(2);
    tap_center(*button(*g, "LevelTwoButton"));
    ASSERT_EQ(g->current_level(), 2);
    ASSERT_EQ(g->current_letter(), "A");
    trace_guide(*g);
    // Frames keep running while the strokes are traced, so either stage of the reward may be
    // reached by now.
    EXPECT_TRUE(g->completion_in_progress() || g->reward_visible());
    seconds(0.5);
    ASSERT_TRUE(g->reward_visible());
    ASSERT_TRUE(g->letter_animal());
    const std::string name = g->letter_animal()->match.display_title;
    // Position 0 means that the animal's name begins with the letter.
    EXPECT_EQ(g->letter_animal()->match.letter_position, 0) << name;
    auto* label = dynamic_cast<engine::RichTextLabel*>(g->find_child("AnimalName"));
    ASSERT_TRUE(label);
    // One byte is enough for this comparison because A takes a single byte in UTF-8.
    EXPECT_EQ(label->get_parsed_text().substr(0, 1), "A");
    EXPECT_EQ(files.read_text("user://savegame.json"), save_before);
}

TEST_F(LettersGameFixture, AuthoredShapesInTheSceneReplaceTheBuiltInOnesForTheirLetter) {
    engine::Node2D* moved_point = nullptr;
    engine::Node* shape_a = nullptr;
    // The shapes are added before the screen joins the tree, so they are in place when it first
    // builds a guide.
    LettersGame* g = bare({1280, 720}, [&](LettersGame& game) {
        auto* canvas = game.add_new_child<pelko::letters::LetterTraceCanvas>("TraceCanvas");
        auto* root = canvas->add_new_child<engine::Node>("LetterTraceShapes");
        // As a scene file makes them: by type name, with their settings as scene values.
        auto a = engine::NodeRegistry::global().create("LetterTraceShape");
        ASSERT_TRUE(dynamic_cast<pelko::letters::LetterTraceShapeNode*>(a.get()));
        // The spaces and the lower case are deliberate: the value still has to match the letter A.
        a->set_value("letter", engine::Variant(" a "));
        auto* stroke = a->add_new_child<engine::Node2D>("Stroke1");
        stroke->add_new_child<engine::Node2D>("P1")->set_position({612, 148});
        // The raw pointer stays valid when `a` is moved into the tree, since only the ownership
        // changes and not the node's address.
        moved_point = stroke->add_new_child<engine::Node2D>("P2");
        moved_point->set_position({612, 444});
        shape_a = root->add_child(std::move(a));
        auto b = engine::NodeRegistry::global().create("LetterTraceShape");
        b->set_value("letter", engine::Variant("B"));
        // The second way to give a stroke: a list of x and y pairs as a scene value, instead of
        // child nodes.
        b->set_value("stroke_1",
                     engine::Variant(engine::Array{engine::Array{0, 0}, engine::Array{1224, 592}}));
        root->add_child(std::move(b));
    });
    ASSERT_TRUE(g && g->canvas());
    ASSERT_TRUE(shape_a);
    auto* shape_item = dynamic_cast<engine::CanvasItem*>(shape_a);
    ASSERT_TRUE(shape_item);
    EXPECT_FALSE(shape_item->is_visible());  // only a designer's aid
    const Vector2 size = g->canvas()->get_size();
    ASSERT_GT(size.x, 0);
    auto bubbles = [&](const char* letter) {
        // Showing a letter rebuilds its guide, so every call reads the shapes as they are at that
        // moment.
        pelko::letters::LettersGameProbe::show(*g, letter);
        std::vector<Vector2> out;
        for (const auto& b : g->canvas()->checker().guide().guide_bubbles)
            out.push_back(b.hit_point);
        return out;
    };
    // Design pixels on 1224 x 592 become ratios of the canvas.
    std::vector<Vector2> a = bubbles("A");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NEAR(a[0].x, size.x * 0.5, 1e-6);
    // 148 / 592 = 0.25 and 444 / 592 = 0.75 of the height; x is 612 / 1224 = 0.5 of the width.
    EXPECT_NEAR(a[0].y, size.y * 0.25, 1e-6);
    EXPECT_NEAR(a[1].y, size.y * 0.75, 1e-6);
    std::vector<Vector2> b = bubbles("B");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[1].x, size.x, 1e-6);
    EXPECT_NEAR(b[1].y, size.y, 1e-6);
    EXPECT_EQ(bubbles("C").size(), 6u);  // no shape: the built-in C
    // A moved point counts at the next rebuild.
    moved_point->set_position({306, 444});
    a = bubbles("A");
    ASSERT_EQ(a.size(), 2u);
    // Moved to x 306, which is 306 / 1224 = 0.25 of the width.
    EXPECT_NEAR(a[1].x, size.x * 0.25, 1e-6);
}

}  // namespace

namespace {

bool same_vertices(const std::vector<engine::Vertex2D>& a, const std::vector<engine::Vertex2D>& b) {
    // The sizes are compared first so that memcmp stays within both arrays, and empty lists return
    // early because their data pointer may be null.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

TEST_F(LettersGameFixture, LeftUntouchedTheHandDemonstrationRedrawsItselfAndNotTheLetter) {
    LettersGame* g = bare();
    ASSERT_TRUE(g);
    // Nobody traces: the idle hint starts the hand demonstration by itself.
    ASSERT_TRUE(frames_until([&] { return g->canvas()->checker().tutorial_active(); }, 1200));
    auto* demonstration = dynamic_cast<engine::Control*>(g->canvas()->find_child("Demonstration"));
    ASSERT_TRUE(demonstration);
    // Two frames run first, so the copies below come from a demonstration that is already being
    // drawn.
    pelko_test::idle_damage(gui, 0, 2);
    // Copied by value, because the lists are compared with their later contents after more frames
    // have run.
    const std::vector<engine::Vertex2D> letter = g->canvas()->get_draw_list().vertices();
    const std::vector<engine::Vertex2D> hand = demonstration->get_draw_list().vertices();
    const pelko_test::IdleDamage d = pelko_test::idle_damage(gui, 0, 20);
    // If the demonstration had ended within these frames, the counts below would say nothing about
    // its pace.
    ASSERT_TRUE(g->canvas()->checker().tutorial_active());
    EXPECT_FALSE(d.full);
    // At the demonstration's pace, below the display's.
    EXPECT_GE(d.changed_frames, int(20 * pelko::ui::FramePace::DEMONSTRATION_RATE / 60.0) - 1);
    EXPECT_LE(d.changed_frames, int(20 * pelko::ui::FramePace::DEMONSTRATION_RATE / 60.0) + 1);
    EXPECT_FALSE(hand.empty());
    EXPECT_FALSE(same_vertices(demonstration->get_draw_list().vertices(), hand)) << "it moves";
    // The hand has its own control and draw list, so its movement must leave the canvas vertices
    // identical byte for byte.
    EXPECT_TRUE(same_vertices(g->canvas()->get_draw_list().vertices(), letter))
        << "the letter stays as it was drawn";
}

}  // namespace
