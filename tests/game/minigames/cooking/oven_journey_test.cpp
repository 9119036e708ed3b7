// From the world into the oven and back, on the real scenes and services with synthetic taps:
// the loading screen, a cheese found and cooked, the save, and the return to the same spot.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/app/loading_screen.h"
#include "game/core/save_game.h"
#include "game/minigames/cooking/cooking_oven.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "tests/game/world/world_fixture.h"

namespace pelko_test {
namespace {

using pelko::SaveGame;

struct OvenJourney : WorldFixture {
    void SetUp() override {
        loc = gui.add<pelko::PelkoLocalization>();
        nav = gui.add<pelko::NavigationContext>();  // the real backend: it changes scenes
        clock = gui.add<pelko::DayCycleManager>();
    }
    ~OvenJourney() override {
        // A background load still under way reads the test's folder: it ends first.
        for (const char* path : {pelko::scene_paths::WORLD_MAP, pelko::scene_paths::COOKING_OVEN})
            for (int i = 0; i < 2000; ++i) {
                if (engine::SceneLoader::load_threaded_get_status(path) !=
                    engine::ThreadLoadStatus::InProgress)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
    }
    /// Steps until the current scene has that name, giving the background loader real time;
    /// notes the loading screen's title on the way.
    bool until_scene(const std::string& name, double limit = 20.0) {
        for (int i = 0; i < int(limit * 60); ++i) {
            engine::Node* s = gui.tree.get_current_scene();
            if (auto* loading = dynamic_cast<pelko::LoadingScreen*>(s))
                loading_title = loading->title_text();
            if (s && s->get_name() == name) return true;
            gui.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void tap_control(engine::Control* c) {
        ASSERT_TRUE(c);
        gui.layout();
        gui.tap(c->get_global_rect().center());
        gui.frame();
    }
    pelko::cooking::CookingOven* oven() const {
        return dynamic_cast<pelko::cooking::CookingOven*>(gui.tree.get_current_scene());
    }
    std::string loading_title;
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
