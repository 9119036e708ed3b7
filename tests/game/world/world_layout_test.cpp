// Where the world's interface goes at every screen size: the numbers a designer checks at
// 1280 x 720, the mended cases of small screens, and no overlap at the five usual sizes.
#include <gtest/gtest.h>

#include "game/world/world_layout.h"

namespace {

using engine::Rect2;
using engine::Vector2;
using pelko::compute_bag_layout;
using pelko::compute_touch_layout;
using pelko::dialogue_panel_rect;

void expect_rect(const Rect2& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.position.x, x, 1e-6);
    EXPECT_NEAR(r.position.y, y, 1e-6);
    EXPECT_NEAR(r.size.x, w, 1e-6);
    EXPECT_NEAR(r.size.y, h, 1e-6);
}

bool inside(const Rect2& r, Vector2 screen) {
    return r.position.x >= 0 && r.position.y >= 0 && r.end().x <= screen.x + 1e-9 &&
           r.end().y <= screen.y + 1e-9;
}

TEST(WorldLayout, DialoguePanelPlacements) {
    struct Case {
        Vector2 screen;
        double x, y, w, h;
    } cases[] = {
        {{1280, 720}, 190, 309.6, 900, 324},
        {{720, 1280}, 80, 734, 560, 430},
        {{400, 300}, 32, 24, 336, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        expect_rect(dialogue_panel_rect(c.screen), c.x, c.y, c.w, c.h);
    }
}

TEST(WorldLayout, DialoguePanelStaysOnATinyScreen) {
    // The 240 px floors are wider and taller than these screens.
    for (Vector2 screen : {Vector2(200, 500), Vector2(230, 200), Vector2(320, 250)}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        const Rect2 r = dialogue_panel_rect(screen);
        EXPECT_TRUE(inside(r, screen))
            << r.position.x << "," << r.position.y << " " << r.size.x << "x" << r.size.y;
        EXPECT_GT(r.size.x, 0);
        EXPECT_GT(r.size.y, 0);
    }
}

TEST(WorldLayout, BannerWidths) {
    EXPECT_DOUBLE_EQ(pelko::day_banner_width(1280), 620);
    EXPECT_DOUBLE_EQ(pelko::day_banner_width(360), 300);
    EXPECT_DOUBLE_EQ(pelko::day_banner_width(300), 272);
    const Rect2 r = pelko::day_banner_rect({1280, 720});
    expect_rect(r, 330, 18, 620, 58);
}

TEST(WorldLayout, BagAt1280x720) {
    const pelko::BagLayout l = compute_bag_layout({1280, 720});
    expect_rect(l.bar, 14, 632, 900, 76);
    EXPECT_NEAR(l.window.size.x, 920, 1e-9);
    EXPECT_NEAR(l.window.size.y, 489.6, 1e-9);
    EXPECT_EQ(l.columns, 5);
    EXPECT_DOUBLE_EQ(l.card_width, 150);
    EXPECT_NEAR(compute_bag_layout({400, 800}).bar.size.x, 372, 1e-9);
}

TEST(WorldLayout, BagWindowFitsWithAsManyColumnsAsFit) {
    struct Case {
        Vector2 screen;
        int columns;
    } cases[] = {
        {{1920, 1080}, 5},
        {{1180, 800}, 5},
        {{1179, 800}, 4},
        {{1024, 768}, 4},
        // 592 px wide holds 556 px of cards: four need 642, three 478.
        {{800, 1280}, 3},
        {{360, 640}, 2},
        {{320, 480}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        const pelko::BagLayout l = compute_bag_layout(c.screen);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_TRUE(inside(l.window.grow(-1e-9), c.screen));
        EXPECT_GE(l.window.position.x, pelko::BAG_SCREEN_MARGIN - 1e-9);
        const double inner = l.window.size.x - 2 * pelko::BAG_WINDOW_SIDE_MARGIN;
        EXPECT_LE(l.columns * l.card_width + (l.columns - 1) * pelko::BAG_GRID_GAP, inner + 1e-9);
    }
}

TEST(WorldLayout, TouchControlsAt1280x720) {
    const pelko::TouchControlsLayout l = compute_touch_layout({1280, 720}, 632.0);
    ASSERT_TRUE(l.valid);
    expect_rect(l.stick, 22, 432.8, 187.2, 187.2);
    EXPECT_NEAR(l.radius, 74.88, 1e-9);
    EXPECT_NEAR(l.knob_radius, 27.144, 1e-9);
    EXPECT_NEAR(l.deadzone, 14.04, 1e-9);
    // Laid out with its real 90 px height, the button ends 12 px above the bar.
    expect_rect(l.talk_button, 490, 530, 300, 90);
    EXPECT_FALSE(compute_touch_layout({0, 720}, std::nullopt).valid);
    // Without the bar the controls stand 22 px above the bottom.
    EXPECT_NEAR(compute_touch_layout({1280, 720}, std::nullopt).stick.end().y, 698, 1e-9);
}

TEST(WorldLayout, NothingOverlapsAtTheUsualSizes) {
    for (Vector2 screen : {Vector2(1280, 720), Vector2(1920, 1080), Vector2(800, 1280),
                           Vector2(1024, 768), Vector2(360, 640)}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        const pelko::BagLayout bag = compute_bag_layout(screen);
        const pelko::TouchControlsLayout touch = compute_touch_layout(screen, bag.bar.position.y);
        const Rect2 banner = pelko::day_banner_rect(screen);
        const Rect2 dialogue = dialogue_panel_rect(screen);
        for (const Rect2& r :
             {bag.bar, bag.window, touch.stick, touch.talk_button, banner, dialogue})
            EXPECT_TRUE(inside(r, screen)) << r.position.x << "," << r.position.y;
        EXPECT_FALSE(touch.stick.intersects(touch.talk_button));
        EXPECT_FALSE(touch.stick.intersects(bag.bar));
        EXPECT_FALSE(touch.talk_button.intersects(bag.bar));
        for (const Rect2& r : {touch.stick, touch.talk_button, bag.bar})
            EXPECT_FALSE(banner.intersects(r));
        EXPECT_GE(touch.talk_button.size.x, 260);
        EXPECT_GE(touch.talk_button.size.y, 90);
    }
}

TEST(WorldLayout, PromptPlacementMovesOffTheBag) {
    const pelko::PromptAvoid bar = pelko::prompt_avoid_rect(std::nullopt, Rect2(14, 632, 900, 76));
    ASSERT_TRUE(bar.active);
    expect_rect(bar.rect, 4, 622, 920, 96);
    const Vector2 size(250, 68), screen(1280, 720);
    // The anchor projected to (640, 700), 84 px higher: above the bar.
    const Vector2 p = pelko::place_prompt({640, 616}, size, screen, 14, bar, true);
    EXPECT_NEAR(p.x, 640, 1e-9);
    EXPECT_NEAR(p.y, 574, 1e-9);
    // Beyond the left edge the prompt's left edge stays at 14.
    const Vector2 left = pelko::place_prompt({-300, 300}, size, screen, 14, {}, true);
    EXPECT_NEAR(left.x - size.x / 2, 14, 1e-9);
    // An open window wins over the bar and is grown by 12.
    const pelko::PromptAvoid win =
        pelko::prompt_avoid_rect(Rect2(100, 30, 700, 600), Rect2(14, 632, 900, 76));
    expect_rect(win.rect, 88, 18, 724, 624);
    // No room above the window: the interaction prompt goes to its right...
    const Vector2 right = pelko::place_prompt({640, 360}, size, screen, 14, win, true);
    EXPECT_NEAR(right.x - size.x / 2, 812 + 14, 1e-9);
    EXPECT_FALSE(Rect2(right - size / 2, size).intersects(win.rect));
    // ...while the sleep prompt, which never moves sideways, ends at the top margin.
    const Vector2 top = pelko::place_prompt({640, 360}, size, screen, 14, win, false);
    EXPECT_NEAR(top.x, 640, 1e-9);
    EXPECT_NEAR(top.y - size.y / 2, 14, 1e-9);
}

TEST(WorldLayout, StickDeflectionAndScreenCentreDirections) {
    // Inside the dead zone: no direction; beyond the edge: the knob on the circle.
    EXPECT_EQ(pelko::stick_deflection({5, 5}, 74.88, 14.04).direction, Vector2());
    const pelko::StickDeflection edge = pelko::stick_deflection({300, 0}, 74.88, 14.04);
    EXPECT_NEAR(edge.knob.x, 74.88, 1e-9);
    EXPECT_NEAR(edge.direction.x, 1.0, 1e-9);
    const pelko::StickDeflection up = pelko::stick_deflection({0, -40}, 80, 10);
    EXPECT_NEAR(up.direction.y, 0.5, 1e-9);

    struct Case {
        Vector2 pointer;
        Vector2 direction;
    } cases[] = {
        {{640, 360}, {0, 0}},
        {{680, 380}, {0, 0}},
        {{640, 100}, {0, 1}},
        {{640, 700}, {0, -1}},
        {{1000, 360}, {1, 0}},
        {{100, 360}, {-1, 0}},
        {{740, 260}, {0.70710678, 0.70710678}},
    };
    for (const Case& c : cases) {
        const Vector2 d = pelko::screen_centre_direction(c.pointer, {1280, 720}, 45);
        EXPECT_NEAR(d.x, c.direction.x, 1e-6) << c.pointer.x << "," << c.pointer.y;
        EXPECT_NEAR(d.y, c.direction.y, 1e-6) << c.pointer.x << "," << c.pointer.y;
    }
}

}  // namespace
