// The oven in a real window (Xvfb), in both languages and four shapes: an empty bag, a bag
// with a dish previewed, the recipe book open, and the dish in flight. Written under
// <build>/screenshots for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/minigames/cooking/cooking_oven.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using pelko::SaveGame;
using pelko::cooking::CookingOven;

TEST_F(ScreenshotTest, CookingOvenInBothLanguagesAtFourSizes) {
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    for (Vector2 size :
         {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280), Vector2(360, 640)}) {
        for (const char* locale : {"fr", "sq"}) {
            const std::string tag = std::string(locale) + "_" + size_tag(size) + ".png";
            SCOPED_TRACE(tag);
            Shot shot(size, locale);
            ASSERT_TRUE(shot.ok());
            auto* oven = dynamic_cast<CookingOven*>(shot.open(pelko::scene_paths::COOKING_OVEN));
            ASSERT_TRUE(oven);
            shot.frames(2);
            const engine::Image empty = shot.capture("screenshots/oven_empty_" + tag);
            ASSERT_FALSE(empty.is_empty());
            EXPECT_TRUE(oven->ingredient_cards().empty());

            // A full bag, two recipes already found, an egg and a mushroom in the oven.
            for (const char* id : {"flour", "lait", "honey", "oeuf", "pomme", "red_berry",
                                   "carotte", "basilic", "champignon", "ble", "feather"})
                SaveGame::add_item(id, 2);
            SaveGame::add_item("bucket_water", 1);
            SaveGame::add_item("bread", 1);
            SaveGame::add_item("salade_fruits", 1);
            SaveGame::unlock_cooking_recipe("cheese");
            SaveGame::unlock_cooking_recipe("fruit_salad");
            oven = dynamic_cast<CookingOven*>(shot.open(pelko::scene_paths::COOKING_OVEN));
            ASSERT_TRUE(oven);
            // What no recipe uses is not offered.
            EXPECT_FALSE(oven->ingredient_card("feather"));
            oven->ingredient_card("oeuf")->tapped.emit("oeuf", -1);
            oven->slot(0)->slot_pressed.emit(0);
            oven->ingredient_card("champignon")->tapped.emit("champignon", -1);
            oven->slot(1)->slot_pressed.emit(1);
            oven->ingredient_card("flour")->tapped.emit("flour", -1);
            shot.frames(30);
            ASSERT_EQ(oven->recipe_preview_output_id(), "omelette");
            // A new find opens the book: three recipes in it now.
            ASSERT_TRUE(oven->recipe_book_open());
            oven->book_close_button()->pressed.emit();
            shot.capture("screenshots/oven_preview_" + tag);

            oven->book_button()->pressed.emit();
            shot.frames(2);
            ASSERT_EQ(oven->recipe_book_row_count(), 3);
            shot.capture("screenshots/oven_book_" + tag);
            oven->book_close_button()->pressed.emit();

            oven->fire_button()->pressed.emit();
            ASSERT_TRUE(oven->recipe_animation_active());
            shot.frames(14);
            shot.capture("screenshots/oven_cooking_" + tag);
            shot.frames(40);
            shot.capture("screenshots/oven_sliding_" + tag);
            shot.frames(60);
            EXPECT_FALSE(oven->recipe_animation_active());
            EXPECT_EQ(SaveGame::get_item_count("omelette"), 1);
        }
    }
}

}  // namespace
}  // namespace pelko_test
