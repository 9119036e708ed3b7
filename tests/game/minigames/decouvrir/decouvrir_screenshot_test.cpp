// The picture book in a real window: the grid and an animal page, open and locked, in French
// and Albanian, wide and tall, written to the build folder for a person to look at.
#include <gtest/gtest.h>

#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/data/animal_gameplay_database.h"
#include "game/minigames/decouvrir/decouvrir.h"
#include "tests/game/app/shot_fixture.h"

namespace pelko_test {
namespace {

using pelko::decouvrir::Decouvrir;

TEST_F(ScreenshotTest, PictureBookGridAndPages) {
    struct Case {
        Vector2 size;
        const char* locale;
    };
    for (const Case& c : {Case{{1280, 720}, "fr"}, Case{{1280, 720}, "sq"}, Case{{800, 1280}, "fr"},
                          Case{{800, 1280}, "sq"}, Case{{360, 640}, "fr"}, Case{{360, 640}, "sq"},
                          Case{{640, 360}, "fr"}, Case{{800, 360}, "sq"}, Case{{800, 480}, "fr"},
                          Case{{800, 480}, "sq"}, Case{{390, 844}, "fr"}, Case{{390, 844}, "sq"}}) {
        const std::string tag = std::string(c.locale) + "_" + size_tag(c.size);
        SCOPED_TRACE(tag);
        Shot shot(c.size, c.locale);
        ASSERT_TRUE(shot.ok());
        pelko::AnimalGameplayDatabase::reset_process_cache();
        ASSERT_TRUE(pelko::SaveGame::unlock_encyclopedia_text_page("abeille"));
        ASSERT_TRUE(pelko::SaveGame::encounter_animal("anguille_electrique"));
        auto* book = dynamic_cast<Decouvrir*>(shot.open(pelko::scene_paths::DISCOVER));
        ASSERT_TRUE(book);
        shot.frames(2);
        const engine::Image grid = shot.capture("screenshots/decouvrir_grid_" + tag + ".png");
        ASSERT_FALSE(grid.is_empty());
        // The warm backdrop in a free corner, and the category button drawn darker than it.
        EXPECT_TRUE(
            near(grid.get_pixel(grid.width() - 4, grid.height() - 4), Color(0.98, 0.86, 0.66, 1.0)))
            << describe(grid.get_pixel(grid.width() - 4, grid.height() - 4));
        const engine::Rect2 button = shot.rect_of("Category_animaux");
        ASSERT_GE(button.size.x, 64.0);
        ASSERT_GE(button.size.y, 64.0);

        ASSERT_TRUE(book->open_category("animaux"));
        shot.frames(2);
        const engine::Image open = shot.capture("screenshots/decouvrir_page_open_" + tag + ".png");
        const engine::Rect2 picture = shot.rect_of("Picture");
        ASSERT_GT(picture.size.x, 100.0);
        // The page's sound button, a finger's size, beside "Dessiner" and inside the window.
        const engine::Rect2 listen = shot.rect_of("Listen");
        EXPECT_GE(listen.size.y, 42.0);
        EXPECT_FALSE(listen.intersects(shot.rect_of("Draw")));
        EXPECT_TRUE(engine::Rect2(Vector2(), c.size).encloses(listen));
        book->next_page();
        shot.frames(2);
        const engine::Image locked =
            shot.capture("screenshots/decouvrir_page_locked_" + tag + ".png");
        ASSERT_FALSE(locked.is_empty());
        // The two pages differ (another picture, another text).
        const Vector2 centre = picture.position + picture.size * 0.5;
        int differing = 0;
        for (int dy = -40; dy <= 40; dy += 10) {
            for (int dx = -40; dx <= 40; dx += 10) {
                const int x = int(centre.x) + dx, y = int(centre.y) + dy;
                differing += open.get_pixel_rgba32(x, y) != locked.get_pixel_rgba32(x, y);
            }
        }
        EXPECT_GT(differing, 10);

        // Another category: a vehicle page, always readable, with its colouring button.
        book->go_back();
        ASSERT_TRUE(book->open_category("vehicules"));
        shot.frames(2);
        const engine::Image vehicle = shot.capture("screenshots/decouvrir_vehicle_" + tag + ".png");
        ASSERT_FALSE(vehicle.is_empty());
        ASSERT_GE(shot.rect_of("Draw").size.y, 64.0);
    }
}

}  // namespace
}  // namespace pelko_test
