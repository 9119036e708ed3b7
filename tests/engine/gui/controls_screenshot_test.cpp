// Every interface control on one screen, drawn in a real window (Xvfb in CI) and checked.
#include <gtest/gtest.h>

#include "engine/canvas/node2d.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/gui/viewport.h"
#include "engine/image/texture.h"
#include "engine/scene/scene_tree.h"
#include "support/screen_fixture.h"

using namespace engine;

namespace {

// Shapes drawn straight on a canvas item: lines, arcs, a concave polygon.
struct Shapes : Control {
    using Control::Control;
    // Coordinates are local to the control, and the strokes are kept near its 380 by 170 minimum
    // size, which the ink count further down measures.
    void _draw() override {
        draw_line({10, 10}, {200, 60}, Color::html("#c0392b"), 6);
        draw_arc({120, 120}, 50, 0, 4.5, 48, Color::html("#2e86c1"), 8);
        // Ten points alternate between outer tips and inner notches. The outline is concave, so a
        // fill that only handled convex shapes would get it wrong.
        const Vector2 star[] = {{260, 20},  {280, 70},  {330, 70},  {290, 100}, {305, 150},
                                {260, 120}, {215, 150}, {230, 100}, {190, 70},  {240, 70}};
        draw_polygon(star, Color::html("#f1c40f"));
        draw_circle({60, 150}, 20, Color::html("#27ae60"));
    }
};

// Squares are 16 px, four to a side. The one at the top left is white because 0/16 + 0/16 is even,
// and the pixel checks near the pictures' corners depend on that.
std::shared_ptr<Texture> checker() {
    Image img = Image::create(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            img.set_pixel(x, y, ((x / 16 + y / 16) % 2) ? Color::html("#8e44ad") : Color::white());
    return Texture::create(std::move(img));
}

using ControlsScreenshot = pelko_test::WindowTest;

}  // namespace

// The window and renderer come from the fixture class. The test builds one scene, draws it once,
// and then reads single pixels or counts ink inside the rectangles that layout gave the controls.
TEST_F(ControlsScreenshot, EveryControlIsDrawn) {
    // The viewport gets the size of the drawable surface, so layout coordinates can be used
    // directly as pixel positions in the captured image.
    const Vector2 size = window.get_drawable_size();

    SceneTree tree;
    Viewport vp(tree, size);
    Node* root = tree.get_root();
    auto* bg = root->add_new_child<ColorRect>("Bg", Color::html("#fdf3e1"));
    bg->set_anchors_and_offsets_preset(LayoutPreset::FullRect);

    auto* margin = root->add_new_child<MarginContainer>("Margin");
    margin->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    for (const char* s : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        margin->add_theme_constant_override(s, 24);
    auto* row = margin->add_new_child<HBoxContainer>("Row");
    row->add_theme_constant_override("separation", 24);
    auto* left = row->add_new_child<VBoxContainer>("Left");
    // The left column expands while the right one only asks for its 420 px minimum, so the left
    // takes the width that remains.
    left->set_h_size_flags(SizeExpandFill);
    auto* title = left->add_new_child<Label>("Title", "Été à la ferme — Çka është?");
    title->add_theme_font_size_override("font_size", 34);
    auto* symbols = left->add_new_child<Label>("Symbols", "○ ↑ ↓ ≋ ▣ ⇄ ✦ ✕ ♪ ↺");
    symbols->add_theme_font_size_override("font_size", 30);
    auto* wrapped = left->add_new_child<Label>(
        "Wrapped",
        "Pelko ramasse des baies rouges près du puits, puis rentre à la maison avant la nuit. "
        "Demain, elle ira voir les moutons et le pêcheur au bord de la rivière.");
    // With word wrap on, the label's height depends on the width the column gives it, which is
    // what the later height check looks at.
    wrapped->set_autowrap_mode(TextWrap::Word);
    wrapped->add_theme_font_size_override("font_size", 20);
    auto* buttons = left->add_new_child<HBoxContainer>("Buttons");
    auto* play = buttons->add_new_child<Button>("Play", "Jouer");
    play->set_custom_minimum_size({160, 64});
    auto* off = buttons->add_new_child<Button>("Off", "Fermé");
    off->set_custom_minimum_size({160, 64});
    off->set_disabled(true);
    auto* progress = left->add_new_child<ProgressBar>("Progress");
    progress->set_custom_minimum_size({0, 28});
    progress->set_value(65);
    progress->set_show_percentage(true);
    auto* slider = left->add_new_child<HSlider>("Slider");
    slider->set_value(30);
    auto* rich = left->add_new_child<RichTextLabel>("Rich");
    // The rich text has no height of its own set here, so it is told to take its size from its
    // content.
    rich->set_fit_content(true);
    rich->set_text("[center][b]Bravo ![/b] Tu as trouvé [color=#c0392b]la vache[/color].[/center]");
    auto* right = row->add_new_child<VBoxContainer>("Right");
    right->set_custom_minimum_size({420, 0});
    auto* panel = right->add_new_child<PanelContainer>("Panel");
    auto* grid = panel->add_new_child<GridContainer>("Grid");
    grid->set_columns(3);
    // Six pictures in three columns fill two rows.
    for (int i = 0; i < 6; ++i) {
        auto* pic = grid->add_new_child<TextureRect>("Pic");
        pic->set_texture(checker());
        pic->set_custom_minimum_size({96, 72});
        // Ignoring the texture's size leaves the 96 by 72 minimum in charge of the cell. The
        // square texture keeps its proportions, so it is drawn 72 by 72 with 12 px free on the
        // left and right.
        pic->set_expand_mode(ExpandMode::IgnoreSize);
        pic->set_stretch_mode(StretchMode::KeepAspectCentered);
        // Pictures 1, 3 and 5 are mirrored, so both orientations are drawn side by side.
        pic->set_flip_h(i % 2 == 1);
    }
    // The one custom fragment shader: the picture tinted through a uniform.
    auto* shaded = right->add_new_child<TextureRect>("Shaded");
    shaded->set_texture(checker());
    shaded->set_custom_minimum_size({420, 60});
    shaded->set_expand_mode(ExpandMode::IgnoreSize);
    // The source declares only its own uniform. The texture, its coordinates, the vertex colour
    // and the output come from what the engine puts around the fragment code, so those names must
    // match the engine's.
    auto material = std::make_shared<ShaderMaterial2D>(R"(
uniform vec4 tint;
void main() { frag_color = texture(u_texture, v_uv) * tint * v_color; }
)");
    // The name has to match the uniform declared in the source above.
    material->set_shader_parameter("tint", Color(0.2, 0.9, 0.3, 1));
    shaded->set_material(material);
    auto* shapes = right->add_new_child<Shapes>("Shapes");
    shapes->set_custom_minimum_size({380, 170});
    // The sprite hangs on the root and not in a container, so its position and rotation are its
    // own. It comes after the margin container and so draws over it where they overlap.
    auto* sprite = root->add_new_child<Sprite2D>("Sprite");
    sprite->set_texture(checker());
    sprite->set_position({1180, 640});
    sprite->set_rotation(0.4);

    // Layout must run before drawing, and the checks below read the same rectangles.
    vp.update_layout();
    renderer.begin_frame(size, Color(0, 0, 0, 1));
    vp.draw(renderer);
    renderer.end_frame();
    // The frame is read back before the swap, because a back buffer need not keep its content
    // after one.
    Image img = renderer.capture_frame();
    window.swap();
    // This stops the test when the capture has another width, since the pixel positions below
    // would then mean nothing.
    ASSERT_EQ(img.width(), int(size.x));

    // The picture is saved before the pixel checks, so it is there to look at when one of them
    // fails.
    EXPECT_TRUE(pelko_test::save_screenshot(img, "controls_demo.png"));

    // Counts the pixels in a rectangle that differ clearly from a background colour. The bounds
    // are truncated to whole pixels and not clamped, so the rectangle must lie inside the image.
    auto ink_in = [&](const Rect2& r, const Color& bgc) {
        int n = 0;
        for (int y = int(r.position.y); y < int(r.end().y); ++y)
            for (int x = int(r.position.x); x < int(r.end().x); ++x) {
                Color c = img.get_pixel(x, y);
                // The three channel differences are added up. A faint shade that is off by 0.08 in
                // each channel sums to 0.24 and is not counted; dark text on the paper colour goes
                // far past 0.3.
                if (std::fabs(c.r - bgc.r) + std::fabs(c.g - bgc.g) + std::fabs(c.b - bgc.b) > 0.3)
                    ++n;
            }
        return n;
    };
    // Must stay equal to the Bg colour set at the top, or the whole background would count as ink.
    Color paper = Color::html("#fdf3e1");
    EXPECT_GT(ink_in(title->get_global_rect(), paper), 300) << "title text drawn";
    EXPECT_GT(ink_in(symbols->get_global_rect(), paper), 200)
        << "symbols from the fallback font drawn";
    EXPECT_GT(wrapped->get_size().y, 40) << "the sentence wrapped onto several lines";
    // The enabled button's face, the progress fill and the slider knob have their colours.
    Color face = img.get_pixel(int(play->get_global_rect().position.x + 6),
                               int(play->get_global_rect().center().y));
    EXPECT_NEAR(face.r, Color::html("#ffe2b8").r, 0.05);
    Rect2 pr = progress->get_global_rect();
    // At a value of 65 the fill covers 65% of the bar, so a point 20 px in lies within it once the
    // bar is wider than about 31 px.
    Color fill = img.get_pixel(int(pr.position.x + 20), int(pr.center().y));
    EXPECT_NEAR(fill.g, Color::html("#f2a541").g, 0.06) << "progress fill";
    Color checker_white = img.get_pixel(int(grid->get_global_rect().position.x + 20),
                                        int(grid->get_global_rect().position.y + 10));
    EXPECT_GT(checker_white.r, 0.5);
    // By area the star covers 6400 px, the disc about 1257 and the line about 1180, so 4000 leaves
    // plenty of slack for soft edges.
    EXPECT_GT(ink_in(shapes->get_global_rect(), paper), 4000) << "lines, arcs and polygons";
    // A white square of the checker comes out green through the shader's tint.
    Rect2 sr = shaded->get_global_rect();
    Color tinted = img.get_pixel(int(sr.position.x + 3), int(sr.position.y + 3));
    // The sample lies in the white top-left square, so the product is the tint itself: 1 × 0.2 for
    // red and 1 × 0.9 for green.
    EXPECT_NEAR(tinted.r, 0.2, 0.06);
    EXPECT_NEAR(tinted.g, 0.9, 0.06);
}
