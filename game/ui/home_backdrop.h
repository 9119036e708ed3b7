#pragma once
// HomeBackdrop: the farm behind the home screen, the loading screen and the older menu. It
// shows the packaged farm picture made for the window's shape (portrait, landscape or wide),
// covering the window and keeping the grass in view; without the picture it paints a plain
// countryside from shapes, so a screen never shows an empty field.
#include <string>

#include "engine/gui/control.h"

namespace pelko {

class HomeBackdrop : public engine::Control {
  public:
    HomeBackdrop();
    explicit HomeBackdrop(std::string name);

    /// Sky colour at the top and near the horizon.
    engine::Color sky_top{1.0, 0.9, 0.74, 1.0};
    engine::Color sky_horizon{1.0, 0.97, 0.88, 1.0};
    /// The farm picture for a window of that size: portrait below 0.8 width per height,
    /// wide from 2.0, landscape between; its small copy when the window fits inside it.
    static const char* picture_for(engine::Vector2 size);
    /// The part of a picture of `picture` pixels that covers `target` with the aspect kept:
    /// centred across, its bottom edge kept (the ground and the animals stay in view).
    static engine::Rect2 cover_region(engine::Vector2 picture, engine::Vector2 target);

    /// Far and near hills.
    engine::Color hill_far{0.72, 0.86, 0.58, 1.0};
    engine::Color hill_near{0.55, 0.77, 0.45, 1.0};

  protected:
    void _draw() override;
    /// Paints the shapes-only countryside.
    void draw_shapes(engine::Vector2 size);
    void _size_changed() override { queue_redraw(); }
};

}  // namespace pelko
