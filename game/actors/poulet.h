#pragma once
// Poulet: the heroine's avatar, a character body that walks over the ground relative to the
// camera's view. Keys, the on-screen stick, touches anywhere on the 3D view and (switched on)
// click-to-move steer it; it moves in the fixed-rate update, turns smoothly toward where it
// walks and hops while it moves. An avatar that falls below the world is put back at its start.
#include <string>

#include "engine/gui/input_handler.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/character_body3d.h"
#include "game/world/walk_motion.h"
#include "game/world/world_guests.h"

namespace pelko {

/// Tuning of the avatar (scene values of the same names).
struct PouletSettings {
    /// Walking speed (units per second).
    double speed = 4.0;
    /// Downward acceleration while off the floor.
    double gravity = 18.0;
    /// Rate of the turn easing.
    double turn_smooth = 12.0;
    /// The camera whose view the movement follows (relative to the avatar).
    std::string camera_path;
    bool enable_keyboard = true;
    /// The avatar's own screen-centre steering.
    bool enable_internal_touch = true;
    /// Pixels around the screen centre within which a touch gives no direction.
    double touch_deadzone_px = 45.0;
    bool debug_touch = false;
    /// Accept click-to-move targets.
    bool use_click_to_move = false;
    /// Arrival distance of a click-to-move target.
    double target_stop_distance = 0.25;
    /// Below its start by this much the avatar is put back at the start.
    double fall_reset_depth = 20.0;
};

class Poulet : public engine::CharacterBody3D, public engine::InputHandler, public AvatarControl {
  public:
    static constexpr double ACTIVE_LENGTH = 0.05;
    static constexpr double HOP_HEIGHT = pelko::HOP_HEIGHT;
    static constexpr double HOP_ROLL = pelko::HOP_ROLL;
    static constexpr double HOP_RATE = pelko::HOP_RATE;
    /// Fixed steps of walking into something before a click-to-move walk gives up.
    static constexpr int STUCK_STEPS = 15;

    Poulet();

    PouletSettings settings;

    Offer set_touch_direction(engine::Vector2 direction) override;
    Offer clear_touch_direction() override;
    Offer set_target_position(engine::Vector3 position) override;

    engine::Vector2 touch_direction() const { return touch_direction_; }
    bool is_touch_active() const { return touch_active_; }
    bool has_move_target() const override { return target_active_; }
    engine::Vector3 target() const { return target_; }
    /// The place the avatar started from (its scene placement, or where the world put it).
    engine::Vector3 start_position() const { return start_; }
    void set_start_position(engine::Vector3 p) { start_ = p; }
    double walk_phase() const { return walk_phase_; }

    /// One fixed-rate step (public so that tests can step without a tree's clock).
    void step(double delta);

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _unhandled_input(const engine::InputEvent& event) override;
    void _ready() override;
    void _physics_process(double delta) override { step(delta); }

  private:
    engine::Vector2 key_vector() const;
    void move_from_input(engine::Vector2 input, double delta);
    void walk_to_target(double delta);
    void brake(double delta);
    void turn_toward(engine::Vector3 direction, double delta);
    void animate(double delta);
    engine::Vector2 screen_direction(engine::Vector2 pointer) const;

    engine::WeakRef<engine::Camera3D> camera_;
    engine::WeakRef<engine::Node3D> model_;
    engine::Transform3D model_rest_;
    engine::Vector2 touch_direction_;
    bool touch_active_ = false;
    int held_finger_ = -1;
    bool mouse_held_ = false;
    engine::Vector3 target_;
    bool target_active_ = false;
    double walk_phase_ = 0.0;
    int stuck_steps_ = 0;
    engine::Vector3 start_;
};

}  // namespace pelko
