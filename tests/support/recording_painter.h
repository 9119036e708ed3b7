#pragma once
// A painter that records every shape instead of drawing it, so a test can measure what a
// board or a tracing control drew: radii, widths, picture boxes, text sizes, transforms.
#include <string>
#include <vector>

#include "game/ui/shape_painter.h"

namespace pelko_test {

struct RecordedShape {
    std::string kind;      // disc, ring, line, rect, outline, polygon, picture, text
    engine::Vector2 a, b;  // centre or start; end, ring width or box size
    double size = 0.0;     // radius, line width or font size
    engine::Color color;
    engine::Transform2D transform;        // in force when it was drawn
    std::vector<engine::Vector2> points;  // a polygon's corners
};

class RecordingPainter : public pelko::ui::ShapePainter {
  public:
    std::vector<RecordedShape> shapes;
    void disc(engine::Vector2 c, double r, const engine::Color& col) override {
        add({"disc", c, c, r, col});
    }
    void ring(engine::Vector2 c, double r, double w, const engine::Color& col) override {
        add({"ring", c, {w, 0}, r, col});
    }
    void line(engine::Vector2 a, engine::Vector2 b, double w, const engine::Color& col) override {
        add({"line", a, b, w, col});
    }
    void rect(const engine::Rect2& r, const engine::Color& col) override {
        add({"rect", r.position, r.size, 0, col});
    }
    void rect_outline(const engine::Rect2& r, double w, const engine::Color& col) override {
        add({"outline", r.position, r.size, w, col});
    }
    void polygon(std::span<const engine::Vector2> points, const engine::Color& col) override {
        RecordedShape s{"polygon", points.empty() ? engine::Vector2() : points.front(),
                        points.empty() ? engine::Vector2() : points.back(), double(points.size()),
                        col};
        s.points.assign(points.begin(), points.end());
        add(std::move(s));
    }
    void picture(const std::shared_ptr<const engine::Texture>&, const engine::Rect2& r,
                 const engine::Color& col) override {
        add({"picture", r.position, r.size, 0, col});
    }
    bool text(double x, double baseline, double, std::string_view, int size,
              const engine::Color& col) override {
        add({"text", {x, baseline}, {}, double(size), col});
        return true;
    }
    void set_transform(const engine::Transform2D& t) override { transform_ = t; }

    std::vector<RecordedShape> of(const std::string& kind) const {
        std::vector<RecordedShape> out;
        for (const RecordedShape& s : shapes)
            if (s.kind == kind) out.push_back(s);
        return out;
    }
    std::vector<RecordedShape> of(const std::string& kind, const engine::Color& col) const {
        std::vector<RecordedShape> out;
        for (const RecordedShape& s : shapes)
            if (s.kind == kind && s.color == col) out.push_back(s);
        return out;
    }

  private:
    void add(RecordedShape s) {
        s.transform = transform_;
        shapes.push_back(s);
    }
    engine::Transform2D transform_;
};

}  // namespace pelko_test
