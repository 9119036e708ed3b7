/*
 * Checks how Renderer2D gathers draw lists into draw calls, using the batches it builds without a
 * window. A frame runs from begin_frame through add to end_frame, and the results are then read
 * from the renderer: statistics, calls, vertices, drawn areas and damage. They describe the latest
 * frame, so they are read before the next one begins.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/draw_list.h"
#include "engine/render/renderer2d.h"

using namespace engine;

namespace {

// Returns a new object at each call: two textures with equal pixels still count as different ones
// when batches are formed.
std::shared_ptr<PixelTexture> texture(bool white_corner = false) {
    auto t = std::make_shared<PixelTexture>(8, 8, 0xff0000ffu);
    t->set_white_corner(white_corner);
    return t;
}

size_t calls_for(const DrawList& list) {
    Renderer2D r;  // headless: batches are built, nothing reaches GL
    r.begin_frame({640, 480});
    r.add(list);
    r.end_frame();
    return r.stats().draw_calls;
}

}  // namespace

TEST(Batching, OneTextureIsOneCallAndEachSwitchBreaksTheBatch) {
    auto a = texture(), b = texture();
    DrawList same, grouped, alternating;
    for (int i = 0; i < 50; ++i) same.add_texture_rect(a, Rect2(i, 0, 8, 8));
    for (int i = 0; i < 25; ++i) grouped.add_texture_rect(a, Rect2(i, 0, 8, 8));
    for (int i = 0; i < 25; ++i) grouped.add_texture_rect(b, Rect2(i, 10, 8, 8));
    // Odd and even rectangles use different textures, so none can join the one before it and ten
    // rectangles cost ten calls.
    for (int i = 0; i < 10; ++i) alternating.add_texture_rect(i % 2 ? b : a, Rect2(i, 0, 8, 8));
    EXPECT_EQ(calls_for(same), 1u);
    EXPECT_EQ(calls_for(grouped), 2u);
    EXPECT_EQ(calls_for(alternating), 10u);
}

TEST(Batching, UntexturedShapesShareACallOnlyWithWhiteCornerPages) {
    auto page = texture(true), picture = texture(false);
    DrawList with_page, with_picture;
    // Both lists alternate a plain rectangle with a textured one, 40 items in all. A page with a
    // white corner lets plain shapes sample white from it and stay in the same batch, so one call
    // is enough; with an ordinary picture each item needs its own.
    for (int i = 0; i < 20; ++i) {
        with_page.add_rect(Rect2(i, 0, 4, 4), Color(0, 0, 1));
        with_page.add_quad_uv(page, Rect2(i, 5, 4, 4), Rect2(0.5, 0.5, 0.1, 0.1), Color::white());
        with_picture.add_rect(Rect2(i, 0, 4, 4), Color(0, 0, 1));
        with_picture.add_texture_rect(picture, Rect2(i, 5, 4, 4));
    }
    EXPECT_EQ(calls_for(with_page), 1u);
    EXPECT_EQ(calls_for(with_picture), 40u);
    Renderer2D r;
    r.begin_frame({100, 100});
    r.add(with_page);
    r.end_frame();
    // The first item is a plain rectangle, yet the call carries the page: a batch begun without a
    // texture takes on the one that follows.
    EXPECT_EQ(r.draw_calls()[0].texture, page);
}

TEST(Batching, ListsMergeAcrossItemsUnlessClipOrMaterialDiffers) {
    DrawList box;
    box.add_rect(Rect2(0, 0, 10, 10), Color(1, 0, 0));
    Renderer2D r;
    r.begin_frame({200, 200});
    r.add(box, Transform2D::translation({10, 0}));
    r.add(box, Transform2D::translation({30, 0}));
    r.add(box, Transform2D::translation({50, 0}), Color::white(), Rect2(0, 0, 100, 100));
    r.add(box, Transform2D::translation({70, 0}), Color::white(), Rect2(0, 0, 100, 100));
    r.add(box, {}, Color::white(), Rect2(0, 0, 0, 10));  // empty clip: nothing to draw
    DrawList shaded;
    shaded.add_shader_rect(
        std::make_shared<ShaderMaterial2D>("void main() { frag_color = v_color; }"), nullptr,
        Rect2(0, 0, 5, 5));
    r.add(shaded);
    r.add(box);
    r.end_frame();
    // The two unclipped boxes make call 0, the two with the same clip call 1, the shader rectangle
    // call 2 and the last box call 3. That box cannot go back to call 0, as drawing order must be
    // kept.
    ASSERT_EQ(r.stats().draw_calls, 4u);
    EXPECT_FALSE(r.draw_calls()[0].clip.has_value());
    ASSERT_TRUE(r.draw_calls()[1].clip.has_value());
    EXPECT_EQ(r.draw_calls()[1].clip->width, 100);
    EXPECT_TRUE(r.draw_calls()[2].material != nullptr);
    // Five boxes and one shader rectangle at two triangles each make 12; the box with the empty
    // clip adds none.
    EXPECT_EQ(r.stats().triangles, 5u * 2u + 2u);
}

TEST(Batching, TransformAndModulateReachTheFrameVertices) {
    DrawList list;
    list.add_rect(Rect2(0, 0, 10, 10), Color(1, 0.5, 1, 1));
    Renderer2D r;
    r.begin_frame({100, 100});
    r.add(list, Transform2D::from_components({20, 30}, 0.0, {2, 2}), Color(0.5, 1, 1, 0.5));
    r.end_frame();
    ASSERT_EQ(r.frame_vertices().size(), 4u);
    // Vertex 2 is the corner opposite the origin: (10, 10) scaled by 2 and moved by (20, 30) gives
    // (40, 50).
    const Vertex2D& far = r.frame_vertices()[2];
    EXPECT_FLOAT_EQ(far.x, 40.0f);
    EXPECT_FLOAT_EQ(far.y, 50.0f);
    // Colour and modulate are multiplied, then stored as bytes: 1 * 0.5 * 255 = 127.5, rounded to
    // 128.
    EXPECT_EQ(far.r, 128);
    EXPECT_EQ(far.g, 128);
    EXPECT_EQ(far.a, 128);
    // Indices of a second item point at its own vertices.
    r.begin_frame({100, 100});
    r.add(list);
    r.add(list);
    r.end_frame();
    // Each rectangle has four vertices, so the second one uses 4 to 7. Without the offset its last
    // index would be 3.
    EXPECT_EQ(r.frame_indices().back(), 7u);
}

// Where the interface lies over a 3D view is blended there; a batch joining two corners must
// not make the whole window the interface's, and a clear tint must not either.
TEST(Batching, DrawnAreasAreEachItemsAndAWhollyTransparentItemDrawsNothing) {
    DrawList box, clear_box;
    box.add_rect(Rect2(0, 0, 10, 10), Color(1, 0, 0));
    clear_box.add_rect(Rect2(0, 0, 200, 200), Color(1, 1, 1, 0));
    DrawList shaded_clear;
    shaded_clear.add_shader_rect(
        std::make_shared<ShaderMaterial2D>("void main() { frag_color = vec4(1.0); }"), nullptr,
        Rect2(0, 0, 20, 20), Color(1, 1, 1, 0));
    Renderer2D r;
    r.begin_frame({200, 200});
    r.add(clear_box);
    r.add(box, Transform2D::translation({0, 0}));
    r.add(box, Transform2D::translation({180, 180}));
    r.end_frame();
    ASSERT_EQ(r.stats().draw_calls, 1u);  // the two boxes batched, the clear one left out
    EXPECT_EQ(r.stats().triangles, 4u);
    // The one call spans both corners, which is why its bounds cannot serve as the drawn area.
    EXPECT_GT(r.draw_calls()[0].bounds.width, 180);
    const std::vector<ClipRect> areas = r.drawn_areas();
    ASSERT_EQ(areas.size(), 2u);
    for (const ClipRect& a : areas) {
        // A 10 pixel box may grow by one pixel on each side, hence 12. The second area therefore
        // starts at 180 - 1 = 179.
        EXPECT_LE(a.width, 12);
        EXPECT_LE(a.height, 12);
    }
    EXPECT_EQ(areas[1].x, 179);

    // A shader decides its own colour: a clear vertex colour does not make it invisible.
    r.begin_frame({200, 200});
    r.add(shaded_clear);
    r.end_frame();
    EXPECT_EQ(r.stats().draw_calls, 1u);
    EXPECT_EQ(r.drawn_areas().size(), 1u);

    // Once the tint shows, the whole of it is damaged.
    r.begin_frame({200, 200});
    // Makes the previous frame one in which nothing was drawn, so the damage of the next frame
    // comes from the tint appearing.
    r.add(clear_box);
    r.end_frame();
    DrawList tint;
    tint.add_rect(Rect2(0, 0, 200, 200), Color(1, 0.8, 0.4, 0.08));
    r.begin_frame({200, 200});
    r.add(tint);
    r.end_frame();
    // The damage is given as a rectangle as wide as the tint, without falling back to the full
    // flag.
    EXPECT_FALSE(r.damage().full);
    EXPECT_GE(r.damage().rect.width, 200);
    EXPECT_EQ(r.drawn_areas().size(), 1u);
}
