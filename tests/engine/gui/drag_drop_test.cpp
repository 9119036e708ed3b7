/*
 * Plays whole drag gestures through the viewport, from press to drop, refusal or cancel. A press
 * on the card followed by enough movement asks the card for its data; the control under the
 * release point may then accept and receive it. The board records each drop and each drag end, so
 * a test can tell a successful drop from a drag that merely finished.
 */
#include <gtest/gtest.h>

#include "gui_fixture.h"

using namespace engine;

namespace {
// The handlers capture this, so a board must stay where it was built and not be copied or moved.
// The card covers 50 to 170 on both axes, the slot x 500 to 650 and y 50 to 200, the wall x 500 to
// 650 and y 400 to 550.
struct Board {
    GuiFixture f;
    Button* card;
    Control* slot;
    Control* wall;
    std::vector<std::string> dropped;
    std::vector<bool> ends;
    int card_pressed = 0;

    Board() {
        card = f.add<Button>("Card", "Pomme");
        card->set_position({50, 50});
        card->set_size({120, 120});
        card->pressed.connect([this] { ++card_pressed; });
        card->drag_data_function = [this](Vector2) {
            auto preview = std::make_unique<Label>("Preview", "Pomme");
            // Ownership of the preview label passes to the viewport side here, so the board keeps
            // no pointer to it.
            card->set_drag_preview(std::move(preview));
            return Variant(Dictionary{{"item_id", Variant("pomme")}});
        };
        slot = f.add<Control>("Slot");
        slot->set_position({500, 50});
        slot->set_size({150, 150});
        slot->can_drop_function = [](Vector2, const Variant& d) {
            // Data without an item_id reads as something other than "pomme" and is refused, with
            // no separate type check.
            return d.dictionary().get("item_id").as_string() == "pomme";
        };
        slot->drop_function = [this](Vector2, const Variant& d) {
            dropped.push_back(d.dictionary().get("item_id").as_string());
        };
        // The wall has no drop functions, which makes it a control that is hit but accepts
        // nothing.
        wall = f.add<Control>("Wall");
        wall->set_position({500, 400});
        wall->set_size({150, 150});
        f.viewport.gui_drag_ended.connect([this](bool ok) { ends.push_back(ok); });
        f.layout();
    }
};
}  // namespace

TEST(DragDrop, TouchDragOntoAnAcceptingTargetDrops) {
    Board b;
    b.f.touch(0, {100, 100}, true);
    b.f.drag(0, {105, 100});  // under the threshold: no drag yet
    EXPECT_FALSE(b.f.viewport.gui_is_dragging());
    // 200 px from the press point, well past the threshold that the 5 px move stayed under.
    b.f.drag(0, {300, 100});
    ASSERT_TRUE(b.f.viewport.gui_is_dragging());
    ASSERT_NE(b.f.viewport.get_drag_preview(), nullptr);
    // The preview follows the finger and is drawn last.
    b.f.drag(0, {560, 120});
    auto items = b.f.viewport.collect_draw_items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().item, b.f.viewport.get_drag_preview());
    EXPECT_EQ(items.back().transform.origin, Vector2(560, 120));
    b.f.touch(0, {560, 120}, false);
    EXPECT_EQ(b.dropped, std::vector<std::string>{"pomme"});
    EXPECT_EQ(b.ends, std::vector<bool>{true});
    EXPECT_EQ(b.card_pressed, 0) << "a drag is not a click";
    EXPECT_FALSE(b.f.viewport.gui_is_dragging());
    EXPECT_EQ(b.f.viewport.get_drag_preview(), nullptr);
}

TEST(DragDrop, RefusedAndMissedDropsEndUnsuccessfully) {
    // The first point is on the wall, the second on empty space; both must end the drag with
    // false.
    for (Vector2 target : {Vector2(560, 450), Vector2(900, 650)}) {
        Board b;
        b.f.mouse({100, 100}, true);
        // The motion has to carry the left button in its mask, as the helper sends none by
        // default.
        b.f.move({300, 300}, MouseMaskLeft);
        ASSERT_TRUE(b.f.viewport.gui_is_dragging());
        b.f.move(target, MouseMaskLeft);
        b.f.mouse(target, false);
        EXPECT_TRUE(b.dropped.empty());
        EXPECT_EQ(b.ends, std::vector<bool>{false});
    }
}

TEST(DragDrop, NoDataMeansNoDragAndACancelledTouchAbandonsIt) {
    Board b;
    // Without a data function the same gesture moves the finger but starts no drag.
    b.card->drag_data_function = nullptr;
    b.f.touch(0, {100, 100}, true);
    b.f.drag(0, {400, 100});
    EXPECT_FALSE(b.f.viewport.gui_is_dragging());
    b.f.touch(0, {400, 100}, false);
    Board c;
    c.f.touch(0, {100, 100}, true);
    c.f.drag(0, {560, 100});
    // The finger is over the accepting slot, but a cancelled touch must not drop there. The drag
    // still reports its end, as false.
    c.f.touch(0, {560, 100}, false, true);
    EXPECT_TRUE(c.dropped.empty());
    EXPECT_EQ(c.ends, std::vector<bool>{false});
}
