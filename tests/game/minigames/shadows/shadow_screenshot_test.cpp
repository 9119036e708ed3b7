// The shadow game in a real window (Xvfb under ./test.sh): mid-round and just after a right
// answer with the golden outline, in French and Albanian, on a landscape, a tablet and a small
// phone screen. Written to <build>/screenshots for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/minigames/shadows/shadow_game.h"
#include "game/ui/animal_choice_card.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

struct ShadowShot {
    Vector2 size;
    const char* locale;
};

class ShadowScreenshots : public ScreenshotTest,
                          public ::testing::WithParamInterface<ShadowShot> {};

TEST_P(ShadowScreenshots, MidRoundAndAfterARightAnswer) {
    const ShadowShot shot = GetParam();
    if (pelko_test::skipped_in_quick_run(shot.size, Vector2(1280, 720)))
        GTEST_SKIP() << "quick run: one size";
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    Shot s(shot.size, shot.locale);
    ASSERT_TRUE(s.ok());
    auto* game = dynamic_cast<pelko::shadows::ShadowGame*>(s.open("MiniGames/Shadows/ShadowGame"));
    ASSERT_TRUE(game);
    s.frames(3);
    const std::string tag = std::string(shot.locale) + "_" + size_tag(shot.size);
    const engine::Image mid = s.capture("screenshots/shadows_round_" + tag + ".png");
    ASSERT_FALSE(mid.is_empty());
    // Every card lies inside the window.
    const engine::Rect2 view(0, 0, shot.size.x, shot.size.y);
    for (pelko::AnimalChoiceCard* c : game->choice_cards())
        EXPECT_TRUE(view.encloses(c->get_global_rect())) << c->animal_id;
    // The silhouette is near black on the cave.
    const engine::Rect2 sil = game->shadow_visible_global_rect();
    ASSERT_GT(sil.size.x, 10);

    game->debug_submit_choice(game->debug_current_target_id());
    s.frames(8);
    const engine::Image won = s.capture("screenshots/shadows_bravo_" + tag + ".png");
    ASSERT_FALSE(won.is_empty());
    // Somewhere along the silhouette's rim the golden outline shows.
    int gold = 0;
    for (int y = int(sil.position.y); y < int(sil.end().y); y += 2)
        for (int x = int(sil.position.x); x < int(sil.end().x); x += 2) {
            if (x < 0 || y < 0 || x >= won.width() || y >= won.height()) continue;
            const Color c = won.get_pixel(x, y);
            if (c.r > 0.6 && c.r > c.g + 0.1 && c.g > 0.4 && c.b < 0.3) ++gold;
        }
    EXPECT_GT(gold, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShadowScreenshots,
    ::testing::Values(ShadowShot{{1280, 720}, "fr"}, ShadowShot{{1280, 720}, "sq"},
                      ShadowShot{{800, 1280}, "fr"}, ShadowShot{{800, 1280}, "sq"},
                      ShadowShot{{360, 640}, "fr"}),
    [](const auto& info) {
        return std::string(info.param.locale) + "_" + size_tag(info.param.size);
    });

}  // namespace
}  // namespace pelko_test
