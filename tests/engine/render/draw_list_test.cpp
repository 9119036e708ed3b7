/*
 * Builds draw lists on the CPU and checks the geometry they hold: vertex positions, colours,
 * texture coordinates, index ranges and bounds. Shapes go in through the add calls, which append
 * vertices and indices and note in a range which indices go with which texture; the tests read
 * these back, so no window or GL context is needed. Where several kinds of shape are mixed, or
 * input is bad, a shared helper checks that the list is consistent. One test also passes a list
 * through a renderer, to count the draw calls its ranges turn into.
 */
#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/image/region_texture.h"
#include "engine/render/renderer2d.h"

using namespace engine;

namespace {

// Every triangle's indices must be in range: a bad index would read past the vertex buffer.
void expect_valid(const DrawList& list) {
    // ASSERT_LT leaves only this helper, not the test that called it, so a caller carries on after
    // a bad index.
    for (uint32_t i : list.indices()) ASSERT_LT(i, list.vertices().size());
    // Ranges must follow one another through the index array with no gap or overlap: each starts
    // where the ones before it end, and together they use up every index.
    uint32_t covered = 0;
    for (const DrawRange& r : list.ranges()) {
        EXPECT_EQ(r.first_index, covered);
        covered += r.index_count;
    }
    EXPECT_EQ(covered, list.indices().size());
    for (const Vertex2D& v : list.vertices()) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
}

}  // namespace

TEST(DrawList, StyleBoxStaysInsideItsRectPlusTheRampAndShadow) {
    StyleBox s;
    s.set_corner_radius_all(500);  // far more than the box allows: radii shrink to fit
    s.set_border_width_all(3);
    DrawList list;
    list.add_style_box(Rect2(10, 20, 100, 40), s);
    expect_valid(list);
    Rect2 b = list.bounds();
    // Half of the one-pixel ramp lies outside the rectangle: 10 - 0.5 on the left, 20 + 40 + 0.5
    // at the bottom.
    EXPECT_NEAR(b.position.x, 9.5, 0.01);
    EXPECT_NEAR(b.end().y, 60.5, 0.01);

    s.shadow_size = 6;
    s.shadow_offset = Vector2(0, 4);
    DrawList shadowed;
    shadowed.add_style_box(Rect2(10, 20, 100, 40), s);
    expect_valid(shadowed);
    EXPECT_NEAR(shadowed.bounds().end().y, 60 + 4 + 6, 0.05);
}

TEST(DrawList, StyleBoxBorderColourOnlyWhereThereIsABorder) {
    StyleBox s;
    s.bg_color = Color(0, 1, 0);
    s.border_color = Color(1, 0, 0);
    s.border_width_bottom = 4;
    DrawList list;
    list.add_style_box(Rect2(0, 0, 50, 50), s);
    // The outer ramp (transparent vertices) fades the fill colour where there is no border:
    // a ramp in the border colour would draw a thin red halo on the other three sides.
    bool red_on_top = false, red_at_bottom = false;
    // Fully transparent vertices must still carry their colour: were it multiplied by alpha, red
    // would read 0 here and neither flag could be set.
    for (const Vertex2D& v : list.vertices()) {
        if (v.a != 0) continue;
        if (v.r == 255 && v.g == 0 && v.y < 0.0f) red_on_top = true;
        if (v.r == 255 && v.g == 0 && v.y > 50.0f) red_at_bottom = true;
    }
    EXPECT_FALSE(red_on_top);
    EXPECT_TRUE(red_at_bottom);
}

TEST(DrawList, AntialiasedEdgesFadeToTransparent) {
    DrawList line;
    line.add_line({0, 0}, {100, 0}, Color(1, 1, 1), 4.0);
    int clear = 0, solid = 0;
    float max_y = 0;
    for (const Vertex2D& v : line.vertices()) {
        clear += v.a == 0;
        solid += v.a == 255;
        max_y = std::max(max_y, std::fabs(v.y));
    }
    EXPECT_EQ(clear, 4);
    // Eight vertices in all: four solid ones inside and four clear ones on the outer edges, at 4 /
    // 2 + 0.5 = 2.5 from the centre line.
    EXPECT_EQ(solid, 4);
    EXPECT_FLOAT_EQ(max_y, 2.5f);  // half width + half ramp

    // Thinner than a pixel: a fainter line, not a vanished one.
    DrawList hair;
    hair.add_line({0, 0}, {100, 0}, Color(1, 1, 1), 0.5);
    uint8_t peak = 0;
    for (const Vertex2D& v : hair.vertices()) peak = std::max(peak, v.a);
    // The missing width becomes alpha: 0.5 * 255 = 127.5, rounded up to 128.
    EXPECT_EQ(peak, 128);

    DrawList plain;
    // The last argument turns the ramp off, which leaves just the four corners.
    plain.add_line({0, 0}, {100, 0}, Color(1, 1, 1), 4.0, false);
    EXPECT_EQ(plain.vertices().size(), 4u);
}

TEST(DrawList, ShapesCoverWhatTheySay) {
    DrawList list;
    list.add_circle({50, 50}, 20, Color(1, 0, 0));
    list.add_arc({0, 0}, 10, 0, PI, 8, Color(1, 0, 0), 2);
    list.add_ring({0, 0}, 5, 9, Color(1, 0, 0));
    const Vector2 concave[] = {{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}};
    list.add_polygon(concave, Color(0, 0, 1));
    // The outline crosses itself at (2, 2). Only the list's consistency is checked for it, not
    // which pixels it fills.
    const Vector2 bow[] = {{0, 0}, {4, 4}, {4, 0}, {0, 4}};
    list.add_polygon(bow, Color(0, 0, 1));
    expect_valid(list);
    DrawList circle;
    circle.add_circle({50, 50}, 20, Color(1, 0, 0));
    Rect2 b = circle.bounds();
    EXPECT_NEAR(b.position.x, 29.5, 0.05);
    EXPECT_NEAR(b.size.x, 41.0, 0.1);
}

TEST(DrawList, BadInputDrawsNothing) {
    DrawList list;
    list.add_circle({0, 0}, -1, Color());
    list.add_circle({0, 0}, NAN, Color());
    list.add_line({0, 0}, {0, 0}, Color());
    list.add_line({0, 0}, {NAN, 1}, Color());
    list.add_rect(Rect2(0, 0, NAN, 4), Color());
    list.add_style_box(Rect2(0, 0, 0, 10), StyleBox());
    // The pointer types are spelled out to pick the overload: a null of each kind has to be
    // refused.
    list.add_texture_rect(std::shared_ptr<const TextureSource>(), Rect2(0, 0, 4, 4));
    list.add_texture_rect(std::shared_ptr<const Texture>(), Rect2(0, 0, 4, 4));
    list.add_texture_rect(std::make_shared<PixelTexture>(), Rect2(0, 0, 4, 4));
    list.add_ring({0, 0}, 8, 4, Color());
    EXPECT_TRUE(list.empty());
    expect_valid(list);
}

TEST(DrawList, TextureRegionsAndFlips) {
    auto tex = std::make_shared<PixelTexture>(64, 32, 0xffffffffu);
    DrawList list;
    // The region runs from 16 / 64 = 0.25 to 48 / 64 = 0.75 across and from 8 / 32 = 0.25 to 24 /
    // 32 = 0.75 down. The flip swaps only the horizontal pair.
    list.add_texture_rect_region(tex, Rect2(0, 0, 10, 10), Rect2(16, 8, 32, 16), Color::white(),
                                 true, false);
    ASSERT_EQ(list.vertices().size(), 4u);
    EXPECT_FLOAT_EQ(list.vertices()[0].u, 0.75f);  // flipped: left edge samples the right side
    EXPECT_FLOAT_EQ(list.vertices()[1].u, 0.25f);
    EXPECT_FLOAT_EQ(list.vertices()[0].v, 0.25f);
    EXPECT_FLOAT_EQ(list.vertices()[2].v, 0.75f);
    EXPECT_EQ(list.ranges()[0].texture, tex);
}

TEST(DrawList, EngineTexturesAndRegionsDrawFromOneSource) {
    std::shared_ptr<Texture> atlas = Texture::create(Image::create(100, 50, Color(1, 0, 0)));
    ASSERT_TRUE(atlas);
    auto left = RegionTexture::create(atlas, Rect2i(0, 0, 50, 50));
    auto right = RegionTexture::create(atlas, Rect2i(50, 0, 50, 50));
    DrawList list;
    list.add_texture_rect(std::shared_ptr<const Texture>(left), Rect2(0, 0, 10, 10));
    list.add_texture_rect(std::shared_ptr<const Texture>(right), Rect2(10, 0, 10, 10));
    list.add_texture_rect(std::shared_ptr<const Texture>(atlas), Rect2(20, 0, 20, 10));
    // Four vertices a rectangle, in the order added: 0 to 3 are the left region, 4 to 7 the right
    // one, 8 to 11 the whole atlas.
    ASSERT_EQ(list.vertices().size(), 12u);
    EXPECT_FLOAT_EQ(list.vertices()[4].u, 0.5f);  // the right region starts half-way
    EXPECT_FLOAT_EQ(list.vertices()[5].u, 1.0f);
    EXPECT_FLOAT_EQ(list.vertices()[1].u, 0.5f);
    // Regions of one atlas share its view: one draw call.
    {
        // The block ends the renderer before the lifetime checks below, so no reference it might
        // hold can count there.
        Renderer2D r;
        r.begin_frame({100, 100});
        r.add(list);
        r.end_frame();
        EXPECT_EQ(r.stats().draw_calls, 1u);
    }
    // A plain pointer, so that the test does not become one more owner of the view. It must not be
    // used once the list is cleared.
    const TextureSource* view = list.ranges()[0].texture.get();
    EXPECT_EQ(view->texture_width(), 100);
    EXPECT_EQ(view->revision(), atlas->revision());
    std::vector<uint8_t> px;
    ASSERT_TRUE(view->read_rgba8(px));
    EXPECT_EQ(px.size(), 100u * 50u * 4u);

    // The list keeps the textures alive after every other owner lets go.
    std::weak_ptr<Texture> watch = atlas;
    // The regions are let go as well as the atlas, which leaves the list as the only owner under
    // test.
    atlas.reset();
    left.reset();
    right.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(list.ranges()[0].texture->texture_height(), 50);
    list.clear();
    EXPECT_TRUE(watch.expired());
}

TEST(DrawList, ATransformTurnsWhatComesNextAndClearingForgetsIt) {
    DrawList list;
    list.add_rect(Rect2(0, 0, 10, 4), Color::white());
    // Kept by value, since the list's bounds grow to take in the second rectangle too.
    const Rect2 plain = list.bounds();
    // A quarter turn about the rectangle's centre: the 10 × 4 box stands 4 × 10.
    const Vector2 c(5, 2);
    // Read from right to left: the centre goes to the origin, the turn is made there, and the
    // centre goes back. The turned box spans 2 ± 5 in height, hence -3 to 7.
    list.set_transform(Transform2D::translation(c) * Transform2D(PI * 0.5, {}) *
                       Transform2D::translation(-c));
    list.add_rect(Rect2(0, 0, 10, 4), Color::white());
    const Rect2 all = list.bounds();
    EXPECT_NEAR(all.position.y, -3.0, 1e-4);
    EXPECT_NEAR(all.end().y, 7.0, 1e-4);
    EXPECT_NEAR(plain.size.y, 4.0, 1e-4);
    // Earlier points stay where they were drawn.
    EXPECT_NEAR(list.vertices()[0].x, 0.0, 1e-4);
    list.clear();
    list.add_rect(Rect2(0, 0, 10, 4), Color::white());
    // A transform that outlived the clearing would give a width of 4 here.
    EXPECT_NEAR(list.bounds().size.x, 10.0, 1e-4);
}
