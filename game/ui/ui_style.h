#pragma once
// The flat looks shared by the home screen, its settings panel and the loading screen: boxes
// with corner radius 8 and a 1 px border that lighten under the pointer and darken, with a
// thicker border, while held. No button takes keyboard focus.
#include <memory>

#include "engine/core/math.h"
#include "engine/gui/controls.h"
#include "engine/gui/theme.h"

namespace pelko::ui {

/// Warm dark brown of titles, captions and button texts.
inline constexpr engine::Color INK{0.27, 0.17, 0.1, 1.0};
/// Lighter brown of running text and notices.
inline constexpr engine::Color SOFT_INK{0.42, 0.3, 0.2, 1.0};

/// Look of one flat button.
struct FlatButtonLook {
    /// Fill of the resting box.
    engine::Color fill{1.0, 0.89, 0.72, 1.0};
    /// Border colour (1 px at rest, 3 px while held).
    engine::Color border{0.55, 0.42, 0.31, 1.0};
    /// Text colour in every state.
    engine::Color text{0.24, 0.16, 0.1, 1.0};
    /// Share of the way to white under the pointer (0.09 for buttons, 0.10 for cards).
    double hover_lighten = 0.09;
    /// Share of the way to black while held.
    double pressed_darken = 0.08;
    /// Corner radius (pixels).
    double radius = 8.0;
    /// Inner margin of the box (pixels).
    double content_margin = 8.0;
    /// Soft shadow under the resting box (pixels; 0 for none).
    double shadow_size = 0.0;
};

/// A flat box: fill, border, corner radius and an optional soft shadow.
std::shared_ptr<engine::StyleBoxFlat> flat_box(const engine::Color& fill,
                                               const engine::Color& border, double border_width,
                                               double radius = 8.0, double content_margin = 8.0);

/// Contrast of two opaque colours, 1 (none) to 21 (black on white), from their luminance in
/// linear light; text a child must read wants at least 3.
double contrast_ratio(const engine::Color& a, const engine::Color& b);

/// Gives a button its four state boxes, text colours and font size; it takes no focus.
void style_flat_button(engine::Button& button, const FlatButtonLook& look, int font_size);

/// Removes every child named "IconArt" of `node` at any depth (an older attached icon).
void remove_icon_art(engine::Node& node);

}  // namespace pelko::ui
