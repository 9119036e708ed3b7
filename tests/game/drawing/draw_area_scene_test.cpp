// The canvas control in its small test scene on a packaged template, fed engine input through
// the viewport: mouse and finger drags, a pinch and fill taps, then undo. With a display, the
// same scene is drawn in a real window and written under <build>/screenshots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/image/image_codec.h"
#include "engine/input/input_event.h"
#include "engine/io/posix_file_system.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/node_types.h"
#include "game/core/pelko_texture_cache.h"
#include "game/drawing/coloring_region_cache.h"
#include "game/drawing/draw_area.h"
#include "game/drawing/flood_fill_tool.h"
#include "support/temp_folder.h"
#include "support/window_sizes.h"

namespace coloring_test {
namespace {

using engine::Color;
using engine::Image;
using engine::Vector2;
using pelko::DrawArea;

// The path is relative to the resource folder. The same string is expected back from
// drawing_changed, so the canvas must report the path exactly as it was given.
constexpr const char* TEMPLATE = "assets/coloriages/vache.png";
constexpr const char* SCENE = "scenes/drawing/DrawAreaTest";
const Color PEN(0.9, 0.2, 0.2);
const Color FILL_A(0.2, 0.55, 0.95);
const Color FILL_B(0.98, 0.8, 0.2);

// Looks under the same root that SceneRig gives its file system, so a build without content stops
// a test with a clear message before a scene is loaded.
bool template_built() {
    return std::filesystem::exists(std::string(PELKO_RES_BUILD_DIR) + "/" + TEMPLATE);
}

/// The test scene in a tree and a viewport over the built resource folder; a window when asked.
class SceneRig {
  public:
    // The order matters. The member initialisers have already installed the file system, so the
    // caches are emptied and the node types registered before the scene file is read. Emptying
    // them keeps results of an earlier test out of this one. The two frames at the end give the
    // new scene a step and a layout before a test asks for area().
    explicit SceneRig(Vector2 size, bool window = false) {
        engine::ResourceLoader::clear_exists_cache();
        engine::SceneLoader::clear_cache();
        pelko::ColoringRegionCache::reset_loaded_cache();
        pelko::register_pelko_node_types(engine::NodeRegistry::global());
        if (window) {
            engine::WindowSettings ws;
            ws.width = int(size.x);
            ws.height = int(size.y);
            ws.resizable = false;
            // With high DPI off, one unit of the canvas is one pixel of the captured image. The
            // tests depend on that when they index a capture with the result of on_screen().
            ws.high_dpi = false;
            // GL is only initialised once the window has opened. The flag is true only if both
            // succeed, and the destructor uses it to decide whether there is GL to shut down.
            window_ok_ = window_.open(ws) && renderer_.init_gl();
        }
        viewport_ = std::make_unique<engine::Viewport>(tree_, size);
        tree_.change_scene_to_file(SCENE);
        frames(2);
    }
    // The body runs before the members are destroyed, so the tree, renderer and window all still
    // exist here. The caches are emptied last, after the scene has left the tree.
    ~SceneRig() {
        if (engine::Node* scene = tree_.get_current_scene()) tree_.get_root()->remove_child(scene);
        if (window_ok_) renderer_.shutdown_gl();
        pelko::PelkoTextureCache::clear();
        pelko::ColoringRegionCache::reset_loaded_cache();
    }
    bool window_ok() const { return window_ok_; }
    // Gives null when no scene is loaded, when no node has that name or when the node is of
    // another type. Tests assert on it once before they use the pointer.
    DrawArea* area() {
        engine::Node* scene = tree_.get_current_scene();
        return scene ? dynamic_cast<DrawArea*>(scene->find_child("DrawArea")) : nullptr;
    }
    // Simulated time advances by exactly 1/60 s per frame, whatever the real speed, so 12 frames
    // are 0.2 s. The layout is updated after each step, so positions read afterwards belong to the
    // state just reached.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            tree_.step(1.0 / 60.0);
            viewport_->update_layout();
        }
    }
    // The button mask describes the state after the event: left held on a press, nothing held on a
    // release.
    void mouse(Vector2 p, bool pressed) {
        engine::InputEventMouseButton e;
        e.pos = e.global_pos = p;
        e.button = engine::MouseButton::Left;
        e.pressed = pressed;
        e.button_mask = pressed ? uint32_t(engine::MouseMaskLeft) : 0u;
        viewport_->push_input(e);
    }
    // The left button is reported as held, so this belongs between a press and a release from
    // mouse().
    void motion(Vector2 p) {
        engine::InputEventMouseMotion e;
        e.pos = e.global_pos = p;
        e.button_mask = engine::MouseMaskLeft;
        viewport_->push_input(e);
    }
    // The finger index ties a press to its later drag() calls and its release. Two indices down at
    // once make a pinch.
    void touch(int finger, Vector2 p, bool pressed) {
        engine::InputEventScreenTouch e;
        e.index = finger;
        e.pos = e.global_pos = p;
        e.pressed = pressed;
        viewport_->push_input(e);
    }
    void drag(int finger, Vector2 p) {
        engine::InputEventScreenDrag e;
        e.index = finger;
        e.pos = e.global_pos = p;
        viewport_->push_input(e);
    }
    // Needs at least one point, since front() and back() are read unchecked. A frame runs after
    // each move but not after the press or the release, so the state checked next is what the
    // release itself left behind.
    void mouse_drag(const std::vector<Vector2>& points) {
        mouse(points.front(), true);
        for (size_t i = 1; i < points.size(); ++i) {
            motion(points[i]);
            frames(1);
        }
        mouse(points.back(), false);
    }
    void tap(Vector2 p) {
        mouse(p, true);
        mouse(p, false);
    }
    /// Frames until the canvas needs none (at most two seconds).
    void settle() {
        // The limit is 120 frames of 1/60 s. Reaching it raises no failure, so a test that needs
        // the work to be finished checks is_paint_spreading() or fill_job_active() afterwards.
        for (int i = 0; i < 120 && area()->model().needs_frames(); ++i) frames(1);
        frames(1);
    }
    Image capture(const std::string& name) {
        // The frame is read back before the swap, because the contents of the back buffer are
        // undefined once it has been swapped. No tree step runs here, so the picture shows the
        // state that the test has just asserted.
        pelko::draw_viewport_frame(*viewport_, renderer_, window_.get_drawable_size());
        Image img = renderer_.capture_frame();
        window_.swap();
        const std::filesystem::path dir = std::filesystem::path(PELKO_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        engine::save_png(img, (dir / name).string());
        return img;
    }

  private:
    // Declaration order is part of the design. The file system takes its user folder from folder_,
    // and the viewport is built on tree_. Destruction runs in reverse: viewport, tree, renderer,
    // window, then the installed file system, with the temporary folder last.
    pelko_test::TempFolder folder_;
    engine::PosixFileSystem fs_{engine::FileRoots{PELKO_RES_BUILD_DIR, folder_.root() + "/user"}};
    engine::ScopedFileSystem scoped_{fs_};
    engine::Window window_;
    engine::Renderer2D renderer_;
    bool window_ok_ = false;
    engine::SceneTree tree_;
    std::unique_ptr<engine::Viewport> viewport_;
};

/// The canvas point over an image point of the canvas's page.
Vector2 on_screen(const DrawArea& area, Vector2 image_point) {
    // The width alone gives the scale for both axes, so the page must be drawn without distortion.
    // If a 768 px wide image is shown 384 wide, the scale is 0.5 and image point (100, 40) lies
    // (50, 20) from the rectangle's corner. The rectangle is read at each call, so a point
    // computed before a zoom is stale after it. A page must be loaded.
    const engine::Rect2 r = area.model().picture_rect();
    return r.position + image_point * (r.size.x / area.model().page()->image.width());
}

/// Centre of a blank patch of the template (no ink within `radius`), scanning from `from`.
Vector2 blank_patch(const Image& art, Vector2 from, int radius) {
    // Candidates are taken in reading order, 3 px apart, and each row starts again at from.x, so
    // nothing left of it is considered. The loop limits keep the square inside the right and
    // bottom edges.
    for (int y = int(from.y); y < art.height() - radius; y += 3)
        for (int x = int(from.x); x < art.width() - radius; x += 3) {
            // Covers the left and top edges, which the loop limits do not. From (2, 2) with radius
            // 3, row 2 fails here, and so does x = 2 in row 5. The first candidate that can pass
            // is pixel (5, 5), returned as (5.5, 5.5).
            bool clear = x >= radius && y >= radius;
            for (int dy = -radius; clear && dy <= radius; ++dy)
                for (int dx = -radius; clear && dx <= radius; ++dx)
                    clear = art.get_pixel_rgba32(x + dx, y + dy) % 256 <= 20;
            // The half pixel aims at the pixel's centre. layer_at() truncates it away and so reads
            // the same pixel.
            if (clear) return Vector2(x + 0.5, y + 0.5);
        }
    // A negative x means that nothing was found, which is why callers check x before they tap or
    // draw there.
    return Vector2(-1, -1);
}

/// The layer word (red in the high byte) of a pen or fill colour.
uint32_t word(const Color& c) {
    // The alpha is fixed at 0.92, whatever the colour's own alpha. FILL_A gives 51, 140, 242 and
    // 235, which is 0x338CF2EB. Using the fill tool's own conversion keeps the rounding the same
    // as in the layer.
    auto b = [](double v) { return uint32_t(pelko::FloodFillTool::color_channel_to_byte(v)); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(0.92);
}

uint32_t layer_at(const DrawArea& area, Vector2 image_point) {
    return area.model().color_image().get_pixel_rgba32(int(image_point.x), int(image_point.y));
}

TEST(DrawAreaScene, ColoringPagesFromTheSceneFeedTheRandomLoad) {
    ASSERT_TRUE(template_built()) << "content not built";
    SceneRig rig({1280, 720});
    DrawArea* area = rig.area();
    ASSERT_NE(area, nullptr);
    engine::LogCapture log;
    // Of the three entries only the first is kept: the second names no existing file and the third
    // is blank.
    EXPECT_TRUE(area->set_value(
        "coloring_pages",
        engine::Variant(engine::Array{TEMPLATE, "assets/coloriages/absente.png", "  "})));
    ASSERT_EQ(area->coloring_pages.size(), 1u);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning,
                             "DrawArea: image de coloriage introuvable: "
                             "assets/coloriages/absente.png"));
    // A value of the wrong kind is refused and the pages stay.
    log.clear();
    // The call returns true even though the value is refused, so the warning and the unchanged
    // list are what show the refusal. Clearing the log first makes the count belong to this call
    // alone.
    EXPECT_TRUE(area->set_value("coloring_pages", engine::Variant("vache")));
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u);
    ASSERT_EQ(area->coloring_pages.size(), 1u);
    // One page is left in the list, so the random choice has a single possible outcome.
    area->load_random_coloring_page();
    ASSERT_NE(area->model().page(), nullptr);
    EXPECT_FALSE(area->model().page()->image.is_empty());
    EXPECT_FALSE(log.contains("aucune image de coloriage"));
}

TEST(DrawAreaScene, DragsPinchAndFillsOnAPackagedTemplateThenUndo) {
    ASSERT_TRUE(template_built()) << "content not built";
    SceneRig rig({1280, 720});
    DrawArea* area = rig.area();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->get_size(), Vector2(1280, 720));
    // The scene's values go through the canvas's field table.
    EXPECT_FALSE(area->model().settings().auto_random_page_on_ready);
    EXPECT_EQ(area->model().page(), nullptr);
    {
        engine::LogCapture log;
        EXPECT_TRUE(area->set_value("max_zoom", engine::Variant("beaucoup")));
        EXPECT_TRUE(area->set_value("mouse_wheel_zoom_step", engine::Variant(0.25)));
        EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u);
        EXPECT_DOUBLE_EQ(area->model().settings().max_zoom, 4.0);
        EXPECT_DOUBLE_EQ(area->model().settings().mouse_wheel_zoom_step, 0.25);
    }
    int changes = 0;
    // Counts finished actions: two strokes, two fills and four undos bring it to 8. Loading a page
    // must not emit, or the count after the first stroke would not be 1.
    area->drawing_changed.connect([&](const std::string& path) {
        ++changes;
        EXPECT_EQ(path, TEMPLATE);
    });
    area->set_brush_width(12);
    area->set_pen_color(PEN);
    area->set_tool("pen");
    ASSERT_TRUE(area->load_coloring_page_from_path(TEMPLATE));
    const Image& art = area->model().page()->image;
    ASSERT_EQ(std::max(art.width(), art.height()), 768);

    // A mouse drag and a finger drag, each one stroke.
    const Vector2 a = blank_patch(art, {20, 20}, 10);
    ASSERT_GE(a.x, 0);
    rig.mouse_drag({on_screen(*area, a), on_screen(*area, a + Vector2(40, 0)),
                    on_screen(*area, a + Vector2(40, 30))});
    EXPECT_EQ(layer_at(*area, a), word(PEN));
    // This point lies midway between two input points 40 px apart, so it is only painted if the
    // stroke joins them.
    EXPECT_EQ(layer_at(*area, a + Vector2(20, 0)), word(PEN));
    EXPECT_EQ(changes, 1);
    // The search starts 60 px below the first stroke's start. That stroke goes down by 30 px, so
    // the two do not meet.
    const Vector2 b = blank_patch(art, {20, a.y + 60}, 10);
    ASSERT_GE(b.x, 0);
    rig.touch(0, on_screen(*area, b), true);
    rig.drag(0, on_screen(*area, b + Vector2(0, 30)));
    rig.touch(0, on_screen(*area, b + Vector2(0, 30)), false);
    EXPECT_EQ(layer_at(*area, b + Vector2(0, 15)), word(PEN));
    EXPECT_EQ(changes, 2);

    // A pinch with the fill tool in hand zooms at its midpoint and changes nothing else.
    area->set_tool("fill");
    // A copy, not a reference, as the layer is painted again before the comparison that follows
    // the two undone fills.
    const std::vector<uint8_t> before_pinch = area->model().color_image().data();
    const size_t steps = area->model().undo_steps();
    // The fingers start 80 px apart and end 160 px apart, hence the zoom of 2, which is below the
    // maximum of 4. Their midpoint is (640, 360) both before and after. The first finger lands
    // alone with the fill tool chosen, yet it must not leave a fill behind.
    rig.touch(0, {600, 360}, true);
    rig.touch(1, {680, 360}, true);
    rig.drag(0, {560, 360});
    rig.drag(1, {720, 360});
    rig.touch(1, {720, 360}, false);
    rig.touch(0, {560, 360}, false);
    EXPECT_NEAR(area->model().zoom(), 2.0, 1e-9);
    EXPECT_EQ(area->model().undo_steps(), steps);
    EXPECT_EQ(changes, 2);
    area->recenter_view();

    // Two fills on blank patches, one by mouse and one by finger (64 px above it).
    area->set_tool("fill");
    area->set_pen_color(FILL_A);
    const Vector2 c = blank_patch(art, {300, 300}, 6);
    ASSERT_GE(c.x, 0);
    rig.tap(on_screen(*area, c));
    // The tap writes the colour into the layer at once, and only the reveal on screen takes time.
    // That is why the layer is checked before settle().
    EXPECT_TRUE(area->is_paint_spreading());
    EXPECT_EQ(layer_at(*area, c), word(FILL_A));
    rig.settle();
    EXPECT_FALSE(area->is_paint_spreading());
    area->set_pen_color(FILL_B);
    const Vector2 d = blank_patch(art, {20, 600}, 6);
    ASSERT_GE(d.x, 0);
    // The offset is added after the conversion, so it is 64 canvas units whatever the page's
    // scale.
    const Vector2 finger = on_screen(*area, d) + Vector2(0, 64);
    rig.touch(0, finger, true);
    rig.touch(0, finger, false);
    EXPECT_EQ(layer_at(*area, d), word(FILL_B));
    rig.settle();
    EXPECT_EQ(changes, 4);

    // Undo takes back exactly the two fills and then the two strokes.
    EXPECT_TRUE(area->undo_last_action());
    // Holds only if d lies outside the region filled from c. Otherwise the first fill would still
    // show here.
    EXPECT_EQ(layer_at(*area, d), 0u);
    EXPECT_EQ(layer_at(*area, c), word(FILL_A));
    EXPECT_TRUE(area->undo_last_action());
    // Compares the whole layer byte for byte with the copy, which also proves that the pinch
    // painted nothing.
    EXPECT_EQ(area->model().color_image().data(), before_pinch);
    EXPECT_TRUE(area->undo_last_action());
    EXPECT_TRUE(area->undo_last_action());
    // With the history empty the call returns false and emits no change, so the total stays at 4 +
    // 4 = 8.
    EXPECT_FALSE(area->undo_last_action());
    EXPECT_FALSE(area->has_player_drawing());
    EXPECT_EQ(changes, 8);
}

// A skip or a fatal failure in SetUp keeps the test body from running, so no window is opened
// without a display or without content. An empty DISPLAY counts as none.
struct DrawAreaScreenshot : ::testing::Test {
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no display";
        ASSERT_TRUE(template_built()) << "content not built";
    }
};

// Compares red, green and blue separately and ignores alpha. The default tolerance of 0.05 is
// about 13 steps out of 255.
bool near(const Color& a, const Color& b, double tol = 0.05) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol &&
           std::fabs(a.b - b.b) <= tol;
}

std::string describe(const Color& c) {
    return std::to_string(c.r8()) + "," + std::to_string(c.g8()) + "," + std::to_string(c.b8());
}

/// Two strokes and two fills, as a child would start a page.
void colour_a_little(SceneRig& rig, DrawArea& area) {
    area.set_brush_width(12);
    area.set_pen_color(Color(0.85, 0.25, 0.3));
    area.set_tool("pen");
    // ASSERT_TRUE returns from the function it stands in, which is why this helper returns void.
    ASSERT_TRUE(area.load_coloring_page_from_path(TEMPLATE));
    const Image& art = area.model().page()->image;
    const Vector2 a = blank_patch(art, {30, 30}, 12);
    rig.mouse_drag({on_screen(area, a), on_screen(area, a + Vector2(60, 10)),
                    on_screen(area, a + Vector2(90, 50))});
    area.set_pen_color(Color(0.3, 0.65, 0.3));
    const Vector2 b = blank_patch(art, {30, 600}, 12);
    rig.mouse_drag({on_screen(area, b), on_screen(area, b + Vector2(80, -20)),
                    on_screen(area, b + Vector2(140, 0))});
    area.set_tool("fill");
    area.set_pen_color(Color(0.55, 0.8, 0.98));
    rig.tap(on_screen(area, blank_patch(art, {2, 2}, 3)));
    // The first reveal has ended before the second fill starts, so the two do not overlap.
    rig.settle();
    area.set_pen_color(Color(0.98, 0.75, 0.35));
    rig.tap(on_screen(area, blank_patch(art, {330, 330}, 8)));
    rig.settle();
}

TEST_F(DrawAreaScreenshot, StrokesAndTwoFillsAtBothShapes) {
    for (const Vector2 size :
         pelko_test::sizes_for_this_run({Vector2(1280, 720), Vector2(800, 1280)})) {
        const std::string tag = std::to_string(int(size.x)) + "x" + std::to_string(int(size.y));
        SCOPED_TRACE(tag);
        SceneRig rig(size, true);
        ASSERT_TRUE(rig.window_ok());
        DrawArea* area = rig.area();
        ASSERT_NE(area, nullptr);
        colour_a_little(rig, *area);
        rig.frames(2);
        const Image img = rig.capture("draw_area_" + tag + ".png");
        ASSERT_EQ(img.width(), int(size.x));
        // The paper beside the picture, and a filled pixel of the second fill on screen.
        const engine::Rect2 r = area->model().picture_rect();
        const Color paper = img.get_pixel(8, 8);
        EXPECT_TRUE(near(paper, Color(1.0, 0.98, 0.92))) << describe(paper);
        // Repeats the search of colour_a_little() with the same start and radius. The strokes and
        // fills go to a separate layer and leave the page image alone, so it finds the same point
        // again.
        const Vector2 filled =
            on_screen(*area, blank_patch(area->model().page()->image, {330, 330}, 8));
        const Color fill = img.get_pixel(int(filled.x), int(filled.y));
        // The wider tolerance leaves room for the fill's alpha of 0.92. Over white, a blue of 0.35
        // would show as 0.35 * 0.92 + 0.08 = 0.402, already 0.052 away.
        EXPECT_TRUE(near(fill, Color(0.98, 0.75, 0.35), 0.08)) << describe(fill);
        EXPECT_TRUE(r.has_point(filled));
    }
}

TEST_F(DrawAreaScreenshot, AFrameMidReveal) {
    SceneRig rig({1280, 720}, true);
    ASSERT_TRUE(rig.window_ok());
    DrawArea* area = rig.area();
    ASSERT_NE(area, nullptr);
    area->set_pen_color(Color(0.95, 0.45, 0.6));
    area->set_tool("fill");
    ASSERT_TRUE(area->load_coloring_page_from_path(TEMPLATE));
    const Image& art = area->model().page()->image;
    const Vector2 origin = blank_patch(art, {2, 2}, 3);
    rig.tap(on_screen(*area, origin));
    rig.frames(12);  // 0.2 s of 0.6
    ASSERT_TRUE(area->is_paint_spreading());
    ASSERT_NE(area->reveal_overlay(), nullptr);
    EXPECT_TRUE(area->reveal_overlay()->is_visible());
    const Image img = rig.capture("draw_area_reveal_1280x720.png");
    // Painted near the tap, not yet at the far side of the background.
    const Vector2 near_tap = on_screen(*area, origin + Vector2(4, 4));
    const Color inside = img.get_pixel(int(near_tap.x), int(near_tap.y));
    EXPECT_TRUE(near(inside, Color(0.95, 0.45, 0.6), 0.1)) << describe(inside);
    const engine::Rect2 r = area->model().picture_rect();
    // The corner opposite the tap, moved 6 px inwards to stay on the picture. The reveal gets
    // there late, so a third of the way through it must still lack the fill colour.
    const Color far = img.get_pixel(int(r.end().x - 6), int(r.end().y - 6));
    EXPECT_FALSE(near(far, Color(0.95, 0.45, 0.6), 0.1)) << describe(far);
    rig.settle();
    EXPECT_FALSE(area->reveal_overlay()->is_visible());
}

TEST_F(DrawAreaScreenshot, ASlicedFillWithItsProgressPanel) {
    SceneRig rig({1280, 720}, true);
    ASSERT_TRUE(rig.window_ok());
    DrawArea* area = rig.area();
    ASSERT_NE(area, nullptr);
    area->set_tool("fill");
    area->set_pen_color(Color(0.55, 0.8, 0.98));
    ASSERT_TRUE(area->load_coloring_page_from_path(TEMPLATE));
    const Image& art = area->model().page()->image;
    const Vector2 corner = blank_patch(art, {2, 2}, 3);
    rig.tap(on_screen(*area, corner));
    rig.settle();
    // A pen mark makes the background a region whose colour must be tested pixel by pixel.
    area->set_tool("pen");
    area->set_pen_color(Color(0.85, 0.25, 0.3));
    rig.mouse_drag(
        {on_screen(*area, corner + Vector2(10, 10)), on_screen(*area, corner + Vector2(40, 12))});
    area->set_tool("fill");
    area->set_pen_color(Color(0.6, 0.9, 0.55));
    rig.tap(on_screen(*area, corner));
    // The job outlives both the tap and one more frame, so the work is spread over several frames.
    // Both checks are needed for the capture to show a fill in progress.
    ASSERT_TRUE(area->model().fill_job_active());
    rig.frames(1);
    ASSERT_TRUE(area->model().fill_job_active());
    const Image img = rig.capture("draw_area_sliced_fill_1280x720.png");
    // The panel's teal bar at the left of its track, the layer still as before the fill.
    const Color bar = img.get_pixel(640 - 130 + 16, 720 - 52 + 17);
    EXPECT_TRUE(near(bar, Color(0.18, 0.6, 0.72), 0.08)) << describe(bar);
    // Two pixels from the tap and clear of the pen mark, which starts at +10. It must still show
    // the first fill, as the new colour only reaches the layer when the job is done.
    const Vector2 c = on_screen(*area, corner + Vector2(2, 2));
    const Color still = img.get_pixel(int(c.x), int(c.y));
    EXPECT_TRUE(near(still, Color(0.55, 0.8, 0.98), 0.08)) << describe(still);
    rig.settle();
    EXPECT_FALSE(area->model().fill_job_active());
    EXPECT_EQ(area->model().color_image().get_pixel_rgba32(int(corner.x), int(corner.y)),
              word(Color(0.6, 0.9, 0.55)));
}

}  // namespace
}  // namespace coloring_test
