// The home screen drawn at every window size a child may meet, from a small phone to a large
// monitor: after the frame is drawn, every card, the world button and the settings button lie
// inside the window without overlapping, and each card keeps a picture a child can read.
#include <vector>

#include "engine/gui/containers.h"

#include "game/app/title_screen.h"
#include "shot_fixture.h"

namespace pelko_test {
namespace {

using engine::Rect2;

const Vector2 HOME_SIZES[] = {{360, 640},  {390, 844},  {480, 800},   {560, 800},
                              {640, 480},  {800, 600},  {800, 1280},  {1024, 768},
                              {1280, 500}, {1280, 720}, {1920, 1080}, {2560, 1440}};

bool inside(const Rect2& r, Vector2 size) {
    return r.position.x >= -0.5 && r.position.y >= -0.5 &&
           r.position.x + r.size.x <= size.x + 0.5 && r.position.y + r.size.y <= size.y + 0.5;
}

bool apart(const Rect2& a, const Rect2& b) {
    return a.position.x + a.size.x <= b.position.x + 0.5 ||
           b.position.x + b.size.x <= a.position.x + 0.5 ||
           a.position.y + a.size.y <= b.position.y + 0.5 ||
           b.position.y + b.size.y <= a.position.y + 0.5;
}

TEST_F(ScreenshotTest, HomeScreenFitsEveryWindowSize) {
    for (const Vector2 size : HOME_SIZES) {
        const std::string tag = size_tag(size);
        SCOPED_TRACE(tag);
        Shot shot(size, "");
        ASSERT_TRUE(shot.ok());
        auto* home = dynamic_cast<pelko::TitleScreen*>(shot.open("scenes/app/TitleScreen"));
        ASSERT_TRUE(home);
        shot.frames(3);
        const engine::Image img = shot.capture("home_" + tag + ".png");
        ASSERT_EQ(img.width(), int(size.x));
        ASSERT_EQ(img.height(), int(size.y));

        // The two buttons stay in view; the grid between them scrolls when the window is
        // too short for its cards.
        auto* scroll = dynamic_cast<engine::ScrollContainer*>(
            shot.tree().get_current_scene()->find_child("GridScroll"));
        ASSERT_TRUE(scroll);
        const Rect2 grid_view = scroll->get_global_rect();
        const Rect2 world = shot.rect_of("BtnWorld"), setup = shot.rect_of("BtnSetup");
        for (const auto& [name, r] : {std::pair{"BtnWorld", world}, std::pair{"BtnSetup", setup}}) {
            EXPECT_TRUE(inside(r, size)) << name;
            EXPECT_TRUE(apart(r, grid_view)) << name;
        }
        EXPECT_TRUE(apart(world, setup));
        EXPECT_TRUE(inside(grid_view, size));
        EXPECT_GE(grid_view.size.y, 124.0);

        // The grid's thin scroll bar is drawn over the last 7 px of the scroll area: when the
        // grid scrolls, no card may lie under it.
        const bool scrolls = scroll->get_max_scroll().y > 0;
        EXPECT_EQ(home->last_layout().grid_scrolls, scrolls);
        const double bar_left = grid_view.position.x + grid_view.size.x - 7.0;
        std::vector<std::pair<std::string, Rect2>> cards;
        for (engine::Button* b : home->game_buttons()) {
            ASSERT_TRUE(b);
            // Scrolled to, each card shows whole inside the grid's view.
            Rect2 r = b->get_global_rect();
            if (r.position.y < grid_view.position.y ||
                r.position.y + r.size.y > grid_view.position.y + grid_view.size.y) {
                scroll->set_v_scroll(scroll->get_v_scroll() + r.position.y - grid_view.position.y);
                shot.frames(1);
                r = b->get_global_rect();
            }
            EXPECT_TRUE(inside(r, size)) << b->get_name();
            if (scrolls) {
                EXPECT_LE(r.position.x + r.size.x, bar_left + 0.5) << b->get_name();
            }
            EXPECT_TRUE(r.position.y >= grid_view.position.y - 0.5 &&
                        r.position.y + r.size.y <= grid_view.position.y + grid_view.size.y + 0.5)
                << b->get_name();
            auto* icon = dynamic_cast<engine::Control*>(b->find_child("Icon"));
            ASSERT_TRUE(icon) << b->get_name();
            EXPECT_TRUE(icon->is_visible_in_tree()) << b->get_name();
            EXPECT_GE(icon->get_global_rect().size.y, 72.0 - 0.5) << b->get_name();
            const Rect2 caption =
                dynamic_cast<engine::Control*>(b->find_child("Label"))->get_global_rect();
            EXPECT_TRUE(apart(icon->get_global_rect(), caption)) << b->get_name();
            EXPECT_LE(caption.position.y + caption.size.y, r.position.y + r.size.y + 0.5)
                << b->get_name();
            cards.emplace_back(b->get_name(),
                               Rect2(r.position + Vector2(0, scroll->get_v_scroll()), r.size));
        }
        if (scroll->get_max_scroll().y > 0) shot.capture("home_" + tag + "_bottom.png");
        for (size_t i = 0; i < cards.size(); ++i)
            for (size_t j = i + 1; j < cards.size(); ++j)
                EXPECT_TRUE(apart(cards[i].second, cards[j].second))
                    << cards[i].first << " / " << cards[j].first;
        // The title stays clear of the world button, whether beside it or above it.
        EXPECT_TRUE(apart(shot.rect_of("TitleLabel"), shot.rect_of("BtnWorld")));
    }
}

}  // namespace
}  // namespace pelko_test
