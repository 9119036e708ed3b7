#pragma once
// TouchJoystick: the on-screen stick in the lower left corner of the world. It takes a finger
// (or the mouse) pressed anywhere in its square before any other handler sees it, and steers
// the avatar with the knob's deflection.
#include <string>

#include "engine/gui/control.h"
#include "engine/gui/input_handler.h"
#include "game/world/world_guests.h"

namespace pelko {

struct TouchJoystickSettings {
    /// The avatar (relative to the stick).
    std::string player_path;
    double radius = 95.0;
    double knob_radius = 34.0;
    double deadzone = 12.0;
    bool debug_joystick = false;
    bool draw_debug_shape = true;
};

class TouchJoystick : public engine::Control, public engine::InputHandler {
  public:
    /// The held pointer when it is the mouse.
    static constexpr int MOUSE_POINTER = 999;

    TouchJoystick();

    TouchJoystickSettings settings;

    bool is_active() const { return active_; }
    int held_pointer() const { return pointer_; }
    engine::Vector2 direction() const { return direction_; }
    engine::Vector2 knob_offset() const { return knob_; }
    engine::Vector2 last_sent_direction() const { return last_sent_; }
    /// Sends that were made since the stick was created (each a call of the avatar).
    int sends() const { return sends_; }

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _input(const engine::InputEvent& event) override;
    void _ready() override;
    void _draw() override;

  private:
    AvatarControl* avatar() const;
    void update_from(engine::Vector2 pointer);
    void release();
    void consume();

    bool active_ = false;
    int pointer_ = -1;
    engine::Vector2 direction_;
    engine::Vector2 knob_;
    engine::Vector2 last_sent_;
    bool sent_since_release_ = false;
    int sends_ = 0;
    bool warned_missing_ = false;
};

}  // namespace pelko
