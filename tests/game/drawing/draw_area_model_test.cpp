// The colouring canvas without a window: working sizes, pen, undo, view, fingers, the four
// ways of the region fill, the sliced fill, the reveal, the page cache and pictures in and out.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "game/drawing/coloring_region_cache.h"
#include "game/drawing/flood_fill_tool.h"
#include "support/temp_folder.h"
#include "tests/game/drawing/draw_area_fixture.h"

namespace coloring_test {
namespace {

using pelko::DrawAreaModel;
using pelko::DrawAreaModelProbe;

// The alpha of 1 in these colours is not what ends up in the layer: pen and fill store 0.92, which
// is 235 as a byte (0.92 * 255 + 0.5 = 235.1). Compare layer pixels with bytes_of(RED), which
// applies that alpha, and not with 255.
const Color RED(1, 0, 0);
const Color BLUE(0, 0, 1);
const Color GREEN(0, 0.8, 0);

/// 100 x 100 with a full-width line at rows 48..51: a top and a bottom region.
Image two_halves() {
    // The page must stay 100 x 100: on a 100 x 100 canvas one canvas unit is then one image pixel,
    // and many positions and distances below rely on it. The ink covers rows 48..51, the boundary
    // mask takes 47..52, so the two regions are rows 0..46 and 53..99.
    Image img = blank_page(100, 100);
    ink(img, Rect2i(0, 48, 100, 4));
    return img;
}

// The longest side is brought down to 768 and the other side follows in proportion: 1536 x 1024 is
// halved and 2304 x 768 is divided by three. A page that already fits, such as 500 x 400, keeps
// its size. The colour layer must match the page image, since both are addressed by the same pixel
// coordinates.
TEST(DrawAreaModel, WorkingSizeOfTemplates) {
    struct Case {
        int w, h, out_w, out_h;
    } cases[] = {{1536, 1024, 768, 512}, {2304, 768, 768, 256}, {500, 400, 500, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Canvas canvas({800, 600});
        ASSERT_TRUE(canvas.load(blank_page(c.w, c.h)));
        EXPECT_EQ(canvas.m.page()->image.width(), c.out_w);
        EXPECT_EQ(canvas.m.page()->image.height(), c.out_h);
        EXPECT_EQ(canvas.m.color_image().width(), c.out_w);
        EXPECT_EQ(canvas.m.color_image().height(), c.out_h);
    }
}

TEST(DrawAreaModel, LoadFailuresLeaveThePageAndSayWhy) {
    pelko_test::ScopedTempFiles files;
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    // The address of the current page is kept, so the later comparisons catch a replaced page even
    // when the new one would look the same.
    const pelko::ColoringPageData* page = canvas.m.page();
    struct Case {
        const char* path;
        const char* line;
    } cases[] = {
        {"  ", "DrawArea: chemin de coloriage vide."},
        {"user://absent.png", "DrawArea: image de coloriage introuvable: user://absent.png"}};
    // A path made only of blanks is reported as empty, not as a file that was not found. Each pass
    // has its own capture, so a line logged by one case cannot satisfy the next.
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(canvas.m.load_coloring_page_from_path(c.path));
        EXPECT_TRUE(log.contains(c.line)) << c.path;
        EXPECT_EQ(canvas.m.page(), page);
    }
    engine::LogCapture log;
    EXPECT_FALSE(canvas.m.load_coloring_texture(nullptr));
    EXPECT_TRUE(log.contains("DrawArea: texture de coloriage vide."));
    // The result is not looked at here; an empty list of pages must be visible through its log
    // line and through the unchanged page.
    canvas.m.load_random_coloring_page({});
    EXPECT_TRUE(log.contains("DrawArea: aucune image de coloriage assignee dans l'inspecteur."));
    EXPECT_EQ(canvas.m.page(), page);
}

TEST(DrawAreaModel, PenWidthColourAndZoomedRadius) {
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    struct Width {
        double in, out;
    } widths[] = {{2, 4}, {40, 28}, {12, 12}};
    // Widths are clamped to 4..28: 2 is raised to 4, 40 is lowered to 28, and 12 passes through.
    for (const Width& w : widths) {
        canvas.m.set_brush_width(w.in);
        EXPECT_DOUBLE_EQ(canvas.m.settings().pen_width, w.out);
    }
    // The alpha of 0.3 must be ignored: the disc below is stored with 235, the same as for an
    // opaque colour.
    canvas.m.set_pen_color(Color(1, 0, 0, 0.3));
    // A stroke with a single point is a press and a release without motion, which leaves one disc.
    canvas.stroke({{20, 20}});
    EXPECT_EQ(canvas.px(20, 20), (Rgba{255, 0, 0, 235}));
    // Crossing the same place again never darkens.
    canvas.stroke({{20, 20}});
    EXPECT_EQ(canvas.px(20, 20), (Rgba{255, 0, 0, 235}));

    canvas.m.set_brush_width(12);
    // The radius is half the width measured on the canvas, so in image pixels it shrinks as the
    // zoom grows: 12 / 2 = 6 at zoom 1, and 6 / 4 = 1.5 at zoom 4. At width 4 the same sum gives
    // 0.5, and the lower bound of 1 takes over.
    EXPECT_DOUBLE_EQ(canvas.m.pen_radius(), 6.0);
    canvas.m.settings().mouse_wheel_zoom_step = 3.0;
    // Button 4 is the wheel turned up and button 5 the wheel turned down. With a step of 3 a
    // single notch goes from zoom 1 to zoom 4.
    canvas.m.mouse_button({50, 50}, 4, true);
    ASSERT_DOUBLE_EQ(canvas.m.zoom(), 4.0);
    EXPECT_DOUBLE_EQ(canvas.m.pen_radius(), 1.5);
    canvas.m.set_brush_width(4);
    EXPECT_DOUBLE_EQ(canvas.m.pen_radius(), 1.0);  // never below one image pixel
}

TEST(DrawAreaModel, ShortMovesDrawNothingUntilEightPixels) {
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.m.set_brush_width(4);  // radius 2
    canvas.m.mouse_button(canvas.at(20, 20), 1, true);
    // This motion is 4 px from the first disc and the next is 7 px. The distance is measured from
    // the last point drawn, not from the last event, otherwise a slow hand sending many small
    // moves would never draw.
    canvas.m.mouse_motion(canvas.at(24, 20));
    canvas.m.mouse_motion(canvas.at(27, 20));  // 7 px from the first disc: ignored
    EXPECT_EQ(canvas.px(25, 20).a, 0);
    EXPECT_EQ(canvas.px(27, 20).a, 0);
    canvas.m.mouse_motion(canvas.at(28, 20));  // 8 px: a straight line from the first point
    for (int x = 20; x <= 28; ++x) EXPECT_EQ(canvas.px(x, 20).a, 235) << x;
    // Row 23 is three rows below the stroke and the radius is 2, so the line has to stay on row 20
    // at its usual thickness.
    EXPECT_EQ(canvas.px(24, 23).a, 0);
    canvas.m.mouse_button(canvas.at(28, 20), 1, false);
    // The whole gesture counts as one change, however many motions it had.
    EXPECT_EQ(canvas.changes, 1);
}

TEST(DrawAreaModel, UndoKeepsEightStrokesAndUndoesAClear) {
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    // Nine separate discs at x = 5, 15, ... 85, each an action of its own. The stack holds eight
    // snapshots, so the ninth stroke pushes out the oldest, the one taken before the disc at x =
    // 5.
    for (int i = 0; i < 9; ++i) canvas.stroke({{5.0 + i * 10, 10}});
    EXPECT_EQ(canvas.changes, 9);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(canvas.m.undo_last_action());
    EXPECT_FALSE(canvas.m.undo_last_action());
    EXPECT_EQ(canvas.px(5, 10).a, 235);  // the first stroke stays
    // The eighth undo removes the second disc, at x = 15, and brings back the layer as it was
    // right after the first.
    EXPECT_EQ(canvas.px(15, 10).a, 0);

    Canvas blank({100, 100});
    ASSERT_TRUE(blank.load(two_halves()));
    // Clearing a layer that is already empty is still an action: it takes a snapshot and reports a
    // change, and its undo reports another.
    blank.m.clear_drawing();
    EXPECT_EQ(blank.changes, 1);
    EXPECT_TRUE(blank.m.undo_last_action());
    EXPECT_EQ(blank.changes, 2);
    EXPECT_FALSE(blank.m.undo_last_action());
}

// A press that draws nothing must not take away the snapshot of the stroke before it.
TEST(DrawAreaModel, ActionsThatChangeNothingLeaveTheUndoStackAlone) {
    Canvas canvas({200, 100});  // the picture spans x 50..150; paper on both sides
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.stroke({{10, 10}, {30, 10}});
    // A copy of the bytes, compared again after two undos further down; a single pixel left behind
    // by the fill or the pinch would make it differ.
    const std::vector<uint8_t> after_stroke = canvas.layer();
    ASSERT_EQ(canvas.m.undo_steps(), 1u);

    canvas.mouse_tap({20, 50});  // on the paper beside the picture
    canvas.m.touch(0, {20, 50}, true);
    canvas.m.touch(0, {20, 50}, false);
    EXPECT_EQ(canvas.m.undo_steps(), 1u);

    canvas.m.set_tool("fill");
    canvas.tap(50, 80);
    // The refusals below mean something only while the reveal is running, so this is asserted
    // before the pen is used and no frame is stepped in between.
    ASSERT_TRUE(canvas.m.is_paint_spreading());
    ASSERT_EQ(canvas.m.undo_steps(), 2u);
    canvas.m.set_tool("pen");
    canvas.stroke({{60, 20}, {80, 20}});  // refused during the reveal
    canvas.m.touch(0, canvas.at(60, 20), true);
    canvas.m.touch(0, canvas.at(60, 20), false);
    EXPECT_EQ(canvas.m.undo_steps(), 2u);
    // The reveal has to finish first, or the finger strokes that follow would be refused as well.
    canvas.settle();

    // Finger 0 draws its disc on touching down, before finger 1 turns the gesture into a pinch.
    // That disc is the third action; the pinch itself adds none.
    canvas.m.touch(0, canvas.at(40, 20), true);
    canvas.m.touch(1, canvas.at(60, 20), true);
    canvas.m.drag(1, canvas.at(70, 20));
    canvas.m.touch(1, canvas.at(70, 20), false);
    canvas.m.touch(0, canvas.at(40, 20), false);
    // The first finger laid a disc before the pinch: that stroke is an action of its own.
    EXPECT_EQ(canvas.m.undo_steps(), 3u);
    const int changes = canvas.changes;
    EXPECT_TRUE(canvas.m.undo_last_action());
    EXPECT_TRUE(canvas.m.undo_last_action());  // the fill, and only the fill
    EXPECT_EQ(canvas.layer(), after_stroke);
    // Each undo that restores a snapshot reports one change, so two undos add two.
    EXPECT_EQ(canvas.changes, changes + 2);
    EXPECT_TRUE(canvas.m.undo_last_action());
    EXPECT_FALSE(canvas.m.has_player_drawing());
}

TEST(DrawAreaModel, ZoomKeepsThePointUnderThePointerAndStaysInRange) {
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.m.settings().mouse_wheel_zoom_step = 1.0;
    Vector2 before, after;
    // With step 1 the notch doubles the zoom. Image point (40, 60) stays under the pointer if the
    // picture's corner moves to 40 - 2 * 40 = -40 and 60 - 2 * 60 = -60. The picture then spans x
    // -40..160 and y -60..140, which still covers the canvas, so no pan limit interferes.
    ASSERT_TRUE(canvas.m.image_point_at({40, 60}, before));
    canvas.m.mouse_button({40, 60}, 4, true);
    ASSERT_DOUBLE_EQ(canvas.m.zoom(), 2.0);
    ASSERT_TRUE(canvas.m.image_point_at({40, 60}, after));
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // Ten more notches would go far past the maximum; the zoom stops at 4.
    for (int i = 0; i < 10; ++i) canvas.m.mouse_button({40, 60}, 4, true);
    EXPECT_DOUBLE_EQ(canvas.m.zoom(), 4.0);
    // The picture always covers the canvas once it is larger than it.
    const engine::Rect2 r = canvas.m.picture_rect();
    EXPECT_LE(r.position.x, 0.0);
    EXPECT_GE(r.end().x, 100.0);
    // Zooming out happens around another point on purpose, so the pan left over from zooming in
    // does not simply cancel out and has to be reset when the zoom reaches 1.
    for (int i = 0; i < 10; ++i) canvas.m.mouse_button({90, 10}, 5, true);
    EXPECT_DOUBLE_EQ(canvas.m.zoom(), 1.0);
    EXPECT_EQ(canvas.m.pan_offset(), Vector2());  // zoom 1 is centred whatever the pan was

    canvas.m.mouse_button({40, 60}, 4, true);
    canvas.m.recenter_view();
    EXPECT_DOUBLE_EQ(canvas.m.zoom(), 1.0);
    EXPECT_EQ(canvas.m.pan_offset(), Vector2());
}

TEST(DrawAreaModel, PinchKeepsTheMidpointOverTheSameImagePoint) {
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.m.set_tool("fill");
    Vector2 before, after;
    // (45, 40) is the midpoint of the fingers both at the start (35 and 55) and after the two
    // drags (30 and 60), so the same canvas point can be compared. In between, with one finger
    // moved, the midpoint is at 42.5.
    ASSERT_TRUE(canvas.m.image_point_at({45, 40}, before));
    canvas.m.touch(0, {35, 40}, true);
    canvas.m.touch(1, {55, 40}, true);
    canvas.m.drag(0, {30, 40});
    canvas.m.drag(1, {60, 40});  // distance 20 -> 30
    // The zoom follows the ratio of the finger distances, 30 / 20 = 1.5.
    EXPECT_NEAR(canvas.m.zoom(), 1.5, 1e-9);
    ASSERT_TRUE(canvas.m.image_point_at({45, 40}, after));
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // Dragging both fingers to the far left pans only as far as the picture still covers.
    canvas.m.drag(0, {-300, 40});
    canvas.m.drag(1, {-270, 40});
    const engine::Rect2 r = canvas.m.picture_rect();
    // The pan stops when the picture's right edge meets the canvas's right edge at x = 100;
    // further left, paper would appear beside it.
    EXPECT_NEAR(r.end().x, 100.0, 1e-9);
    canvas.m.touch(1, {-270, 40}, false);
    canvas.m.touch(0, {-300, 40}, false);
    EXPECT_FALSE(canvas.m.has_player_drawing());  // two fingers never fill
}

TEST(DrawAreaModel, SolidFillOverwritesRecordsAndSkipsTheSameColour) {
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(RED);
    canvas.tap(50, 20);
    // The change is reported and the pixels are written during the tap itself; the reveal that
    // follows only affects how the result is shown.
    EXPECT_EQ(canvas.changes, 1);
    EXPECT_EQ(canvas.m.undo_steps(), 1u);
    // The whole region and two pixels under the line; the other side untouched.
    EXPECT_EQ(canvas.px(0, 0), bytes_of(RED));
    // Paint reaches two rows past the region, over mask row 47 and ink row 48, so no bare seam
    // shows along the line. From the other side it would stop at row 51, which leaves rows 49 and
    // 50 unpainted by both.
    EXPECT_EQ(canvas.px(99, 48), bytes_of(RED));
    EXPECT_EQ(canvas.px(50, 49).a, 0);
    EXPECT_EQ(canvas.px(50, 80).a, 0);
    // Taps are refused while the reveal runs. Without settling, the next tap would change nothing
    // for that reason and not because the colour is the same.
    canvas.settle();

    canvas.tap(10, 10);  // same colour again: nothing at all
    EXPECT_EQ(canvas.changes, 1);
    EXPECT_EQ(canvas.m.undo_steps(), 1u);
    EXPECT_FALSE(canvas.m.is_paint_spreading());

    canvas.m.set_pen_color(BLUE);
    canvas.tap(10, 10);
    // Another colour over a solid region replaces it entirely, including the margin rows under the
    // line.
    EXPECT_EQ(canvas.changes, 2);
    EXPECT_EQ(canvas.px(0, 0), bytes_of(BLUE));
    EXPECT_EQ(canvas.px(99, 47), bytes_of(BLUE));
}

TEST(DrawAreaModel, TapsOnALineOrItsMarginChangeNothing) {
    // All these rows lie in the boundary mask, 47..52. Rows 47 and 52 carry no ink, but they are
    // the pixel by which the mask grows the line, so they belong to no region. A new canvas for
    // each row keeps one result from hiding another.
    for (int y : {47, 48, 50, 51, 52}) {
        Canvas canvas({100, 100});
        ASSERT_TRUE(canvas.load(two_halves()));
        canvas.m.set_tool("fill");
        canvas.tap(50, y);
        EXPECT_EQ(canvas.changes, 0) << y;
        EXPECT_EQ(canvas.m.undo_steps(), 0u) << y;
        EXPECT_FALSE(canvas.m.has_player_drawing()) << y;
    }
}

TEST(DrawAreaModel, ToleranceFillRecolorsOnlyTheTappedColour) {
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(RED);
    canvas.tap(50, 20);
    canvas.settle();
    canvas.m.set_tool("pen");
    canvas.m.set_pen_color(BLUE);
    // The pen mark means the region no longer has one known colour, so the next fill has to
    // compare pixels with the tapped one instead of painting the region whole.
    canvas.stroke({{20, 20}, {40, 20}});
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(GREEN);
    // The tapped pixel is red, away from the blue stroke on row 20. Red pixels of the region turn
    // green and blue ones do not match.
    canvas.tap(70, 10);
    canvas.settle();
    EXPECT_EQ(canvas.px(70, 10), bytes_of(GREEN));
    EXPECT_EQ(canvas.px(30, 20), bytes_of(BLUE));  // the pen mark stays
    EXPECT_EQ(canvas.px(50, 80).a, 0);
}

TEST(DrawAreaModel, TransparentTapInAMarkedRegionPaintsOnlyFullyTransparentPixels) {
    pelko_test::ScopedTempFiles files;
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    Image picture = blank_page(100, 100);
    // Alpha 10 is hardly visible but not zero. A fill that starts on a transparent pixel paints
    // only where alpha is exactly 0, so this pixel must come through with its bytes intact.
    picture.set_pixel(10, 10, Color::from_rgba8(200, 100, 50, 10));  // faint
    picture.fill_rect(Rect2i(30, 10, 5, 5), Color(0, 0, 1, 0.92));   // a mark
    ASSERT_TRUE(engine::save_png(picture, files.user("picture.png")));
    // Importing marks the regions that received colour, which takes the fill away from overwriting
    // the region whole.
    ASSERT_TRUE(canvas.m.import_player_drawing_image("user://picture.png"));
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(RED);
    canvas.tap(60, 20);
    EXPECT_EQ(canvas.px(60, 20), bytes_of(RED));
    EXPECT_EQ(canvas.px(10, 10), (Rgba{200, 100, 50, 10}));
    EXPECT_EQ(canvas.px(32, 12), bytes_of(BLUE));
    EXPECT_EQ(canvas.px(60, 80).a, 0);
}

TEST(DrawAreaModel, TransparentFillWithNothingTransparentReportsNothing) {
    pelko_test::ScopedTempFiles files;
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    // Every pixel has alpha 10, so the tapped one is treated as transparent while none has the
    // alpha of 0 that such a fill needs. If the tap were matched by colour instead, the whole
    // region would turn red.
    ASSERT_TRUE(engine::save_png(Image::create(100, 100, Color::from_rgba8(90, 90, 90, 10)),
                                 files.user("faint.png")));
    ASSERT_TRUE(canvas.m.import_player_drawing_image("user://faint.png"));
    const std::vector<uint8_t> before = canvas.layer();
    const int changes = canvas.changes;
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(RED);
    canvas.tap(50, 20);
    EXPECT_EQ(canvas.layer(), before);
    EXPECT_EQ(canvas.changes, changes);
    // With no pixel to paint there must be no snapshot either, or the player would have an undo
    // step that visibly does nothing.
    EXPECT_EQ(canvas.m.undo_steps(), 0u);
    EXPECT_FALSE(canvas.m.is_paint_spreading());
}

// After an undo the remembered colours no longer describe the layer: a region whose solid
// fill was undone must take the same colour again.
TEST(DrawAreaModel, UndoAndImportSendFillsThroughThePixels) {
    pelko_test::ScopedTempFiles files;
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(RED);
    canvas.tap(50, 20);
    canvas.settle();
    ASSERT_TRUE(canvas.m.undo_last_action());
    // The same colour as the undone fill. If the model still remembered the region as red, it
    // would skip this tap as a repeat and the region would stay empty.
    canvas.tap(50, 20);
    EXPECT_EQ(canvas.px(50, 20), bytes_of(RED));
    canvas.settle();

    // An imported mark survives the next fill of its region; after a clear the region is
    // overwritten whole again.
    Image picture = blank_page(100, 100);
    // The mark covers x 10..13 and y 70..73, well inside the bottom region, and (11, 71) is one of
    // its pixels.
    picture.fill_rect(Rect2i(10, 70, 4, 4), Color(0, 0, 1, 0.92));
    ASSERT_TRUE(engine::save_png(picture, files.user("mark.png")));
    ASSERT_TRUE(canvas.m.import_player_drawing_image("user://mark.png"));
    canvas.tap(60, 80);
    canvas.settle();
    EXPECT_EQ(canvas.px(11, 71), bytes_of(BLUE));
    EXPECT_EQ(canvas.px(60, 80), bytes_of(RED));
    canvas.m.clear_drawing();
    ASSERT_TRUE(canvas.m.import_player_drawing_image("user://mark.png"));
    canvas.m.clear_drawing();
    canvas.tap(60, 80);
    EXPECT_EQ(canvas.px(11, 71), bytes_of(RED));
}

// A wide disc centred outside a small box touches the box's corner, while its five sample
// points all lie outside it: the box must still count as marked.
TEST(DrawAreaModel, PenMarkBetweenTheSamplePointsSurvivesTheNextFill) {
    Image img = blank_page(100, 100);
    // Four ink bars one pixel thick form a ring from 38 to 51. The mask widens them to 37..39 and
    // 50..52, which leaves a box of 10 x 10 pixels, 40..49 both ways.
    ink(img, Rect2i(38, 38, 14, 1));
    ink(img, Rect2i(38, 51, 14, 1));
    ink(img, Rect2i(38, 38, 1, 14));
    ink(img, Rect2i(51, 38, 1, 14));
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(img));
    canvas.m.set_tool("fill");  // builds the index, so the pen's marks are tracked
    canvas.m.set_tool("pen");
    canvas.m.set_brush_width(28);
    canvas.m.set_pen_color(BLUE);
    // Width 28 gives radius 14. The box corner (40, 40) is about 11.3 px from (32, 32) and gets
    // painted, while points straight out from the centre, such as (46, 32) and (32, 46), miss the
    // box.
    canvas.stroke({{32, 32}});
    ASSERT_EQ(canvas.px(40, 40), bytes_of(BLUE));
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(RED);
    // (45, 45) is about 18.4 px from the disc's centre, so the tap lands on a bare pixel. If the
    // box were not counted as marked, the fill would overwrite it whole and the blue corner would
    // be lost.
    canvas.tap(45, 45);
    EXPECT_EQ(canvas.px(45, 45), bytes_of(RED));
    EXPECT_EQ(canvas.px(40, 40), bytes_of(BLUE));
}

// A region of `w` x `h` with a 3 x 3 ink square in its top-left corner, coloured as a whole
// through an import so that the fill must test every pixel.
struct SlicedCase {
    int w, h;
    // Number of pixels the fill may paint, which includes the margin under the lines and so can
    // exceed the region itself.
    int64_t total;
};

// Counts the paint pixels of the region at (x, y) from a freshly built index. The point must lie
// inside a region, because its id is used directly as an index into the runs.
int64_t paint_total(const Image& img, int x, int y) {
    const pelko::CompactRegionIndex idx =
        pelko::ColoringRegionCache::build_compact_region_index_for_image(img);
    const int region = pelko::FloodFillTool::region_id_at(idx, x, y);
    int64_t total = 0;
    const pelko::RunSequence& runs = (*idx.paint_runs)[size_t(region)];
    // Runs are stored in threes, the second and third values being the first and last column, both
    // included: a run from 0 to 99 counts 99 - 0 + 1 = 100.
    for (size_t i = 0; i + 2 < runs.size(); i += 3) total += runs[i + 2] - runs[i + 1] + 1;
    return total;
}

TEST(DrawAreaModel, LargeColouredRegionsAreSlicedAcrossFrames) {
    pelko_test::ScopedTempFiles files;
    // The first two totals are one pixel apart, to test the limit between an immediate and a
    // sliced fill. 235 x 383 is 90005; the ink square's mask is 4 x 4, paint comes back two pixels
    // into it, and the 2 x 2 left in the corner makes 90001. No side exceeds 768, so the pages are
    // not rescaled.
    const SlicedCase cases[] = {{300, 300, 90000}, {235, 383, 90001}, {704, 625, 440000}};
    for (const SlicedCase& c : cases) {
        SCOPED_TRACE(c.total);
        Image img = blank_page(c.w, c.h);
        if (c.total == 90001) ink(img, Rect2i(0, 0, 3, 3));
        ASSERT_EQ(paint_total(img, c.w / 2, c.h / 2), c.total);
        Canvas canvas({double(c.w), double(c.h)});
        ASSERT_TRUE(canvas.load(img));
        ASSERT_TRUE(engine::save_png(Image::create(c.w, c.h, RED), files.user("red.png")));
        ASSERT_TRUE(canvas.m.import_player_drawing_image("user://red.png"));
        canvas.m.set_tool("fill");
        canvas.m.set_pen_color(BLUE);
        // Read after the import, which reports a change of its own.
        const int changes = canvas.changes;
        canvas.tap(c.w / 2, c.h / 2);
        if (c.total <= DrawAreaModel::FILL_SYNC_PIXEL_LIMIT) {
            EXPECT_FALSE(canvas.m.fill_job_active());
            EXPECT_EQ(canvas.px(c.w / 2, c.h / 2), bytes_of(BLUE));
            continue;
        }
        ASSERT_TRUE(canvas.m.fill_job_active());
        EXPECT_EQ(canvas.px(c.w / 2, c.h / 2).b, 0);  // the layer waits for the whole fill
        int frames = 0;
        // The bound of ten frames only keeps a job that never ends from hanging the test.
        while (canvas.m.fill_job_active() && frames < 10) {
            canvas.m.step(1.0 / 60.0);
            ++frames;
            // Progress stays at or below 0.98 throughout the job and drops back to 0 once it is
            // done, so it never reads as complete.
            EXPECT_LE(canvas.m.fill_progress(), 0.98);
            if (canvas.m.fill_job_active()) {
                EXPECT_EQ(
                    canvas.m.fill_job_visited(),
                    std::min<int64_t>(c.total, frames * DrawAreaModel::FILL_PIXELS_PER_FRAME));
            }
        }
        // 440000 pixels in exactly three frames means a share per frame of at least 146667 and
        // less than 220000. The single pixel over 90000 still costs one frame.
        EXPECT_EQ(frames, c.total == 440000 ? 3 : 1);
        EXPECT_EQ(canvas.px(c.w / 2, c.h / 2), bytes_of(BLUE));
        EXPECT_EQ(canvas.changes, changes + 1);
        EXPECT_EQ(canvas.m.fill_progress(), 0.0);
        EXPECT_TRUE(canvas.m.is_paint_spreading());
    }
}

TEST(DrawAreaModel, UndoDuringASlicedFillCancelsItAndNothingElse) {
    pelko_test::ScopedTempFiles files;
    Canvas canvas({704, 625});
    ASSERT_TRUE(canvas.load(blank_page(704, 625)));
    ASSERT_TRUE(engine::save_png(Image::create(704, 625, RED), files.user("red.png")));
    ASSERT_TRUE(canvas.m.import_player_drawing_image("user://red.png"));
    const std::vector<uint8_t> before = canvas.layer();
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(BLUE);
    canvas.tap(300, 300);
    // One frame is not enough for 440000 pixels, so the undo below arrives in the middle of the
    // job.
    canvas.m.step(1.0 / 60.0);
    ASSERT_TRUE(canvas.m.fill_job_active());
    const int changes = canvas.changes;
    canvas.m.set_pen_color(GREEN);  // the job keeps its colour and goes on
    EXPECT_TRUE(canvas.m.undo_last_action());
    EXPECT_FALSE(canvas.m.fill_job_active());
    EXPECT_EQ(canvas.layer(), before);
    // The layer was never touched, so cancelling reports no change and leaves no undo step behind,
    // although the undo returns true.
    EXPECT_EQ(canvas.changes, changes);
    EXPECT_EQ(canvas.m.undo_steps(), 0u);
    EXPECT_FALSE(canvas.m.needs_frames());
}

TEST(DrawAreaModel, RevealGrowsToTheFarCornerAndEnds) {
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(RED);
    canvas.tap(10, 20);
    ASSERT_TRUE(canvas.m.is_paint_spreading());
    EXPECT_DOUBLE_EQ(canvas.m.reveal_radius(), 1.0);
    // The origin is the centre of the tapped pixel, hence the halves.
    EXPECT_EQ(canvas.m.reveal_origin(), Vector2(10.5, 20.5));
    // The changed rectangle is the region widened by two rows, 0..48, over the whole width.
    const double far = Vector2(10, 20).distance_to(Vector2(100, 49)) + 1.0;
    // The far corner is 90 columns and 29 rows away: the square root of 8941 is about 94.56, plus
    // 1 gives 95.56. The circle has to reach it, or part of the new colour would still be hidden
    // when the reveal ends.
    EXPECT_NEAR(canvas.m.reveal_final_radius(), far, 1e-9);
    ASSERT_NE(canvas.m.reveal_previous_texture(), nullptr);

    // The reveal lasts 0.6 s and follows a sine that slows down towards the end. Half the time is
    // an angle of 45 degrees, so the radius is already about 67.6 of 95.56.
    canvas.m.step(0.3);
    EXPECT_NEAR(canvas.m.reveal_radius(), far * std::sin(M_PI / 4.0), 1e-9);
    canvas.m.set_pen_color(BLUE);
    canvas.tap(10, 80);  // refused while it spreads
    EXPECT_EQ(canvas.px(10, 80).a, 0);
    // 0.3 + 0.29 = 0.59 s is just short of the end, and the next 0.02 s passes it.
    canvas.m.step(0.29);
    EXPECT_TRUE(canvas.m.is_paint_spreading());
    canvas.m.step(0.02);
    EXPECT_FALSE(canvas.m.is_paint_spreading());
    EXPECT_FALSE(canvas.m.needs_frames());

    canvas.tap(10, 80);
    ASSERT_TRUE(canvas.m.is_paint_spreading());
    canvas.m.clear_drawing();  // a texture update ends it at once
    EXPECT_FALSE(canvas.m.is_paint_spreading());
    // This second tap uses the same colour as before the clear, so it also depends on the clear
    // having forgotten what the region was filled with.
    canvas.tap(10, 80);
    ASSERT_TRUE(canvas.m.is_paint_spreading());
    EXPECT_TRUE(canvas.m.undo_last_action());  // so does an undo that restores a snapshot
    EXPECT_FALSE(canvas.m.is_paint_spreading());
    EXPECT_EQ(canvas.px(10, 80).a, 0);
}

TEST(DrawAreaModel, IndexIsBuiltOnceAndTheCacheKeepsThreePages) {
    pelko_test::ScopedTempFiles files;
    // The page cache is shared beyond a single canvas, so pages left by other tests have to go
    // before builds and evictions can be counted.
    pelko::ColoringRegionCache::reset_loaded_cache();
    for (const char* name : {"a", "b", "c", "d"})
        ASSERT_TRUE(engine::save_png(two_halves(), files.user(std::string(name) + ".png")));
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.m.load_coloring_page_from_path("user://a.png"));
    EXPECT_EQ(DrawAreaModelProbe::index_builds(canvas.m), 0);
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(RED);
    canvas.tap(50, 20);
    EXPECT_EQ(DrawAreaModelProbe::index_builds(canvas.m), 1);  // at the first tap
    canvas.settle();

    ASSERT_TRUE(canvas.m.load_coloring_page_from_path("user://b.png"));
    // With the fill already chosen, loading a page only queues the build through defer; the count
    // rises when the queue is run.
    EXPECT_EQ(DrawAreaModelProbe::index_builds(canvas.m), 1);  // deferred to the frame's end
    canvas.run_deferred();
    EXPECT_EQ(DrawAreaModelProbe::index_builds(canvas.m), 2);
    // With the pen chosen, loading a page needs no index, so the build waits until the fill is
    // picked again.
    canvas.m.set_tool("pen");
    ASSERT_TRUE(canvas.m.load_coloring_page_from_path("user://c.png"));
    canvas.m.set_tool("fill");  // on choosing the fill
    EXPECT_EQ(DrawAreaModelProbe::index_builds(canvas.m), 3);

    ASSERT_TRUE(canvas.m.load_coloring_page_from_path("user://a.png"));
    canvas.run_deferred();
    EXPECT_FALSE(canvas.m.has_player_drawing());  // cleared on the way in
    EXPECT_EQ(canvas.m.undo_steps(), 0u);
    canvas.tap(50, 20);
    EXPECT_EQ(DrawAreaModelProbe::index_builds(canvas.m), 3);  // kept with the cached page

    // A fourth page drops the least recently used one (b); the others need no file.
    ASSERT_TRUE(canvas.m.load_coloring_page_from_path("user://d.png"));
    for (const char* name : {"a", "b", "c", "d"})
        ::remove(files.user(std::string(name) + ".png").c_str());
    // Before d was loaded the pages were last used in the order b, c, a. With the files deleted, a
    // load can succeed only from the cache: a and c are still there, and b fails.
    EXPECT_TRUE(canvas.m.load_coloring_page_from_path("user://a.png"));
    EXPECT_TRUE(canvas.m.load_coloring_page_from_path("user://c.png"));
    EXPECT_FALSE(canvas.m.load_coloring_page_from_path("user://b.png"));
}

TEST(DrawAreaModel, FingerFillLandsAboveTheFingerInsideThePicture) {
    Canvas canvas({100, 200});  // the picture spans y 50..150
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.m.set_tool("fill");
    canvas.m.set_pen_color(RED);
    struct Case {
        // The target is 64 px above the finger, then held half a pixel inside the picture. 140
        // gives 76, and 190, on the paper below, gives 126. 60 would give -4 and is held at 50.5;
        // x = -20 is held at 0.5.
        Vector2 finger, target;
    } cases[] = {{{50, 140}, {50, 76}},
                 {{50, 190}, {50, 126}},
                 {{50, 60}, {50, 50.5}},
                 {{-20, 120}, {0.5, 56}}};
    for (const Case& c : cases) {
        canvas.m.touch(0, c.finger, true);
        // The finger only aims while it is down; the fill happens when it lifts. That is why a
        // second finger can still cancel it and leave the layer empty.
        ASSERT_TRUE(canvas.m.fill_pointer_active());
        EXPECT_EQ(canvas.m.fill_pointer_target(), c.target);
        canvas.m.touch(1, c.finger + Vector2(30, 0), true);  // a second finger cancels it
        EXPECT_FALSE(canvas.m.fill_pointer_active());
        canvas.m.touch(1, c.finger, false);
        canvas.m.touch(0, c.finger, false);
    }
    EXPECT_FALSE(canvas.m.has_player_drawing());
    // A finger on the bottom half fills the top half, 64 px above it.
    canvas.m.touch(0, {50, 140}, true);
    canvas.m.touch(0, {50, 140}, false);
    EXPECT_EQ(canvas.px(50, 26), bytes_of(RED));
    EXPECT_EQ(canvas.px(50, 90).a, 0);
}

TEST(DrawAreaModel, SecondFingerEndsTheStrokeUntilAllFingersLift) {
    Canvas canvas({100, 100});
    ASSERT_TRUE(canvas.load(two_halves()));
    canvas.m.touch(0, canvas.at(10, 10), true);
    canvas.m.drag(0, canvas.at(30, 10));
    ASSERT_TRUE(canvas.m.stroke_open());
    canvas.m.touch(1, canvas.at(60, 60), true);
    // The stroke is closed as a finished action, with its change reported, and not rolled back.
    EXPECT_FALSE(canvas.m.stroke_open());
    EXPECT_EQ(canvas.changes, 1);
    EXPECT_EQ(canvas.px(20, 10).a, 235);  // what was drawn stays
    canvas.m.touch(1, canvas.at(60, 60), false);
    canvas.m.drag(0, canvas.at(30, 30));  // still locked: draws nothing
    // Finger 1 is up but finger 0 has not lifted yet, so even a new press from it is ignored. Only
    // after the release below does touch draw again.
    canvas.m.touch(0, canvas.at(30, 30), true);
    EXPECT_EQ(canvas.px(30, 30).a, 0);
    canvas.m.touch(0, canvas.at(30, 30), false);
    canvas.m.touch(0, canvas.at(70, 20), true);
    canvas.m.touch(0, canvas.at(70, 20), false);
    EXPECT_EQ(canvas.px(70, 20).a, 235);
    EXPECT_EQ(canvas.m.undo_steps(), 2u);
}

TEST(DrawAreaModel, SameSizeImportExportsTheSameBytes) {
    pelko_test::ScopedTempFiles files;
    Image picture = blank_page(64, 48);
    // The fixed seed gives the same picture on every run.
    std::mt19937 rng(7);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.set_pixel_rgba32(x, y, rng() | ((x + y) % 5 == 0 ? 0u : 0x1u));
    ASSERT_TRUE(engine::save_png(picture, files.user("saved.png")));
    Canvas canvas({64, 48});
    ASSERT_TRUE(canvas.load(blank_page(64, 48)));
    // Each visit saves its export over the file the next one imports, so even a rounding error of
    // one unit would fail and could not pile up unnoticed.
    for (int visit = 0; visit < 3; ++visit) {
        ASSERT_TRUE(canvas.m.import_player_drawing_image("user://saved.png"));
        const Image out = canvas.m.export_current_color_layer_image();
        ASSERT_EQ(out.width(), 64);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const uint32_t want = picture.get_pixel_rgba32(x, y);
                const uint32_t got = out.get_pixel_rgba32(x, y);
                // The low byte is alpha. A fully transparent pixel comes back as 0 in all four
                // channels, whatever colour it carried; any other must match to the bit, even at
                // alpha 1.
                ASSERT_EQ(got, (want & 0xffu) == 0 ? 0u : want) << x << "," << y;
            }
        ASSERT_TRUE(engine::save_png(out, files.user("saved.png")));
    }
    // An import reports a change but cannot be undone: three visits give three changes and no undo
    // step.
    EXPECT_EQ(canvas.m.undo_steps(), 0u);
    EXPECT_EQ(canvas.changes, 3);

    // Another size is stretched to the layer.
    ASSERT_TRUE(engine::save_png(Image::create(16, 16, RED), files.user("small.png")));
    ASSERT_TRUE(canvas.m.import_player_drawing_image("user://small.png"));
    // Two opposite corners are checked, so the 16 x 16 picture must reach across the whole layer.
    // Its alpha of 255 is kept and not lowered to the 235 of pen and fill.
    EXPECT_EQ(canvas.px(63, 0).r, 255);
    EXPECT_EQ(canvas.px(0, 47).a, 255);
}

TEST(DrawAreaModel, ExportsFitTheirLongestSide) {
    Canvas canvas({100, 100});
    // Without a page the export is an empty image, which callers have to expect.
    EXPECT_TRUE(canvas.m.export_current_art_image().is_empty());
    ASSERT_TRUE(canvas.load(blank_page(400, 200)));
    canvas.stroke({{20, 20}});
    EXPECT_TRUE(canvas.m.has_player_drawing());
    // The limit applies to the longest side: 400 x 200 at 100 becomes 100 x 50. The colour layer
    // below is exported without a limit and keeps its working width.
    const Image art = canvas.m.export_current_art_image(100);
    EXPECT_EQ(art.width(), 100);
    EXPECT_EQ(art.height(), 50);
    const Image full = canvas.m.export_current_color_layer_image();
    EXPECT_EQ(full.width(), 400);
}

}  // namespace
}  // namespace coloring_test
