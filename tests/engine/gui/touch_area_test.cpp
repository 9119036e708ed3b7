// Touch areas under the viewport's picking stage: the circle, hidden and disabled areas, a
// control that stops presses above them and the front-most of two overlapping areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/touch_area2d.h"
#include "tests/engine/gui/gui_fixture.h"

namespace {

using engine::TouchArea2D;
using engine::Vector2;

struct TouchAreaTest : ::testing::Test {
    GuiFixture gui;
    std::vector<std::string> heard;
    std::vector<Vector2> points;

    TouchArea2D* area(engine::Node* parent, const std::string& name, Vector2 at, double r) {
        auto* a = parent->add_new_child<TouchArea2D>(name);
        a->set_position(at);
        a->set_radius(r);
        a->pressed.connect([this, name](Vector2 p, const engine::InputEvent&) {
            heard.push_back(name);
            points.push_back(p);
        });
        return a;
    }
};

TEST_F(TouchAreaTest, TheCircleTakesLeftPressesAndTouchPressesOnlyInsideIt) {
    auto* parent = gui.add<engine::Node2D>("Crowd");
    parent->set_position({100, 50});
    parent->set_scale({2, 2});
    area(parent, "A", {50, 50}, 20);  // centre (200, 150), radius 40 on screen
    EXPECT_TRUE(gui.touch(0, {238, 150}, true));
    EXPECT_FALSE(gui.touch(0, {243, 150}, true));
    gui.touch(0, {238, 150}, false);
    gui.drag(0, {200, 150});
    gui.mouse({200, 150}, true, engine::MouseButton::Right);
    gui.mouse({200, 150}, false);
    EXPECT_EQ(heard, std::vector<std::string>{"A"});
    gui.mouse({200, 120}, true);
    ASSERT_EQ(heard.size(), 2u);
    // Reported in canvas coordinates: the space of global positions.
    EXPECT_NEAR(points[0].x, 238, 1e-9);
    EXPECT_NEAR(points[1].y, 120, 1e-9);
}

TEST_F(TouchAreaTest, HiddenDisabledAndHiddenParentAreasTakeNothing) {
    auto* parent = gui.add<engine::Node2D>("Crowd");
    TouchArea2D* a = area(parent, "A", {100, 100}, 30);
    a->set_input_enabled(false);
    EXPECT_FALSE(gui.touch(0, {100, 100}, true));
    a->set_input_enabled(true);
    a->hide();
    EXPECT_FALSE(gui.touch(0, {100, 100}, true));
    a->show();
    parent->hide();
    EXPECT_FALSE(gui.touch(0, {100, 100}, true));
    parent->show();
    EXPECT_TRUE(gui.touch(0, {100, 100}, true));
    EXPECT_EQ(heard, std::vector<std::string>{"A"});
}

TEST_F(TouchAreaTest, AControlThatStopsPresssesKeepsThemFromTheAreaUnderIt) {
    area(gui.tree.get_root(), "A", {100, 100}, 30);
    auto* card = gui.add<engine::Panel>("Card");
    card->set_position({80, 80});
    card->set_size({40, 40});
    gui.layout();
    gui.touch(0, {100, 100}, true);
    card->set_mouse_filter(engine::MouseFilter::Ignore);
    gui.touch(0, {100, 100}, true);
    EXPECT_EQ(heard, std::vector<std::string>{"A"});
}

TEST_F(TouchAreaTest, OnlyTheFrontMostOfOverlappingAreasHearsThePress) {
    auto* crowd = gui.add<engine::Node2D>("Crowd");
    TouchArea2D* back = area(crowd, "Back", {100, 100}, 40);
    TouchArea2D* front = area(crowd, "Front", {120, 100}, 40);
    gui.touch(0, {110, 100}, true);  // later in the tree draws on top
    back->set_z_index(5);            // a higher drawing order wins over tree order
    gui.touch(0, {110, 100}, true);
    front->set_z_index(5);
    gui.touch(0, {110, 100}, true);
    gui.touch(0, {65, 100}, true);  // only the back one holds this point
    EXPECT_EQ(heard, (std::vector<std::string>{"Front", "Back", "Front", "Back"}));
}

}  // namespace
