/*
 * Keeps a round press target's settings in range, reads them from scene values and tells presses
 * from other input events.
 */
#include "engine/canvas/touch_area2d.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input_event.h"

namespace engine {

void TouchArea2D::set_radius(double r) {
    // has_local_point squares the radius, so -5 would otherwise act like 5. NaN needs the separate
    // test because std::max would let it through.
    radius_ = std::isfinite(r) ? std::max(r, 0.0) : 0.0;
}

bool TouchArea2D::set_value(const std::string& key, const Variant& value) {
    if (key == "radius")
        set_radius(value.as_real(radius_));
    else if (key == "input_enabled")
        set_input_enabled(value.as_bool(input_enabled_));
    else
        return Node2D::set_value(key, value);
    return true;
}

// Each cast relies on kind() having named the event's concrete type, so the check must come first.
// Releases and other mouse buttons give false.
bool is_touch_area_press(const InputEvent& event) {
    if (event.kind() == InputEvent::Kind::MouseButton) {
        const auto& mb = static_cast<const InputEventMouseButton&>(event);
        return mb.pressed && mb.button == MouseButton::Left;
    }
    if (event.kind() == InputEvent::Kind::ScreenTouch)
        return static_cast<const InputEventScreenTouch&>(event).pressed;
    return false;
}

}  // namespace engine
