/*
 * Turns lines, shapes, styled boxes and textured rectangles into one shared list of vertices and
 * triangle indices, split into ranges that each carry one texture and material. An add method
 * picks the range through begin before it appends triangles, because tri grows the last range.
 * Outlines run through stroke and plain fills through fill_outline, while the styled box builds
 * its own layers. Smooth edges are geometry: a strip feather_ wide over which alpha falls to zero.
 * The transform is applied as each vertex is stored, so it has to be set before the shapes it
 * should move, and triangles stay in call order.
 */
#include "engine/render/draw_list.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/texture_view.h"
#include "engine/render/triangulate.h"

namespace engine {

namespace {

// Miters longer than this many half-widths are clipped: a hairpin turn would otherwise shoot
// a spike across the screen.
constexpr double MITER_LIMIT = 4.0;

// Drops points that are not finite or lie within 1e-6 of the last kept one, since an edge without
// length has no direction to offset along. A closed outline also loses trailing points that repeat
// its first, as the closing edge is implied. The result may hold fewer points than a shape needs,
// so callers check its size.
void clean_points(std::span<const Vector2> in, bool closed, std::vector<Vector2>& out) {
    out.clear();
    for (const Vector2& p : in) {
        if (!p.is_finite()) continue;
        if (!out.empty() && out.back().distance_squared_to(p) < 1e-12) continue;
        out.push_back(p);
    }
    if (closed)
        while (out.size() > 1 && out.front().distance_squared_to(out.back()) < 1e-12)
            out.pop_back();
}

// For d = (5, 0) this gives (0, 1), which points down the screen when y runs down.
Vector2 left_normal(Vector2 d) {
    Vector2 n = d.normalized();
    return {-n.y, n.x};
}

// Normal at point i scaled so that offsetting by it keeps both neighbouring edges parallel.
Vector2 miter(Vector2 n1, Vector2 n2) {
    // The sum of two unit normals points along the bisector, and dividing by the cosine of the
    // half angle makes it long enough. For normals (0, 1) and (1, 0), m is (0.707, 0.707), d is
    // 0.707 and the result is (1, 1), one unit away from both edges.
    Vector2 m = n1 + n2;
    double len = m.length();
    // Opposite normals cancel out when the path doubles straight back, leaving no bisector to
    // normalise, so the first edge's normal stands in.
    if (len < 1e-9) return n1;
    m = m / len;
    double d = m.dot(n1);
    // The cap takes effect once d falls below 0.25, so the offset is never longer than 4
    // half-widths.
    return m / std::max(d, 1.0 / MITER_LIMIT);
}

// Writes one offset vector per point, in units of the distance the caller will offset by. With
// sign 1 they point to the left normal's side of the path, with -1 to the other side.
void miters(const std::vector<Vector2>& p, bool closed, double sign, std::vector<Vector2>& out) {
    const size_t n = p.size();
    out.resize(n);
    // Neighbours are the nearest points that differ, so repeated points (square corners of a
    // rounded outline) get the full corner miter instead of a lopsided one.
    auto distinct = [&](size_t i, int step) -> long {
        long j = long(i);
        // At most n - 1 steps, so the search ends even when all points coincide.
        for (size_t k = 1; k < n; ++k) {
            j += step;
            if (j < 0 || j >= long(n)) {
                // An open path has no neighbour beyond its ends; the -1 makes the end point use
                // the normal of its single edge.
                if (!closed) return -1;
                j = (j + long(n)) % long(n);
            }
            if (p[size_t(j)].distance_squared_to(p[i]) > 1e-12) return j;
        }
        return -1;
    };
    for (size_t i = 0; i < n; ++i) {
        long jp = distinct(i, -1), jn = distinct(i, +1);
        Vector2 np = jp >= 0 ? left_normal(p[i] - p[size_t(jp)]) * sign : Vector2{};
        Vector2 nn = jn >= 0 ? left_normal(p[size_t(jn)] - p[i]) * sign : Vector2{};
        // When neither neighbour exists, nn is the zero vector and the point is not offset at all.
        if (jp < 0)
            out[i] = nn;
        else if (jn < 0)
            out[i] = np;
        else
            out[i] = miter(np, nn);
    }
}

}  // namespace

// Number of segments that keeps the chords within a quarter unit of the true circle. The step is
// half a segment's angle, hence PI / step rather than TAU / step. For radius 100 the step is
// acos(0.9975), about 0.0707, which gives 45 segments. Very large radii stop at 256 and deviate
// more.
int circle_segments(double radius) {
    // Written as a negated comparison so that a NaN radius also takes this exit.
    if (!(radius > 0.25)) return 8;
    double step = std::acos(std::max(-1.0, 1.0 - 0.25 / radius));
    return clamp_safe(int(std::ceil(PI / step)), 8, 256);
}

namespace {
// Unit directions of a quarter turn in `detail` steps, computed once per detail: every box of
// the interface uses the same few.
const std::vector<Vector2>& quarter_turn(int detail) {
    // Slot d holds d + 1 directions, from 0 to 90 degrees with both ends included; slot 0 stays
    // empty so that the detail can be the index. The language makes the first call's
    // initialisation safe across threads, and the tables are only read afterwards.
    static const auto tables = [] {
        std::array<std::vector<Vector2>, 65> t;
        for (int d = 1; d <= 64; ++d)
            for (int k = 0; k <= d; ++k)
                t[size_t(d)].push_back(Vector2::from_angle((PI * 0.5) * k / d));
        return t;
    }();
    // The index is not checked here, so the caller must pass 1 to 64.
    return tables[size_t(detail)];
}
}  // namespace

// Walks the corners top left, top right, bottom right, bottom left, starting at the left end of
// the top left arc, which is clockwise with y down. It writes 4 * (detail + 1) points whatever the
// radii are; a zero radius just repeats its corner. Two outlines of equal detail therefore match
// point by point, which add_style_box needs to join them into bands.
void rounded_rect_points(const Rect2& rect, const Vector2 radii[4], int detail,
                         std::vector<Vector2>& out) {
    detail = clamp_safe(detail, 1, 64);
    out.clear();
    const std::vector<Vector2>& q = quarter_turn(detail);
    const Vector2 p = rect.position, e = rect.end();
    const Vector2 centers[4] = {{p.x + radii[0].x, p.y + radii[0].y},
                                {e.x - radii[1].x, p.y + radii[1].y},
                                {e.x - radii[2].x, e.y - radii[2].y},
                                {p.x + radii[3].x, e.y - radii[3].y}};
    for (int c = 0; c < 4; ++c) {
        for (int k = 0; k <= detail; ++k) {
            // Corner c starts at angle PI + c * PI / 2: rotate the table by that many quarters.
            Vector2 d = q[size_t(k)];
            Vector2 r = c == 0   ? Vector2(-d.x, -d.y)
                        : c == 1 ? Vector2(d.y, -d.x)
                        : c == 2 ? d
                                 : Vector2(-d.y, d.x);
            // The two radii of a corner scale separately, so an arc may be elliptical.
            out.push_back({centers[c].x + r.x * radii[c].x, centers[c].y + r.y * radii[c].y});
        }
    }
}

// Empties the list for new shapes; the vectors keep their capacity, so refilling to a similar size
// needs no new allocation.
void DrawList::clear() {
    vertices_.clear();
    indices_.clear();
    ranges_.clear();
    commands_ = 0;
    reset_transform();
}

void DrawList::set_transform(const Transform2D& t) {
    transform_ = t;
    // The exact comparison with the identity lets push skip the multiplication in the usual case.
    // Vertices already stored keep the transform they were pushed with.
    transformed_ = !(t.x == Vector2(1, 0) && t.y == Vector2(0, 1) && t.origin == Vector2());
}

// Box around the stored vertices, so after the transform and including smooth rims and faded
// shadow edges. It scans the whole list at each call.
Rect2 DrawList::bounds() const {
    if (vertices_.empty()) return {};
    Vector2 lo(vertices_[0].x, vertices_[0].y), hi = lo;
    for (const Vertex2D& v : vertices_) {
        lo = lo.min({v.x, v.y});
        hi = hi.max({v.x, v.y});
    }
    return {lo, hi - lo};
}

// Must run before the first tri of a shape. The command count rises at each call, even when the
// shape joins an existing range or turns out to draw nothing.
void DrawList::begin(const std::shared_ptr<const TextureSource>& texture,
                     const std::shared_ptr<const ShaderMaterial2D>& material) {
    ++commands_;
    if (!ranges_.empty() && ranges_.back().texture == texture &&
        ranges_.back().material == material)
        return;
    // A range that never received a triangle is relabelled instead of leaving an empty draw
    // behind. Its start index is still right, because no indices were added since it was opened.
    if (!ranges_.empty() && ranges_.back().index_count == 0) {
        ranges_.back().texture = texture;
        ranges_.back().material = material;
        return;
    }
    ranges_.push_back({texture, material, uint32_t(indices_.size()), 0});
}

DrawList::Rgba8 DrawList::bytes(const Color& c) {
    auto b = [](double v) {
        // Adding a half before truncation rounds to the nearest step: 0.5 becomes 128. Values
        // outside 0 to 1 are clamped rather than wrapped.
        v = v * 255.0 + 0.5;
        return uint8_t(v <= 0.0 ? 0 : (v >= 255.0 ? 255 : int(v)));
    };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Returns the new vertex's index in the whole list, not within its range. The transform works in
// double precision and only the result is narrowed to float.
uint32_t DrawList::push(Vector2 p, Rgba8 c, float u, float v) {
    if (transformed_) p = transform_.xform(p);
    Vertex2D vx;
    vx.x = float(p.x);
    vx.y = float(p.y);
    vx.u = u;
    vx.v = v;
    vx.r = c.r;
    vx.g = c.g;
    vx.b = c.b;
    vx.a = c.a;
    vertices_.push_back(vx);
    return uint32_t(vertices_.size() - 1);
}

void DrawList::tri(uint32_t a, uint32_t b, uint32_t c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
    // Reads the last range without a check, so a list with no begin since clear must not get here.
    ranges_.back().index_count += 3;
}

// Builds a row of 2, 3 or 4 vertices across the path at each point and joins neighbouring rows
// with triangles. The feather is added before push applies the transform, so a scaling transform
// widens the ramp too.
void DrawList::stroke(std::span<const Vector2> in, bool closed, double width, const Color& color,
                      bool aa) {
    std::vector<Vector2> pts;
    clean_points(in, closed, pts);
    if (pts.size() < 2 || !(width > 0.0) || !std::isfinite(width)) return;
    // The closing edge of a two-point path would retrace the only segment and blend a translucent
    // colour twice.
    if (pts.size() == 2) closed = false;
    std::vector<Vector2> m;
    miters(pts, closed, 1.0, m);
    const double h = width * 0.5;
    Color core = color;
    double core_half = h, outer_half = h;
    int per = 2;
    if (aa) {
        const double f = feather_;
        // The ramp straddles the true edge: width 4 with a feather of 1 is solid to 1.5 from the
        // centre line and fades out at 2.5.
        outer_half = h + f * 0.5;
        core_half = h - f * 0.5;
        if (core_half <= 1e-6) {
            // Thinner than the ramp: a tent profile whose peak carries the coverage.
            core_half = 0.0;
            // A line half as wide as the feather peaks at half its alpha, so hairlines grow
            // fainter instead of vanishing or staying too heavy.
            core.a *= std::min(1.0, width / f);
            per = 3;
        } else {
            per = 4;
        }
    }
    // The outer colour keeps its red, green and blue and loses only alpha, so the ramp does not
    // drift towards black.
    const Rgba8 full = bytes(color), mid = bytes(core), clear = bytes(color.with_alpha(0.0));
    const uint32_t base = uint32_t(vertices_.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vector2 p = pts[i], n = m[i];
        if (per == 2) {
            push(p + n * h, full);
            push(p - n * h, full);
        } else if (per == 3) {
            push(p + n * outer_half, clear);
            push(p, mid);
            push(p - n * outer_half, clear);
        } else {
            push(p + n * outer_half, clear);
            push(p + n * core_half, mid);
            push(p - n * core_half, mid);
            push(p - n * outer_half, clear);
        }
    }
    // A closed path has one segment more, and the modulo below leads its last row back to the
    // first.
    const size_t segs = closed ? pts.size() : pts.size() - 1;
    for (size_t s = 0; s < segs; ++s) {
        uint32_t a = base + uint32_t(s * per), b = base + uint32_t(((s + 1) % pts.size()) * per);
        // A row of per vertices spans per - 1 strips of two triangles each; a smooth closed square
        // has 16 vertices and 4 * 3 * 2 = 24 triangles.
        for (int k = 0; k + 1 < per; ++k) {
            tri(a + k, b + k, b + k + 1);
            tri(a + k, b + k + 1, a + k + 1);
        }
    }
}

// Fills a closed outline in either winding. The convex flag is the caller's promise: a fan from
// the first point would spill outside a concave shape. All early exits come before the first push,
// so a rejected outline adds no vertices.
void DrawList::fill_outline(std::span<const Vector2> in, const Color& color, bool aa, bool convex) {
    std::vector<Vector2> pts;
    clean_points(in, true, pts);
    if (pts.size() < 3) return;
    double area = polygon_signed_area(pts);
    // Points that all lie on one line enclose nothing, and the sign of their area could not tell
    // which way is outward.
    if (std::fabs(area) < 1e-12) return;
    std::vector<uint32_t> order;
    if (convex) {
        for (uint32_t i = 1; i + 1 < pts.size(); ++i) order.insert(order.end(), {0u, i, i + 1});
    } else {
        // Indices refer to the cleaned points, so the vertices below must be pushed in that same
        // order.
        order = triangulate_polygon(pts);
        if (order.empty()) return;
    }
    // Outward is the right side for a clockwise outline, the left side otherwise.
    const double sign = area > 0.0 ? -1.0 : 1.0;
    std::vector<Vector2> m;
    const uint32_t base = uint32_t(vertices_.size());
    const Rgba8 c8 = bytes(color);
    if (aa) {
        miters(pts, true, sign, m);
        const double f = feather_ * 0.5;
        // The solid body shrinks by half the feather and the clear rim grows by the other half, so
        // the fade is centred on the true outline.
        for (size_t i = 0; i < pts.size(); ++i) push(pts[i] - m[i] * f, c8);
    } else {
        for (const Vector2& p : pts) push(p, c8);
    }
    for (size_t k = 0; k < order.size(); k += 3)
        tri(base + order[k], base + order[k + 1], base + order[k + 2]);
    if (!aa) return;
    const Rgba8 clear = bytes(color.with_alpha(0.0));
    const uint32_t outer = uint32_t(vertices_.size());
    const double f = feather_ * 0.5;
    for (size_t i = 0; i < pts.size(); ++i) push(pts[i] + m[i] * f, clear);
    const uint32_t n = uint32_t(pts.size());
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t j = (i + 1) % n;
        // Each edge gets a quad between body vertex i and rim vertex i, which works because both
        // loops were pushed in the same order.
        tri(base + i, outer + i, outer + j);
        tri(base + i, outer + j, base + j);
    }
}

void DrawList::add_line(Vector2 from, Vector2 to, const Color& color, double width,
                        bool antialiased) {
    const Vector2 pts[2] = {from, to};
    // Equal end points still count as a command but draw nothing, since cleaning leaves a single
    // point.
    begin(nullptr);
    stroke(pts, false, width, color, antialiased);
}

void DrawList::add_polyline(std::span<const Vector2> points, const Color& color, double width,
                            bool antialiased, bool closed) {
    begin(nullptr);
    stroke(points, closed, width, color, antialiased);
}

void DrawList::add_rect(const Rect2& r, const Color& color, bool filled, double width,
                        bool antialiased) {
    if (!r.position.is_finite() || !r.size.is_finite()) return;
    Rect2 rect = r.abs();
    if (filled) {
        const Vector2 pts[4] = {rect.position,
                                {rect.end().x, rect.position.y},
                                rect.end(),
                                {rect.position.x, rect.end().y}};
        begin(nullptr);
        fill_outline(pts, color, antialiased, true);
        return;
    }
    if (!(width > 0.0)) return;
    // The outline lies inside the rectangle, so its centre line is inset by half the width. The
    // cap stops opposite sides from overlapping: a 10 by 4 rectangle with width 6 gets w = 2, and
    // the top and bottom strips just meet.
    double w = std::min({width, rect.size.x * 0.5, rect.size.y * 0.5});
    Rect2 in = rect.grow(-w * 0.5);
    const Vector2 pts[4] = {
        in.position, {in.end().x, in.position.y}, in.end(), {in.position.x, in.end().y}};
    begin(nullptr);
    stroke(pts, true, w, color, antialiased);
}

// Layers go in from back to front: shadow, centre, border band, smooth rim. The outlines share one
// detail and so one point count, and point i of each belongs to the same spot on the box.
void DrawList::add_style_box(const Rect2& r, const StyleBox& s) {
    if (!r.position.is_finite() || !r.size.is_finite()) return;
    const Rect2 rect = r.abs();
    if (!rect.has_area()) return;
    begin(nullptr);
    const double w = rect.size.x, h = rect.size.y;
    double rad[4] = {
        std::max(0.0, s.corner_radius_top_left), std::max(0.0, s.corner_radius_top_right),
        std::max(0.0, s.corner_radius_bottom_right), std::max(0.0, s.corner_radius_bottom_left)};
    // Shrink the radii together until neighbouring corners fit on every side.
    double scale = 1.0;
    auto fit = [&](double a, double b, double side) {
        // Radii of 30 and 30 on a side of 40 give a scale of 2/3, so both become 20. The smallest
        // scale of the four sides applies to all corners, which keeps their proportions.
        if (a + b > side && a + b > 0.0) scale = std::min(scale, side / (a + b));
    };
    fit(rad[0], rad[1], w);
    fit(rad[3], rad[2], w);
    fit(rad[0], rad[3], h);
    fit(rad[1], rad[2], h);
    for (double& v : rad) v *= scale;
    const int detail = std::max(1, s.corner_detail);
    const Vector2 outer_r[4] = {
        {rad[0], rad[0]}, {rad[1], rad[1]}, {rad[2], rad[2]}, {rad[3], rad[3]}};
    std::vector<Vector2> outer;
    rounded_rect_points(rect, outer_r, detail, outer);
    const bool aa = s.anti_aliasing;

    if (s.shadow_size > 0.0 && s.shadow_color.a > 0.0) {
        std::vector<Vector2> sh;
        Rect2 sr(rect.position + s.shadow_offset, rect.size);
        rounded_rect_points(sr, outer_r, detail, sh);
        const uint32_t base = uint32_t(vertices_.size());
        const Rgba8 sc = bytes(s.shadow_color), sc0 = bytes(s.shadow_color.with_alpha(0.0));
        // The shadow is the box's own outline moved by the offset: solid inside, with a ring
        // shadow_size wide that fades to clear. It is drawn even when the box has neither centre
        // nor border.
        for (const Vector2& p : sh) push(p, sc);
        const uint32_t n = uint32_t(sh.size());
        for (uint32_t i = 1; i + 1 < n; ++i) tri(base, base + i, base + i + 1);
        std::vector<Vector2> m;
        // The outline is clockwise with y down, so its left normals point inward and -1 turns them
        // outward.
        miters(sh, true, -1.0, m);
        const uint32_t ring = uint32_t(vertices_.size());
        for (uint32_t i = 0; i < n; ++i) push(sh[i] + m[i] * s.shadow_size, sc0);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t j = (i + 1) % n;
            tri(base + i, ring + i, ring + j);
            tri(base + i, ring + j, base + j);
        }
    }

    const double bl = std::max(0.0, s.border_width_left), bt = std::max(0.0, s.border_width_top),
                 br = std::max(0.0, s.border_width_right),
                 bb = std::max(0.0, s.border_width_bottom);
    const bool border = (bl + bt + br + bb) > 0.0 && s.border_color.a > 0.0;
    if (!border && !s.draw_center) return;
    const double f = aa ? feather_ * 0.5 : 0.0;
    std::vector<Vector2> inner;
    if (border) {
        // A side without border (or thinner than the ramp) ends where the ramp starts, so the
        // border band never folds back over the ramp.
        const double il = std::max(bl, f), it = std::max(bt, f), ir = std::max(br, f),
                     ib = std::max(bb, f);
        // Borders wider than the box collapse the inner rectangle to a line or a point instead of
        // turning it inside out.
        Vector2 ip(rect.position.x + std::min(il, w), rect.position.y + std::min(it, h));
        Vector2 ie(std::max(ip.x, rect.end().x - ir), std::max(ip.y, rect.end().y - ib));
        // The inner arc keeps the outer arc's centre, so each radius shrinks by the border beside
        // it: radius 10 with a left border of 2 and a top border of 4 becomes 8 by 6.
        const Vector2 inner_r[4] = {{std::max(0.0, rad[0] - il), std::max(0.0, rad[0] - it)},
                                    {std::max(0.0, rad[1] - ir), std::max(0.0, rad[1] - it)},
                                    {std::max(0.0, rad[2] - ir), std::max(0.0, rad[2] - ib)},
                                    {std::max(0.0, rad[3] - il), std::max(0.0, rad[3] - ib)}};
        rounded_rect_points(Rect2(ip, ie - ip), inner_r, detail, inner);
    }
    const uint32_t n = uint32_t(outer.size());
    std::vector<Vector2> m;
    miters(outer, true, -1.0, m);
    // Outer edge pulled in by half the ramp so the ramp straddles the true edge.
    std::vector<Vector2> edge(n);
    for (uint32_t i = 0; i < n; ++i) edge[i] = outer[i] - m[i] * f;
    // Without a border the centre reaches right up to where the ramp starts.
    if (!border) inner = edge;
    // Which outline points have a border in front of them decides the ramp's colour there.
    const Rgba8 bg = bytes(s.bg_color), bd = bytes(s.border_color);
    const Rgba8 bg0 = bytes(s.bg_color.with_alpha(0.0)),
                bd0 = bytes(s.border_color.with_alpha(0.0));
    std::vector<uint8_t> bordered(n);
    // On a side without border the inner outline coincides with the edge, so the ramp there fades
    // from the background colour. The threshold is a squared distance, a hundredth of a unit. With
    // no centre drawn, the whole ramp takes the border colour.
    for (uint32_t i = 0; i < n; ++i)
        bordered[i] = !s.draw_center || (border && edge[i].distance_squared_to(inner[i]) > 1e-4);
    if (s.draw_center) {
        const uint32_t base = uint32_t(vertices_.size());
        for (const Vector2& p : inner) push(p, bg);
        // A fan is enough because a rounded rectangle is convex.
        for (uint32_t i = 1; i + 1 < n; ++i) tri(base, base + i, base + i + 1);
    }
    const uint32_t eb = uint32_t(vertices_.size());
    // The edge gets vertices of its own even where it coincides with the centre's, because a
    // vertex carries a single colour.
    for (uint32_t i = 0; i < n; ++i) push(edge[i], bordered[i] ? bd : bg);
    if (border) {
        const uint32_t ib = uint32_t(vertices_.size());
        for (uint32_t i = 0; i < n; ++i) push(inner[i], bd);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t j = (i + 1) % n;
            // Where a side has no border these triangles have no area, so the band needs no
            // special case.
            tri(eb + i, ib + i, ib + j);
            tri(eb + i, ib + j, eb + j);
        }
    }
    if (aa) {
        const uint32_t ob = uint32_t(vertices_.size());
        for (uint32_t i = 0; i < n; ++i) push(outer[i] + m[i] * f, bordered[i] ? bd0 : bg0);
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t j = (i + 1) % n;
            tri(eb + i, ob + i, ob + j);
            tri(eb + i, ob + j, eb + j);
        }
    }
}

void DrawList::add_circle(Vector2 center, double radius, const Color& color, bool filled,
                          double width, bool antialiased, int segments) {
    // Rejects zero, negative, infinite and NaN radii alike.
    if (!(radius > 0.0) || !std::isfinite(radius)) return;
    // Fewer than 3 segments cannot enclose an area, so such counts mean an automatic choice.
    int n = segments > 2 ? std::min(segments, 1024) : circle_segments(radius);
    scratch_.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        scratch_[size_t(i)] = center + Vector2::from_angle(TAU * i / n) * radius;
    begin(nullptr);
    // An outline is centred on the radius, half its width on either side, unlike add_rect, whose
    // outline stays inside.
    if (filled)
        fill_outline(scratch_, color, antialiased, true);
    else
        stroke(scratch_, true, width, color, antialiased);
}

void DrawList::add_arc(Vector2 center, double radius, double start_angle, double end_angle,
                       int segments, const Color& color, double width, bool antialiased) {
    if (!(radius > 0.0) || !std::isfinite(radius) || !std::isfinite(start_angle) ||
        !std::isfinite(end_angle))
        return;
    double sweep = end_angle - start_angle;
    // A sweep of a turn or more is cut to exactly one turn and closed, so a translucent arc does
    // not overlap itself.
    bool full = std::fabs(sweep) >= TAU - 1e-9;
    if (full) sweep = sweep > 0 ? TAU : -TAU;
    // The automatic count is the arc's share of a full circle: a quarter of radius 100 gets int(45
    // / 4) = 11 segments and 12 points.
    int n = segments > 0 ? std::min(segments, 1024)
                         : std::max(2, int(circle_segments(radius) * std::fabs(sweep) / TAU));
    scratch_.clear();
    for (int i = 0; i <= n; ++i) {
        // On a full turn the last point would repeat the first, and the closed stroke already
        // joins them.
        if (full && i == n) break;
        scratch_.push_back(center + Vector2::from_angle(start_angle + sweep * i / n) * radius);
    }
    begin(nullptr);
    stroke(scratch_, full, width, color, antialiased);
}

void DrawList::add_ring(Vector2 center, double inner_radius, double outer_radius,
                        const Color& color, int segments, bool antialiased) {
    if (!(outer_radius > inner_radius) || inner_radius < 0.0) return;
    // The ring is a stroke along its middle circle: radii 8 and 12 become radius 10 with width 4.
    // The automatic segment count follows the outer radius, where chords deviate most.
    double mid = (inner_radius + outer_radius) * 0.5;
    add_arc(center, mid, 0.0, TAU, segments > 0 ? segments : circle_segments(outer_radius), color,
            outer_radius - inner_radius, antialiased);
}

void DrawList::add_polygon(std::span<const Vector2> points, const Color& color, bool antialiased) {
    begin(nullptr);
    fill_outline(points, color, antialiased, false);
}

// Fills with a colour per point, or with the first colour throughout when the counts differ. No
// smooth rim is added.
void DrawList::add_polygon_colors(std::span<const Vector2> points, std::span<const Color> colors,
                                  std::span<const Vector2> uvs,
                                  std::shared_ptr<const TextureSource> texture) {
    if (points.size() < 3 || colors.empty()) return;
    // The points are not cleaned first as in fill_outline, since removing one would shift the
    // indices away from their colours and uvs.
    std::vector<uint32_t> order = triangulate_polygon(points);
    if (order.empty()) return;
    // Without one uv per point the texture is dropped and the fill uses colours alone.
    if (uvs.size() != points.size()) texture = nullptr;
    begin(texture);
    const uint32_t base = uint32_t(vertices_.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Color& c = colors.size() == points.size() ? colors[i] : colors[0];
        float u = texture ? float(uvs[i].x) : WHITE_UV, v = texture ? float(uvs[i].y) : WHITE_UV;
        // A non-finite point is replaced, not skipped, so that later vertices keep their place in
        // the index order.
        push(points[i].is_finite() ? points[i] : Vector2{}, c, u, v);
    }
    for (size_t k = 0; k < order.size(); k += 3)
        tri(base + order[k], base + order[k + 1], base + order[k + 2]);
}

// Takes uv as fractions of the texture and checks nothing. A negative uv size is allowed and
// mirrors the picture, because the end then lies before the start.
void DrawList::add_quad_uv(const std::shared_ptr<const TextureSource>& texture, const Rect2& rect,
                           const Rect2& uv, const Color& color) {
    begin(texture);
    const uint32_t b = uint32_t(vertices_.size());
    const Vector2 p = rect.position, e = rect.end();
    const Vector2 t0 = uv.position, t1 = uv.end();
    const Rgba8 c = bytes(color);
    push(p, c, float(t0.x), float(t0.y));
    push({e.x, p.y}, c, float(t1.x), float(t0.y));
    push(e, c, float(t1.x), float(t1.y));
    push({p.x, e.y}, c, float(t0.x), float(t1.y));
    tri(b, b + 1, b + 2);
    tri(b, b + 2, b + 3);
}

void DrawList::add_texture_rect(std::shared_ptr<const TextureSource> texture, const Rect2& rect,
                                const Color& modulate, bool flip_h, bool flip_v) {
    if (!texture) return;
    add_texture_rect_region(texture, rect,
                            Rect2(0, 0, texture->texture_width(), texture->texture_height()),
                            modulate, flip_h, flip_v);
}

void DrawList::add_texture_rect_region(std::shared_ptr<const TextureSource> texture,
                                       const Rect2& rect, const Rect2& source,
                                       const Color& modulate, bool flip_h, bool flip_v) {
    if (!texture || texture->texture_width() <= 0 || texture->texture_height() <= 0) return;
    if (!rect.position.is_finite() || !rect.size.is_finite() || !source.position.is_finite() ||
        !source.size.is_finite())
        return;
    const Vector2 ts(texture->texture_width(), texture->texture_height());
    // Turns texture pixels into fractions: x 16 and width 32 in a texture 64 wide become 0.25 and
    // 0.5.
    Rect2 uv(source.position / ts, source.size / ts);
    // Mirroring starts at the far edge and runs backwards, here from 0.75 with size -0.5, so the
    // same pixels are shown in reverse.
    if (flip_h) uv = Rect2(uv.position.x + uv.size.x, uv.position.y, -uv.size.x, uv.size.y);
    if (flip_v) uv = Rect2(uv.position.x, uv.position.y + uv.size.y, uv.size.x, -uv.size.y);
    add_quad_uv(texture, rect, uv, modulate);
}

// Without a material it falls back to the plain textured rectangle, which draws nothing when the
// texture is null too. With a material the texture may be null.
void DrawList::add_shader_rect(std::shared_ptr<const ShaderMaterial2D> material,
                               std::shared_ptr<const TextureSource> texture, const Rect2& rect,
                               const Color& modulate) {
    if (!material) {
        add_texture_rect(std::move(texture), rect, modulate);
        return;
    }
    begin(texture, material);
    const uint32_t b = uint32_t(vertices_.size());
    const Vector2 p = rect.position, e = rect.end();
    // The uvs run from 0 to 1 across the rectangle whatever the texture's size, so a shader can
    // use them as its position within the rectangle.
    push(p, modulate, 0.0f, 0.0f);
    push({e.x, p.y}, modulate, 1.0f, 0.0f);
    push(e, modulate, 1.0f, 1.0f);
    push({p.x, e.y}, modulate, 0.0f, 1.0f);
    tri(b, b + 1, b + 2);
    tri(b, b + 2, b + 3);
}

void DrawList::add_texture_rect(const std::shared_ptr<const Texture>& texture, const Rect2& rect,
                                const Color& modulate, bool flip_h, bool flip_v) {
    if (!texture) return;
    // The source rectangle starts at 0, 0 of the texture itself; the overload below adds a
    // region's offset, so it must not be added here as well.
    add_texture_rect_region(texture, rect, Rect2(0, 0, texture->width(), texture->height()),
                            modulate, flip_h, flip_v);
}

void DrawList::add_texture_rect_region(const std::shared_ptr<const Texture>& texture,
                                       const Rect2& rect, const Rect2& source,
                                       const Color& modulate, bool flip_h, bool flip_v) {
    if (!texture) return;
    // A region texture's pixels start at its rectangle in the source texture.
    const Rect2i in_source = texture->source_rect();
    // For a region that starts at (100, 50), a source at (4, 2) is read from (104, 52), with its
    // size unchanged.
    add_texture_rect_region(texture_view(texture), rect,
                            Rect2(source.position + Vector2(in_source.x, in_source.y), source.size),
                            modulate, flip_h, flip_v);
}

}  // namespace engine
