#pragma once
// A colouring canvas model on small drawn pages, driven by synthetic mouse and finger events
// and a stepped frame clock, with its signals and deferred calls counted.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/texture.h"
#include "game/drawing/draw_area_model.h"

namespace pelko {

struct DrawAreaModelProbe {
    static int index_builds(const DrawAreaModel& m) { return m.index_builds_; }
    static const CompactRegionIndex& index(const DrawAreaModel& m) {
        return m.page_->fill_region_index;
    }
};

}  // namespace pelko

namespace coloring_test {

using engine::Color;
using engine::Image;
using engine::Rect2i;
using engine::Vector2;

inline Image blank_page(int w, int h) {
    return Image::create(w, h, Color(0, 0, 0, 0));
}

/// Black ink over a rectangle; the boundary mask grows it by one pixel on every side.
inline void ink(Image& image, Rect2i r) {
    image.fill_rect(r, Color(0, 0, 0, 1));
}

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

inline Rgba bytes_of(const Color& c, double alpha = 0.92) {
    auto b = [](double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); };
    return {b(c.r), b(c.g), b(c.b), b(alpha)};
}

struct Canvas {
    pelko::DrawAreaModel m;
    int changes = 0;
    std::vector<std::function<void()>> deferred;

    explicit Canvas(Vector2 canvas_size) {
        m.set_canvas_size(canvas_size);
        m.on_drawing_changed = [this](const std::string&) { ++changes; };
        m.defer = [this](std::function<void()> fn) { deferred.push_back(std::move(fn)); };
    }
    bool load(const Image& image, bool clear = true) {
        return m.load_coloring_texture(engine::Texture::create(image, true), clear);
    }
    void run_deferred() {
        std::vector<std::function<void()>> calls;
        calls.swap(deferred);
        for (auto& fn : calls) fn();
    }
    double scale() const { return m.picture_rect().size.x / m.page()->image.width(); }
    /// The canvas point over the centre of an image pixel.
    Vector2 at(double x, double y) const {
        return m.picture_rect().position + Vector2(x + 0.5, y + 0.5) * scale();
    }
    void mouse_tap(Vector2 p) {
        m.mouse_button(p, 1, true);
        m.mouse_button(p, 1, false);
    }
    void tap(int x, int y) { mouse_tap(at(x, y)); }
    /// A mouse stroke through image points.
    void stroke(const std::vector<Vector2>& points) {
        if (points.empty()) return;
        m.mouse_button(at(points[0].x, points[0].y), 1, true);
        for (size_t i = 1; i < points.size(); ++i) m.mouse_motion(at(points[i].x, points[i].y));
        m.mouse_button(at(points.back().x, points.back().y), 1, false);
    }
    /// Frames until no fill or reveal runs (at most two seconds).
    void settle() {
        for (int i = 0; i < 120 && m.needs_frames(); ++i) m.step(1.0 / 60.0);
    }
    Rgba px(int x, int y) const {
        const uint8_t* p = m.color_image().row(y) + size_t(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    std::vector<uint8_t> layer() const { return m.color_image().data(); }
};

}  // namespace coloring_test
