/*
 * Draws a line icon on top of a button, scaled to the control's current size. attach places one
 * art node in a button, and a change of kind or colour only stores the value and asks for a
 * redraw. Drawing first derives the stroke measures from the size, then paints the shape once as a
 * shifted shadow and once in front. The pencil is the exception: its front pass has a routine of
 * its own with fixed colours.
 */
#include "game/ui/icon_button_art.h"

#include <array>
#include <cmath>
#include <numbers>

#include "engine/gui/controls.h"
#include "game/ui/ui_style.h"

namespace pelko {

using engine::Color;
using engine::Vector2;

// attach looks for this node name when it clears out an earlier icon, so the two texts must stay
// the same.
IconButtonArt::IconButtonArt() : engine::Control("IconArt") {
    set_mouse_filter(engine::MouseFilter::Ignore);
}

void IconButtonArt::setup(std::string_view kind, const Color& stroke, const Color& shadow) {
    icon_kind = std::string(kind);
    stroke_color = stroke;
    shadow_color = shadow;
    queue_redraw();
}

IconStrokeMetrics IconButtonArt::metrics(Vector2 size) {
    IconStrokeMetrics m;
    m.side = std::min(size.x, size.y);
    // At a side of 2 or less nothing is drawn, the shadow included.
    m.drawable = m.side > 2.0;
    // The stroke follows the shorter side between two limits: a side of 48 gives 5.76, a side of
    // 20 is raised to 3.5 and a side of 100 is held at 8.
    m.stroke = engine::clamp_safe(0.12 * m.side, 3.5, 8.0);
    m.shadow_offset = std::max(1.0, 0.28 * m.stroke);
    return m;
}

IconButtonArt* IconButtonArt::attach(engine::Button& button, std::string_view kind,
                                     const Color& stroke) {
    button.set_text("");
    // The owning pointer that remove_child returns is dropped here, which destroys the old art. A
    // second attach therefore replaces the icon instead of stacking another on it, and a pointer
    // kept from the first call is no longer valid.
    for (engine::Node* child : button.get_children())
        if (child->get_name() == "IconArt") button.remove_child(child);
    auto* art = button.add_new_child<IconButtonArt>();
    if (!art) return nullptr;
    // Filling the button lets the icon follow its size, because the shapes are placed by fractions
    // of this control.
    art->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    art->setup(kind, stroke);
    return art;
}

bool IconButtonArt::set_value(const std::string& key, const engine::Variant& value) {
    if (key == "icon_kind") {
        setup(value.as_string(), stroke_color, shadow_color);
        return true;
    }
    if (key == "stroke_color") {
        // The current colour is passed as the fallback for a value that holds no colour.
        stroke_color = value.as_color(stroke_color);
        queue_redraw();
        return true;
    }
    return engine::Control::set_value(key, value);
}

void IconButtonArt::_enter_tree() {
    engine::Control::_enter_tree();
    // Clicks belong to the button underneath.
    set_mouse_filter(engine::MouseFilter::Ignore);
    // Repeated here so that art added to a parent without attach also fills it.
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    queue_redraw();
}

void IconButtonArt::_draw() {
    const IconStrokeMetrics m = metrics(get_size());
    if (!m.drawable) return;
    // The shadow must come first, or it would cover the icon. It uses the same shape code, so a
    // change to a shape changes its shadow too.
    draw_shape(m, {m.shadow_offset, m.shadow_offset}, shadow_color);
    if (icon_kind == PENCIL)
        draw_coloured_pencil(m);
    else
        draw_shape(m, {}, stroke_color);
}

// Discs of half the line width round off both ends, which also fills the corner where two strokes
// of an arrow or cross meet.
void IconButtonArt::stroked_line(Vector2 a, Vector2 b, const Color& c, double width) {
    draw_line(a, b, c, width, true);
    draw_circle(a, width / 2.0, c, true);
    draw_circle(b, width / 2.0, c, true);
}

void IconButtonArt::draw_shape(const IconStrokeMetrics& m, Vector2 shift, const Color& c) {
    const Vector2 size = get_size();
    const double s = m.stroke;
    // Positions are fractions of the control plus the shift. A point worked out without this
    // helper must add the shift itself, or the shadow pass draws it in the wrong place.
    auto at = [&](double fx, double fy) { return Vector2(fx * size.x, fy * size.y) + shift; };
    auto rect = [&](double fx, double fy, double fw, double fh, double width) {
        // Only the corner goes through the helper; the extent is a plain size and must not be
        // shifted.
        draw_rect({at(fx, fy), Vector2(fw * size.x, fh * size.y)}, c, false, width);
    };
    auto circle = [&](Vector2 centre, double r, int segments, double width) {
        draw_arc(centre, r, 0.0, 2.0 * std::numbers::pi, segments, c, width, true);
    };
    if (icon_kind == ARROW_RIGHT) {
        stroked_line(at(0.3, 0.5), at(0.7, 0.5), c, s);
        stroked_line(at(0.7, 0.5), at(0.52, 0.31), c, s);
        stroked_line(at(0.7, 0.5), at(0.52, 0.69), c, s);
    } else if (icon_kind == ARROW_LEFT) {
        stroked_line(at(0.7, 0.5), at(0.3, 0.5), c, s);
        stroked_line(at(0.3, 0.5), at(0.48, 0.31), c, s);
        stroked_line(at(0.3, 0.5), at(0.48, 0.69), c, s);
    } else if (icon_kind == CAMERA) {
        rect(0.36, 0.27, 0.2, 0.1, 0.72 * s);
        rect(0.24, 0.36, 0.52, 0.34, s);
        circle(at(0.5, 0.53), 0.12 * m.side, 28, s);
        draw_circle(at(0.68, 0.43), 0.42 * s, c, true);
    } else if (icon_kind == PIANO) {
        const Vector2 bp = at(0.19, 0.35);
        const Vector2 bs(0.62 * size.x, 0.34 * size.y);
        draw_rect({bp, bs}, c, false, s);
        // Five inner lines divide the frame into six equal white keys. They start from the already
        // shifted corner, so no further shift is added.
        for (int i = 1; i <= 5; ++i) {
            const double x = bp.x + bs.x * i / 6.0;
            draw_line({x, bp.y}, {x, bp.y + bs.y}, c, std::max(1.5, 0.36 * s), true);
        }
        const double kw = 0.095 * bs.x, kh = 0.56 * bs.y;
        // The fractions mark the middle of each black key, so half the key width is taken off. The
        // keys hang from the top edge and cover 0.56 of the height.
        for (double f : {0.24, 0.4, 0.66, 0.82})
            draw_rect({{bp.x + f * bs.x - kw / 2.0, bp.y}, {kw, kh}}, c, true);
    } else if (icon_kind == TRAIN) {
        rect(0.2, 0.45, 0.5, 0.24, s);
        rect(0.54, 0.3, 0.18, 0.18, s);
        rect(0.27, 0.28, 0.12, 0.16, 0.72 * s);
        draw_line(at(0.16, 0.78), at(0.84, 0.78), c, std::max(2.0, 0.55 * s), true);
        for (double fx : {0.3, 0.56, 0.72}) circle(at(fx, 0.72), 0.075 * size.x, 28, 0.75 * s);
        draw_circle(at(0.39, 0.37), 0.62 * s, c, true);
    } else if (icon_kind == GLOBE) {
        const Vector2 centre = at(0.5, 0.48);
        const double r = 0.31 * m.side;
        const double pi = std::numbers::pi;
        circle(centre, r, 48, s);
        draw_line(centre - Vector2(r, 0), centre + Vector2(r, 0), c, 0.72 * s, true);
        circle(centre, 0.58 * r, 36, 0.62 * s);
        // y grows downwards: -pi/2 is straight up.
        draw_arc(centre - Vector2(0.26 * r, 0), 0.76 * r, -pi / 2, pi / 2, 24, c, 0.64 * s, true);
        // The two arcs mirror each other. Each centre lies 0.26 * r to one side and its radius is
        // 0.76 * r, so the curves bulge to 0.5 * r right and left of the middle, inside the outer
        // circle.
        draw_arc(centre + Vector2(0.26 * r, 0), 0.76 * r, pi / 2, 3 * pi / 2, 24, c, 0.64 * s,
                 true);
        // This height is taken from the control and not from the helper, so the shift is added by
        // hand; the x values inherit it from the centre.
        const double foot_y = 0.86 * size.y + shift.y;
        draw_line({centre.x, centre.y + r + 0.7 * s}, {centre.x, foot_y}, c, s, true);
        draw_line({centre.x - 0.43 * r, foot_y}, {centre.x + 0.43 * r, foot_y}, c, s, true);
    } else if (icon_kind == PENCIL) {
        const Vector2 p = at(0.31, 0.7), t = at(0.68, 0.33);
        // The unit vector d runs along the pencil and n across it, so the parts below keep their
        // proportions when the control is not square.
        const Vector2 d = (t - p).normalized();
        const Vector2 n(-d.y, d.x);
        // The shaft stops 0.92 * s short of t to leave room for the tip, which reaches 0.5 * s
        // beyond it.
        const Vector2 e = t - d * (0.92 * s);
        const Vector2 a = p - d * (0.2 * s);
        stroked_line(p, e, c, s);
        const std::array<Vector2, 3> tip{t + d * (0.5 * s), e + n * (0.42 * s), e - n * (0.42 * s)};
        draw_polygon(tip, c, true);
        draw_line(a - n * (0.48 * s), a + n * (0.48 * s), c, 0.7 * s, true);
    } else {
        // A kind that matches none of the names above ends up as a cross.
        stroked_line(at(0.34, 0.34), at(0.66, 0.66), c, s);
        stroked_line(at(0.66, 0.34), at(0.34, 0.66), c, s);
    }
}

void IconButtonArt::draw_coloured_pencil(const IconStrokeMetrics& m) {
    const Vector2 size = get_size();
    const Color border(0.22, 0.11, 0.05), body(1.0, 0.78, 0.1), light(1.0, 0.91, 0.32);
    const Color wood(0.94, 0.7, 0.42), lead(0.1, 0.08, 0.07), ferrule(0.68, 0.7, 0.68);
    const Color eraser(0.96, 0.43, 0.54);
    const Vector2 p(0.31 * size.x, 0.7 * size.y), q(0.7 * size.x, 0.31 * size.y);
    const Vector2 d = (q - p).normalized();
    const Vector2 n(-d.y, d.x);
    // This is half the pencil's thickness, between 5 and 9; a side of 64 gives 7.04. The lengths
    // along the axis are multiples of it, so tip, ferrule and eraser grow together.
    const double w = engine::clamp_safe(0.11 * m.side, 5.0, 9.0);
    // The points follow one another along the axis as t, p, v, b, q, r: lead tip at t, wood up to
    // v, body up to b, ferrule up to q and eraser up to r.
    const Vector2 t = p - d * (0.28 * w);
    const Vector2 v = p + d * (0.82 * w);
    const Vector2 b = q - d * (1.05 * w);
    const Vector2 r = q + d * (0.46 * w);
    auto tri = [&](Vector2 a, Vector2 bb, Vector2 c, const Color& col) {
        const std::array<Vector2, 3> pts{a, bb, c};
        draw_polygon(pts, col, true);
    };
    // The band from a0 (half width wa) to b0 (half width wb) across the pencil's axis.
    auto quad = [&](Vector2 a0, double wa, Vector2 b0, double wb, const Color& col) {
        // The corners go round the band in order; swapping the last two would make the outline
        // cross itself.
        const std::array<Vector2, 4> pts{a0 + n * wa, b0 + n * wb, b0 - n * wb, a0 - n * wa};
        draw_polygon(pts, col, true);
    };
    tri(t, v + n * w, v - n * w, wood);
    // The lead shares its point with the wood and must be drawn after it to stay visible.
    tri(t, p + n * (0.4 * w), p - n * (0.4 * w), lead);
    quad(v, w, b, w, body);
    draw_line(v + n * (0.25 * w), b + n * (0.25 * w), light, 0.34 * w, true);
    quad(b, w, q, w, ferrule);
    quad(q, w, r, 0.78 * w, eraser);
    // The first point is repeated at the end, because a polyline does not close by itself. It is
    // drawn last so that the border covers the edges of the coloured parts.
    const std::array<Vector2, 10> outline{
        t,         v + n * w, b + n * w, q + n * w, r + n * (0.78 * w), r - n * (0.78 * w),
        q - n * w, b - n * w, v - n * w, t};
    draw_polyline(outline, border, std::max(1.5, 0.26 * m.stroke), true);
}

}  // namespace pelko
