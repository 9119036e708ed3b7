// The economy's prompts and dialogues in a real window (Xvfb in CI), written under the build
// folder's screenshots/ for a person to look at: a berry bush's prompt, the well without and
// with a bucket, the farmer, the miller and the fisherman, in French and Albanian, landscape
// and portrait. Skipped without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/image/image.h"
#include "game/core/save_game.h"
#include "game/world/world_map.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using engine::Vector2;
using engine::Vector3;

struct EconomyScreenshot : ScreenshotTest {
    void SetUp() override {
        ScreenshotTest::SetUp();
        std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    }
};

// Wheat for the miller, three koi for the fisherman, no bucket yet.
const char* SAVE =
    "{\"version\":1,\"inventory\":{\"ble\":1,\"red_berry\":2},"
    "\"caught_animals\":{\"carpe_koi\":3,\"saumon\":1}}";

struct Expected {
    const char* milk;
    const char* berry;
    const char* no_bucket;
    const char* with_bucket;
    const char* farmer;
    const char* miller;
    const char* fisherman;
};

TEST_F(EconomyScreenshot, PromptsAndDialoguesInBothLanguagesAndShapes) {
    const Expected fr{"Prendre du lait", "Récolter des baies",
                      "Il faut un seau", "Prendre de l’eau",
                      "Fermier",         "Meunier",
                      "Pêcheur"};
    const Expected sq{"Merr qumësht", "Mblidh kokrra", "Duhet një kovë", "Merr ujë",
                      "Fermeri",      "Mullisi",       "Peshkatari"};
    for (const char* locale : {"fr", "sq"}) {
        const Expected& want = std::string(locale) == "fr" ? fr : sq;
        for (Vector2 size : {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280)}) {
            const std::string tag = std::string(locale) + "_" + std::to_string(int(size.x)) + "x" +
                                    std::to_string(int(size.y));
            SCOPED_TRACE(tag);
            Shot shot(size, locale, SAVE);
            ASSERT_TRUE(shot.ok());
            shot.tree().change_scene_to_file(pelko::scene_paths::WORLD_MAP);
            shot.frames(20);
            auto* w = dynamic_cast<pelko::WorldMap*>(shot.tree().get_current_scene());
            ASSERT_TRUE(w);
            engine::Node* economy = w->find_child("Economy", false);
            ASSERT_TRUE(economy);

            // Stands the avatar a step south of a place, so the camera sees the place beyond it.
            auto stand_at = [&](const char* name, Vector3 offset) {
                auto* place = dynamic_cast<engine::Node3D*>(economy->find_child(name, false));
                ASSERT_TRUE(place) << name;
                w->avatar()->set_global_position(place->get_global_position() + offset);
                shot.frames(45);
            };
            auto prompt_shot = [&](const std::string& file, const char* label) {
                pelko::PortalPrompt* p = w->interaction_prompt();
                EXPECT_TRUE(p->is_visible()) << file;
                EXPECT_EQ(p->current_label(), label) << file;
                shot.capture("screenshots/" + file + "_" + tag + ".png");
            };
            auto dialogue_shot = [&](const std::string& file, const char* name) {
                // The villager with its talk prompt, then the dialogue.
                shot.capture("screenshots/" + file + "_prompt_" + tag + ".png");
                w->press_interaction_prompt();
                shot.frames(4);
                pelko::DialoguePanel* d = w->dialogue_panel();
                ASSERT_TRUE(d && d->is_visible_in_tree()) << file;
                EXPECT_EQ(d->name_label()->get_text(), name);
                shot.capture("screenshots/" + file + "_" + tag + ".png");
                d->close_dialogue();
                shot.frames(2);
            };

            // In the middle of the cow's spot: the prompt floats above Pelko's head.
            stand_at("Milk", {0, 0, 0});
            prompt_shot("economy_milk_prompt", want.milk);
            stand_at("BerryBushWest", {0.95, 0, 0.3});
            prompt_shot("economy_berry_prompt", want.berry);
            stand_at("Well", {-1.0, 0, -1.3});
            prompt_shot("economy_well_no_bucket", want.no_bucket);
            stand_at("Farmer", {0.3, 0, 1.0});
            dialogue_shot("economy_farmer_dialogue", want.farmer);
            stand_at("Miller", {-0.3, 0, 1.0});
            dialogue_shot("economy_miller_dialogue", want.miller);
            EXPECT_TRUE(w->dialogue_panel()->play_button());
            stand_at("Fisherman", {0.6, 0, 0.9});
            dialogue_shot("economy_fisherman_dialogue", want.fisherman);
            // The fisherman's first page brought the bucket.
            EXPECT_EQ(pelko::SaveGame::get_item_count("bucket_empty"), 1);
            stand_at("Well", {-1.0, 0, -1.3});
            prompt_shot("economy_well_with_bucket", want.with_bucket);
        }
    }
}

}  // namespace
}  // namespace pelko_test
