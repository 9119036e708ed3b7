// The oven screen on its real scene: picking, placing, moving, finding, the book, cooking with
// its animation, leaving, and a language change.
#include <gtest/gtest.h>

#include "game/core/save_game.h"
#include "tests/game/minigames/cooking/oven_screen_fixture.h"

namespace pelko_test {
namespace {

using pelko::SaveGame;
using Slots = std::array<std::string, 3>;

TEST_F(OvenFixture, AnEmptyBagOffersNothingAndTheOvenWaits) {
    SaveGame::add_item("poisson", 2);  // not an ingredient
    ASSERT_TRUE(open_oven());
    EXPECT_TRUE(oven->ingredient_cards().empty());
    EXPECT_EQ(text_of("NoFoodsLabel"), "Aucun aliment dans le sac.");
    EXPECT_EQ(oven->message_text(), "Choisis tes ingrédients.");
    EXPECT_EQ(oven->recipe_book_button_text(), "Livre");
    tap(oven->fire_button());
    EXPECT_EQ(oven->message_text(), "Le four attend des ingrédients.");
}

TEST_F(OvenFixture, TwoFlourGoInAndAThirdIsRefusedWithTheCardStillAtTwo) {
    SaveGame::add_item("farine", 2);
    ASSERT_TRUE(open_oven());
    EXPECT_EQ(count_on("flour"), "x2");
    tap_card("flour");
    EXPECT_EQ(oven->message_text(), "Farine choisi.");
    EXPECT_TRUE(card("flour")->selected());
    tap_slot(0);
    EXPECT_EQ(oven->message_text(), "Farine placé.");
    EXPECT_EQ(placed(), (Slots{"flour", "", ""}));
    EXPECT_EQ(oven->selected_item_id(), "");
    EXPECT_EQ(count_on("flour"), "x2");  // the panel shows the bag, not what is left of it
    tap_card("flour");
    tap_slot(1);
    tap_card("flour");
    tap_slot(2);
    EXPECT_EQ(oven->message_text(), "Il n’y en a plus assez dans le sac.");
    EXPECT_EQ(placed(), (Slots{"flour", "flour", ""}));
    EXPECT_EQ(oven->selected_item_id(), "flour");
    EXPECT_EQ(count_on("flour"), "x2");
    EXPECT_EQ(SaveGame::get_item_count("flour"), 2);
}

TEST_F(OvenFixture, ATapOnAFilledSlotEmptiesItAndKeepsTheSelection) {
    SaveGame::add_item("flour", 1);
    SaveGame::add_item("honey", 1);
    ASSERT_TRUE(open_oven());
    tap_card("flour");
    tap_slot(0);
    tap_card("honey");
    ASSERT_TRUE(oven->slot_card(0));
    tap(oven->slot_card(0));
    EXPECT_EQ(placed(), (Slots{"", "", ""}));
    EXPECT_EQ(oven->selected_item_id(), "honey");
    tap_slot(0);
    EXPECT_EQ(placed(), (Slots{"honey", "", ""}));
    // Without a selection a press on a slot empties it, silently.
    const std::string before = oven->message_text();
    tap(oven->slot_card(0));
    EXPECT_EQ(placed(), (Slots{"", "", ""}));
    EXPECT_EQ(oven->message_text(), before);
}

TEST_F(OvenFixture, DragsPlaceFromThePanelAndMoveBetweenSlots) {
    SaveGame::add_item("flour", 1);
    SaveGame::add_item("honey", 1);
    SaveGame::add_item("oeuf", 1);
    ASSERT_TRUE(open_oven());
    // A drag from the panel while another item is selected places the dragged one.
    tap_card("oeuf");
    drag_onto(card("honey"), oven->slot(2));
    EXPECT_EQ(placed(), (Slots{"", "", "honey"}));
    EXPECT_EQ(oven->selected_item_id(), "");
    drag_onto(card("flour"), oven->slot(0));
    EXPECT_EQ(placed(), (Slots{"flour", "", "honey"}));

    // Slot 1's card onto slot 3: the honey leaves the oven, nothing leaves the bag.
    drag_onto(oven->slot_card(0), oven->slot(2));
    EXPECT_EQ(placed(), (Slots{"", "", "flour"}));
    EXPECT_EQ(SaveGame::get_item_count("honey"), 1);
    EXPECT_EQ(SaveGame::get_item_count("flour"), 1);
    // Dropped on its own slot, a card stays where it was.
    drag_onto(oven->slot_card(2), oven->slot(2));
    EXPECT_EQ(placed(), (Slots{"", "", "flour"}));
    EXPECT_EQ(oven->message_text(), "Farine placé.");
}

TEST_F(OvenFixture, MilkAloneFindsTheCheeseAndOpensTheBookOnce) {
    SaveGame::add_item("lait", 1);
    ASSERT_TRUE(open_oven());
    tap_card("lait");
    tap_slot(0);
    EXPECT_EQ(oven->message_text(), "Recette trouvée : Fromage.");
    EXPECT_TRUE(SaveGame::has_cooking_recipe("cheese"));
    EXPECT_TRUE(oven->recipe_book_open());
    EXPECT_EQ(oven->recipe_book_row_count(), 1);
    EXPECT_EQ(oven->recipe_book_button_text(), "Livre 1/" + loaded_recipes());
    EXPECT_EQ(oven->recipe_preview_output_id(), "fromage");
    EXPECT_TRUE(oven->preview_panel()->is_visible());
    // While the book is open its veil takes the taps meant for the oven.
    tap_slot(1);
    EXPECT_EQ(placed(), (Slots{"lait", "", ""}));
    tap(oven->book_close_button());
    EXPECT_FALSE(oven->recipe_book_open());

    // Found again later: the same words, the book stays shut.
    tap(oven->slot_card(0));
    EXPECT_FALSE(oven->preview_panel()->is_visible());
    tap_card("lait");
    tap_slot(2);
    EXPECT_EQ(oven->message_text(), "Recette trouvée : Fromage.");
    EXPECT_FALSE(oven->recipe_book_open());
}

TEST_F(OvenFixture, TheBookCountsOnlyLoadedRecipes) {
    // Unlocks of recipes that this visit does not load (an older file, another data set).
    for (const char* id : {"cheese", "soupe_ancienne", "gateau"})
        SaveGame::unlock_cooking_recipe(id);
    ASSERT_TRUE(open_oven());
    EXPECT_EQ(oven->recipe_book_button_text(), "Livre 1/" + loaded_recipes());
    tap(oven->book_button());
    EXPECT_EQ(oven->recipe_book_row_count(), 1);
}

TEST_F(OvenFixture, CookingAnimatesIgnoresPlayInputAndEndsOnTheDish) {
    SaveGame::add_item("lait", 1);
    SaveGame::add_item("honey", 1);
    ASSERT_TRUE(open_oven());
    tap_card("lait");
    tap_slot(0);
    tap(oven->book_close_button());
    tap(oven->fire_button());
    ASSERT_TRUE(oven->recipe_animation_active());
    // The dish is made before anything moves.
    EXPECT_EQ(SaveGame::get_item_count("fromage"), 1);
    EXPECT_EQ(SaveGame::get_item_count("lait"), 0);
    EXPECT_TRUE(oven->fire_button()->is_disabled());
    EXPECT_TRUE(oven->floating_dish());
    EXPECT_EQ(oven->message_text(), "Recette trouvée : Fromage.");

    // Cards, slots and drops do nothing meanwhile; the book still opens and closes.
    tap_card("honey");
    EXPECT_EQ(oven->selected_item_id(), "");
    steps(30);  // the oven is emptied and the panel rebuilt
    drag_onto(card("honey"), oven->slot(1));
    EXPECT_EQ(placed(), (Slots{"", "", ""}));
    tap(oven->book_button());
    EXPECT_TRUE(oven->recipe_book_open());
    ui_cancel();
    EXPECT_FALSE(oven->recipe_book_open());

    finish_animation();
    EXPECT_FALSE(oven->recipe_animation_active());
    EXPECT_FALSE(oven->floating_dish());
    EXPECT_FALSE(oven->fire_button()->is_disabled());
    EXPECT_EQ(oven->message_text(), "Le fromage est prêt. +Fromage");
    EXPECT_EQ(count_on("fromage"), "x1");
    EXPECT_EQ(card("fromage")->get_modulate().a, 1.0);
}

TEST_F(OvenFixture, LeavingDuringTheAnimationStopsItAndKeepsTheDish) {
    SaveGame::add_item("lait", 1);
    ASSERT_TRUE(open_oven());
    tap_card("lait");
    tap_slot(0);
    tap(oven->book_close_button());
    tap(oven->fire_button());
    steps(20);
    ASSERT_TRUE(oven->recipe_animation_active());
    tap(oven->back_button());
    ASSERT_TRUE(leaving_for_the_world());
    // The scene goes away mid-flight; nothing of the animation runs on.
    gui.tree.get_root()->remove_child(gui.tree.get_current_scene());
    oven = nullptr;
    steps(120);
    EXPECT_EQ(SaveGame::get_item_count("fromage"), 1);
    EXPECT_EQ(SaveGame::get_item_count("lait"), 0);
}

TEST_F(OvenFixture, CancelClosesTheBookFirstThenLeaves) {
    ASSERT_TRUE(open_oven());
    tap(oven->book_button());
    ASSERT_TRUE(oven->recipe_book_open());
    EXPECT_EQ(text_of("EmptyBook"), "Aucune recette trouvée.");
    ui_cancel();
    EXPECT_FALSE(oven->recipe_book_open());
    EXPECT_TRUE(nav_backend->changes.empty());
    ui_cancel();
    EXPECT_TRUE(leaving_for_the_world());
}

TEST_F(OvenFixture, ALanguageChangeRetextsEverythingButTheMessageLine) {
    SaveGame::add_item("lait", 1);
    ASSERT_TRUE(open_oven());
    tap_card("lait");
    tap_slot(0);
    tap(oven->book_close_button());
    const std::vector<std::string> french = oven->fixed_texts();
    const std::string message = oven->message_text();
    loc->set_locale("sq");
    gui.frame();
    const std::vector<std::string> albanian = oven->fixed_texts();
    ASSERT_EQ(albanian.size(), french.size());
    for (size_t i = 0; i < french.size(); ++i) EXPECT_NE(albanian[i], french[i]) << french[i];
    EXPECT_EQ(oven->recipe_book_button_text(), "Libri 1/" + loaded_recipes());
    EXPECT_EQ(oven->message_text(), message);
    EXPECT_EQ(card("lait")->display_name(), "Qumësht");
    EXPECT_EQ(oven->slot_card(0)->display_name(), "Qumësht");
}

TEST_F(OvenFixture, EveryWindowShapeKeepsTheControlsOnScreenAndFingerSized) {
    for (const char* id : {"flour", "lait", "honey", "oeuf", "pomme", "carotte", "basilic"})
        SaveGame::add_item(id, 1);
    struct Case {
        engine::Vector2 size;
        int columns;
    } cases[] = {
        {{1280, 720}, 3}, {{1920, 1080}, 3}, {{1024, 768}, 2}, {{800, 1280}, 5}, {{360, 640}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.size.x)) + "x" + std::to_string(int(c.size.y)));
        ASSERT_TRUE(open_oven(c.size));
        EXPECT_EQ(oven->grid_columns(), c.columns);
        const engine::Rect2 screen({}, c.size);
        std::vector<engine::Control*> controls{oven->back_button(), oven->fire_button(),
                                               oven->book_button()};
        for (int i = 0; i < 3; ++i) controls.push_back(oven->slot(i));
        // A small phone scrolls the page down to the cards; they never stick out sideways.
        const engine::Rect2 card = oven->ingredient_cards().back()->get_global_rect();
        EXPECT_GE(card.position.x, 0.0);
        EXPECT_LE(card.end().x, c.size.x);
        for (engine::Control* ctl : controls) {
            const engine::Rect2 r = ctl->get_global_rect();
            EXPECT_TRUE(screen.encloses(r)) << ctl->get_name();
            EXPECT_GE(r.size.y, 64.0) << ctl->get_name();
            EXPECT_GE(r.size.x, 64.0) << ctl->get_name();
        }
        tap(oven->book_button());
        EXPECT_TRUE(screen.encloses(oven->book_panel()->get_global_rect()));
        EXPECT_GE(oven->book_close_button()->get_global_rect().size.y, 64.0);
    }
}

}  // namespace
}  // namespace pelko_test
