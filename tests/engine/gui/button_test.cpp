/*
 * Drives buttons with injected touches, mouse events and time, then checks the signals they emit
 * and the state they draw. Input enters through the fixture, the viewport routes it to a control,
 * and the connected handlers record what came out in counters the test reads back. Layout has to
 * run before any input, since hits are decided by the rectangles it produces. The last tests use
 * the same buttons to check how a scroll container takes over a finger drag and how a tooltip
 * follows the mouse.
 */
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "gui_fixture.h"

using namespace engine;

namespace {
struct Counts {
    int pressed = 0, down = 0, up = 0;
    std::vector<bool> toggles;
};
// The handlers hold a reference to n, so the caller's own object fills up as signals fire. The
// button covers x 100 to 300 and y 100 to 180, which is why the tests use (150, 140) as a point
// inside and (10, 10) as one outside.
Button* make(GuiFixture& f, Counts& n) {
    auto* b = f.add<Button>("B", "Jouer");
    b->set_position({100, 100});
    b->set_size({200, 80});
    b->pressed.connect([&n] { ++n.pressed; });
    b->button_down.connect([&n] { ++n.down; });
    b->button_up.connect([&n] { ++n.up; });
    b->toggled.connect([&n](bool on) { n.toggles.push_back(on); });
    f.layout();
    return b;
}
}  // namespace

// A press counts when the pointer that went down is released over the button. Every down is
// matched by one up, even when no press follows, so code that starts something on button_down can
// rely on button_up to stop it.
TEST(Button, TouchAndMouseGiveExactlyOnePress) {
    struct Case {
        const char* name;
        std::function<void(GuiFixture&)> act;
        int pressed, down, up;
    } cases[] = {
        {"tap",
         [](GuiFixture& f) {
             f.tap({150, 140});
         },
         1, 1, 1},
        {"click",
         [](GuiFixture& f) {
             f.mouse({150, 140}, true);
             f.mouse({150, 140}, false);
         },
         1, 1, 1},
        {"release outside",
         [](GuiFixture& f) {
             f.touch(0, {150, 140}, true);
             // The finger leaves before it lifts: button_up still fires but pressed does not.
             f.drag(0, {600, 600});
             f.touch(0, {600, 600}, false);
         },
         0, 1, 1},
        {"cancelled touch",
         [](GuiFixture& f) {
             f.touch(0, {150, 140}, true);
             // The last argument marks the touch as cancelled, which ends the hold without a press
             // although the point is still inside.
             f.touch(0, {150, 140}, false, true);
         },
         0, 1, 1},
        {"second finger ignored while held",
         [](GuiFixture& f) {
             f.touch(0, {150, 140}, true);
             // Index 1 is another finger. Its down and up must not end the hold that finger 0
             // started, or the counts would reach two.
             f.touch(1, {160, 140}, true);
             f.touch(1, {160, 140}, false);
             f.touch(0, {150, 140}, false);
         },
         1, 1, 1},
        {"tap beside",
         [](GuiFixture& f) {
             // One pixel left of the button's edge at x = 100.
             f.tap({99, 140});
         },
         0, 0, 0},
        {"right click",
         [](GuiFixture& f) {
             f.mouse({150, 140}, true, MouseButton::Right);
             f.mouse({150, 140}, false, MouseButton::Right);
         },
         0, 0, 0},
    };
    for (auto& c : cases) {
        // A fresh tree and fresh counters for each case keep a held pointer or a count from
        // leaking into the next one.
        GuiFixture f;
        Counts n;
        make(f, n);
        c.act(f);
        EXPECT_EQ(n.pressed, c.pressed) << c.name;
        EXPECT_EQ(n.down, c.down) << c.name;
        EXPECT_EQ(n.up, c.up) << c.name;
    }
}

TEST(Button, DisabledAndToggleModes) {
    GuiFixture f;
    Counts n;
    Button* b = make(f, n);
    b->set_disabled(true);
    f.tap({150, 140});
    EXPECT_EQ(n.pressed, 0);
    EXPECT_EQ(b->draw_state(), "disabled");
    b->set_disabled(false);
    b->set_toggle_mode(true);
    f.tap({150, 140});
    f.tap({150, 140});
    // In toggle mode each tap flips the state and reports the new value, so two taps give true,
    // then false.
    EXPECT_EQ(n.toggles, (std::vector<bool>{true, false}));
    b->set_pressed_no_signal(true);
    EXPECT_TRUE(b->is_pressed());
    // The state changed to pressed, yet the list still has the two entries from the taps.
    EXPECT_EQ(n.toggles.size(), 2u) << "no signal";
    b->set_pressed(false);
    EXPECT_EQ(n.toggles.back(), false);
}

TEST(Button, FreedFromItsOwnPressHandlerSafely) {
    GuiFixture f;
    auto* b = f.add<Button>("B", "X");
    b->set_size({100, 100});
    f.layout();
    int after = 0;
    // The pointer returned by remove_child is dropped at once, which destroys the button while its
    // own signal is still being emitted. This handler has to be connected before the counting one,
    // since the test is about what happens to handlers further down the list.
    b->pressed.connect([b] { b->get_parent()->remove_child(b); });  // handler destroys the button
    b->pressed.connect([&after] { ++after; });
    f.tap({50, 50});
    EXPECT_EQ(f.tree.get_root()->find_child("B", false), nullptr);
    EXPECT_EQ(after, 0) << "a destroyed button emits nothing more";
}

TEST(Button, LeavingTheTreeMidPressReleasesWithoutClick) {
    GuiFixture f;
    Counts n;
    Button* b = make(f, n);
    f.touch(0, {150, 140}, true);
    // Keeping the returned owner leaves the button alive outside the tree, so this covers leaving
    // mid-press, apart from destruction.
    auto owned = f.tree.get_root()->remove_child(b);
    EXPECT_EQ(n.up, 1);
    f.touch(0, {150, 140}, false);  // the release of a press whose control left
    EXPECT_EQ(n.pressed, 0);
}

TEST(Button, AClippedCaptionNeitherWidensTheButtonNorLeavesIt) {
    GuiFixture f;
    auto* b = f.add<Button>("B", "Une légende beaucoup trop longue pour ce bouton");
    b->set_custom_minimum_size({120, 40});
    // The caption sets the minimum width while clipping is off. With clipping on, the custom
    // minimum of 120 decides alone.
    EXPECT_GT(b->get_combined_minimum_size().x, 120);
    b->set_clip_text(true);
    EXPECT_EQ(b->get_combined_minimum_size().x, 120);
    b->set_size({120, 40});
    f.layout();
    const Rect2 drawn = b->get_draw_list().bounds();
    // Half a pixel of slack is allowed beyond the 120 px box.
    EXPECT_LE(drawn.end().x, 120.5);
    EXPECT_GT(b->get_draw_list().vertices().size(), 8u);  // the box and some of the caption
}

TEST(Button, HoverFollowsTheMouseOnly) {
    GuiFixture f;
    Counts n;
    Button* b = make(f, n);
    f.move({150, 140});
    EXPECT_EQ(b->draw_state(), "hover");
    f.move({10, 10});
    EXPECT_EQ(b->draw_state(), "normal");
    // A touch goes straight to "pressed".
    f.touch(0, {150, 140}, true);
    EXPECT_EQ(b->draw_state(), "pressed");
}

TEST(Button, ThePointerShowsTheHoveredControlsCursor) {
    GuiFixture f;
    Counts n;
    Button* b = make(f, n);
    b->set_default_cursor_shape(CursorShape::PointingHand);
    // The shape belongs to the hovered control, so setting it on the button changes nothing until
    // the mouse is over it.
    EXPECT_EQ(f.viewport.get_cursor_shape(), CursorShape::Arrow);
    f.move({150, 140});
    EXPECT_EQ(f.viewport.get_cursor_shape(), CursorShape::PointingHand);
    f.move({10, 10});
    EXPECT_EQ(f.viewport.get_cursor_shape(), CursorShape::Arrow);
}

TEST(ScrollContainer, FingerDragOverAButtonScrollsInsteadOfPressing) {
    GuiFixture f;
    auto* scroll = f.add<ScrollContainer>("S");
    scroll->set_size({300, 200});
    auto* col = scroll->add_new_child<VBoxContainer>("Col");
    col->set_h_size_flags(SizeExpandFill);
    int pressed = 0;
    // Six rows of 100 px are far taller than the 200 px view, so there is room to scroll.
    for (int i = 0; i < 6; ++i) {
        auto* b = col->add_new_child<Button>("B", "B");
        b->set_custom_minimum_size({0, 100});
        b->pressed.connect([&pressed] { ++pressed; });
    }
    f.layout();
    f.touch(0, {100, 150}, true);
    f.drag(0, {100, 140});  // inside the dead zone: still a press
    f.drag(0, {100, 100});
    f.drag(0, {100, 60});
    f.touch(0, {100, 60}, false);
    EXPECT_EQ(pressed, 0);
    // The finger travels from 150 to 60. The last move alone, from 100 to 60, accounts for the 40
    // px asked for here.
    EXPECT_GE(scroll->get_v_scroll(), 40) << "scrolls by what the finger moved after the dead zone";
    int before = pressed;
    f.tap({100, 50});
    EXPECT_EQ(pressed, before + 1) << "a still tap is a press";
}

TEST(Tooltip, ShowsAfterTheMouseRestsAndHidesWhenItMoves) {
    // Time moves only through advance(), so the delay is tested without waiting. The clock is
    // installed before the fixture is built and, by declaration order, outlives it.
    ManualClock clock;
    ScopedClock scope(clock);
    GuiFixture f;
    Counts n;
    Button* b = make(f, n);
    b->set_tooltip_text("Ouvrir le monde");
    f.move({150, 140});
    // A frame steps the tree by 1/60 s but leaves the manual clock where it is, so the delay has
    // not run out.
    f.frame();
    EXPECT_EQ(f.viewport.get_tooltip(), nullptr) << "not before the delay";
    clock.advance(1.0);
    f.frame();
    ASSERT_NE(f.viewport.get_tooltip(), nullptr);
    auto* text = dynamic_cast<Label*>(f.viewport.get_tooltip()->find_child("Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->get_text(), "Ouvrir le monde");
    auto items = f.viewport.collect_draw_items();
    // Items come in drawing order, so the last one lies above everything else.
    EXPECT_EQ(items.back().item, text) << "drawn on top";
    // A move of two pixels is enough to hide it, without waiting for another frame.
    f.move({152, 141});
    EXPECT_EQ(f.viewport.get_tooltip(), nullptr);
    clock.advance(1.0);
    f.touch(0, {150, 140}, true);
    f.frame();
    EXPECT_EQ(f.viewport.get_tooltip(), nullptr) << "no tooltip while pressed";
}
