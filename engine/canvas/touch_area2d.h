#pragma once
// TouchArea2D: a round spot on the canvas that takes presses. The viewport offers it every
// left-button press and touch press that no interface control took; among the areas under
// the point only the front-most one (drawing order) hears it. A hidden area, one under a
// hidden parent and a disabled one take nothing.
#include "engine/canvas/node2d.h"
#include "engine/core/signal.h"
#include "engine/input/input_event.h"

namespace engine {

class TouchArea2D : public Node2D {
  public:
    TouchArea2D() = default;
    explicit TouchArea2D(std::string name) : Node2D(std::move(name)) {}

    /// Radius of the circle in the area's own space (pixels; never below 0).
    double get_radius() const { return radius_; }
    void set_radius(double r);
    /// Off: the area takes no press, as if it were not there.
    bool is_input_enabled() const { return input_enabled_; }
    void set_input_enabled(bool e) { input_enabled_ = e; }
    /// Enabled and visible up to its layer.
    bool is_pickable() const { return input_enabled_ && is_visible_in_tree(); }
    /// Whether a point of the area's own space lies in the circle.
    bool has_local_point(Vector2 local) const {
        return local.length_squared() <= radius_ * radius_;
    }

    /// A press taken by this area, at its point in canvas coordinates (the space of global
    /// positions), with the event as the viewport received it.
    Signal<Vector2, const InputEvent&> pressed;

    /// Scene files give "radius" and "input_enabled".
    bool set_value(const std::string& key, const Variant& value) override;

  private:
    double radius_ = 32.0;
    bool input_enabled_ = true;
};

/// Whether an event is one a touch area takes: a left-button press or a touch press.
bool is_touch_area_press(const InputEvent& event);

}  // namespace engine
