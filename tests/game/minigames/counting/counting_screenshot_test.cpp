// The counting game mid-round in a real window (Xvfb), in both languages and three shapes:
// animals landed, some badges, raised fingers. Written under <build>/screenshots.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/minigames/counting/counting_game.h"
#include "game/ui/counting_widgets.h"
#include "game/ui/finger_count_display.h"
#include "tests/game/app/shot_fixture.h"
#include "tests/game/minigames/counting/counting_fixture.h"

namespace pelko_test {
namespace {

TEST(CountingScreenshot, MidRoundWithBadgesAndRaisedFingers) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    struct Case {
        Vector2 size;
        const char* locale;
    };
    const auto cases = pelko_test::cases_for_this_run<Case>({{{1280, 720}, "fr"},
                                                             {{1280, 720}, "sq"},
                                                             {{800, 1280}, "fr"},
                                                             {{800, 1280}, "sq"},
                                                             {{360, 640}, "fr"},
                                                             {{360, 640}, "sq"},
                                                             {{640, 360}, "fr"},
                                                             {{800, 360}, "sq"}},
                                                            [](const Case& c) { return c.size; });
    for (const Case& c : cases) {
        const std::string name = std::string("counting_") + c.locale + "_" +
                                 std::to_string(int(c.size.x)) + "x" +
                                 std::to_string(int(c.size.y)) + ".png";
        SCOPED_TRACE(name);
        // Pictures of an earlier window belong to its closed context.
        pelko::AnimalGameplayDatabase::trim_texture_cache(0);
        Shot shot(c.size, c.locale);
        ASSERT_TRUE(shot.ok());
        auto* game = dynamic_cast<pelko::counting::CountingGame*>(
            shot.open("MiniGames/Counting/CountingGame"));
        ASSERT_TRUE(game);
        // Seven animals of a fixed deal, so every picture shows both hands at work.
        game->seed_random(4);
        pelko::counting::CountingGameProbe::set_successes(*game, 5);
        do game->start_round();
        while (game->current_count() != 7);
        shot.frames(150);
        ASSERT_FALSE(game->animals_arriving());
        const std::vector<pelko::CountingAnimal*> tiles = game->animal_tiles();
        for (size_t i = 0; i + 1 < tiles.size(); ++i) tiles[i]->count_requested.emit(tiles[i]);
        shot.frames(30);
        EXPECT_EQ(game->counted_animals(), 6);
        const engine::Image img = shot.capture("screenshots/" + name);
        ASSERT_FALSE(img.is_empty());
        // Every answer button lies inside the window, at least a finger's size.
        for (pelko::NumberButton* b : game->number_buttons()) {
            const engine::Rect2 r = b->get_global_rect();
            EXPECT_GE(r.position.x, 0.0);
            EXPECT_GE(r.position.y, 0.0);
            EXPECT_LE(r.end().x, c.size.x + 0.5);
            EXPECT_LE(r.end().y, c.size.y + 0.5);
            EXPECT_GE(r.size.y, 64.0);
        }
    }
}

}  // namespace
}  // namespace pelko_test
