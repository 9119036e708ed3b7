#pragma once
// ShapePainter: the few shapes the tracing boards draw, behind one interface so that a board's
// drawing can be recorded and measured by tests as well as drawn on a canvas item.
#include <memory>
#include <span>
#include <string_view>

#include "engine/canvas/canvas_item.h"
#include "engine/core/math.h"
#include "engine/core/transform2d.h"
#include "engine/image/texture.h"

namespace pelko::ui {

class ShapePainter {
  public:
    virtual ~ShapePainter() = default;
    virtual void disc(engine::Vector2 centre, double radius, const engine::Color& c) = 0;
    virtual void ring(engine::Vector2 centre, double radius, double width,
                      const engine::Color& c) = 0;
    virtual void line(engine::Vector2 a, engine::Vector2 b, double width,
                      const engine::Color& c) = 0;
    virtual void rect(const engine::Rect2& r, const engine::Color& c) = 0;
    virtual void rect_outline(const engine::Rect2& r, double width, const engine::Color& c) = 0;
    /// A filled convex polygon.
    virtual void polygon(std::span<const engine::Vector2> points, const engine::Color& c) = 0;
    virtual void picture(const std::shared_ptr<const engine::Texture>& texture,
                         const engine::Rect2& r, const engine::Color& modulate) = 0;
    /// One line of text centred on `centre_x` within `width`, its baseline at `baseline_y`;
    /// false when no font can draw it.
    virtual bool text(double centre_x, double baseline_y, double width, std::string_view s,
                      int size, const engine::Color& c) = 0;
    /// Applies to what is drawn next.
    virtual void set_transform(const engine::Transform2D& t) = 0;
};

/// Draws on a canvas item inside its `_draw` (or its `draw` signal).
class CanvasPainter : public ShapePainter {
  public:
    explicit CanvasPainter(engine::CanvasItem& item) : item_(item) {}
    void disc(engine::Vector2 centre, double radius, const engine::Color& c) override;
    void ring(engine::Vector2 centre, double radius, double width, const engine::Color& c) override;
    void line(engine::Vector2 a, engine::Vector2 b, double width, const engine::Color& c) override;
    void rect(const engine::Rect2& r, const engine::Color& c) override;
    void rect_outline(const engine::Rect2& r, double width, const engine::Color& c) override;
    void polygon(std::span<const engine::Vector2> points, const engine::Color& c) override;
    void picture(const std::shared_ptr<const engine::Texture>& texture, const engine::Rect2& r,
                 const engine::Color& modulate) override;
    bool text(double centre_x, double baseline_y, double width, std::string_view s, int size,
              const engine::Color& c) override;
    void set_transform(const engine::Transform2D& t) override;

  private:
    engine::CanvasItem& item_;
};

}  // namespace pelko::ui
