// The bag bar and window kept current by difference: empty labels, reused nodes, items that
// leave, code-point order, a closed window left stale, pictures or fallback boxes, and the
// layout on the real screen.
#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "game/core/save_game.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using engine::Dictionary;

// Opens a world with an empty bag for each test. The services come first, as the world is opened
// among them, and bag only points into the world, so it is good for as long as that world lives.
struct BagFixture : WorldFixture {
    pelko::WorldMap* w = nullptr;
    pelko::InventoryBag* bag = nullptr;
    void SetUp() override {
        add_services();
        w = open_world();
        ASSERT_TRUE(w);
        bag = &w->bag();
        ASSERT_TRUE(bag->is_built());
    }
    // Takes the inventory as the text of a JSON object, braces included, and goes the long way
    // through the save and the world's refresh. Tests that call apply_inventory hand the counts to
    // the bag directly.
    void save_inventory(const std::string& items) {
        pelko::SaveGame::save_data(
            engine::json_parse("{\"version\":1,\"inventory\":" + items + "}").value.dictionary());
        w->refresh_inventory_ui();
    }
    std::string count_of(engine::Control* node) {
        auto* l = node ? dynamic_cast<engine::Label*>(node->find_child("CountLabel")) : nullptr;
        return l ? l->get_text() : "<none>";
    }
};

// The bar's label exists from the start, the window's only once the window has been shown. The
// first item removes both labels altogether: the getters return null, not a hidden label.
TEST_F(BagFixture, EmptyLabelsComeAndGo) {
    ASSERT_TRUE(bag->bar_empty_label());
    EXPECT_EQ(bag->bar_empty_label()->get_text(), "Sac vide");
    EXPECT_EQ(bag->window_empty_label(), nullptr);  // the window was never opened
    bag->show_window();
    ASSERT_TRUE(bag->window_empty_label());
    EXPECT_EQ(bag->window_empty_label()->get_text(),
              "Pêche, récolte ou aide le champ pour remplir le sac.");
    bag->apply_inventory(Dictionary{{"red_berry", 2}});
    EXPECT_EQ(bag->bar_empty_label(), nullptr);
    EXPECT_EQ(bag->window_empty_label(), nullptr);
    EXPECT_EQ(bag->slot_order(), std::vector<std::string>{"red_berry"});
    EXPECT_EQ(bag->card_order(), std::vector<std::string>{"red_berry"});
}

TEST_F(BagFixture, AReusedNodeChangesOnlyItsCountAndAnItemAtZeroLeaves) {
    bag->show_window();
    // The save lists seed first, yet the order checked at the end is red_berry, seed: the bag
    // sorts and does not follow the save.
    save_inventory("{\"seed\":1,\"red_berry\":1,\"poisson\":4}");
    engine::Control* slot = bag->slot("red_berry");
    engine::Control* card = bag->card("red_berry");
    ASSERT_TRUE(slot && card);
    auto* name = dynamic_cast<engine::Label*>(card->find_child("NameLabel"));
    ASSERT_TRUE(name);
    const std::string french = name->get_text();
    loc->set_locale("sq");  // names on existing cards keep the language they were made in
    save_inventory("{\"seed\":1,\"red_berry\":3}");
    // Comparing pointers proves that the same node was kept; a rebuilt slot with equal text would
    // fail here.
    EXPECT_EQ(bag->slot("red_berry"), slot);
    EXPECT_EQ(bag->card("red_berry"), card);
    EXPECT_EQ(count_of(slot), "x3");
    EXPECT_EQ(count_of(card), "x3");
    EXPECT_EQ(name->get_text(), french);
    // poisson is simply absent from the second save, and that is enough for its slot to go.
    EXPECT_EQ(bag->slot("poisson"), nullptr);
    EXPECT_EQ(bag->slot_order(), (std::vector<std::string>{"red_berry", "seed"}));
}

// Order follows the raw code points, not a dictionary: "Z" (U+005A) comes before "a" (U+0061), and
// "é" (U+00E9) after all the unaccented letters. A French sort would put écorce between b_item and
// Zebre.
TEST_F(BagFixture, ItemsStandInCodePointOrder) {
    bag->apply_inventory(Dictionary{{"b_item", 1}, {"Zebre", 1}, {"a_item", 1}, {"écorce", 1}});
    EXPECT_EQ(bag->slot_order(), (std::vector<std::string>{"Zebre", "a_item", "b_item", "écorce"}));
}

TEST_F(BagFixture, AClosedWindowStaysStaleUntilItOpens) {
    bag->show_window();
    bag->apply_inventory(Dictionary{{"seed", 1}});
    bag->hide_window();
    save_inventory("{\"seed\":2,\"red_berry\":1}");
    EXPECT_EQ(count_of(bag->slot("seed")), "x2");
    // The bar followed the save at once, but the closed window still holds the x1 from when it was
    // last open, and red_berry has no card there yet.
    EXPECT_EQ(count_of(bag->card("seed")), "x1");
    EXPECT_EQ(bag->card("red_berry"), nullptr);
    bag->show_window();  // opening refreshes
    EXPECT_EQ(count_of(bag->card("seed")), "x2");
    EXPECT_EQ(bag->card_order(), (std::vector<std::string>{"red_berry", "seed"}));
}

// Both kinds of slot name their child "Picture", so only its type tells a real picture from the
// coloured box. The box takes its colour from the item's id and carries a short name, so that an
// unknown item can still be recognised.
TEST_F(BagFixture, PicturesOrFallbackBoxes) {
    bag->show_window();
    bag->apply_inventory(Dictionary{{"red_berry", 1}, {"mystery_thing", 1}});
    engine::Node* known = bag->slot("red_berry")->find_child("Picture");
    engine::Node* unknown = bag->slot("mystery_thing")->find_child("Picture");
    ASSERT_TRUE(known && unknown);
    EXPECT_TRUE(dynamic_cast<engine::TextureRect*>(known));
    auto* box = dynamic_cast<engine::ColorRect*>(unknown);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->get_color(), pelko::ItemCatalog::fallback_color("mystery_thing"));
    auto* short_name = dynamic_cast<engine::Label*>(box->find_child("ShortName"));
    ASSERT_TRUE(short_name);
    EXPECT_FALSE(short_name->get_text().empty());
}

TEST_F(BagFixture, LayoutOnTheScreenAndTheButtons) {
    // Rectangles are only good after a layout pass, so one follows each opening or resize before
    // anything is measured or tapped.
    gui.layout();
    EXPECT_EQ(bag->bar_rect(), engine::Rect2(14, 632, 900, 76));
    bag->show_window();
    gui.layout();
    EXPECT_NEAR(bag->window_rect().size.x, 920, 1e-9);
    EXPECT_NEAR(bag->window_rect().size.y, 489.6, 1e-9);
    EXPECT_EQ(bag->grid()->get_columns(), 5);
    // Taps: the close button shuts the window, the bag button opens it.
    const engine::Rect2 close = bag->close_button()->get_global_rect();
    gui.tap(close.center());
    EXPECT_FALSE(bag->is_window_open());
    gui.layout();
    gui.tap(bag->bag_button()->get_global_rect().center());
    EXPECT_TRUE(bag->is_window_open());
    // On a phone the window fits, close button included.
    gui.viewport.set_size({360, 640});
    gui.layout();
    const engine::Rect2 win = bag->window_rect();
    EXPECT_LE(win.end().x, 360.0);
    EXPECT_GE(win.position.x, 0.0);
    EXPECT_LE(bag->close_button()->get_global_rect().end().x, 360.0);
    // The grid gives up columns, five down to two, to fit the 360 px width.
    EXPECT_EQ(bag->grid()->get_columns(), 2);
}

}  // namespace
}  // namespace pelko_test
