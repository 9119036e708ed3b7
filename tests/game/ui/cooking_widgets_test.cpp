// The oven's ingredient card and slot: texts and counts, canonical ids in taps and drags, the
// drop data they accept, and one action per tap whether the platform reports it once or twice.
#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/variant.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "tests/engine/gui/gui_fixture.h"

namespace {

using engine::Variant;
using engine::Vector2;
using pelko::CookingDragCard;
using pelko::CookingDropSlot;

// The count decides the suffix on the second line: -1 gives the infinity sign, 0 gives no line at
// all, and 1 is still written as "x1". The tooltip keeps the bare name whatever the count, and a
// fresh card for each row keeps one setup from colouring the next.
TEST(CookingDragCard, CountSuffixes) {
    struct Case {
        int64_t count;
        const char* text;
    } cases[] = {{-1, "Lait\nx∞"}, {3, "Lait\nx3"}, {0, "Lait"}, {1, "Lait\nx1"}};
    for (const Case& c : cases) {
        CookingDragCard card;
        card.setup("milk", c.count);
        EXPECT_EQ(card.get_text(), c.text) << c.count;
        EXPECT_EQ(card.get_tooltip_text(), "Lait");
        EXPECT_EQ(card.get_custom_minimum_size(), CookingDragCard::MIN_SIZE);
    }
}

// The alias is resolved during setup: item_id() already says "flour" before any tap or drag, and
// the drag data and the tap signal then repeat that same id.
TEST(CookingDragCard, AnAliasTravelsAsItsCanonicalIdInTapsAndDrags) {
    GuiFixture gui;
    auto* panel_card = gui.add<CookingDragCard>();
    panel_card->setup("farine", 2);
    panel_card->set_size(CookingDragCard::MIN_SIZE);
    auto* slot_card = gui.add<CookingDragCard>();
    // The third argument comes back as source_slot_index in the drag data, 1 here. The panel card
    // leaves it out and so reports -1, which stands for no slot.
    slot_card->setup(" honey ", 1, 1);
    // Keeps this later card from lying over the panel card, whose centre is tapped below.
    slot_card->set_position({400, 0});
    EXPECT_EQ(panel_card->item_id(), "flour");

    const Variant panel_data = panel_card->_get_drag_data({});
    ASSERT_TRUE(panel_data.is_dictionary());
    EXPECT_EQ(panel_data.dictionary().get("item_id").as_string(), "flour");
    EXPECT_EQ(panel_data.dictionary().get("source_slot_index").as_int(), -1);
    EXPECT_EQ(slot_card->_get_drag_data({}).dictionary().get("source_slot_index").as_int(), 1);

    std::vector<std::pair<std::string, int>> taps;
    panel_card->tapped.connect([&](const std::string& id, int src) { taps.emplace_back(id, src); });
    gui.layout();
    gui.tap(panel_card->get_global_rect().center());
    // Stops the test here if no tap came, since taps[0] would then read past the end of an empty
    // vector.
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], (std::pair<std::string, int>{"flour", -1}));

    // A card that holds nothing neither drags nor reports taps.
    CookingDragCard blank;
    blank.setup("  ", 3);
    EXPECT_TRUE(blank._get_drag_data({}).is_nil());
}

// Acceptance and emission are two separate decisions. The slot accepts a dictionary that has
// "item_id", even a blank one, but a blank id emits nothing when dropped. Extra keys such as
// "kind" do no harm, and a missing source_slot_index is reported as -1. Canonical ids are not tied
// to one language: "milk" becomes "lait" while "farine" becomes "flour".
TEST(CookingDropSlot, TheDropDataItAcceptsAndWhatItReports) {
    struct Case {
        Variant data;
        bool accepted;
        const char* item;  // nullptr: nothing emitted
        int source;
    } cases[] = {
        {Variant("flour"), false, nullptr, 0},
        {Variant(engine::Dictionary{{"id", "flour"}}), false, nullptr, 0},
        {Variant(engine::Dictionary{{"item_id", "milk"}}), true, "lait", -1},
        {Variant(engine::Dictionary{{"item_id", " farine "}, {"source_slot_index", 2}}), true,
         "flour", 2},
        {Variant(engine::Dictionary{{"item_id", "  "}, {"source_slot_index", 0}}), true, nullptr,
         0},
        {Variant(engine::Dictionary{{"item_id", "honey"}, {"kind", "other"}}), true, "honey", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::json_write(c.data));
        CookingDropSlot slot;
        slot.slot_index = 1;
        std::vector<std::tuple<int, std::string, int>> drops;
        slot.ingredient_dropped.connect(
            [&](int index, const std::string& id, int src) { drops.emplace_back(index, id, src); });
        EXPECT_EQ(slot._can_drop_data({}, c.data), c.accepted);
        // Refused rows stop at the question, so for them the empty list shows that asking alone
        // emits nothing.
        if (c.accepted) slot._drop_data({}, c.data);
        if (c.item) {
            ASSERT_EQ(drops.size(), 1u);
            EXPECT_EQ(drops[0], std::make_tuple(1, std::string(c.item), c.source));
        } else {
            EXPECT_TRUE(drops.empty());
        }
    }
}

// A laid-out slot with index 2 that counts its presses and checks the index on each one. The gui
// member must stay declared before slot, because members are initialised in that order and the
// slot is created inside the gui.
struct SlotFixture : ::testing::Test {
    GuiFixture gui;
    CookingDropSlot* slot = gui.add<CookingDropSlot>();
    int presses = 0;
    Vector2 centre;
    void SetUp() override {
        slot->slot_index = 2;
        slot->set_size({142, 142});
        slot->slot_pressed.connect([this](int index) {
            EXPECT_EQ(index, 2);
            ++presses;
        });
        gui.layout();
        centre = slot->get_global_rect().center();
    }
    /// One touch as a platform that also turns it into mouse events reports it.
    void doubled_tap(Vector2 at) {
        // Both presses arrive before either release, so the slot sees two complete, interleaved
        // sequences for one finger. The closing frame separates this tap from the next one.
        gui.mouse(at, true);
        gui.touch(0, at, true);
        gui.mouse(at, false);
        gui.touch(0, at, false);
        gui.frame();
    }
};

TEST_F(SlotFixture, OneTapIsOnePressWithTouchAndMouseAlike) {
    gui.tap(centre);
    gui.frame();
    EXPECT_EQ(presses, 1);
    gui.mouse(centre, true);
    gui.mouse(centre, false);
    gui.frame();
    EXPECT_EQ(presses, 2);
    doubled_tap(centre);
    EXPECT_EQ(presses, 3);
    // Two real taps in a row, a frame apart, are two presses.
    doubled_tap(centre);
    // 30 px off the centre is still inside the slot, whose half width is 71 px.
    doubled_tap(centre + Vector2(30, 0));
    EXPECT_EQ(presses, 5);
    // A right click is not a press.
    gui.mouse(centre, true, engine::MouseButton::Right);
    EXPECT_EQ(presses, 5);
}

TEST_F(SlotFixture, TheCardOfAFilledSlotTakesTheTapAndPassesDropsOn) {
    auto* card = slot->add_new_child<CookingDragCard>();
    card->setup("lait", 1, 2);
    // Drops the card's own minimum so that it can take exactly the room inside the rim: 142 - 2 x
    // 8 = 126 px a side.
    card->set_custom_minimum_size({});
    slot->set_filled(true);
    int taps = 0;
    card->tapped.connect([&](const std::string&, int src) {
        EXPECT_EQ(src, 2);
        ++taps;
    });
    gui.layout();
    doubled_tap(centre);
    // The tap belongs to the card alone: one signal from it although mouse and touch both
    // reported, and no press from the slot underneath.
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(presses, 0);
    // The card fills the slot but its 8 px rim, which stays the slot's own.
    EXPECT_EQ(card->get_rect(), engine::Rect2(8, 8, 126, 126));
    gui.tap(slot->get_global_rect().position + Vector2(3, 3));
    EXPECT_EQ(presses, 1);

    std::vector<std::string> dropped;
    slot->ingredient_dropped.connect(
        [&](int, const std::string& id, int) { dropped.push_back(id); });
    const Variant data(engine::Dictionary{{"item_id", "honey"}, {"source_slot_index", -1}});
    // The drop is offered to the card, yet the signal checked below is the slot's: the card covers
    // the slot's middle and has to hand drops through.
    ASSERT_TRUE(card->_can_drop_data({}, data));
    card->_drop_data({}, data);
    EXPECT_EQ(dropped, (std::vector<std::string>{"honey"}));
}

}  // namespace
