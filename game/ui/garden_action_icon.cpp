/*
 * Draws small field-work pictures from discs, lines and polygons, with no image files. The control
 * only stores the chosen kind and asks for a redraw; the static paint function does the drawing
 * through a painter it is given, so it needs no control of its own. The helpers take a centre and
 * a scale, and paint derives both from the rectangle. Later shapes cover earlier ones, so the
 * order of calls decides what lies in front.
 */
#include "game/ui/garden_action_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/transform2d.h"

namespace pelko {

using engine::Color;
using engine::Transform2D;
using engine::Vector2;

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

const Color SHADOW{0.3, 0.18, 0.08, 0.12};
const Color HOLE{0.22, 0.13, 0.07, 1.0};
const Color HOLE_INNER{0.12, 0.07, 0.03, 1.0};
const Color CLOD{0.52, 0.33, 0.17, 1.0};
const Color SEED_BROWN{0.55, 0.33, 0.13, 1.0};
const Color SEED_HIGHLIGHT{0.86, 0.72, 0.5, 1.0};
const Color WATER_BLUE{0.38, 0.7, 0.96, 0.9};
const Color WATER_HIGHLIGHT{0.9, 0.97, 1.0, 0.85};
const Color STEM_GREEN{0.29, 0.62, 0.2, 1.0};
const Color LEAF_GREEN{0.36, 0.72, 0.24, 1.0};
const Color STEM_GOLD{0.86, 0.64, 0.14, 1.0};
const Color GRAIN_YELLOW{0.98, 0.84, 0.26, 1.0};
const Color SUN_RAY{0.97, 0.56, 0.12, 1.0};
const Color SUN_DISC{1.0, 0.84, 0.2, 1.0};
const Color CRACK{0.32, 0.2, 0.1, 0.64};
const Color GLOW{1.0, 0.8, 0.25, 0.16};

/// A disc of `radius` at `centre`, stretched `sx` wide and `sy` high, then turned by `angle`.
void ellipse(ui::ShapePainter& p, Vector2 centre, double radius, double sx, double sy, double angle,
             const Color& c) {
    // The disc is drawn around the origin, and the transform moves, turns and stretches it into
    // place.
    p.set_transform(Transform2D::from_components(centre, angle, {sx, sy}));
    p.disc({}, radius, c);
    // The helpers pass plain icon coordinates, so the transform has to go back to identity or the
    // next shape would be stretched too. A transform set by the caller is lost here.
    p.set_transform(Transform2D());
}

void hole(ui::ShapePainter& p, Vector2 at, double s) {
    ellipse(p, at, 0.48 * s, 1.36, 0.52, 0.0, HOLE);
    ellipse(p, at, 0.34 * s, 1.36, 0.52, 0.0, HOLE_INNER);
}

void soil(ui::ShapePainter& p, Vector2 at, double s) {
    hole(p, at + Vector2(0, 0.18 * s), s);
    const Vector2 ring_centre = at + Vector2(0, 0.14 * s);
    // The hole is drawn first and the clods cover it. Their ring is flattened to 0.45 of its
    // width: with s = 100 the centres lie up to 40 to the side but only 18 up or down.
    for (int k = 0; k < 7; ++k) {
        const double a = TAU * k / 7.0;
        const Vector2 clod =
            ring_centre + Vector2(std::cos(a) * 0.4 * s, std::sin(a) * 0.4 * s * 0.45);
        p.disc(clod, 0.15 * s, CLOD);
    }
}

void drop(ui::ShapePainter& p, Vector2 at, double s) {
    p.disc(at + Vector2(0, 0.22 * s), 0.22 * s, WATER_BLUE);
    // The base of the triangle lies at 0.16 * s, inside the disc that spans 0 to 0.44 * s, so the
    // two join into one drop without a gap.
    const std::array<Vector2, 3> tip{at + Vector2(0, -0.3 * s), at + Vector2(0.2 * s, 0.16 * s),
                                     at + Vector2(-0.2 * s, 0.16 * s)};
    p.polygon(tip, WATER_BLUE);
    p.disc(at + Vector2(-0.08 * s, 0.16 * s), 0.05 * s, WATER_HIGHLIGHT);
}

void dry_cracks(ui::ShapePainter& p, Vector2 at, double s) {
    const std::array<Vector2, 3> starts{at + Vector2(-0.4 * s, -0.04 * s),
                                        at + Vector2(-0.08 * s, 0.06 * s),
                                        at + Vector2(0.22 * s, -0.06 * s)};
    for (const Vector2& a : starts) {
        // Each crack goes down to the right and then partly up again, ending 0.18 * s further
        // right and 0.03 * s lower than it began.
        const Vector2 b = a + Vector2(0.08 * s, 0.09 * s);
        const Vector2 c = b + Vector2(0.1 * s, -0.06 * s);
        p.line(a, b, 4.0, CRACK);
        p.line(b, c, 4.0, CRACK);
    }
}

void seed_picture(ui::ShapePainter& p, Vector2 c, double r) {
    hole(p, c + Vector2(0, 0.22 * r), r);
    const Vector2 at = c + Vector2(-0.28 * r, -0.4 * r);
    ellipse(p, at, 0.24 * r, 1.25, 0.72, -0.35, SEED_BROWN);
    ellipse(p, at + Vector2(-0.06 * r, -0.05 * r), 0.08 * r, 1.25, 0.72, -0.35, SEED_HIGHLIGHT);
}

void sun(ui::ShapePainter& p, Vector2 c, double r) {
    for (int k = 0; k < 10; ++k) {
        const double a = TAU * k / 10.0;
        const Vector2 dir(std::cos(a), std::sin(a));
        // The rays start at 0.54 * r, outside the disc of 0.4 * r, which leaves a ring of
        // background between them. Their width is fixed and does not grow with the icon.
        p.line(c + dir * (0.54 * r), c + dir * (0.8 * r), 4.0, SUN_RAY);
    }
    p.disc(c, 0.4 * r, SUN_DISC);
}

}  // namespace

GardenActionIcon::GardenActionIcon() : engine::Control("GardenActionIcon") {
    set_custom_minimum_size(MIN_SIZE);
    set_mouse_filter(engine::MouseFilter::Ignore);
}

void GardenActionIcon::setup(std::string_view kind) {
    icon_kind_ = std::string(kind);
    queue_redraw();
}

bool GardenActionIcon::set_value(const std::string& key, const engine::Variant& value) {
    // A value that is not a string is left to the base class, and the current kind stays.
    if (key == "icon_kind" && value.is_string()) {
        setup(value.as_string());
        return true;
    }
    return engine::Control::set_value(key, value);
}

void GardenActionIcon::_draw() {
    ui::CanvasPainter painter(*this);
    paint(painter, get_size(), icon_kind_);
    painter.set_transform(Transform2D());
}

void GardenActionIcon::paint_seedling(ui::ShapePainter& p, Vector2 base, double s, double growth) {
    const double g = std::clamp(growth, 0.0, 1.0);
    // The height runs in a straight line from 0.48 * s to 1.38 * s. At growth 0.62 it is 0.48 +
    // 0.9 * 0.62 = 1.038 times s.
    const double height = 0.48 * s + (1.38 * s - 0.48 * s) * g;
    const Color stem = g >= RIPE_GROWTH ? STEM_GOLD : STEM_GREEN;
    // The middle stem stands 0.1 * s taller. The outer ones lean inwards, because a top keeps only
    // 0.35 of its foot's distance from the middle.
    for (double x : {-0.18 * s, 0.0, 0.18 * s}) {
        const double h = x == 0.0 ? height + 0.1 * s : height;
        const Vector2 foot = base + Vector2(x, 0);
        const Vector2 top = base + Vector2(0.35 * x, -h);
        p.line(foot, top, 5.0, stem);
        // Grains replace the leaves. Between the two thresholds, as at 0.85, the stems are already
        // golden but still carry green leaves.
        if (g >= GRAIN_GROWTH) {
            // The factor 1 - |k| is 1 only for the middle grain, so that one sits slightly higher
            // than its neighbours.
            for (int k = -1; k <= 1; ++k)
                p.disc(top + Vector2(0.09 * s * k, -0.04 * s * (1 - std::abs(k))), 0.08 * s,
                       GRAIN_YELLOW);
        } else {
            p.line(top, top + Vector2(-0.22 * s, 0.16 * s), 3.0, LEAF_GREEN);
            p.line(top, top + Vector2(0.22 * s, 0.16 * s), 3.0, LEAF_GREEN);
        }
    }
}

void GardenActionIcon::paint(ui::ShapePainter& p, Vector2 size, std::string_view kind) {
    const Vector2 c = size * 0.5;
    // The shorter side sets the scale, which keeps the icon undistorted in a long rectangle: 128 x
    // 128 and 300 x 128 both give r = 43.52.
    const double r = 0.34 * std::min(size.x, size.y);
    p.set_transform(Transform2D());
    p.disc(c + Vector2(0, 0.1 * r), 1.08 * r, SHADOW);
    if (kind == SOIL) {
        soil(p, c, r);
    } else if (kind == WATER) {
        soil(p, c + Vector2(0, 0.1 * r), 0.82 * r);
        drop(p, c + Vector2(0, -0.42 * r), 0.98 * r);
    } else if (kind == WAIT) {
        sun(p, c, r);
        // The sun is drawn before the seedling so that the stems stand in front of it. The middle
        // stem is 1.138 * 0.74 * r high, about 0.84 * r, and so ends just above the centre.
        paint_seedling(p, c + Vector2(0, 0.7 * r), 0.74 * r, 0.62);
    } else if (kind == SECOND_WATER) {
        dry_cracks(p, c + Vector2(0, 0.42 * r), r);
        paint_seedling(p, c + Vector2(-0.2 * r, 0.55 * r), 0.78 * r, 0.7);
        drop(p, c + Vector2(0.44 * r, -0.16 * r), 0.76 * r);
    } else if (kind == HARVEST) {
        p.disc(c + Vector2(0, -0.1 * r), 0.92 * r, GLOW);
        paint_seedling(p, c + Vector2(0, 0.64 * r), 1.15 * r, 1.0);
    } else {
        // This branch serves the seed step and unknown kinds alike, so a mistyped kind shows a
        // seed and raises no error.
        seed_picture(p, c, r);
    }
}

}  // namespace pelko
