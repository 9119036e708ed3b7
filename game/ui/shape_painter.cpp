/*
 * Carries out the painter's shapes as draw calls on one canvas item, held by reference, so the
 * item must outlive the painter. Shapes with no visible extent, such as a disc of radius 0, are
 * dropped before they reach the item.
 */
#include "game/ui/shape_painter.h"

#include <algorithm>

#include "engine/text/font_library.h"

namespace pelko::ui {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

void CanvasPainter::disc(Vector2 centre, double radius, const Color& c) {
    if (radius > 0.0) item_.draw_circle(centre, radius, c, true);
}

void CanvasPainter::ring(Vector2 centre, double radius, double width, const Color& c) {
    // Same circle call as `disc`, with the filled flag off and a line width.
    if (radius > 0.0 && width > 0.0) item_.draw_circle(centre, radius, c, false, width);
}

void CanvasPainter::line(Vector2 a, Vector2 b, double width, const Color& c) {
    if (width > 0.0) item_.draw_line(a, b, c, width, true);
}

void CanvasPainter::rect(const Rect2& r, const Color& c) {
    item_.draw_rect(r, c, true);
}

void CanvasPainter::rect_outline(const Rect2& r, double width, const Color& c) {
    item_.draw_rect(r, c, false, width);
}

void CanvasPainter::polygon(std::span<const Vector2> points, const Color& c) {
    // Fewer than three points enclose no area.
    if (points.size() >= 3) item_.draw_polygon(points, c, true);
}

void CanvasPainter::picture(const std::shared_ptr<const engine::Texture>& texture, const Rect2& r,
                            const Color& modulate) {
    // A null texture draws nothing, so callers may pass a picture that failed to load.
    if (texture) item_.draw_texture_rect(texture, r, modulate);
}

bool CanvasPainter::text(double centre_x, double baseline_y, double width, std::string_view s,
                         int size, const Color& c) {
    std::shared_ptr<engine::Font> font = engine::FontLibrary::bold_font();
    // Without a font nothing is drawn, and the false result lets the caller react.
    if (!font) return false;
    const double w = font->get_string_size(s, size).x;
    const double left = centre_x - std::min(w, std::max(width, w)) * 0.5;
    engine::TextStyle style;
    style.color = c;
    item_.draw_string(font, {left, baseline_y}, s, size, style);
    return true;
}

void CanvasPainter::set_transform(const engine::Transform2D& t) {
    item_.draw_set_transform_matrix(t);
}

}  // namespace pelko::ui
