/*
 * Checks who hears an input event, in what order, and who can stop it. Small nodes append a line
 * to a shared log from each callback, and the tests compare that log with the expected sequence.
 * An event passes the raw stage, then the interface, then the unhandled stage, and ends early once
 * it is marked as handled. Keys go to the focused control where pointer events go to the control
 * that was hit. The log is global, so each test that reads it clears it just before injecting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/canvas_layer.h"
#include "engine/gui/input_handler.h"
#include "engine/input/input_map.h"
#include "gui_fixture.h"

using namespace engine;

namespace {
std::vector<std::string> g_log;

// Logs both node stages and can consume the event in either one, chosen by the constructor flags.
struct Listener : Node, InputHandler {
    explicit Listener(std::string n, bool eat_raw = false, bool eat_unhandled = false)
        : Node(std::move(n)), eat_raw_(eat_raw), eat_unhandled_(eat_unhandled) {}
    void _input(const InputEvent&) override {
        g_log.push_back("input:" + get_name());
        // Marking the event on the tree's viewport stops it before later listeners and stages see
        // it.
        if (eat_raw_) Viewport::for_tree(get_tree())->set_input_as_handled();
    }
    void _unhandled_input(const InputEvent&) override {
        g_log.push_back("unhandled:" + get_name());
        if (eat_unhandled_) Viewport::for_tree(get_tree())->set_input_as_handled();
    }
    bool eat_raw_, eat_unhandled_;
};

// Logs the position it receives, cut to whole numbers. The event arrives in the control's own
// coordinates, so one touch reads differently in a child and its parent.
struct Recorder : Control {
    explicit Recorder(std::string n, MouseFilter f, bool accept = false)
        : Control(std::move(n)), accept_(accept) {
        set_mouse_filter(f);
    }
    void _gui_input(const InputEvent& e) override {
        g_log.push_back("gui:" + get_name() + "@" + std::to_string(int(e.position().x)) + "," +
                        std::to_string(int(e.position().y)));
        if (accept_) accept_event();
    }
    bool accept_;
};
}  // namespace

TEST(InputDispatch, ThreeStagesDeeperNodesFirst) {
    struct Case {
        MouseFilter inner, outer;
        bool inner_accepts;
        std::vector<std::string> expected;
    } cases[] = {
        // Pass without accepting bubbles to the parent control, then reaches unhandled input.
        {MouseFilter::Pass,
         MouseFilter::Pass,
         false,
         {"input:Deep", "input:Top", "gui:Inner@5,5", "gui:Outer@15,15", "unhandled:Deep",
          "unhandled:Top"}},
        // Stop ends the event at the control even without accepting.
        {MouseFilter::Stop, MouseFilter::Pass, false, {"input:Deep", "input:Top", "gui:Inner@5,5"}},
        // Accepting ends it too.
        {MouseFilter::Pass, MouseFilter::Pass, true, {"input:Deep", "input:Top", "gui:Inner@5,5"}},
        // An ignoring control is not hit; the one behind it is.
        {MouseFilter::Ignore,
         MouseFilter::Pass,
         false,
         {"input:Deep", "input:Top", "gui:Outer@15,15", "unhandled:Deep", "unhandled:Top"}},
    };
    // Outer starts at (100, 100) and Inner 10 px further in, at (110, 110). The touch at (115,
    // 115) is therefore 5,5 inside Inner and 15,15 inside Outer.
    for (const Case& c : cases) {
        GuiFixture f;
        auto* top = f.add<Listener>("Top");
        top->add_new_child<Listener>("Deep");
        auto* outer = f.add<Recorder>("Outer", c.outer);
        outer->set_position({100, 100});
        outer->set_size({200, 200});
        auto* inner = outer->add_new_child<Recorder>("Inner", c.inner, c.inner_accepts);
        inner->set_position({10, 10});
        inner->set_size({50, 50});
        f.layout();
        g_log.clear();
        f.touch(0, {115, 115}, true);
        EXPECT_EQ(g_log, c.expected);
    }
}

TEST(InputDispatch, RawHandlerCanConsumeBeforeTheInterface) {
    GuiFixture f;
    f.add<Listener>("Early");
    f.add<Listener>("Eater", true);  // later in the tree: asked first
    auto* ctl = f.add<Recorder>("Ctl", MouseFilter::Stop);
    ctl->set_size({100, 100});
    f.layout();
    g_log.clear();
    // The push reports true because a raw handler took the event, though no control saw it.
    EXPECT_TRUE(f.touch(0, {10, 10}, true));
    EXPECT_EQ(g_log, (std::vector<std::string>{"input:Eater"}));
}

TEST(InputDispatch, KeysSkipTheInterfaceAndFeedActions) {
    GuiFixture f;
    // This listener consumes in the unhandled stage, and the action below still becomes pressed:
    // action state is fed whether or not a node takes the key.
    f.add<Listener>("L", false, true);
    g_log.clear();
    InputEventKey k;
    k.keycode = 'e';
    k.pressed = true;
    EXPECT_TRUE(f.viewport.push_input(k));
    EXPECT_EQ(g_log, (std::vector<std::string>{"input:L", "unhandled:L"}));
    EXPECT_TRUE(Input::singleton().is_action_pressed("interact"));
    // The release also matters beyond this test, because the input state is a singleton.
    k.pressed = false;
    f.viewport.push_input(k);
    EXPECT_FALSE(Input::singleton().is_action_pressed("interact"));
}

TEST(InputDispatch, AFocusedControlHearsKeysBeforeTheUnhandledStage) {
    GuiFixture f;
    f.add<Listener>("L");
    auto* plain = f.add<Recorder>("Plain", MouseFilter::Stop);
    plain->grab_focus();  // it may not hold the focus
    EXPECT_FALSE(plain->has_focus());
    auto* box = f.add<Recorder>("Box", MouseFilter::Stop, true);
    box->set_focus_mode(FocusMode::All);
    // Focus mode All is what lets the control take the focus; the plain one above kept its default
    // and was turned down.
    box->grab_focus();
    EXPECT_TRUE(box->has_focus());
    EXPECT_EQ(f.viewport.gui_get_focus_owner(), box);
    g_log.clear();
    InputEventKey k;
    k.keycode = 'e';
    k.pressed = true;
    EXPECT_TRUE(f.viewport.push_input(k));
    // A key has no place on screen, so the position logs as 0,0. Box accepts the event, which
    // keeps it from the listener's unhandled stage.
    EXPECT_EQ(g_log, (std::vector<std::string>{"input:L", "gui:Box@0,0"}));
    // Hidden it hears nothing; gone from the tree it holds nothing.
    box->hide();
    EXPECT_FALSE(box->has_focus());
    g_log.clear();
    k.pressed = false;
    f.viewport.push_input(k);
    EXPECT_EQ(g_log, (std::vector<std::string>{"input:L", "unhandled:L"}));
    box->show();
    f.tree.get_root()->remove_child(box);
    EXPECT_EQ(f.viewport.gui_get_focus_owner(), nullptr);
}

// All three controls cover (55, 55), so hiding or reordering one shows which comes next. The order
// is the higher layer first, then z index, then the later sibling.
TEST(InputDispatch, TopLayerAndLaterSiblingsAreHitFirst) {
    GuiFixture f;
    auto* under = f.add<Recorder>("Under", MouseFilter::Stop);
    under->set_size({300, 300});
    auto* over = f.add<Recorder>("Over", MouseFilter::Stop);
    over->set_size({100, 100});
    auto* layer = f.add<CanvasLayer>("Layer");
    layer->set_layer(5);
    auto* hud = layer->add_new_child<Recorder>("Hud", MouseFilter::Stop);
    hud->set_position({50, 50});
    hud->set_size({20, 20});
    f.layout();
    EXPECT_EQ(f.viewport.gui_find_control({10, 10}), over);
    EXPECT_EQ(f.viewport.gui_find_control({200, 200}), under);
    EXPECT_EQ(f.viewport.gui_find_control({55, 55}), hud);
    hud->hide();
    EXPECT_EQ(f.viewport.gui_find_control({55, 55}), over);
    // Over is still the later sibling, but the z index outweighs that.
    over->set_z_index(-1);
    EXPECT_EQ(f.viewport.gui_find_control({55, 55}), under) << "lower z draws and hits behind";
}

TEST(InputDispatch, ScaledControlGetsLocalCoordinates) {
    GuiFixture f;
    auto* c = f.add<Recorder>("C", MouseFilter::Stop);
    c->set_position({100, 100});
    c->set_size({100, 100});
    // The scaled control reaches from 100 to 300, and a point maps back by (298 - 100) / 2 = 99.
    // At 301 the touch is just past the edge, though it would be far outside the unscaled size
    // already.
    c->set_scale({2, 2});
    f.layout();
    g_log.clear();
    f.touch(0, {298, 298}, true);  // near the far corner of the doubled control
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0], "gui:C@99,99");
    EXPECT_EQ(f.viewport.gui_find_control({301, 301}), nullptr);
}
