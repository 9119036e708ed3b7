// At the common screen sizes: nothing of the letters screen overlaps or leaves the screen, and
// the guide of every letter lies on the letter picture as it is drawn.
#include <gtest/gtest.h>

#include "engine/image/image_codec.h"
#include "game/minigames/letters/letter_alphabet.h"
#include "game/minigames/letters/letter_geometry.h"
#include "tests/game/minigames/letters/letters_game_fixture.h"

using engine::Rect2;
using engine::Vector2;
using pelko::letters::LettersGame;
using pelko_test::LettersGameFixture;

namespace {

const Vector2 kSizes[] = {{1280, 720}, {1920, 1080}, {800, 1280}, {1024, 768},
                          {360, 640},  {640, 360},   {800, 360}};

// The letter stands in the centred square of its box; the box's sides are empty picture.
Rect2 letter_square(const Rect2& box) {
    const double side = std::min(box.size.x, box.size.y);
    return Rect2(box.center() - Vector2(side, side) * 0.5, {side, side});
}

bool overlap(const Rect2& a, const Rect2& b) {
    return a.position.x < b.end().x && b.position.x < a.end().x && a.position.y < b.end().y &&
           b.position.y < a.end().y;
}

TEST_F(LettersGameFixture, ButtonsStayApartOnScreenAndClearOfTheLetter) {
    const char* buttons[] = {"MenuButton",     "PreviousButton", "NextButton",      "RandomButton",
                             "LevelOneButton", "LevelTwoButton", "ClearTraceButton"};
    for (Vector2 size : kSizes) {
        LettersGame* g = bare(size);
        std::vector<Rect2> rects;
        for (const char* name : buttons) {
            auto* b = button(*g, name);
            ASSERT_TRUE(b) << name;
            const Rect2 r = b->get_global_rect();
            EXPECT_GE(r.size.y, 54.0) << name;
            EXPECT_GE(r.position.x, 0) << name << " at " << size.x;
            EXPECT_GE(r.position.y, 0) << name;
            EXPECT_LE(r.end().x, size.x) << name << " at " << size.x;
            EXPECT_LE(r.end().y, size.y) << name;
            for (const Rect2& other : rects) EXPECT_FALSE(overlap(r, other)) << name;
            rects.push_back(r);
        }
        const Rect2 letter = letter_square(g->letter_box());
        auto* status = dynamic_cast<engine::Control*>(g->find_child("StatusLabel"));
        ASSERT_TRUE(status);
        EXPECT_LE(letter.end().y, status->get_global_rect().position.y + 1e-9);
        EXPECT_FALSE(overlap(status->get_global_rect(), rects[3])) << "status over Surprise";
        for (const char* name : buttons)
            EXPECT_FALSE(overlap(button(*g, name)->get_global_rect(), letter))
                << name << " at " << size.x << "x" << size.y;
        gui.tree.get_root()->remove_child(g);
    }
}

// The letter is what the child traces: upright too it takes most of the height left to it,
// and no numbered bubble of its guide leaves the screen.
TEST_F(LettersGameFixture, TheLetterIsLargeAndItsBubblesStayOnScreen) {
    for (Vector2 size : kSizes) {
        LettersGame* g = bare(size);
        pelko::letters::LettersGameProbe::set_level(*g, 2);
        const Rect2 content = g->content_area();
        for (const std::string& letter : g->active_letters()) {
            pelko::letters::LettersGameProbe::show(*g, letter);
            frames(1);
            // The letter's height as drawn: the picture's opaque rows, in the box's pixels.
            const engine::Image img = engine::load_image(std::string(PELKO_RES_BUILD_DIR) +
                                                         "/assets/Lettres/" + letter + ".png");
            ASSERT_GT(img.height(), 0) << letter;
            int top = img.height(), bottom = -1;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); x += 2)
                    if (img.get_pixel(x, y).a >= 0.5) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                        break;
                    }
            const double drawn = (bottom - top + 1) * g->letter_box().size.y / img.height();
            EXPECT_GE(drawn / content.size.y, 0.45) << letter << " at " << size.x << "x" << size.y;
            const auto& guide = g->canvas()->checker().guide();
            const Vector2 origin = g->canvas()->get_global_rect().position;
            // The disc drawn around the next point is a little larger than the bubble.
            const double r = 1.12 * g->canvas()->checker().guide_bubble_radius();
            for (const auto& bubble : guide.guide_bubbles) {
                const Vector2 at = origin + bubble.hit_point;
                EXPECT_TRUE(at.x - r >= 0 && at.y - r >= 0 && at.x + r <= size.x &&
                            at.y + r <= size.y)
                    << letter << " bubble " << bubble.number << " at " << size.x << "x" << size.y;
            }
        }
        gui.tree.get_root()->remove_child(g);
    }
}

TEST(LettersPictures, TheGuideOfEveryLetterLiesOnItsPicture) {
    for (const std::string& letter : pelko::letters::LetterAlphabet::albanian()) {
        const engine::Image img = engine::load_image(std::string(PELKO_RES_BUILD_DIR) +
                                                     "/assets/Lettres/" + letter + ".png");
        ASSERT_GT(img.width(), 0) << letter;
        for (Vector2 screen : kSizes) {
            const Rect2 content(28, 86, std::max(160.0, screen.x - 56),
                                std::max(180.0, screen.y - 262));
            const Rect2 box = LettersGame::letter_box_in(content);
            const auto guide =
                pelko::letters::LetterGeometry::build_guide(letter, box.size, nullptr);
            // The picture fills the box, which has its proportions.
            const double k = img.width() / box.size.x;
            int on = 0, total = 0;
            for (const Vector2& p : guide.guide_points) {
                const int x = std::clamp(int(p.x * k), 0, img.width() - 1);
                const int y = std::clamp(int(p.y * k), 0, img.height() - 1);
                ++total;
                if (img.get_pixel(x, y).a >= 0.5) ++on;
            }
            ASSERT_GT(total, 0) << letter;
            EXPECT_GE(double(on) / total, 0.95) << letter << " at " << screen.x << "x" << screen.y;
        }
    }
}

}  // namespace
