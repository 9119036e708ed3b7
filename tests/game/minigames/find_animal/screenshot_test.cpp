// The crowd screen in a real window (Xvfb in CI), written under <build>/screenshots for a
// person to look at: level 1 and level 8 crowds at three sizes, a right pick in the middle of
// its animation, and the Albanian try-again line. Skipped without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/data/animal_gameplay_database.h"
#include "game/minigames/find_animal/find_animal_game.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using pelko::find_animal::FindAnimalChoiceSpot;
using pelko::find_animal::FindAnimalGame;

/// Opens the crowd screen at a level with a fixed seed.
FindAnimalGame* open_crowd(Shot& shot, int64_t level) {
    // Dropped first so the screen does not start from animal data that an earlier test in this
    // process left in the cache.
    pelko::AnimalGameplayDatabase::reset_process_cache();
    auto packed = engine::SceneLoader::load("MiniGames/TrouveAnimal/TrouveAnimal");
    if (!packed) return nullptr;
    auto root = packed->instantiate();
    // Both values are set before the root is handed to the tree, so the game already has them when
    // it enters. The fixed seed lets pictures from different runs be compared.
    root->set_value("random_seed", 11);
    root->set_value("difficulty_level", level);
    shot.tree().change_scene_to_node(std::move(root));
    // Gives the scene change and the first layout time to happen before anyone reads positions.
    // The cast returns null if another kind of scene is current, which the callers assert on.
    shot.frames(30);
    return dynamic_cast<FindAnimalGame*>(shot.tree().get_current_scene());
}

// Sends a full press and release at one point. The result tells whether the press was taken; what
// the release returns is ignored.
bool tap(Shot& shot, Vector2 p) {
    engine::Viewport* viewport = engine::Viewport::for_tree(&shot.tree());
    engine::InputEventScreenTouch t;
    t.pos = t.global_pos = p;
    t.pressed = true;
    const bool taken = viewport->push_input(t);
    t.pressed = false;
    viewport->push_input(t);
    return taken;
}

engine::Image capture(Shot& shot, const std::string& name) {
    // The folder has to exist before the picture is written; create_directories does nothing when
    // it is already there.
    std::filesystem::create_directories(std::filesystem::path(PELKO_BINARY_DIR) / "screenshots");
    return shot.capture("screenshots/" + name);
}

using FindAnimalScreenshot = ScreenshotTest;

TEST_F(FindAnimalScreenshot, Level1AndLevel8CrowdsAtEachSize) {
    for (const Vector2 size : pelko_test::sizes_for_this_run(
             {Vector2(1280, 720), Vector2(800, 1280), Vector2(360, 640)})) {
        for (int64_t level : {1, 8}) {
            SCOPED_TRACE(size_tag(size) + " level " + std::to_string(level));
            // A new window for each size and level, so no crowd or layout carries over from the
            // pass before.
            Shot shot(size, "");
            ASSERT_TRUE(shot.ok());
            FindAnimalGame* game = open_crowd(shot, level);
            ASSERT_TRUE(game);
            engine::Image img = capture(
                shot, "find_animal_level" + std::to_string(level) + "_" + size_tag(size) + ".png");
            // The image must match the window size, because the card's screen coordinates are used
            // directly as pixel coordinates below.
            ASSERT_EQ(img.width(), int(size.x));
            // The card's cream inside its border.
            const engine::Rect2 card = game->target_card()->get_global_rect();
            // Six pixels in from the corner clears the border. Blue near 0.82 beside a full red is
            // what tells cream from plain white.
            const Color cream = img.get_pixel(int(card.position.x + 6), int(card.position.y + 6));
            EXPECT_NEAR(cream.r, 1.0, 0.05);
            EXPECT_NEAR(cream.b, 0.82, 0.08);
        }
    }
}

TEST_F(FindAnimalScreenshot, ARightPickMidAnimationAndTheAlbanianTryAgain) {
    {
        // The inner block closes this window before the second one, with its own size and
        // language, is opened.
        Shot shot({1280, 720}, "");
        ASSERT_TRUE(shot.ok());
        FindAnimalGame* game = open_crowd(shot, 4);
        ASSERT_TRUE(game);
        FindAnimalChoiceSpot* target = game->target_spot();
        ASSERT_TRUE(target);
        ASSERT_TRUE(tap(shot, target->get_global_position()));
        // Ten frames after the tap the success animation is still running, so the picture catches
        // the raised animal and the card's success colour together.
        shot.frames(10);
        engine::Image img = capture(shot, "find_animal_right_pick_1280x720.png");
        const engine::Rect2 card = game->target_card()->get_global_rect();
        // Sampled at the middle of the card's top edge, again six pixels in, to stay on the
        // background.
        const Color green =
            img.get_pixel(int(card.position.x + card.size.x / 2), int(card.position.y + 6));
        EXPECT_NEAR(green.g, 1.0, 0.06);  // the pale green of the success style
        EXPECT_LT(green.b, 0.8);
    }
    Shot shot({360, 640}, "sq");
    ASSERT_TRUE(shot.ok());
    FindAnimalGame* game = open_crowd(shot, 4);
    ASSERT_TRUE(game);
    FindAnimalChoiceSpot* far = nullptr;
    // Finds the spot furthest from the target, so the wrong tap cannot land in the target's own
    // touch circle. The first spot is taken unconditionally; the target is in the loop too, but at
    // distance 0 any spot elsewhere beats it.
    for (FindAnimalChoiceSpot* s : game->spots())
        if (!far ||
            s->get_global_position().distance_to(game->target_spot()->get_global_position()) >
                far->get_global_position().distance_to(game->target_spot()->get_global_position()))
            far = s;
    ASSERT_TRUE(far);
    tap(shot, far->get_global_position());
    shot.frames(6);
    EXPECT_EQ(game->feedback_text(), "Përsëri");
    capture(shot, "find_animal_try_again_sq_360x640.png");
}

}  // namespace
}  // namespace pelko_test
