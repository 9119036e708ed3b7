// The colouring screen in a real window, written under <build>/screenshots for a person to
// look at: a coloured template, the chooser on animals (French) and on vehicles (Albanian),
// and the reset prompt, at a landscape, a tablet and a small phone size.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/scene_paths.h"
#include "game/drawing/dessiner.h"
#include "game/drawing/draw_area.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

void press(engine::Node* scene, const char* name) {
    auto* b = dynamic_cast<engine::Button*>(scene->find_child(name));
    ASSERT_TRUE(b) << name;
    b->pressed.emit();
}

/// Taps the canvas at a share of its size (a fill with the fill tool in hand).
void tap_canvas(pelko::DrawArea& area, engine::Vector2 share) {
    const engine::Vector2 p = area.get_size() * share;
    area.model().touch(0, p, true);
    area.model().touch(0, p, false);
}

TEST_F(ScreenshotTest, ColouringScreenAtThreeSizes) {
    ASSERT_TRUE(
        std::filesystem::exists(std::string(PELKO_RES_BUILD_DIR) + "/assets/coloriages/vache.png"))
        << "contenu non construit";
    std::filesystem::create_directories(std::string(PELKO_BINARY_DIR) + "/screenshots");
    for (const Vector2 size :
         pelko_test::sizes_for_this_run({Vector2(1280, 720), Vector2(800, 1280), Vector2(360, 640),
                                         Vector2(640, 360), Vector2(800, 360)})) {
        const std::string tag = size_tag(size);
        SCOPED_TRACE(tag);
        {
            Shot shot(size, "");
            ASSERT_TRUE(shot.ok());
            engine::Node* scene = shot.open(pelko::scene_paths::DRAW);
            ASSERT_TRUE(dynamic_cast<pelko::Dessiner*>(scene));
            shot.frames(6);
            engine::Image chooser =
                shot.capture("screenshots/coloring_chooser_animaux_fr_" + tag + ".png");
            ASSERT_EQ(chooser.width(), int(size.x));
            // The cream panel of the chooser in the middle of the screen.
            const engine::Rect2 panel = shot.rect_of("SelectionPanel");
            const Color cream = chooser.get_pixel(int(panel.position.x + 4), int(panel.center().y));
            EXPECT_TRUE(near(cream, Color(1.0, 0.97, 0.88), 0.08)) << describe(cream);
            // Whole on the screen, its close button and categories too, at every size.
            for (const char* name :
                 {"SelectionPanel", "CloseButton", "Category_instruments", "NextPageButton"}) {
                const engine::Rect2 r = shot.rect_of(name);
                EXPECT_GT(r.size.x, 0.0) << name;
                EXPECT_GE(r.position.x, 0.0) << name;
                EXPECT_LE(r.end().x, size.x) << name;
            }

            press(scene, "CloseButton");
            auto* area = dynamic_cast<pelko::DrawArea*>(scene->find_child("DrawArea"));
            ASSERT_TRUE(area);
            press(scene, "FillButton");
            const engine::Vector2 spots[] = {
                {0.5, 0.5}, {0.5, 0.35}, {0.4, 0.62}, {0.62, 0.6}, {0.08, 0.08}};
            const int colours[] = {11, 9, 6, 5, 7};
            for (int i = 0; i < 5; ++i) {
                press(scene, ("Swatch" + std::to_string(colours[i])).c_str());
                tap_canvas(*area, spots[i]);
                shot.frames(50);
            }
            shot.frames(10);
            engine::Image coloured = shot.capture("screenshots/coloring_fr_" + tag + ".png");
            EXPECT_TRUE(area->has_player_drawing());

            press(scene, "ClearButton");
            shot.frames(3);
            shot.capture("screenshots/coloring_reset_prompt_fr_" + tag + ".png");
        }
        {
            Shot shot(size, "sq");
            ASSERT_TRUE(shot.ok());
            engine::Node* scene = shot.open(pelko::scene_paths::DRAW);
            ASSERT_TRUE(scene);
            shot.frames(3);
            press(scene, "Category_vehicules");
            shot.frames(6);
            shot.capture("screenshots/coloring_chooser_vehicules_sq_" + tag + ".png");
        }
    }
}

}  // namespace
}  // namespace pelko_test
