/*
 * Checks how a letter becomes the strokes and numbered bubbles a child traces. Anchors are ratios
 * of the control, from 0 to 1, and come from a built-in table, a construction for Ë and Ç, two
 * half-width letters for a digraph, an authored shape, or a fallback diagonal. build_guide then
 * scales them to pixels, cutting the strokes into extra points while the bubbles stay on the
 * anchors. The authored shapes are built by hand here, through the helpers below, and passed as a
 * root; a null root leaves only the built-in sources.
 */
#include "game/minigames/letters/letter_geometry.h"

#include <gtest/gtest.h>

#include "game/minigames/letters/letter_trace_shape.h"

using engine::Vector2;
using pelko::letters::AnchorStrokes;
using pelko::letters::LetterGeometry;
using pelko::letters::LetterShapeNode;
using pelko::letters::LetterShapeRoot;
using pelko::letters::LetterTraceShape;

namespace {

// The default tolerance suits pixel positions written to one decimal; checks on ratios pass a much
// tighter one.
void expect_near(Vector2 actual, Vector2 expected, double tol = 0.06) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

LetterShapeNode point(double x, double y) {
    return {"P", std::nullopt, true, {x, y}, {}};
}

// Strokes and points share one node type: a stroke sits at the origin and holds its points as
// children.
LetterShapeNode stroke(std::vector<LetterShapeNode> points) {
    return {"Stroke", std::nullopt, true, {0, 0}, std::move(points)};
}

// Marks the points as normalized, so they are read directly as ratios and the tests can use any
// control size.
LetterTraceShape shape_for(std::string letter, std::vector<LetterShapeNode> strokes) {
    LetterTraceShape s;
    s.letter = std::move(letter);
    s.points_are_normalized = true;
    s.children = std::move(strokes);
    return s;
}

}  // namespace

TEST(LetterGeometry, LetterAOnWideControl) {
    auto g = LetterGeometry::build_guide("A", {1000, 500}, nullptr);
    ASSERT_EQ(g.guide_strokes.size(), 3u);
    EXPECT_EQ(g.guide_strokes[0].size(), 5u);
    EXPECT_EQ(g.guide_strokes[1].size(), 5u);
    EXPECT_EQ(g.guide_strokes[2].size(), 2u);
    EXPECT_EQ(g.guide_points.size(), 12u);
    // Anchors times the control size: the first is 0.36 * 1000 = 360 and 0.8 * 500 = 400. The 12
    // guide points include those added between anchors, but only the 3 + 3 + 2 anchors get a
    // bubble. Bubble numbers run on across strokes while point_index restarts at 0 in each.
    const Vector2 at[] = {{360, 400}, {430, 275}, {500, 100}, {500, 100},
                          {570, 275}, {640, 400}, {430, 270}, {570, 270}};
    const int strokes[] = {0, 0, 0, 1, 1, 1, 2, 2};
    const int points[] = {0, 1, 2, 0, 1, 2, 0, 1};
    ASSERT_EQ(g.guide_bubbles.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        expect_near(g.guide_bubbles[i].hit_point, at[i], 1e-9);
        EXPECT_EQ(g.guide_bubbles[i].number, int(i) + 1);
        EXPECT_EQ(g.guide_bubbles[i].stroke_index, strokes[i]);
        EXPECT_EQ(g.guide_bubbles[i].point_index, points[i]);
    }
}

TEST(LetterGeometry, DensificationCutsSegmentsByLength) {
    auto m = LetterGeometry::densify_anchor_strokes(LetterGeometry::table_strokes("M"));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].size(), 15u);  // 4 + 3 + 3 + 4 pieces plus the first anchor
    auto o_anchor = LetterGeometry::table_strokes("O");
    auto o = LetterGeometry::densify_anchor_strokes(o_anchor);
    EXPECT_EQ(o[0].size(), 13u);  // 1, 2, 2, 1, 1, 2, 2, 1
    auto bubbles = LetterGeometry::build_guide_bubbles(o_anchor, {1, 1});
    // O is a closed stroke: its last anchor repeats the first, and both get a bubble, so two
    // bubbles lie on the same spot.
    ASSERT_EQ(bubbles.size(), 9u);
    expect_near(bubbles.front().hit_point, {0.5, 0.2}, 1e-12);
    expect_near(bubbles.back().hit_point, {0.5, 0.2}, 1e-12);
    // Every anchor stays on the densified stroke; a dot stays one point.
    auto dots = LetterGeometry::densify_anchor_strokes({{{0.2, 0.2}}, {{0.1, 0.1}, {0.9, 0.9}}});
    EXPECT_EQ(dots[0].size(), 1u);
    // The piece count does not simply follow the length: this diagonal of about 1.13 gets four
    // pieces, as many as the outer segments of M, which are far shorter.
    EXPECT_EQ(dots[1].size(), 5u);
    expect_near(dots[1].back(), {0.9, 0.9}, 1e-12);
}

TEST(LetterGeometry, TableStaysInsideItsBand) {
    int fewest = 100, most = 0;
    // Each plain capital needs its own entry in the table, and all its anchors must lie within x
    // 0.28 to 0.72 and y 0.2 to 0.82.
    for (char c = 'A'; c <= 'Z'; ++c) {
        AnchorStrokes s = LetterGeometry::table_strokes(std::string(1, c));
        ASSERT_FALSE(s.empty()) << c;
        int anchors = 0;
        for (const auto& st : s)
            for (Vector2 p : st) {
                ++anchors;
                EXPECT_GE(p.y, 0.2);
                EXPECT_LE(p.y, 0.82);
                EXPECT_GE(p.x, 0.28);
                EXPECT_LE(p.x, 0.72);
            }
        fewest = std::min(fewest, anchors);
        most = std::max(most, anchors);
    }
    // These extremes are exact, so dropping an anchor from V or adding one to Q fails here even
    // when it stays inside the band.
    EXPECT_EQ(fewest, 3);  // V
    EXPECT_EQ(most, 11);   // Q
    EXPECT_EQ(LetterGeometry::table_strokes("V")[0].size(), 3u);
}

TEST(LetterGeometry, EDiaeresisKeepsPictureProportions) {
    Vector2 size{1224, 592};
    auto g = LetterGeometry::build_guide("Ë", size, nullptr);
    ASSERT_EQ(g.guide_strokes.size(), 6u);
    // Four strokes of the E share eight anchors, and each dot of the diaeresis is a stroke of one
    // point with one bubble.
    EXPECT_EQ(g.guide_bubbles.size(), 10u);
    EXPECT_EQ(g.guide_strokes[4].size(), 1u);
    EXPECT_EQ(g.guide_strokes[5].size(), 1u);
    // The picture fills a centred square as high as the control, so only x changes: 0.5 + (0.3 -
    // 0.5) * 592 / 1224 = 0.40327. In pixels that is 0.40327 * 1224 = 493.6, the start of the
    // first stroke.
    expect_near(LetterGeometry::image_uv_to_ratio({0.3, 0.34}, size), {0.40327, 0.34}, 1e-5);
    expect_near(g.guide_strokes[0][0], {493.6, 201.3});
    expect_near(g.guide_strokes[4][0], {552.8, 94.7});
    expect_near(g.guide_strokes[5][0], {683.0, 94.7});
}

TEST(LetterGeometry, CCedillaCurveAndTail) {
    auto s = LetterGeometry::guide_anchor_strokes_for_letter("Ç", {1, 1}, nullptr);
    ASSERT_EQ(s.size(), 2u);
    // The curve is an ellipse centred on (0.51, 0.46) with radii 0.24 and 0.26, sampled every 22.5
    // degrees over 270. It opens to the right: index 0 is the upper end, at 0.51 + 0.24 * cos 45°
    // = 0.6797, then 2 is the top, 6 the far left, 10 the bottom and 12 the lower end.
    ASSERT_EQ(s[0].size(), 13u);
    EXPECT_EQ(s[1].size(), 6u);
    expect_near(s[0][0], {0.6797, 0.2762}, 1e-4);
    expect_near(s[0][2], {0.51, 0.2}, 1e-9);
    expect_near(s[0][6], {0.27, 0.46}, 1e-9);
    expect_near(s[0][10], {0.51, 0.72}, 1e-9);
    expect_near(s[0][12], {0.6797, 0.6438}, 1e-4);
    expect_near(s[1].back(), {0.49, 0.87}, 1e-12);
    // Picture coordinates stay in the centred square whatever the aspect.
    auto wide = LetterGeometry::guide_anchor_strokes_for_letter("Ç", {2000, 500}, nullptr);
    for (const auto& st : wide)
        for (Vector2 p : st) {
            // The square takes 500 / 2000 = 0.25 of the width, centred on 0.5, hence 0.375 to
            // 0.625.
            EXPECT_GE(p.x, 0.375);
            EXPECT_LE(p.x, 0.625);
        }
}

TEST(LetterGeometry, DigraphsSitSideBySide) {
    // Each L keeps its two strokes, the left letter's first. Both halves are lower than a single
    // letter, with y held between 0.28 and 0.72.
    auto ll = LetterGeometry::guide_anchor_strokes_for_letter("LL", {600, 600}, nullptr);
    ASSERT_EQ(ll.size(), 4u);
    expect_near(ll[0][0], {0.14, 0.28}, 1e-9);
    expect_near(ll[0][1], {0.14, 0.72}, 1e-9);
    expect_near(ll[1][1], {0.42, 0.72}, 1e-9);
    expect_near(ll[2][0], {0.61, 0.28}, 1e-9);
    expect_near(ll[2][1], {0.61, 0.72}, 1e-9);
    expect_near(ll[3][1], {0.88, 0.72}, 1e-9);
    EXPECT_EQ(LetterGeometry::build_guide("LL", {600, 600}, nullptr).guide_bubbles.size(), 8u);

    // AB is not an Albanian digraph, yet two table letters get the same side-by-side layout.
    auto ab = LetterGeometry::guide_anchor_strokes_for_letter("AB", {600, 600}, nullptr);
    double min_a = 1, max_a = 0, min_b = 1, max_b = 0;
    for (size_t i = 0; i < ab.size(); ++i)
        for (Vector2 p : ab[i]) {
            // The first three strokes belong to A, the rest to B. The bounds checked below leave a
            // gap from 0.43 to 0.59 between the letters.
            double& lo = i < 3 ? min_a : min_b;
            double& hi = i < 3 ? max_a : max_b;
            lo = std::min(lo, p.x);
            hi = std::max(hi, p.x);
        }
    EXPECT_NEAR(min_a, 0.12, 1e-9);
    EXPECT_NEAR(max_a, 0.43, 1e-9);
    EXPECT_NEAR(min_b, 0.59, 1e-9);
    EXPECT_NEAR(max_b, 0.9, 1e-9);

    // The other eight digraphs: each half gives at least one stroke, and the small margin absorbs
    // rounding at the edges of the band.
    for (const char* d : {"DH", "GJ", "NJ", "RR", "SH", "TH", "XH", "ZH"}) {
        auto s = LetterGeometry::guide_anchor_strokes_for_letter(d, {600, 600}, nullptr);
        EXPECT_GE(s.size(), 2u) << d;
        for (const auto& st : s)
            for (Vector2 p : st) {
                EXPECT_GE(p.y, 0.28 - 1e-9) << d;
                EXPECT_LE(p.y, 0.72 + 1e-9) << d;
            }
    }
}

TEST(LetterGeometry, FallbackDiagonal) {
    // É is not folded to E here, unlike in the French initials. It gets the same three-anchor
    // diagonal as a digit, an empty string or three letters, so there is still something to trace.
    for (const char* v : {"É", "1", "", "ABC"}) {
        auto g = LetterGeometry::build_guide(v, {800, 600}, nullptr);
        ASSERT_EQ(g.guide_bubbles.size(), 3u) << v;
        expect_near(g.guide_bubbles[0].hit_point, {0.36 * 800, 0.24 * 600}, 1e-9);
        expect_near(g.guide_bubbles[2].hit_point, {0.64 * 800, 0.76 * 600}, 1e-9);
    }
}

TEST(LetterGeometry, AuthoredShapesReplaceTheTableOnly) {
    LetterShapeRoot root;
    root.push_back(shape_for("Ç", {stroke({point(0.1, 0.1), point(0.2, 0.2)})}));
    root.push_back(shape_for("D", {stroke({point(0.3, 0.3), point(0.3, 0.6)})}));
    root.push_back(shape_for("DH", {stroke({point(0.1, 0.9), point(0.2, 0.9)})}));
    Vector2 size{600, 600};
    auto c = LetterGeometry::guide_anchor_strokes_for_letter("Ç", size, &root);
    EXPECT_EQ(c.size(), 2u);  // the construction, not the shape
    auto d = LetterGeometry::guide_anchor_strokes_for_letter("D", size, &root);
    ASSERT_EQ(d.size(), 1u);
    expect_near(d[0][0], {0.3, 0.3}, 1e-12);
    // The root also holds a one-stroke shape for DH, but it is not used: a digraph is put together
    // from what each of its letters resolves to.
    auto dh = LetterGeometry::guide_anchor_strokes_for_letter("DH", size, &root);
    // D half is the authored single stroke, H half the table's three strokes.
    ASSERT_EQ(dh.size(), 4u);
    EXPECT_EQ(dh[0].size(), 2u);
    // H has no authored shape in the root, so it falls through to the table unchanged.
    auto h = LetterGeometry::guide_anchor_strokes_for_letter("H", size, &root);
    EXPECT_EQ(h, LetterGeometry::table_strokes("H"));
}

TEST(LetterGeometry, ShapeMatchingByLetterOrName) {
    LetterTraceShape by_name = shape_for("", {stroke({point(0.4, 0.4)})});
    // With no letter set, the node name decides, trimmed and without regard to case. The first
    // match in the root wins, so the later shape for "B" is not reached.
    by_name.name = " b ";
    LetterTraceShape second = shape_for("B", {stroke({point(0.9, 0.9)})});
    LetterShapeRoot root{by_name, second};
    auto b = LetterGeometry::guide_anchor_strokes_for_letter("B", {100, 100}, &root);
    ASSERT_EQ(b.size(), 1u);
    expect_near(b[0][0], {0.4, 0.4}, 1e-12);

    // A shape whose only child is the picture sprite yields nothing: the table applies.
    LetterTraceShape background =
        shape_for("C", {{"LetterBackground", std::nullopt, true, {5, 5}, {point(0.1, 0.1)}}});
    LetterShapeRoot root2{background};
    EXPECT_EQ(LetterGeometry::guide_anchor_strokes_for_letter("C", {100, 100}, &root2),
              LetterGeometry::table_strokes("C"));

    // A plain node is read by the control: positions divided by its size.
    LetterShapeNode plain{"K", std::nullopt, true, {}, {stroke({point(50, 25), point(-10, 100)})}};
    LetterShapeRoot root3{plain};
    // 50 / 100 and 25 / 50 give (0.5, 0.5); -10 / 100 and 100 / 50 give -0.1 and 2, which clamp to
    // 0 and 1.
    auto k = LetterGeometry::guide_anchor_strokes_for_letter("K", {100, 50}, &root3);
    ASSERT_EQ(k.size(), 1u);
    ASSERT_EQ(k[0].size(), 2u);
    expect_near(k[0][0], {0.5, 0.5}, 1e-12);
    expect_near(k[0][1], {0.0, 1.0}, 1e-12);  // clamped, not skipped
}

TEST(LetterTraceShape, PointRules) {
    LetterTraceShape s;
    // Points are in pixels of the default 1224 by 592 design canvas, so 612 / 1224 and 296 / 592
    // both give 0.5. The control size passed in plays no part.
    s.children = {stroke({point(612, 296), point(-5, 10), point(1224, 592)})};
    auto a = s.anchor_strokes({100, 100});
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(a[0].size(), 2u);  // the negative x point is left out
    expect_near(a[0][0], {0.5, 0.5}, 1e-12);
    expect_near(a[0][1], {1.0, 1.0}, 1e-12);

    // Without point children the shape's own children form one stroke.
    LetterTraceShape flat;
    flat.children = {point(122.4, 59.2), point(244.8, 118.4)};
    auto f = flat.anchor_strokes({1, 1});
    ASSERT_EQ(f.size(), 1u);
    expect_near(f[0][1], {0.2, 0.2}, 1e-12);

    // Packed strokes: negative coordinates clamp; a zero design size uses the control size.
    LetterTraceShape packed;
    packed.design_canvas_size = {0, 0};
    packed.packed_strokes[0] = {{-20, 50}, {200, 100}};
    // Index 1 is left unset and yields no stroke, so index 2 comes out as the second stroke.
    packed.packed_strokes[2] = {{100, 0}};
    auto p = packed.anchor_strokes({200, 100});
    ASSERT_EQ(p.size(), 2u);
    // Divided by the 200 by 100 control, -20 becomes 0 after clamping and 50 becomes 0.5. Unlike a
    // child point with a negative x, the packed point is kept.
    expect_near(p[0][0], {0.0, 0.5}, 1e-12);
    expect_near(p[0][1], {1.0, 1.0}, 1e-12);
    expect_near(p[1][0], {0.5, 0.0}, 1e-12);

    LetterTraceShape normalized;
    normalized.points_are_normalized = true;
    // Normalized values are clamped too, without being divided by any size.
    normalized.packed_strokes[0] = {{1.4, -0.2}};
    expect_near(normalized.anchor_strokes({10, 10})[0][0], {1.0, 0.0}, 1e-12);

    LetterTraceShape empty;
    EXPECT_TRUE(empty.anchor_strokes({10, 10}).empty());
    empty.letter = " q ";
    // The letter is trimmed and put in capitals for the file name; an empty letter gives an empty
    // path.
    EXPECT_EQ(empty.letter_texture_path(), "assets/Lettres/Q.png");
    empty.letter = "";
    EXPECT_EQ(empty.letter_texture_path(), "");
}

TEST(LetterGeometry, WiderControlStretchesTableButNotPictureLetters) {
    auto narrow = LetterGeometry::build_guide("T", {600, 600}, nullptr);
    auto wide = LetterGeometry::build_guide("T", {1200, 600}, nullptr);
    // Table anchors are ratios of the whole width, so doubling the width doubles x.
    EXPECT_DOUBLE_EQ(wide.guide_bubbles[0].hit_point.x, 2 * narrow.guide_bubbles[0].hit_point.x);
    auto e_narrow = LetterGeometry::build_guide("Ë", {600, 600}, nullptr);
    auto e_wide = LetterGeometry::build_guide("Ë", {1200, 600}, nullptr);
    // Same picture-space point, shifted by the centring offset of 300 px.
    EXPECT_NEAR(e_wide.guide_bubbles[0].hit_point.x, e_narrow.guide_bubbles[0].hit_point.x + 300,
                1e-9);
    // A control not yet laid out may have no size: every point must collapse to the origin, and a
    // NaN from a division by zero would fail the comparison.
    auto zero = LetterGeometry::build_guide("A", {0, 0}, nullptr);
    for (Vector2 p : zero.guide_points) expect_near(p, {0, 0}, 1e-12);
}
