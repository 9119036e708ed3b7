// From the world into the oven and back, on the real scenes and services with synthetic taps:
// the loading screen, a cheese found and cooked, the save, and the return to the same spot.
#include <gtest/gtest.h>

#include "game/core/save_game.h"
#include "game/minigames/cooking/cooking_oven.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "tests/game/world/road_fixture.h"

namespace pelko_test {
namespace {

using pelko::SaveGame;

struct OvenJourney : OnTheRoad<WorldFixture> {
    pelko::cooking::CookingOven* oven() const {
        return dynamic_cast<pelko::cooking::CookingOven*>(gui.tree.get_current_scene());
    }
};

TEST_F(OvenJourney, MilkFromTheBagBecomesCheeseAndTheWayBackLeadsToTheSameSpot) {
    SaveGame::add_item("lait", 1);
    ASSERT_TRUE(open_world());
    frames(10);
    ASSERT_TRUE(nav->open_minigame_from_worldmap(pelko::scene_paths::COOKING_OVEN, {3, 0, 4}, 0.7));
    ASSERT_TRUE(until_scene("CookingOven"));
    EXPECT_EQ(loading_title.substr(0, 7), "Cuisine");
    frames(2);
    pelko::cooking::CookingOven* o = oven();
    ASSERT_TRUE(o);
    ASSERT_TRUE(o->ingredient_card("lait"));

    tap_control(o->ingredient_card("lait"));
    tap_control(o->slot(0));
    EXPECT_EQ(o->message_text(), "Recette trouvée : Fromage.");
    EXPECT_TRUE(o->recipe_book_open());
    tap_control(o->book_close_button());
    tap_control(o->fire_button());
    seconds(2.0);
    EXPECT_FALSE(o->recipe_animation_active());
    EXPECT_EQ(o->message_text(), "Le fromage est prêt. +Fromage");
    EXPECT_EQ(SaveGame::get_item_count("fromage"), 1);
    EXPECT_EQ(SaveGame::get_item_count("lait"), 0);
    EXPECT_TRUE(SaveGame::has_cooking_recipe("cheese"));

    tap_control(o->back_button());
    ASSERT_TRUE(until_scene("WorldMap"));
    frames(2);
    pelko::Poulet* p = avatar();
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->get_global_position().x, 3.0, 0.05);
    EXPECT_NEAR(p->get_global_position().z, 4.0, 0.05);
    // The milk was used, not lent: the world does not give it back.
    EXPECT_EQ(SaveGame::get_item_count("fromage"), 1);
    EXPECT_EQ(SaveGame::get_item_count("lait"), 0);
}

}  // namespace
}  // namespace pelko_test
