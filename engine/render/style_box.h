#pragma once
// The flat box look of the interface: fill, per-side borders, rounded corners and a shadow.
#include "engine/core/math.h"

namespace engine {

struct StyleBox {
    /// Fill colour (drawn only when draw_center is set).
    Color bg_color{0.6, 0.6, 0.6, 1.0};
    /// Whether the inside is filled; borders and shadow are drawn either way.
    bool draw_center = true;
    /// Border colour, shared by the four sides.
    Color border_color{0.8, 0.8, 0.8, 1.0};
    /// Border widths (pixels), drawn inside the box.
    double border_width_left = 0.0;
    double border_width_top = 0.0;
    double border_width_right = 0.0;
    double border_width_bottom = 0.0;
    /// Corner radii (pixels); each is reduced so that neighbouring corners never overlap.
    double corner_radius_top_left = 0.0;
    double corner_radius_top_right = 0.0;
    double corner_radius_bottom_right = 0.0;
    double corner_radius_bottom_left = 0.0;
    /// Segments per rounded corner (at least 1).
    int corner_detail = 8;
    /// Shadow colour and size (pixels of soft edge around the box; 0 = no shadow).
    Color shadow_color{0.0, 0.0, 0.0, 0.6};
    double shadow_size = 0.0;
    /// Shadow offset from the box (pixels).
    Vector2 shadow_offset;
    /// Feathered 1 px edges.
    bool anti_aliasing = true;

    void set_border_width_all(double w) {
        border_width_left = border_width_top = border_width_right = border_width_bottom = w;
    }
    void set_corner_radius_all(double r) {
        corner_radius_top_left = corner_radius_top_right = corner_radius_bottom_right =
            corner_radius_bottom_left = r;
    }
};

}  // namespace engine
