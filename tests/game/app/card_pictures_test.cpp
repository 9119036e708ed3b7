// The twelve card pictures as one family: each is drawn straight on its card's colour, with
// no tile whose edge would show, and its figures fill most of the frame. The contact sheet of
// all twelve on their cards is written to the build folder for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "game/app/title_screen.h"

namespace pelko_test {
namespace {

using pelko::TitleScreen;

// The scene's own pictures of cards 3, 5 and 6.
std::string picture_of(size_t index) {
    const char* own[] = {"assets/ui/minigame_thumbnails/aquarium.png",
                         "assets/ui/minigame_thumbnails/decouvrir.png",
                         "assets/ui/minigame_thumbnails/compter.png"};
    const std::string given = TitleScreen::cards()[index].picture;
    if (!given.empty()) return given;
    return own[index == 2 ? 0 : index == 4 ? 1 : 2];
}

TEST(HomeCardPictures, OneFamilyWithoutTilesAndWithLargeFigures) {
    constexpr int CELL_W = 200, CELL_H = 170, PAD = 12;
    engine::Image sheet =
        engine::Image::create(CELL_W * 6, CELL_H * 2, engine::Color(1, 0.97, 0.9));
    ASSERT_FALSE(sheet.is_empty());
    int width = 0, height = 0;
    for (size_t i = 0; i < TitleScreen::cards().size(); ++i) {
        const std::string path = picture_of(i);
        SCOPED_TRACE(path);
        const engine::Image img = engine::load_image(std::string(PELKO_RES_BUILD_DIR) + "/" + path);
        ASSERT_FALSE(img.is_empty());
        // The same framing for all.
        if (i == 0) width = img.width(), height = img.height();
        EXPECT_EQ(img.width(), width);
        EXPECT_EQ(img.height(), height);
        // No tile: the whole border is clear, so the card's colour meets the picture softly.
        double edge_alpha = 0.0;
        for (int x = 0; x < img.width(); ++x)
            edge_alpha =
                std::max({edge_alpha, img.get_pixel(x, 0).a, img.get_pixel(x, img.height() - 1).a});
        for (int y = 0; y < img.height(); ++y)
            edge_alpha =
                std::max({edge_alpha, img.get_pixel(0, y).a, img.get_pixel(img.width() - 1, y).a});
        EXPECT_LT(edge_alpha, 0.05);
        // The figures (solid pixels) span at least half of the frame both ways.
        int x0 = img.width(), x1 = -1, y0 = img.height(), y1 = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.get_pixel(x, y).a > 0.9) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, x0);
        EXPECT_GE(y1 - y0 + 1, img.height() / 2);
        EXPECT_GE(x1 - x0 + 1, img.width() / 2);

        // On the sheet, each picture sits on its card's colour at the size a 1280x720 home
        // screen gives it.
        const int cx = int(i % 6) * CELL_W, cy = int(i / 6) * CELL_H;
        sheet.fill_rect({cx + PAD / 2, cy + PAD / 2, CELL_W - PAD, CELL_H - PAD},
                        TitleScreen::card_colour(int(i)));
        const int pw = CELL_W - 2 * PAD, ph = pw * img.height() / img.width();
        const engine::Image small = img.resized(pw, ph);
        sheet.blend_rect(small, small.rect(), cx + PAD, cy + (CELL_H - ph) / 2);
    }
    EXPECT_TRUE(engine::save_png(sheet, std::string(PELKO_BINARY_DIR) + "/home_card_pictures.png"));
}

}  // namespace
}  // namespace pelko_test
