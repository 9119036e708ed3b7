// Draws a small world (ground, boxes, spheres, a glass pane, a sun and a lamp) with a 2D
// overlay in a real window, saves the frame as a PNG in the build folder and checks pixels
// at places the camera computes. Skipped without a display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/image/texture.h"
#include "engine/render/texture_view.h"
#include "engine/render3d/renderer3d.h"
#include "engine/world3d/primitive_mesh.h"
#include "support/screen_fixture.h"

using namespace engine;

namespace {

constexpr int W = 640, H = 400;

class World3DScreenshot : public ::testing::Test {
  protected:
    Window window;

    void SetUp() override {
        if (!pelko_test::display_available()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(window.open(pelko_test::test_window_settings(W, H)));
        ASSERT_TRUE(window.has_gl());
    }
};

std::shared_ptr<const Material3D> colour(Color c, double roughness = 0.6) {
    auto m = std::make_shared<Material3D>();
    m->albedo_color = c;
    m->roughness = roughness;
    return m;
}

struct Pixel {
    int r, g, b;
};

// One frame as the window shows it: the 3D view, then `overlay` (when given) drawn over it,
// blended only where it drew when `drawn_area_only`.
Image draw_frame(Window& window, Renderer3D& renderer, Renderer2D& ui, const RenderWorld3D& world,
                 const Camera3DView& cam, const DrawList* overlay, bool drawn_area_only = false) {
    renderer.render(world, cam, {W, H});
    renderer.begin_overlay();
    ui.begin_frame({W, H}, Color(0, 0, 0, 0));
    if (overlay) ui.add(*overlay);
    ui.end_frame();
    std::vector<ClipRect> drawn;
    for (const DrawCall& call : ui.draw_calls()) drawn.push_back(call.bounds);
    if (drawn_area_only)
        renderer.end_overlay(overlay_areas(drawn));
    else
        renderer.end_overlay();
    renderer.present();
    Image px = ui.capture_frame();
    window.swap();
    return px;
}

Pixel at(const Image& img, Vector2 p) {
    Color c = img.get_pixel(clamp_safe(int(p.x), 0, W - 1), clamp_safe(int(p.y), 0, H - 1));
    return {c.r8(), c.g8(), c.b8()};
}

}  // namespace

TEST_F(World3DScreenshot, TestWorldWithOverlay) {
    Renderer3D renderer;
    ASSERT_TRUE(renderer.init_gl());
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
        // start from a clean error state
    }

    RenderWorld3D world;
    world.environment.background_color = Color(0.45, 0.7, 0.95);
    world.environment.ambient_energy = 0.3;
    auto add = [&](std::shared_ptr<const MeshData> mesh, std::shared_ptr<const Material3D> mat,
                   Transform3D t, const char* name) {
        RenderInstance3D inst;
        inst.mesh = std::move(mesh);
        inst.material = std::move(mat);
        inst.transform = t;
        inst.name = name;
        world.instances.push_back(inst);
    };
    auto cube = std::make_shared<const MeshData>(make_box_mesh({}));
    auto ball = std::make_shared<const MeshData>(make_sphere_mesh({0.5, 1.0, 48, 24}));
    add(std::make_shared<const MeshData>(make_plane_mesh({{30, 30}})),
        colour(Color(0.3, 0.7, 0.25), 1.0), {}, "ground");
    add(cube, colour(Color(0.85, 0.15, 0.1)), Transform3D::from_origin({-2, 0.5, 0}), "red_box");
    add(cube, colour(Color(0.15, 0.25, 0.9)),
        Transform3D(Basis({0, 1, 0}, 0.6).scaled({1.5, 1.5, 1.5}), {1.8, 0.75, -1.5}), "blue_box");
    add(ball, colour(Color(0.95, 0.85, 0.2), 0.2),
        Transform3D(Basis::from_scale({1.2, 1.2, 1.2}), {0.2, 0.6, 1.2}), "yellow_ball");
    add(ball, colour(Color(0.55, 0.55, 0.55)),
        Transform3D(Basis::from_scale({0.8, 0.8, 0.8}), {-3.5, 0.4, 2.5}), "white_ball");
    auto glass = std::make_shared<Material3D>();
    glass->albedo_color = Color(1, 1, 1, 0.5);
    glass->transparency = Transparency::Alpha;
    glass->unshaded = true;
    glass->cull_mode = CullMode::Disabled;
    // A glass pane in front of the red box.
    add(std::make_shared<const MeshData>(make_quad_mesh({{1.6, 1.6}})), glass,
        Transform3D::from_origin({-2, 0.6, 1.2}), "glass");

    // A checkered crate: two texels of red and two of white, sampled nearest.
    auto checker =
        std::make_shared<PixelTexture>(2, 2,
                                       std::vector<uint8_t>{255, 40, 40, 255, 255, 255, 255, 255,
                                                            255, 255, 255, 255, 255, 40, 40, 255});
    checker->set_filter_nearest(true);
    auto crate = std::make_shared<Material3D>();
    crate->albedo_texture = checker;
    crate->unshaded = true;
    add(cube, crate, Transform3D(Basis::from_scale({1.6, 1.6, 1.6}), {3.6, 0.8, 2.0}), "crate");

    LightData3D sun;
    sun.type = LightType::Directional;
    sun.energy = 0.9;
    sun.transform = Transform3D::from_origin({}).looking_at({-0.4, -1, -0.6});
    world.lights.push_back(sun);
    LightData3D lamp;
    lamp.type = LightType::Point;
    lamp.color = Color(1.0, 0.6, 0.3);
    lamp.energy = 1.5;
    lamp.range = 4.0;
    lamp.transform.origin = {-3.5, 1.5, 3.5};
    world.lights.push_back(lamp);
    LightData3D night_lamp = lamp;  // switched off: must change nothing
    night_lamp.visible = false;
    night_lamp.transform.origin = {1.8, 2.0, -1.5};
    world.lights.push_back(night_lamp);

    Camera3DView cam;
    cam.viewport_size = {W, H};
    cam.settings.fov = 60;
    cam.transform = Transform3D::from_origin({0, 4, 8}).looking_at({0, 0.5, 0});

    // Overlay: an opaque interface panel in the top left corner and a half-transparent
    // white badge over the sky at the top right, drawn into the overlay target.
    const Color panel_colour(0.95, 0.9, 0.75, 1.0), badge_colour(1, 1, 1, 0.5);
    const Rect2 panel_rect(20, 20, 160, 60), badge_rect(W - 120, 10, 100, 40);
    Renderer2D ui;
    ASSERT_TRUE(ui.init_gl());
    DrawList list;
    list.add_rect(panel_rect, panel_colour);
    list.add_rect(badge_rect, badge_colour);
    Image px = draw_frame(window, renderer, ui, world, cam, &list);
    EXPECT_EQ(renderer.stats().draw_calls, 7u);
    // Seven instances of four meshes: one upload per mesh.
    EXPECT_EQ(renderer.stats().mesh_uploads, 4u);
    EXPECT_EQ(renderer.uploaded_meshes(), 4u);
    EXPECT_EQ(renderer.stats().texture_uploads, 1u);
    EXPECT_EQ(renderer.stats().lights, 2u);
    ASSERT_EQ(px.width(), W);
    ASSERT_EQ(px.height(), H);

    EXPECT_TRUE(pelko_test::save_screenshot(px, "world3d_test_world.png"));

    // Blending only the part of the overlay the interface drew gives the same picture.
    {
        Image part = draw_frame(window, renderer, ui, world, cam, &list, true);
        ASSERT_EQ(part.width(), W);
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) differ += part.get_pixel(x, y) != px.get_pixel(x, y);
        EXPECT_EQ(differ, 0);
    }

    // Sky at the top centre, outside the panel.
    Pixel sky = at(px, {W / 2.0, 3});
    EXPECT_NEAR(sky.r, 115, 3);
    EXPECT_NEAR(sky.g, 179, 3);
    EXPECT_NEAR(sky.b, 242, 3);
    // The badge lets half of the sky through.
    Pixel badge = at(px, badge_rect.center());
    EXPECT_NEAR(badge.r, (115 + 255) / 2, 3);
    EXPECT_NEAR(badge.g, (179 + 255) / 2, 3);
    EXPECT_NEAR(badge.b, (242 + 255) / 2, 3);
    // The overlay panel covers the 3D view.
    Pixel panel = at(px, {60, 40});
    EXPECT_NEAR(panel.r, 242, 2);
    EXPECT_NEAR(panel.g, 230, 2);
    EXPECT_NEAR(panel.b, 191, 2);
    // Ground in front of the camera is green.
    Pixel ground = at(px, cam.unproject_position({2.5, 0, 3.5}));
    EXPECT_GT(ground.g, ground.r + 40);
    EXPECT_GT(ground.g, ground.b + 40);
    // The top of the blue box is lit by the sun: bluish and brighter than its shadowed side.
    Pixel blue_top = at(px, cam.unproject_position(Vector3(1.8, 1.5, -1.5)));
    EXPECT_GT(blue_top.b, blue_top.r + 60);
    // The yellow ball is in front of the blue box's lower part and hides it.
    Pixel yellow = at(px, cam.unproject_position({0.2, 0.6, 1.2}));
    EXPECT_GT(yellow.r, 150);
    EXPECT_GT(yellow.g, 120);
    EXPECT_LT(yellow.b, 110);
    // Through the glass pane the red box shows, whitened by half.
    Pixel behind_glass = at(px, cam.unproject_position({-2, 0.6, 1.2}));
    EXPECT_GT(behind_glass.r, 170);
    EXPECT_GT(behind_glass.g, 100);
    EXPECT_GT(behind_glass.r, behind_glass.b + 40);
    // The red box beside the pane, without glass: darker red.
    Pixel red_top = at(px, cam.unproject_position({-2.3, 1.0, -0.3}));
    EXPECT_GT(red_top.r, red_top.g + 80);
    // The lamp warms the white ball's near side.
    Pixel white_ball = at(px, cam.unproject_position({-3.4, 0.5, 2.85}));
    EXPECT_GT(white_ball.r, white_ball.b + 20);

    // The crate's front face (+z) shows the checker: red at one quarter, white at the next.
    Vector3 face(3.6, 0.8, 2.8);
    Pixel quarter_a = at(px, cam.unproject_position(face + Vector3(-0.4, 0.4, 0)));
    Pixel quarter_b = at(px, cam.unproject_position(face + Vector3(0.4, 0.4, 0)));
    EXPECT_GT(quarter_a.r, 240);
    EXPECT_LT(quarter_a.g, 90);
    EXPECT_GT(quarter_b.g, 240);
    EXPECT_GT(quarter_b.b, 240);

    // A second frame reuses the uploads; a replaced mesh is uploaded once more.
    renderer.render(world, cam, {W, H});
    EXPECT_EQ(renderer.stats().mesh_uploads, 0u);
    EXPECT_EQ(renderer.stats().texture_uploads, 0u);
    world.instances[1].mesh = std::make_shared<const MeshData>(make_box_mesh({}));
    renderer.render(world, cam, {W, H});
    EXPECT_EQ(renderer.stats().mesh_uploads, 1u);
    // A smaller viewport remakes the targets without GL errors.
    renderer.render(world, cam, {W / 2, H / 2});
    renderer.present();
    EXPECT_EQ(renderer.stats().draw_calls, 7u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ui.shutdown_gl();
    renderer.shutdown_gl();
}

// The window has no samples of its own: the 3D pass brings its own target, compiles
// its programs only when a 3D frame is first drawn and gives its buffers back when asked.
TEST_F(World3DScreenshot, ProgramsAndTargetsOnlyWhileA3DSceneIsShown) {
    EXPECT_EQ(window.msaa_samples(), 0);
    Renderer3D renderer;
    ASSERT_TRUE(renderer.init_gl());
    EXPECT_FALSE(renderer.programs_ready());
    EXPECT_FALSE(renderer.has_targets());
    renderer.present();  // nothing drawn yet: nothing to show, no error

    RenderWorld3D world;
    RenderInstance3D box;
    box.mesh = std::make_shared<const MeshData>(make_box_mesh({}));
    world.instances.push_back(box);
    Camera3DView cam;
    cam.viewport_size = {W, H};
    cam.transform = Transform3D::from_origin({0, 2, 4}).looking_at({0, 0, 0});
    renderer.render(world, cam, {W, H});
    EXPECT_TRUE(renderer.programs_ready());
    EXPECT_TRUE(renderer.has_targets());
    EXPECT_EQ(renderer.stats().draw_calls, 1u);
    EXPECT_EQ(renderer.uploaded_meshes(), 1u);
    // Multisampled only while multisampling is the mode.
    renderer.set_antialiasing(AntiAliasing::Multisample);
    renderer.render(world, cam, {W, H});
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    if (max_samples >= 2) {
        EXPECT_GE(renderer.samples(), 2);
    }
    renderer.set_antialiasing(AntiAliasing::EdgeFilter);
    renderer.render(world, cam, {W, H});
    EXPECT_EQ(renderer.samples(), 0);
    EXPECT_EQ(renderer.stats().draw_calls, 1u);

    // A mesh that another scene still holds keeps its upload; one that died loses it.
    RenderWorld3D next = world;
    world.instances[0].mesh = std::make_shared<const MeshData>(make_box_mesh({}));
    renderer.render(world, cam, {W, H});
    EXPECT_EQ(renderer.uploaded_meshes(), 2u);
    world = next;
    next = RenderWorld3D();
    renderer.release_targets();
    EXPECT_FALSE(renderer.has_targets());
    EXPECT_EQ(renderer.samples(), 0);
    EXPECT_EQ(renderer.uploaded_meshes(), 1u);
    renderer.begin_overlay();
    renderer.end_overlay();
    renderer.present();
    // The next 3D frame makes them again.
    renderer.render(world, cam, {W, H});
    EXPECT_TRUE(renderer.has_targets());
    EXPECT_EQ(renderer.stats().draw_calls, 1u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    renderer.shutdown_gl();
}

namespace {

// A lamp (or the sun) above a ground, with a box between them: the ground behind the box is
// darker than the ground beside it only while both the light's switch and the box's flag are on.
struct ShadowCase {
    const char* name;
    LightType type;
    bool light_switch;
    bool box_flag;
    bool shaded;
};

double brightness(const Image& img, Vector2 p) {
    Color c = img.get_pixel(clamp_safe(int(p.x), 0, W - 1), clamp_safe(int(p.y), 0, H - 1));
    return c.r + c.g + c.b;
}

const Vector3 SHADOW_LIGHT_AT(-3, 4, 0), SHADOW_BOX_AT(-1.5, 2, 0);
// Both ground points lie as far from the lamp, so unshadowed they are lit alike.
const Vector3 SHADOW_BEHIND(0, 0, 0), SHADOW_BESIDE(0, 0, 2.2);

RenderWorld3D shadow_world(const ShadowCase& c) {
    RenderWorld3D world;
    world.environment.ambient_energy = 0.2;
    RenderInstance3D ground;
    ground.mesh = std::make_shared<const MeshData>(make_plane_mesh({{16, 16}}));
    ground.material = colour(Color(0.8, 0.8, 0.8), 1.0);
    world.instances.push_back(ground);
    RenderInstance3D box;
    box.mesh = std::make_shared<const MeshData>(make_box_mesh({}));
    box.material = colour(Color(0.8, 0.3, 0.2), 1.0);
    box.transform = Transform3D::from_origin(SHADOW_BOX_AT);
    box.cast_shadow = c.box_flag;
    world.instances.push_back(box);
    LightData3D light;
    light.type = c.type;
    light.shadow_enabled = c.light_switch;
    light.range = 12;
    // Directional: the light's rays run from the lamp's place through the box to `behind`.
    light.transform =
        c.type == LightType::Point
            ? Transform3D::from_origin(SHADOW_LIGHT_AT)
            : Transform3D::from_origin({}).looking_at(SHADOW_BEHIND - SHADOW_LIGHT_AT);
    world.lights.push_back(light);
    return world;
}

Camera3DView shadow_camera() {
    Camera3DView cam;
    cam.viewport_size = {W, H};
    cam.transform = Transform3D::from_origin({1, 5, 8}).looking_at({0, 0, 0});
    return cam;
}

// The 3D and 2D renderers of one test, given back before the window closes.
struct Renderers {
    Renderer3D r3;
    Renderer2D ui;
    bool ready() { return r3.init_gl() && ui.init_gl(); }
    ~Renderers() {
        ui.shutdown_gl();
        r3.shutdown_gl();
    }
};

}  // namespace

TEST_F(World3DScreenshot, ShadowFallsBehindTheOccluderOnlyWhenSwitchedOn) {
    Renderer3D renderer;
    ASSERT_TRUE(renderer.init_gl());
    Renderer2D ui;
    ASSERT_TRUE(ui.init_gl());
    const ShadowCase cases[] = {
        {"point", LightType::Point, true, true, true},
        {"point_light_off", LightType::Point, false, true, false},
        {"point_box_off", LightType::Point, true, false, false},
        {"sun", LightType::Directional, true, true, true},
        {"sun_light_off", LightType::Directional, false, true, false},
        {"sun_box_off", LightType::Directional, true, false, false},
    };
    const Vector3 behind = SHADOW_BEHIND, beside = SHADOW_BESIDE, box_top(-1.5, 2.5, 0.2);
    double lit_top = -1;
    for (const ShadowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderWorld3D world = shadow_world(c);
        const Camera3DView cam = shadow_camera();
        Image px = draw_frame(window, renderer, ui, world, cam, nullptr);
        EXPECT_EQ(renderer.stats().shadow_draw_calls > 0, c.light_switch);
        ASSERT_EQ(px.width(), W);
        if (c.shaded) {
            EXPECT_TRUE(
                pelko_test::save_screenshot(px, std::string("world3d_shadow_") + c.name + ".png"));
        }
        double b_behind = brightness(px, cam.unproject_position(behind));
        double b_beside = brightness(px, cam.unproject_position(beside));
        if (c.shaded) {
            EXPECT_LT(b_behind, b_beside - 0.5) << b_behind << " vs " << b_beside;
        } else {
            EXPECT_GT(b_behind, b_beside - 0.15) << b_behind << " vs " << b_beside;
        }
        // The lit face of the box does not shade itself.
        double top = brightness(px, cam.unproject_position(box_top));
        if (c.type == LightType::Point && !c.light_switch) lit_top = top;
        if (c.type == LightType::Point && lit_top >= 0) {
            EXPECT_NEAR(top, lit_top, 0.05);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Freeing the targets frees the shadow maps with them.
    renderer.release_targets();
    EXPECT_FALSE(renderer.has_targets());
    ui.shutdown_gl();
    renderer.shutdown_gl();
}

namespace {

// A flat white box on a dark sky, turned so that its outline runs at odd angles.
RenderWorld3D edge_world() {
    RenderWorld3D world;
    world.environment.background_color = Color(0.1, 0.1, 0.2);
    auto flat = std::make_shared<Material3D>();
    flat->unshaded = true;
    RenderInstance3D box;
    box.mesh = std::make_shared<const MeshData>(make_box_mesh({}));
    box.material = flat;
    box.transform = Transform3D(Basis({0.3, 1, 0.2}, 0.5), {});
    world.instances.push_back(box);
    return world;
}

// Pixels neither sky nor box: the steps of an edge that was smoothed.
int blended_pixels(const Image& img) {
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color c = img.get_pixel(x, y);
            n += !pelko_test::near_color(c, Color(1, 1, 1), 0.02) &&
                 !pelko_test::near_color(c, Color(0.1, 0.1, 0.2), 0.02);
        }
    return n;
}

// Box pixels beside a sky pixel: how long the outline is.
int outline_pixels(const Image& img) {
    int n = 0;
    for (int y = 1; y < H - 1; ++y)
        for (int x = 1; x < W - 1; ++x) {
            auto box = [&](int px, int py) { return img.get_pixel(px, py).r > 0.5; };
            n += box(x, y) && !(box(x - 1, y) && box(x + 1, y) && box(x, y - 1) && box(x, y + 1));
        }
    return n;
}

}  // namespace

// Each mode draws the same box; the two smoothing ones blend its outline, neither touches
// the flat inside or the sky. (The stretch at full size is the filter.)
TEST_F(World3DScreenshot, EdgesSmoothedByEitherModeFlatAreasUntouched) {
    Renderers gl;
    ASSERT_TRUE(gl.ready());
    Renderer3D& renderer = gl.r3;
    Renderer2D& ui = gl.ui;
    const RenderWorld3D world = edge_world();
    Camera3DView cam;
    cam.viewport_size = {W, H};
    cam.transform = Transform3D::from_origin({0, 0.4, 1.8}).looking_at({0, 0, 0});
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    const Vector2 inside = cam.unproject_position({0, 0, 0.5});
    int outline = 0;
    for (AntiAliasing mode :
         {AntiAliasing::Off, AntiAliasing::EdgeFilter, AntiAliasing::Multisample}) {
        SCOPED_TRACE(antialiasing_name(mode));
        renderer.set_antialiasing(mode);
        Image px = draw_frame(window, renderer, ui, world, cam, nullptr);
        ASSERT_EQ(px.width(), W);
        EXPECT_TRUE(pelko_test::save_screenshot(
            px, std::string("world3d_edges_") + antialiasing_name(mode) + ".png"));
        EXPECT_TRUE(pelko_test::near_color(px.get_pixel(int(inside.x), int(inside.y)),
                                           Color(1, 1, 1), 0.01));
        EXPECT_TRUE(pelko_test::near_color(px.get_pixel(2, 2), Color(0.1, 0.1, 0.2), 0.01));
        const int blended = blended_pixels(px);
        if (mode == AntiAliasing::Off) {
            outline = outline_pixels(px);
            EXPECT_GT(outline, 600);
            EXPECT_LT(blended, 20);
        } else if (mode == AntiAliasing::EdgeFilter) {
            // The filter leaves the bright side of a strong edge as it is (a glint would go
            // grey otherwise) and softens the dark side.
            EXPECT_GT(blended, outline / 4) << outline;
        } else if (max_samples >= 2) {
            EXPECT_GT(blended, outline / 2) << outline;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A rasteriser with one thread gets the view at half the window's size, stretched: the box's
// flat inside and the sky stay exact, its outline is softened, and the interface over it keeps
// the window's own pixels (a one-pixel line stays one pixel, at full strength).
TEST_F(World3DScreenshot, AStretchedViewUnderASharpInterface) {
    const char* was = std::getenv("LP_NUM_THREADS");
    const std::string kept = was ? was : "";
    // Read when the renderer starts; the driver of the open window keeps its own threads.
    ::setenv("LP_NUM_THREADS", "1", 1);
    Renderers gl;
    const bool ready = gl.ready();
    if (was)
        ::setenv("LP_NUM_THREADS", kept.c_str(), 1);
    else
        ::unsetenv("LP_NUM_THREADS");
    ASSERT_TRUE(ready);
    gl.r3.set_antialiasing(AntiAliasing::Stretch);
    const RenderWorld3D world = edge_world();
    Camera3DView cam;
    cam.viewport_size = {W, H};
    cam.transform = Transform3D::from_origin({0, 0.4, 1.8}).looking_at({0, 0, 0});
    DrawList overlay;
    const Color line(0.95, 0.4, 0.1);
    overlay.add_rect(Rect2(40, 30, 200, 1), line);
    const Image px = draw_frame(window, gl.r3, gl.ui, world, cam, &overlay, true);
    ASSERT_EQ(px.width(), W);
    EXPECT_EQ(gl.r3.view_size(), Vector2(W / 2, H / 2));
    EXPECT_TRUE(pelko_test::save_screenshot(px, "world3d_edges_stretch.png"));
    const Vector2 inside = cam.unproject_position({0, 0, 0.5});
    EXPECT_TRUE(
        pelko_test::near_color(px.get_pixel(int(inside.x), int(inside.y)), Color(1, 1, 1), 0.01));
    EXPECT_TRUE(pelko_test::near_color(px.get_pixel(2, 2), Color(0.1, 0.1, 0.2), 0.01));
    EXPECT_GT(blended_pixels(px), 600);
    for (int x : {40, 140, 239}) {
        EXPECT_TRUE(pelko_test::near_color(px.get_pixel(x, 30), line, 0.01)) << x;
        EXPECT_TRUE(pelko_test::near_color(px.get_pixel(x, 29), Color(0.1, 0.1, 0.2), 0.01)) << x;
        EXPECT_TRUE(pelko_test::near_color(px.get_pixel(x, 31), Color(0.1, 0.1, 0.2), 0.01)) << x;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The point light's cube map is drawn once and kept while nothing that casts moves; the
// kept map still shades, and a move or new targets draw it again.
TEST_F(World3DScreenshot, CubeShadowDrawnAgainOnlyWhenACasterMoves) {
    Renderers gl;
    ASSERT_TRUE(gl.ready());
    Renderer3D& renderer = gl.r3;
    Renderer2D& ui = gl.ui;
    RenderWorld3D world = shadow_world({"point", LightType::Point, true, true, true});
    const Camera3DView cam = shadow_camera();
    const Vector2 behind = cam.unproject_position(SHADOW_BEHIND);
    const Vector2 beside = cam.unproject_position(SHADOW_BESIDE);

    Image first = draw_frame(window, renderer, ui, world, cam, nullptr);
    EXPECT_GT(renderer.stats().shadow_draw_calls, 0u);
    Image kept = draw_frame(window, renderer, ui, world, cam, nullptr);
    EXPECT_EQ(renderer.stats().shadow_draw_calls, 0u);
    ASSERT_EQ(kept.width(), W);
    int differ = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) differ += kept.get_pixel(x, y) != first.get_pixel(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_LT(brightness(kept, behind), brightness(kept, beside) - 0.5);

    // The box steps aside: its shade leaves the spot behind it.
    world.instances[1].transform.origin.z += 3;
    Image moved = draw_frame(window, renderer, ui, world, cam, nullptr);
    EXPECT_GT(renderer.stats().shadow_draw_calls, 0u);
    EXPECT_GT(brightness(moved, behind), brightness(moved, beside) - 0.15);

    renderer.release_targets();
    draw_frame(window, renderer, ui, world, cam, nullptr);
    EXPECT_GT(renderer.stats().shadow_draw_calls, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Once on the GPU a picture's pixels are let go unless its texture keeps them; it is still
// drawn from the GPU copy.
TEST_F(World3DScreenshot, APictureDrawnIn3DLetsGoOfItsCpuCopy) {
    Renderers gl;
    ASSERT_TRUE(gl.ready());
    Renderer3D& renderer = gl.r3;
    Renderer2D& ui = gl.ui;
    const Image red = Image::create(4, 4, Color(1, 0, 0));
    auto dropped = Texture::create(red);
    auto kept = Texture::create(red, true);
    RenderWorld3D world;
    for (const auto& [texture, x] : {std::pair{dropped, -0.8}, std::pair{kept, 0.8}}) {
        auto m = std::make_shared<Material3D>();
        m->unshaded = true;
        m->albedo_texture = texture_view(texture);
        RenderInstance3D quad;
        quad.mesh = std::make_shared<const MeshData>(make_quad_mesh({{1.2, 1.2}}));
        quad.material = m;
        quad.transform = Transform3D::from_origin({x, 0, 0});
        world.instances.push_back(quad);
    }
    Camera3DView cam;
    cam.viewport_size = {W, H};
    cam.transform = Transform3D::from_origin({0, 0, 3}).looking_at({0, 0, 0});
    draw_frame(window, renderer, ui, world, cam, nullptr);
    EXPECT_EQ(renderer.stats().texture_uploads, 2u);
    EXPECT_TRUE(dropped->pixels_for_upload().is_empty());
    EXPECT_FALSE(kept->pixels_for_upload().is_empty());
    Image px = draw_frame(window, renderer, ui, world, cam, nullptr);
    EXPECT_EQ(renderer.stats().texture_uploads, 0u);
    ASSERT_EQ(px.width(), W);
    for (double x : {-0.8, 0.8}) {
        const Vector2 p = cam.unproject_position({x, 0, 0});
        EXPECT_TRUE(pelko_test::near_color(px.get_pixel(int(p.x), int(p.y)), Color(1, 0, 0), 0.02))
            << x;
    }
}

// Over a world that moves, an interface that stands still is kept in the overlay: what it drew
// stays on screen, a panel that moves leaves nothing behind, and a new overlay is drawn whole.
TEST_F(World3DScreenshot, AStillInterfaceIsKeptOverAMovingWorld) {
    Renderer3D renderer;
    ASSERT_TRUE(renderer.init_gl());
    Renderer2D ui;
    ASSERT_TRUE(ui.init_gl());
    RenderWorld3D world;
    world.environment.background_color = Color(0.45, 0.7, 0.95);
    RenderInstance3D box;
    box.mesh = std::make_shared<const MeshData>(make_box_mesh({}));
    box.material = colour(Color(0.2, 0.3, 0.9));
    world.instances.push_back(box);
    Camera3DView cam;
    cam.viewport_size = {W, H};
    cam.transform = Transform3D::from_origin({0, 0, 6}).looking_at({0, 0, 0});

    const Color panel(0.95, 0.4, 0.1);
    const Rect2 left(20, 20, 100, 60), right(W - 140, H - 90, 100, 60);
    auto frame = [&](const Rect2& where, bool& kept) {
        renderer.render(world, cam, {W, H});
        kept = renderer.begin_overlay();
        if (kept) ui.reuse_target_frame();
        ui.begin_frame({W, H}, Color(0, 0, 0, 0));
        DrawList list;
        list.add_rect(where, panel);
        ui.add(list);
        ui.end_frame();
        std::vector<ClipRect> drawn;
        for (const DrawCall& call : ui.draw_calls()) drawn.push_back(call.bounds);
        renderer.end_overlay(overlay_areas(drawn));
        renderer.present();
        Image px = ui.capture_frame();
        window.swap();
        return px;
    };
    auto is_panel = [&](const Image& px, const Rect2& r) {
        const Color c = px.get_pixel(int(r.position.x + r.size.x / 2), int(r.position.y + 10));
        return pelko_test::near_color(c, panel, 0.04);
    };
    const Vector2 centre(W / 2.0, H / 2.0);
    bool kept = true;
    Image first = frame(left, kept);
    EXPECT_FALSE(kept);
    EXPECT_TRUE(is_panel(first, left));
    const Color box_colour = first.get_pixel(int(centre.x), int(centre.y));

    // The box goes; the panel, unchanged, is not drawn again but stays.
    world.instances[0].transform.origin = {0, 10, 0};
    Image second = frame(left, kept);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(ui.damage().is_empty());
    EXPECT_TRUE(is_panel(second, left));
    EXPECT_FALSE(
        pelko_test::near_color(second.get_pixel(int(centre.x), int(centre.y)), box_colour, 0.04));

    // The panel moves: only the two places change, and the old one shows the world again.
    Image third = frame(right, kept);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(is_panel(third, left));
    EXPECT_TRUE(is_panel(third, right));
    EXPECT_TRUE(
        pelko_test::near_color(third.get_pixel(30, 30), world.environment.background_color, 0.04));

    // Targets made again (a 2D screen came between): the overlay is new and drawn whole.
    renderer.release_targets();
    Image fourth = frame(right, kept);
    EXPECT_FALSE(kept);
    EXPECT_TRUE(is_panel(fourth, right));
    EXPECT_FALSE(is_panel(fourth, left));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ui.shutdown_gl();
    renderer.shutdown_gl();
}
