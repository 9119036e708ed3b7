#pragma once
// A demonstration frame that uses every kind of 2D command: for the screenshot check, the
// idle measurement (pelko --demo) and a person looking at the result.
#include <memory>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/shader_material.h"

namespace engine {

/// Where the demo put things (canvas pixels), so that a check can sample them.
struct RenderDemoLayout {
    Color background{0.96, 0.93, 0.85, 1.0};
    Rect2 blue_box;  ///< Rounded box, 4 px dark border, shadow.
    Color blue_fill;
    Color blue_border;
    Rect2 green_box;  ///< Per-side borders: top 8, bottom 12.
    Color green_border;
    Rect2 lines_area;
    Vector2 disc_center;  ///< Filled circle.
    Color disc_color;
    Vector2 star_center;  ///< Concave star polygon.
    Color star_color;
    Rect2 texture_rect;  ///< 2x2-cell checker texture, stretched.
    Rect2 text_box;      ///< Quicksand text.
    Rect2 symbol_box;    ///< Symbols from the fallback face.
    Rect2 shader_rect;   ///< Custom shader: left half red, right half through the texture.
};

/// Records the demo into `list` for a canvas of 1280 x 720 pixels.
RenderDemoLayout build_render_demo(DrawList& list);

/// The demo's custom shader: `origin` (vec2, 0..1), `radius` (float, 0..1), `tint` (vec4) and
/// `previous_layer` (sampler2D): inside the circle the rectangle's own texture, outside the
/// previous layer, both multiplied by the tint.
std::shared_ptr<ShaderMaterial2D> make_reveal_demo_material();

}  // namespace engine
