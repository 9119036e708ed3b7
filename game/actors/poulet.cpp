/*
 * Steers the avatar from keys, touch, mouse or a click target. Input events and the setters only
 * record what is wanted, in the touch and target fields; step then turns that into velocity, moves
 * the body and animates the model. Touch and target displace each other: an active touch direction
 * cancels the target, and a new target clears the touch. _ready must run before stepping, as it
 * records the start position, the camera and the model's rest placement.
 */
#include "game/actors/poulet.h"

#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/input/input_map.h"
#include "game/world/walk_motion.h"
#include "game/world/world_layout.h"

namespace pelko {

using engine::Vector2;
using engine::Vector3;

Poulet::Poulet() : engine::CharacterBody3D("Poulet") {}

namespace {
const engine::FieldTable<PouletSettings> POULET_TUNING{
    "Poulet",
    {{"speed", &PouletSettings::speed, engine::FieldRule::range(0.0, 100.0)},
     {"gravity", &PouletSettings::gravity, engine::FieldRule::range(0.0, 1000.0)},
     {"turn_smooth", &PouletSettings::turn_smooth, engine::FieldRule::range(0.0, 1000.0)},
     {"camera_path", &PouletSettings::camera_path},
     {"enable_keyboard", &PouletSettings::enable_keyboard},
     {"enable_internal_touch", &PouletSettings::enable_internal_touch},
     {"touch_deadzone_px", &PouletSettings::touch_deadzone_px,
      engine::FieldRule::range(0.0, 4096.0)},
     {"debug_touch", &PouletSettings::debug_touch},
     {"use_click_to_move", &PouletSettings::use_click_to_move},
     {"target_stop_distance", &PouletSettings::target_stop_distance,
      engine::FieldRule::range(0.0, 100.0)},
     {"fall_reset_depth", &PouletSettings::fall_reset_depth, engine::FieldRule::range(1.0, 1e6)}}};
}  // namespace

// Keys the tuning table does not take fall through to the base class.
bool Poulet::set_value(const std::string& key, const engine::Variant& value) {
    if (POULET_TUNING.apply(settings, key, value)) return true;
    return engine::CharacterBody3D::set_value(key, value);
}

void Poulet::_ready() {
    add_to_group(PLAYER_GROUP);
    start_ = get_global_position();
    camera_ = settings.camera_path.empty()
                  ? nullptr
                  : dynamic_cast<engine::Camera3D*>(get_node(settings.camera_path));
    if (!camera_)
        engine::log_warning(
            "Poulet: camera_path invalide ou vide. Le mouvement utilisera les axes du monde.");
    model_ = dynamic_cast<engine::Node3D*>(find_child("Model", false));
    // Taken before any hop is applied, because animate builds each pose from this placement; a
    // pose taken in mid-hop would shift the model for good.
    if (engine::Node3D* model = model_.get())
        model_rest_ = model->get_transform();
    else
        engine::log_warning(
            "Poulet: node Model introuvable. Le poulet bougera mais sans animation de saut.");
}

Offer Poulet::set_touch_direction(Vector2 direction) {
    if (direction.length() > 1.0) direction = direction.normalized();
    touch_direction_ = direction;
    // A direction of length 0.05 or less counts as no touch, and so leaves a click target alive.
    touch_active_ = direction.length() > ACTIVE_LENGTH;
    if (touch_active_) target_active_ = false;
    if (settings.debug_touch)
        engine::log_info("Poulet touch direction reçue: (" + std::to_string(direction.x) + ", " +
                         std::to_string(direction.y) + ")");
    return Offer::Done;
}

// Also lets go of the finger and the mouse button, so their further movement is ignored until a
// new press.
Offer Poulet::clear_touch_direction() {
    touch_active_ = false;
    held_finger_ = -1;
    mouse_held_ = false;
    touch_direction_ = Vector2();
    if (settings.debug_touch) engine::log_info("Poulet touch clear");
    return Offer::Done;
}

Offer Poulet::set_target_position(Vector3 position) {
    if (!settings.use_click_to_move) return Offer::Done;
    target_ = position;
    target_active_ = true;
    // Without this, a direction still held would cancel the new target in the next step.
    touch_active_ = false;
    touch_direction_ = Vector2();
    if (settings.debug_touch)
        engine::log_info("Poulet target reçue: (" + std::to_string(position.x) + ", " +
                         std::to_string(position.y) + ", " + std::to_string(position.z) + ")");
    return Offer::Done;
}

// Opposite keys cancel out. Two keys at right angles give (1, 1), which is scaled to about (0.71,
// 0.71).
Vector2 Poulet::key_vector() const {
    if (!settings.enable_keyboard) return {};
    const engine::Input& in = engine::Input::singleton();
    Vector2 v;
    if (in.is_action_pressed("move_right")) v.x += 1.0;
    if (in.is_action_pressed("move_left")) v.x -= 1.0;
    if (in.is_action_pressed("move_forward")) v.y += 1.0;
    if (in.is_action_pressed("move_backward")) v.y -= 1.0;
    return v.length() > 1.0 ? v.normalized() : v;
}

void Poulet::step(double delta) {
    // Written as a negation so that a NaN delta is refused along with zero and negative ones.
    if (!(delta > 0.0)) return;
    if (!is_on_floor())
        velocity.y -= settings.gravity * delta;
    else if (velocity.y < 0.0)
        velocity.y = 0.0;
    Vector2 input = key_vector();
    // Keys come first; the touch direction counts only while they are idle.
    if (input.length() <= ACTIVE_LENGTH && touch_active_) input = touch_direction_;
    if (input.length() > ACTIVE_LENGTH) {
        target_active_ = false;
        move_from_input(input, delta);
    } else if (target_active_) {
        walk_to_target(delta);
    } else {
        brake(delta);
    }
    move_and_slide(delta);
    // A click on a wall or a villager: the avatar ends its walk where it can go no further.
    if (target_active_) {
        const Vector3 real = get_real_velocity();
        // At speed 4, moving slower than 0.8 units per second counts as stuck. The count must
        // reach 15 steps in a row, since one faster step resets it. It reads the real velocity, so
        // it has to come after move_and_slide.
        stuck_steps_ =
            Vector2(real.x, real.z).length() < 0.2 * settings.speed ? stuck_steps_ + 1 : 0;
        if (stuck_steps_ >= STUCK_STEPS) {
            target_active_ = false;
            velocity.x = velocity.z = 0.0;
        }
    } else {
        stuck_steps_ = 0;
    }
    // A hole in the ground or a hand-placed start below it: back to the start, not a fall
    // for ever.
    if (get_global_position().y < start_.y - settings.fall_reset_depth) {
        set_global_position(start_);
        // Otherwise the speed gained in the fall would carry on from the start position.
        velocity = Vector3();
        target_active_ = false;
    }
    animate(delta);
}

void Poulet::move_from_input(Vector2 input, double delta) {
    Vector3 forward(0, 0, -1), right(1, 0, 0);
    if (engine::Camera3D* cam = camera_.get())
        flat_camera_axes(*cam, forward, right);
    else
        forward = Vector3(0, 0, 1);  // world axes: x along x, y along z
    Vector3 dir = right * input.x + forward * input.y;
    // Too short to give a direction, so the avatar slows down instead of normalizing a near-zero
    // vector.
    if (dir.length() <= 0.001) {
        brake(delta);
        return;
    }
    // Discards the input's strength: a stick pushed halfway walks at full speed.
    dir = dir.normalized();
    velocity.x = dir.x * settings.speed;
    velocity.z = dir.z * settings.speed;
    turn_toward(dir, delta);
}

void Poulet::walk_to_target(double delta) {
    Vector3 offset = target_ - get_global_position();
    // Height is ignored, so a target above or below the avatar can still be reached. An offset of
    // (3, 5, 4) becomes (3, 0, 4), and speed 4 then gives 2.4 along x and 3.2 along z.
    offset.y = 0.0;
    // The test includes equality, so a zero offset ends here even with a stop distance of 0 and is
    // never normalized.
    if (offset.length() <= settings.target_stop_distance) {
        target_active_ = false;
        velocity.x = velocity.z = 0.0;
        return;
    }
    const Vector3 dir = offset.normalized();
    velocity.x = dir.x * settings.speed;
    velocity.z = dir.z * settings.speed;
    turn_toward(dir, delta);
}

void Poulet::brake(double delta) {
    // Scaled by delta to keep braking independent of the step rate: speed 4 at 1/60 s passes about
    // 0.67.
    brake_horizontal(velocity, settings.speed * 10.0 * delta);
}

// Sets pitch and roll to zero, so the body turns about the vertical axis alone.
void Poulet::turn_toward(Vector3 direction, double delta) {
    set_rotation(
        Vector3(0.0, eased_yaw(get_rotation().y, direction, settings.turn_smooth, delta), 0.0));
}

void Poulet::animate(double delta) {
    engine::Node3D* model = model_.get();
    if (!model) return;
    // Uses the velocity achieved, not the one asked for, so an avatar held by a wall does not hop.
    // Standing still returns the phase to 0, and the next walk starts its hop afresh.
    const Vector3 real = get_real_velocity();
    if (Vector2(real.x, real.z).length() > 0.1)
        walk_phase_ += delta * HOP_RATE;
    else
        walk_phase_ = 0.0;
    // On top of the model's own placement in the scene, not instead of it.
    model->set_transform(hop_placement(model_rest_, walk_phase_));
}

Vector2 Poulet::screen_direction(Vector2 pointer) const {
    engine::Viewport* vp = engine::Viewport::for_tree(get_tree());
    // The fixed size stands in when the tree has no viewport.
    const Vector2 screen = vp ? vp->get_size() : Vector2(1280, 720);
    return screen_centre_direction(pointer, screen, settings.touch_deadzone_px);
}

void Poulet::_unhandled_input(const engine::InputEvent& event) {
    if (!settings.enable_internal_touch) return;
    using K = engine::InputEvent::Kind;
    switch (event.kind()) {
        case K::ScreenTouch: {
            const auto& t = static_cast<const engine::InputEventScreenTouch&>(event);
            // The first finger down owns the steering; others are ignored until it lifts, and
            // their release does not stop the walk.
            if (t.pressed && held_finger_ < 0) {
                held_finger_ = t.index;
                set_touch_direction(screen_direction(t.pos));
            } else if (!t.pressed && t.index == held_finger_) {
                clear_touch_direction();
            }
            break;
        }
        case K::ScreenDrag: {
            const auto& d = static_cast<const engine::InputEventScreenDrag&>(event);
            if (d.index == held_finger_) set_touch_direction(screen_direction(d.pos));
            break;
        }
        case K::MouseButton: {
            const auto& m = static_cast<const engine::InputEventMouseButton&>(event);
            if (m.button != engine::MouseButton::Left) break;
            if (m.pressed) {
                mouse_held_ = true;
                set_touch_direction(screen_direction(m.pos));
            } else {
                mouse_held_ = false;
                clear_touch_direction();
            }
            break;
        }
        case K::MouseMotion: {
            const auto& m = static_cast<const engine::InputEventMouseMotion&>(event);
            // Motion events also arrive with no button down, so the flag limits steering to a
            // drag.
            if (mouse_held_) set_touch_direction(screen_direction(m.pos));
            break;
        }
        default:
            break;
    }
}

}  // namespace pelko
