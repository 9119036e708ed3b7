// Redrawing only what changed: which rectangle a frame damages compared with the frame before,
// and, in a real window, that a partly redrawn frame is pixel for pixel the full one.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer2d.h"
#include "support/test_window.h"

using namespace engine;

namespace {

using pelko_test::has_display;

// A fixed 640x480 window whose pixels the renderers draw into.
bool open_small_window(Window& window) {
    return pelko_test::open_fixed_window(window, 640, 480);
}

// A still backdrop, a row of buttons and a label; `moved` shifts the second button.
struct Frame {
    DrawList backdrop, button, label;
    std::shared_ptr<PixelTexture> picture = std::make_shared<PixelTexture>(4, 4, 0x3080c0ffu);
    Frame() {
        backdrop.add_rect(Rect2(0, 0, 640, 480), Color(0.9, 0.85, 0.7));
        backdrop.add_texture_rect(std::shared_ptr<const TextureSource>(picture),
                                  Rect2(400, 300, 100, 80));
        button.add_circle({20, 20}, 18, Color(0.2, 0.6, 0.3));
        label.add_rect(Rect2(0, 0, 120, 24), Color(0.1, 0.1, 0.4));
    }
    void draw(Renderer2D& r, double moved = 0.0, Color tint = Color::white(),
              bool with_label = true, double label_moved = 0.0) {
        r.begin_frame({640, 480}, Color(1, 1, 1, 1));
        r.add(backdrop);
        r.add(button, Transform2D::translation({100, 100}));
        r.add(button, Transform2D::translation({200 + moved, 100}), tint);
        if (with_label)
            r.add(label, Transform2D::translation({50 + label_moved, 400}), Color::white(),
                  Rect2(50 + label_moved, 400, 60, 24));
        r.end_frame();
    }
};

bool contains(const ClipRect& outer, const ClipRect& inner) {
    return outer.intersection(inner) == inner;
}

}  // namespace

TEST(FrameDamage, OnlyTheChangedItemIsDamaged) {
    Frame f;
    Renderer2D r;  // headless: the damage is worked out all the same
    f.draw(r);
    EXPECT_TRUE(r.damage().full);
    f.draw(r);
    EXPECT_TRUE(r.damage().is_empty());

    // The second button moves by 30: where it was and where it is now, and nothing else.
    f.draw(r, 30);
    ASSERT_FALSE(r.damage().full);
    const ClipRect d = r.damage().rect;
    EXPECT_TRUE(contains(d, {202, 102, 36, 36}));
    EXPECT_TRUE(contains(d, {232, 102, 36, 36}));
    EXPECT_GE(d.x, 198);
    EXPECT_LE(d.x + d.width, 272);
    EXPECT_GE(d.y, 98);
    EXPECT_LE(d.y + d.height, 142);
    // Only a colour change: the button's own rectangle.
    f.draw(r, 30, Color(1, 0.5, 0.5));
    ASSERT_FALSE(r.damage().full);
    EXPECT_LE(r.damage().rect.width, 42);
    EXPECT_TRUE(contains(r.damage().rect, {232, 102, 36, 36}));
}

// Changes far apart are drawn again in parts of their own, not over the span between them.
TEST(FrameDamage, ChangesApartAreSeparateParts) {
    Frame f;
    Renderer2D r;
    f.draw(r);
    f.draw(r, 30, Color::white(), true, 20);
    ASSERT_FALSE(r.damage().full);
    const std::vector<ClipRect>& parts = r.damage().parts;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].intersection(parts[1]).is_empty());
    const ClipRect button_moved{202, 102, 66, 36}, label_moved{50, 400, 80, 24};
    auto held = [&](const ClipRect& c) { return contains(parts[0], c) || contains(parts[1], c); };
    EXPECT_TRUE(held(button_moved));
    EXPECT_TRUE(held(label_moved));
    // The still button between them is in the whole rectangle but in neither part.
    const ClipRect still{102, 102, 36, 36};
    EXPECT_TRUE(contains(r.damage().rect, still));
    EXPECT_TRUE(parts[0].intersection(still).is_empty() && parts[1].intersection(still).is_empty());
    // More changes than parts: joined into the most parts, still holding every change.
    std::vector<ClipRect> many;
    for (int i = 0; i < 20; ++i) many.push_back({i * 60, (i % 2) * 300, 10, 10});
    const std::vector<ClipRect> joined = union_areas(many, MAX_DAMAGE_PARTS);
    EXPECT_EQ(joined.size(), MAX_DAMAGE_PARTS);
    for (const ClipRect& c : many)
        EXPECT_TRUE(std::any_of(joined.begin(), joined.end(),
                                [&](const ClipRect& j) { return contains(j, c); }));
}

TEST(FrameDamage, PicturesClipsAndTheFrameItselfDecideToo) {
    Frame f;
    Renderer2D r;
    f.draw(r);
    f.draw(r);
    ASSERT_TRUE(r.damage().is_empty());
    // New pixels in a picture of the still backdrop: the backdrop, that is all of it.
    f.picture->mark_changed();
    f.draw(r);
    ASSERT_FALSE(r.damage().full);
    EXPECT_TRUE(contains(r.damage().rect, {0, 0, 640, 480}));
    // A clipped item damages no more than its clip.
    f.draw(r);
    r.begin_frame({640, 480}, Color(1, 1, 1, 1));
    r.add(f.backdrop);
    r.add(f.button, Transform2D::translation({100, 100}));
    r.add(f.button, Transform2D::translation({200, 100}));
    r.add(f.label, Transform2D::translation({20, 400}), Color::white(), Rect2(50, 400, 60, 24));
    r.end_frame();
    ASSERT_FALSE(r.damage().full);
    EXPECT_TRUE(contains({50, 400, 60, 24}, r.damage().rect));
    // An item fading out to nothing damages where it was.
    f.draw(r);
    f.draw(r, 0, Color(1, 1, 1, 0));
    ASSERT_FALSE(r.damage().full);
    EXPECT_TRUE(contains(r.damage().rect, {202, 102, 36, 36}));
    EXPECT_LE(r.damage().rect.width, 42);
    // A new size or clear colour, or an invalidated frame, draws everything.
    r.begin_frame({800, 480}, Color(1, 1, 1, 1));
    r.end_frame();
    EXPECT_TRUE(r.damage().full);
    f.draw(r);
    f.draw(r);
    r.invalidate();
    f.draw(r);
    EXPECT_TRUE(r.damage().full);
}

// A window with two renderers on it: one keeps its frames and draws only what changed, the
// other draws the same state whole to compare with.
class KeptAndFresh : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!has_display()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(open_small_window(window));
        ASSERT_TRUE(kept.init_gl());
        ASSERT_TRUE(fresh.init_gl());
    }
    void TearDown() override {
        kept.shutdown_gl();
        fresh.shutdown_gl();
    }
    Window window;
    Frame f;
    Renderer2D kept, fresh;
};

TEST_F(KeptAndFresh, APartlyRedrawnFrameIsTheFullFrame) {
    // A still frame shown twice, then the button moved: three frames, the last one partial.
    for (double moved : {0.0, 0.0, 30.5}) {
        f.draw(kept, moved);
        window.swap();
    }
    f.draw(kept, 31.5, Color(0.8, 0.8, 1));
    ASSERT_FALSE(kept.damage().full);
    Image partial = kept.capture_frame();
    window.swap();
    f.draw(fresh, 31.5, Color(0.8, 0.8, 1));
    ASSERT_TRUE(fresh.damage().full);
    Image whole = fresh.capture_frame();
    window.swap();
    ASSERT_EQ(partial.width(), 640);
    EXPECT_TRUE(partial == whole);
    // Two changes apart, each drawn in a part of its own, give the full frame too.
    f.draw(kept, 60, Color(0.8, 0.8, 1), true, 25);
    ASSERT_EQ(kept.damage().parts.size(), 2u);
    Image two_parts = kept.capture_frame();
    window.swap();
    f.draw(fresh, 60, Color(0.8, 0.8, 1), true, 25);
    EXPECT_TRUE(two_parts == fresh.capture_frame());
    window.swap();
    f.draw(kept, 31.5, Color(0.8, 0.8, 1));
    window.swap();
    f.draw(fresh, 31.5, Color(0.8, 0.8, 1));
    window.swap();
    // Nothing changed: the kept frame alone goes on screen.
    f.draw(kept, 31.5, Color(0.8, 0.8, 1));
    EXPECT_TRUE(kept.damage().is_empty());
    EXPECT_TRUE(kept.capture_frame() == whole);
    window.swap();
    // A still screen gives its kept frame back; the next frame is whole again.
    kept.release_kept_frame();
    f.draw(kept, 31.5, Color(0.8, 0.8, 1));
    EXPECT_TRUE(kept.damage().full);
    EXPECT_TRUE(kept.capture_frame() == whole);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Overlapping changes are drawn again over their own pixels, not over the box round them, and
// an item that came or went damages only where it lies.
TEST(FrameDamage, OnlyThePixelsOfOverlappingOrVanishingItemsAreDamaged) {
    auto area = [](const std::vector<ClipRect>& rs) {
        int64_t a = 0;
        for (const ClipRect& r : rs) a += int64_t(r.width) * r.height;
        return a;
    };
    struct Case {
        std::vector<ClipRect> rects;
        int64_t covered;  // pixels of their union
    };
    const Case cases[] = {
        {{{0, 0, 40, 40}, {30, 30, 40, 40}}, 2 * 1600 - 100},
        {{{10, 10, 50, 20}, {20, 0, 20, 50}, {100, 100, 5, 5}}, 1000 + 1000 - 400 + 25},
        {{{0, 0, 40, 40}, {0, 0, 40, 40}}, 1600},
    };
    for (const Case& c : cases) {
        const std::vector<ClipRect> parts = union_areas(c.rects, MAX_DAMAGE_PARTS);
        EXPECT_EQ(area(parts), c.covered);
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_TRUE(parts[i].intersection(parts[j]).is_empty());
        for (const ClipRect& r : c.rects) {
            int64_t held = 0;
            for (const ClipRect& p : parts)
                held += int64_t(p.intersection(r).width) * p.intersection(r).height;
            EXPECT_EQ(held, int64_t(r.width) * r.height);
        }
    }

    Frame f;
    Renderer2D r;
    f.draw(r);
    f.draw(r);
    // The label goes, then comes back: only its rectangle, though the list changed length.
    const ClipRect label{49, 399, 62, 26};
    f.draw(r, 0.0, Color::white(), false);
    ASSERT_FALSE(r.damage().full);
    EXPECT_TRUE(contains(label, r.damage().rect));
    EXPECT_TRUE(contains(r.damage().rect, {50, 400, 60, 24}));
    f.draw(r, 0.0, Color::white(), true);
    ASSERT_FALSE(r.damage().full);
    EXPECT_TRUE(contains(label, r.damage().rect));
    // It goes while the button before it moves: both, and nothing between them.
    f.draw(r, 30.0, Color::white(), false);
    ASSERT_FALSE(r.damage().full);
    EXPECT_TRUE(contains(r.damage().rect, {232, 102, 36, 36}));
    EXPECT_TRUE(contains(r.damage().rect, {50, 400, 60, 24}));
    EXPECT_LE(area(r.damage().parts), 72 * 44 + 62 * 26);
}

// On a window that can show parts of its back buffer, the next frame is drawn on it only where
// it changed, and the picture is still the whole frame.
TEST_F(KeptAndFresh, AWindowShownInPartsIsDrawnOnlyWhereItChanged) {
    if (!window.presents_in_parts()) GTEST_SKIP() << "this driver swaps whole frames";
    kept.set_window_shown_in_parts(true);
    fresh.set_window_shown_in_parts(true);
    // A new window's first frame is swapped: until then the driver's buffer may not have the
    // window's size. The frame after it is drawn whole and copied.
    f.draw(kept);
    ASSERT_NE(kept.window_parts(), nullptr);
    EXPECT_FALSE(window.present(kept.window_parts()));
    kept.set_window_holds_frame(false);
    f.draw(kept);
    ASSERT_NE(kept.window_parts(), nullptr);
    EXPECT_EQ(*kept.window_parts(), (std::vector<ClipRect>{{0, 0, 640, 480}}));
    const bool holds = window.present(kept.window_parts());
    EXPECT_TRUE(holds);
    kept.set_window_holds_frame(holds);
    for (double moved : {12.5, 40.0}) {
        f.draw(kept, moved, Color(0.8, 0.8, 1), true, moved);
        ASSERT_FALSE(kept.damage().full);
        const std::vector<ClipRect>* parts = kept.window_parts();
        ASSERT_NE(parts, nullptr);
        EXPECT_EQ(*parts, kept.damage().parts);
        const Image partial = kept.capture_frame();
        fresh.invalidate();
        f.draw(fresh, moved, Color(0.8, 0.8, 1), true, moved);
        ASSERT_TRUE(fresh.damage().full);
        EXPECT_TRUE(partial == fresh.capture_frame()) << "moved " << moved;
        kept.set_window_holds_frame(window.present(kept.window_parts()));
    }
    // A window uncovered (or resized) is swapped, not copied in parts.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    window.pump_events(nullptr);
    f.draw(kept, 12.5, Color(0.8, 0.8, 1), true, 12.5);
    EXPECT_FALSE(window.present(kept.window_parts()));
    // After a swap the back buffer is undefined: the next frame goes on it whole.
    window.swap();
    kept.set_window_holds_frame(false);
    f.draw(kept, 40.0, Color(0.8, 0.8, 1), true, 40.0);
    ASSERT_NE(kept.window_parts(), nullptr);
    ASSERT_EQ(kept.window_parts()->size(), 1u);
    EXPECT_EQ(kept.window_parts()->front(), (ClipRect{0, 0, 640, 480}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // A copy beyond the driver's buffer (the window grew since its last swap) is an X error,
    // which by default ends the program: it is caught, said once, and the window swaps from
    // then on.
    {
        LogCapture log;
        const std::vector<ClipRect> beyond{{0, 0, 4000, 3000}};
        EXPECT_FALSE(window.present(&beyond));
        EXPECT_TRUE(log.contains(LogLevel::Warning, "copie partielle refusee"));
        EXPECT_FALSE(window.presents_in_parts());
        log.clear();
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(window.present(kept.window_parts()));
        EXPECT_FALSE(log.contains("copie partielle refusee"));
    }
}

// A backdrop that stands still under a moving button is taken once from a frame drawn whole
// and copied under the button from then on, on a kept frame and on a window shown in parts;
// every picture is still the frame drawn whole, and a change to the backdrop drops the copy.
TEST_F(KeptAndFresh, AStillBackdropIsCopiedFromALayerOfItsOwn) {
    const int n = int(BASE_LAYER_AFTER_FRAMES);
    for (bool in_parts : {false, true}) {
        if (in_parts && !window.presents_in_parts()) continue;
        SCOPED_TRACE(in_parts ? "window shown in parts" : "kept frame");
        for (Renderer2D* r : {&kept, &fresh}) {
            r->set_window_shown_in_parts(in_parts);
            r->release_kept_frame();
        }
        for (int i = 0; i < n + 6; ++i) {
            // The backdrop's picture changes once the layer is in use.
            if (i == n + 3) f.picture->mark_changed();
            const double moved = 3.0 * (i % 5 + 1);
            f.draw(kept, moved);
            const bool copied = i == n + 1 || i == n + 2;
            EXPECT_EQ(kept.stats().base_layer_items, copied ? 1u : 0u) << "frame " << i;
            const Image seen = kept.capture_frame();
            fresh.invalidate();
            f.draw(fresh, moved);
            EXPECT_EQ(fresh.stats().base_layer_items, 0u);
            EXPECT_TRUE(seen == fresh.capture_frame()) << "frame " << i;
            if (in_parts)
                kept.set_window_holds_frame(window.present(kept.window_parts()));
            else
                window.swap();
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// PELKO_FULL_REDRAW=1 draws every frame whole, unless the program says otherwise.
TEST(FrameDamage, TheEnvironmentAsksForEveryFrameWhole) {
    if (!has_display()) GTEST_SKIP() << "no display";
    Window window;
    ASSERT_TRUE(open_small_window(window));
    Frame f;
    Renderer2D whole, kept;
    kept.set_full_redraw(false);
    setenv(FULL_REDRAW_ENV, "1", 1);
    const bool started = whole.init_gl() && kept.init_gl();
    unsetenv(FULL_REDRAW_ENV);
    ASSERT_TRUE(started);
    EXPECT_TRUE(whole.full_redraw());
    EXPECT_FALSE(kept.full_redraw());
    for (int i = 0; i < 2; ++i) {
        f.draw(whole);
        f.draw(kept);
        window.swap();
    }
    EXPECT_TRUE(whole.damage().full);
    EXPECT_TRUE(kept.damage().is_empty());
    // Switched off again, the next unchanged frame draws nothing.
    whole.set_full_redraw(false);
    f.draw(whole);
    EXPECT_TRUE(whole.damage().is_empty());
    whole.shutdown_gl();
    kept.shutdown_gl();
}
