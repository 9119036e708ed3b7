// The aquarium in a real window (Xvfb in CI), written to the build folder for a person to look
// at: the populated water with a capture message at three window shapes, and the kraken coming
// with its circles and the darkening, in Albanian. A few pixels are checked.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/scene_loader.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/aquarium/aquarium_game.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using pelko::aquarium::AquariumGame;

// Under <build>/screenshots, beside the other screens' pictures.
std::string shot_name(const std::string& file) {
    std::error_code ec;
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots", ec);
    return "screenshots/" + file;
}

AquariumGame* open_seeded(Shot& shot, uint64_t seed,
                          const std::function<void(AquariumGame&)>& tweak = {}) {
    // Pictures uploaded for an earlier window belong to its GL context.
    pelko::AnimalGameplayDatabase::trim_texture_cache(0);
    auto packed = engine::SceneLoader::load(pelko::scene_paths::AQUARIUM);
    if (!packed) return nullptr;
    std::unique_ptr<engine::Node> root = packed->instantiate();
    auto* game = dynamic_cast<AquariumGame*>(root.get());
    if (!game) return nullptr;
    game->random_seed = seed;
    if (tweak) tweak(*game);
    shot.tree().change_scene_to_node(std::move(root));
    shot.frames(2);
    return game;
}

TEST_F(ScreenshotTest, ThePopulatedAquariumWithACaptureMessageInFrench) {
    for (Vector2 size : pelko_test::sizes_for_this_run(
             {Vector2(1280, 720), Vector2(800, 1280), Vector2(360, 640)})) {
        Shot shot(size, "fr");
        ASSERT_TRUE(shot.ok());
        AquariumGame* game = open_seeded(shot, 2026);
        ASSERT_TRUE(game);
        shot.frames(240);
        engine::Sprite2D* target = nullptr;
        for (engine::Sprite2D* m : game->live_members()) {
            auto data = game->member_data(m);
            if (data && data->catchable && data->special.empty() && data->touches_required <= 1 &&
                game->play_area_rect().has_point(game->member_screen_position(m))) {
                target = m;
                break;
            }
        }
        ASSERT_TRUE(target) << size_tag(size);
        game->try_catch_fish(game->member_screen_position(target));
        shot.frames(4);
        EXPECT_NE(game->message_text().find(" !"), std::string::npos) << game->message_text();
        engine::Image img = shot.capture(shot_name("aquarium_fr_" + size_tag(size) + ".png"));
        if (img.is_empty()) continue;
        // The top panel is the warm cream of the house style; the water below it is blue.
        Color panel = img.get_pixel(int(size.x) - 40, 24);
        EXPECT_GT(panel.r, 0.85) << describe(panel);
        Color water = img.get_pixel(int(size.x / 2), int(size.y * 0.3));
        EXPECT_GT(water.b, water.r) << describe(water);
    }
}

TEST_F(ScreenshotTest, TheKrakenComingWithItsCirclesInAlbanian) {
    Shot shot({1280, 720}, "sq");
    ASSERT_TRUE(shot.ok());
    AquariumGame* game = open_seeded(shot, 7);
    ASSERT_TRUE(game);
    shot.frames(60);
    ASSERT_TRUE(game->spawn_specific_aquarium_animal("kraken", true));
    auto* kraken = game->active_kraken();
    ASSERT_TRUE(kraken);
    // To 1.5 s before it arrives: circles shown, the water darkening.
    int frames = int((kraken->kraken_approach_duration - 1.5) * 60.0);
    shot.frames(frames);
    ASSERT_EQ(game->kraken_hit_markers().size(), 3u);
    EXPECT_GT(game->kraken_screen_darkness(), 0.2);
    // Touching the kraken itself tells the child what to do.
    game->try_catch_fish(game->member_screen_position(kraken->member_nodes().front()));
    EXPECT_EQ(game->message_text(), "Prek të 3 rrathët për t’i kthyer peshq Krakenit!");
    shot.frames(2);
    engine::Image img = shot.capture(shot_name("aquarium_kraken_sq_1280x720.png"));
    if (img.is_empty()) return;
    engine::Rect2 circle = game->kraken_hit_markers().front()->get_global_rect();
    Color c = img.get_pixel(int(circle.center().x), int(circle.center().y));
    EXPECT_GT(c.r, c.b) << describe(c);  // a warm orange disc over the dark water
}

}  // namespace
}  // namespace pelko_test
