#pragma once
// IconButtonArt: a vector icon painted over a button (arrows, a close cross, a coloured pencil
// and a few pictograms). It needs no picture file, scales with the button and draws every
// shape twice, first as a soft offset shadow, so it stays readable on any button colour.
#include <string>
#include <string_view>

#include "engine/gui/control.h"

namespace engine {
class Button;
}

namespace pelko {

/// Sizes that every icon derives from its rectangle.
struct IconStrokeMetrics {
    /// Shorter side of the rectangle (pixels).
    double side = 0.0;
    /// Line width: 0.12 of the side, kept within 3.5..8 (pixels).
    double stroke = 0.0;
    /// Shadow shift to the right and down: max(1, 0.28 stroke) (pixels).
    double shadow_offset = 0.0;
    /// False when the side is 2 px or less: nothing is drawn.
    bool drawable = false;
};

class IconButtonArt : public engine::Control {
  public:
    static constexpr const char* ARROW_LEFT = "arrow_left";
    static constexpr const char* ARROW_RIGHT = "arrow_right";
    /// Also drawn for any kind text not listed here.
    static constexpr const char* CLOSE = "close";
    static constexpr const char* PENCIL = "pencil";
    static constexpr const char* CAMERA = "camera";
    static constexpr const char* PIANO = "piano";
    static constexpr const char* TRAIN = "train";
    static constexpr const char* GLOBE = "globe";

    /// Default stroke: dark brown, opaque.
    static constexpr engine::Color DEFAULT_STROKE{0.13, 0.09, 0.05, 1.0};
    /// Default shadow: cream at opacity 0.65.
    static constexpr engine::Color DEFAULT_SHADOW{1.0, 0.96, 0.78, 0.65};

    IconButtonArt();

    /// Stores the kind and both colours and redraws.
    void setup(std::string_view kind, const engine::Color& stroke = DEFAULT_STROKE,
               const engine::Color& shadow = DEFAULT_SHADOW);

    /// Icon kind text ("close" by default).
    std::string icon_kind = CLOSE;
    /// Colour of the second (main) pass.
    engine::Color stroke_color = DEFAULT_STROKE;
    /// Colour of the first, shifted pass.
    engine::Color shadow_color = DEFAULT_SHADOW;

    /// The metrics for a rectangle of `size`.
    static IconStrokeMetrics metrics(engine::Vector2 size);

    /// Empties the button's text, removes an older "IconArt" child and adds a new one that
    /// fills the button, set up with `kind` and `stroke` and the default shadow.
    static IconButtonArt* attach(engine::Button& button, std::string_view kind,
                                 const engine::Color& stroke = DEFAULT_STROKE);

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _enter_tree() override;
    void _draw() override;
    void _size_changed() override { queue_redraw(); }

  private:
    void draw_shape(const IconStrokeMetrics& m, engine::Vector2 shift, const engine::Color& c);
    void draw_coloured_pencil(const IconStrokeMetrics& m);
    void stroked_line(engine::Vector2 a, engine::Vector2 b, const engine::Color& c, double width);
};

}  // namespace pelko
