/*
 * Turns one pointer, a finger or the left mouse button, into a walking direction for the avatar. A
 * press inside the square captures the pointer, later moves of that pointer update the stick, and
 * its release centres the knob and clears the avatar's direction. The captured pointer's id is the
 * state that links these steps: -1 means none, otherwise it is a touch index or the mouse's own
 * mark. Directions go to the avatar only when they differ enough from the last one sent.
 */
#include "game/world/touch_joystick.h"

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "game/world/world_layout.h"

namespace pelko {

using engine::Color;
using engine::Vector2;

TouchJoystick::TouchJoystick() : engine::Control("TouchJoystick") {
    // The square stops pointer events in the interface stage too.
    set_mouse_filter(engine::MouseFilter::Stop);
}

namespace {
const engine::FieldTable<TouchJoystickSettings> STICK_TUNING{
    "TouchJoystick",
    {{"player_path", &TouchJoystickSettings::player_path},
     {"radius", &TouchJoystickSettings::radius, engine::FieldRule::range(1.0, 4096.0)},
     {"knob_radius", &TouchJoystickSettings::knob_radius, engine::FieldRule::range(1.0, 4096.0)},
     {"deadzone", &TouchJoystickSettings::deadzone, engine::FieldRule::range(0.0, 4096.0)},
     {"debug_joystick", &TouchJoystickSettings::debug_joystick},
     {"draw_debug_shape", &TouchJoystickSettings::draw_debug_shape}}};
}  // namespace

bool TouchJoystick::set_value(const std::string& key, const engine::Variant& value) {
    if (STICK_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

void TouchJoystick::_ready() {
    // Only a warning: the path is looked up again at each use, so one assigned later still works.
    if (!avatar())
        engine::log_warning(
            "TouchJoystick: player_path invalide. Assigne le Poulet dans l'inspecteur.");
}

AvatarControl* TouchJoystick::avatar() const {
    if (settings.player_path.empty()) return nullptr;
    // Looked up on each call rather than kept, so no pointer to a freed avatar can remain. Null
    // also when the node found is not an AvatarControl.
    return dynamic_cast<AvatarControl*>(get_node(settings.player_path));
}

void TouchJoystick::consume() {
    if (engine::Viewport* vp = get_viewport()) vp->set_input_as_handled();
}

void TouchJoystick::_input(const engine::InputEvent& event) {
    if (!is_visible_in_tree()) return;
    using K = engine::InputEvent::Kind;
    const engine::Rect2 square = get_global_rect();
    switch (event.kind()) {
        case K::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(event);
            // The first finger keeps the stick until it lifts; a second one is neither followed
            // nor consumed, so it stays free for other controls.
            if (t.pressed && pointer_ == -1 && square.has_point(t.pos)) {
                pointer_ = t.index;
                active_ = true;
                update_from(t.pos);
                consume();
            } else if (!t.pressed && t.index == pointer_) {
                release();
                consume();
            }
            break;
        }
        case K::ScreenDrag: {
            const auto& d = static_cast<const engine::InputEventScreenDrag&>(event);
            // The square is not tested here, so the thumb can slide outside it and still steer.
            if (active_ && d.index == pointer_) {
                update_from(d.pos);
                consume();
            }
            break;
        }
        case K::MouseButton: {
            const auto& m = static_cast<const engine::InputEventMouseButton&>(event);
            if (m.button != engine::MouseButton::Left) break;
            if (m.pressed && square.has_point(m.pos)) {
                active_ = true;
                pointer_ = MOUSE_POINTER;
                update_from(m.pos);
                consume();
            } else if (!m.pressed && pointer_ == MOUSE_POINTER) {
                release();
                consume();
            }
            break;
        }
        case K::MouseMotion: {
            const auto& m = static_cast<const engine::InputEventMouseMotion&>(event);
            // Motion counts only after a captured press; a mouse merely passing over does nothing.
            if (pointer_ == MOUSE_POINTER) {
                update_from(m.pos);
                consume();
            }
            break;
        }
        default:
            break;
    }
}

void TouchJoystick::update_from(Vector2 pointer) {
    const engine::Rect2 square = get_global_rect();
    // The pointer is measured from the square's centre, and the knob offset that comes back is
    // what _draw adds to that centre.
    const StickDeflection d =
        stick_deflection(pointer - square.center(), settings.radius, settings.deadzone);
    knob_ = d.knob;
    direction_ = d.direction;
    // The limit is a squared distance, so moves of up to 0.01 are skipped: after (0.50, 0),
    // (0.505, 0) is not sent but (0.52, 0) is. Comparing with the last sent value, not the last
    // seen, lets a slow drift add up until it goes out.
    const bool repeat = sent_since_release_ && direction_.distance_squared_to(last_sent_) <= 0.0001;
    if (!repeat) {
        last_sent_ = direction_;
        sent_since_release_ = true;
        if (AvatarControl* a = avatar()) {
            // Counts each attempt made on an avatar, including one it answers with NotOffered.
            ++sends_;
            if (a->set_touch_direction(direction_) == Offer::NotOffered)
                engine::log_warning(
                    "TouchJoystick: le Poulet n'a pas de méthode set_touch_direction(direction).");
        }
    }
    if (settings.debug_joystick)
        engine::log_info("Joystick direction: (" + std::to_string(direction_.x) + ", " +
                         std::to_string(direction_.y) + ")");
    if (settings.draw_debug_shape) queue_redraw();
}

void TouchJoystick::release() {
    active_ = false;
    pointer_ = -1;
    direction_ = Vector2();
    knob_ = Vector2();
    // Makes the next press send its direction even if it equals the last one, which the avatar has
    // forgotten through the clear below.
    sent_since_release_ = false;
    if (AvatarControl* a = avatar()) a->clear_touch_direction();
    // Redrawn so that the knob returns to the centre.
    queue_redraw();
}

void TouchJoystick::_draw() {
    if (!settings.draw_debug_shape) return;
    const Vector2 c = get_size() * 0.5;
    draw_circle(c, settings.radius, Color(0.1, 0.2, 0.35, 0.22));
    draw_arc(c, settings.radius, 0.0, engine::TAU, 48, Color(0.75, 0.9, 1.0, 0.65), 3.0);
    // The knob is drawn after the base so that it lies on top.
    draw_circle(c + knob_, settings.knob_radius, Color(0.95, 0.75, 0.35, 0.85));
    draw_arc(c + knob_, settings.knob_radius, 0.0, engine::TAU, 32, Color(1, 1, 1, 0.9), 2.0);
}

}  // namespace pelko
