#pragma once
// HomeBackdrop: the warm countryside painted behind the home screen (sky, sun, clouds and
// rolling hills), drawn from shapes so that it fills any window shape without a picture.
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
    /// Far and near hills.
    engine::Color hill_far{0.72, 0.86, 0.58, 1.0};
    engine::Color hill_near{0.55, 0.77, 0.45, 1.0};

  protected:
    void _draw() override;
    void _size_changed() override { queue_redraw(); }
};

}  // namespace pelko
