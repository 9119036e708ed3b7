/*
 * Records one fixed frame of drawing commands into a list that the caller owns; nothing is
 * rendered here, so the same list can be replayed on later frames. Coordinates are absolute and
 * fall in three bands: boxes and lines at the top, plain shapes around y = 380, then textures,
 * text and the custom shader from y = 490 down. Values a check needs are stored in the returned
 * layout and passed from there to the commands, which keeps sampled and drawn values equal. Small
 * checker textures built in memory feed the region and shader commands, so no image file is loaded
 * for them.
 */
#include "tools/render_demo/render_demo.h"

#include <cmath>
#include <vector>

#include "engine/image/texture.h"
#include "engine/text/font_library.h"
#include "engine/text/text_layout.h"

namespace engine {

namespace {

// Colours are packed as 0xRRGGBBAA and each cell is one texel, so the texture is only `cells`
// pixels wide. The top-left cell gets `a`, since (0 + 0) % 2 is 0.
std::shared_ptr<PixelTexture> checker(uint32_t a, uint32_t b, int cells) {
    auto t = std::make_shared<PixelTexture>(cells, cells, 0u);
    auto& px = t->pixels();
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) {
            uint32_t c = ((x + y) % 2) ? b : a;
            uint8_t* p = px.data() + (size_t(y) * cells + x) * 4;
            // The bytes are stored in R, G, B, A order whatever the machine's endianness:
            // 0xff8000ff becomes 255, 128, 0, 255.
            p[0] = uint8_t(c >> 24);
            p[1] = uint8_t(c >> 16);
            p[2] = uint8_t(c >> 8);
            p[3] = uint8_t(c);
        }
    // Without nearest filtering, stretching these few texels would blend neighbouring cells into a
    // gradient.
    t->set_filter_nearest(true);
    t->mark_changed();
    return t;
}

// `step` yields 1 where the distance is at most `radius`, so the edge is hard and belongs to the
// inside. The distance is taken in texture coordinates, so on a rectangle that isn't square the
// circle becomes an ellipse. The uniform names must match those set in
// `make_reveal_demo_material`.
const char* REVEAL_SHADER = R"(
uniform vec2 origin;
uniform float radius;
uniform vec4 tint;
uniform sampler2D previous_layer;
void main() {
    vec4 now = texture(u_texture, v_uv);
    vec4 before = texture(previous_layer, v_uv);
    float inside = step(distance(v_uv, origin), radius);
    frag_color = mix(before, now, inside) * tint * v_color;
}
)";

}  // namespace

std::shared_ptr<ShaderMaterial2D> make_reveal_demo_material() {
    auto m = std::make_shared<ShaderMaterial2D>(REVEAL_SHADER);
    m->set_shader_parameter("origin", Vector2(1.0, 0.5));
    m->set_shader_parameter("radius", 0.5);
    m->set_shader_parameter("tint", Color(1, 1, 1, 1));
    // One opaque red texel is enough: it gives the same colour at every texture coordinate.
    m->set_shader_parameter(
        "previous_layer",
        std::shared_ptr<const TextureSource>(std::make_shared<PixelTexture>(1, 1, 0xe03020ffu)));
    return m;
}

RenderDemoLayout build_render_demo(DrawList& list) {
    RenderDemoLayout L;

    L.blue_box = Rect2(40, 40, 360, 200);
    L.blue_fill = Color(0.30, 0.60, 0.90);
    L.blue_border = Color(0.10, 0.20, 0.50);
    StyleBox blue;
    blue.bg_color = L.blue_fill;
    blue.border_color = L.blue_border;
    blue.set_border_width_all(4);
    blue.set_corner_radius_all(24);
    blue.shadow_size = 10;
    blue.shadow_offset = Vector2(4, 6);
    blue.shadow_color = Color(0, 0, 0, 0.35);
    list.add_style_box(L.blue_box, blue);

    L.green_box = Rect2(440, 40, 360, 200);
    L.green_border = Color(0.10, 0.40, 0.15);
    StyleBox green;
    green.bg_color = Color(0.55, 0.85, 0.45);
    green.border_color = L.green_border;
    green.border_width_left = 2;
    green.border_width_right = 2;
    green.border_width_top = 8;
    green.border_width_bottom = 12;
    green.set_corner_radius_all(8);
    list.add_style_box(L.green_box, green);

    L.lines_area = Rect2(840, 40, 400, 200);
    for (int i = 0; i < 6; ++i) {
        // Widths run from 1.0 to 8.5 in steps of 1.5; hues stop at 5/6, so the last line does not
        // come back to the first one's red.
        double w = 1.0 + i * 1.5;
        Vector2 a(860 + i * 60, 60), b(900 + i * 60, 220);
        list.add_line(a, b, Color::from_hsv(i / 6.0, 0.8, 0.7), w);
    }
    const Vector2 zig[] = {{850, 140},  {900, 100},  {950, 180},  {1000, 100},
                           {1050, 180}, {1100, 100}, {1150, 180}, {1220, 120}};
    list.add_polyline(zig, Color(0.2, 0.2, 0.2), 3.0);

    list.add_arc({140, 380}, 80, -PI / 2, PI, 48, Color(0.85, 0.25, 0.20), 10);
    list.add_ring({340, 380}, 45, 75, Color(0.95, 0.65, 0.10));
    L.disc_center = Vector2(540, 380);
    L.disc_color = Color(0.50, 0.30, 0.70);
    list.add_circle(L.disc_center, 70, L.disc_color);
    list.add_circle({540, 380}, 82, Color(0.2, 0.2, 0.2), false, 2.0);

    L.star_center = Vector2(760, 380);
    L.star_color = Color(0.95, 0.80, 0.15);
    std::vector<Vector2> star;
    // Ten points 36 degrees apart alternate between radius 85 and 35. Starting at -PI / 2 puts the
    // first tip straight up, at (760, 295).
    for (int i = 0; i < 10; ++i) {
        double r = i % 2 ? 35 : 85;
        star.push_back(L.star_center + Vector2::from_angle(-PI / 2 + i * PI / 5) * r);
    }
    list.add_polygon(star, L.star_color);
    const Vector2 arrow[] = {{900, 330},  {1020, 330}, {1020, 300}, {1080, 380},
                             {1020, 460}, {1020, 430}, {900, 430}};
    list.add_polygon(arrow, Color(0.20, 0.65, 0.60));
    const Vector2 hex_colors_pts[] = {{1160, 320}, {1210, 350}, {1210, 410},
                                      {1160, 440}, {1110, 410}, {1110, 350}};
    // Colours pair with the points above by index, so both arrays must keep the same length and
    // order.
    const Color hex_colors[] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    list.add_polygon_colors(hex_colors_pts, hex_colors);

    // An engine texture (uploaded lazily through its view): a 2 x 2 checker of 32 px cells.
    L.texture_rect = Rect2(40, 500, 200, 160);
    Image pic = Image::create(64, 64, Color::from_rgba8(0x20, 0x40, 0x80));
    pic.fill_rect(Rect2i(32, 0, 32, 32), Color::from_rgba8(0xf0, 0xf0, 0xf0));
    pic.fill_rect(Rect2i(0, 32, 32, 32), Color::from_rgba8(0xf0, 0xf0, 0xf0));
    list.add_texture_rect(std::shared_ptr<const Texture>(Texture::create(std::move(pic))),
                          L.texture_rect);
    // The region takes the left two columns of the 4 x 4 checker, so each texel covers 40 x 40
    // pixels.
    list.add_texture_rect_region(checker(0xff8000ffu, 0x303030ffu, 4), Rect2(250, 500, 80, 160),
                                 Rect2(0, 0, 2, 4), Color(1, 1, 1, 0.9), true, false);

    auto font = FontLibrary::default_font();
    auto bold = FontLibrary::bold_font();
    TextLayoutSettings ts;
    ts.font_size = 36;
    ts.max_width = 560;
    TextLayout text(font, ts);
    text.set_text("Bonjour Pelko ! \u00e9t\u00e9, fl\u00e8che, gar\u00e7on, No\u00ebl");
    // The height is measured after layout, while the width repeats `max_width` and must change
    // with it. The symbols start 6 pixels below this box and move with its height, but the bold
    // line stays at y = 700.
    L.text_box = Rect2(360, 490, 560, text.get_size().y);
    TextStyle st;
    st.color = Color(0.15, 0.15, 0.25);
    text.draw(list, L.text_box.position, st);

    TextLayout sym(font, ts);
    sym.set_text("\u25cb \u2191 \u2193 \u224b \u25a3 \u21c4 \u2726 \u2715 \u266a \u21ba");
    L.symbol_box = Rect2(360, L.text_box.end().y + 6, 560, sym.get_size().y);
    TextStyle outlined;
    outlined.color = Color(1.0, 0.85, 0.2);
    outlined.outline_size = 2.0;
    outlined.outline_color = Color(0.3, 0.15, 0.0);
    sym.draw(list, L.symbol_box.position, outlined);

    TextStyle shadowed;
    shadowed.color = Color(0.9, 0.3, 0.3);
    shadowed.shadow_offset = Vector2(2, 2);
    shadowed.shadow_color = Color(0, 0, 0, 0.4);
    bold->draw_string(list, {360, 700}, "Gras et ombre", 32, shadowed);

    // At 240 x 180, the shader's radius of 0.5 spans 120 pixels across and 90 down, centred on the
    // middle of the right edge.
    L.shader_rect = Rect2(1000, 500, 240, 180);
    list.add_shader_rect(make_reveal_demo_material(), checker(0x40a040ffu, 0xffffffffu, 4),
                         L.shader_rect);
    return L;
}

}  // namespace engine
