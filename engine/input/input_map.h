#pragma once
// Named input actions bound to keys, with pressed state and strength.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/input/input_event.h"

namespace engine {

class InputMap {
  public:
    /// The process-wide map, filled with the game's default actions.
    static InputMap& singleton();

    /// The defaults: move_forward (W, Up), move_backward (S, Down), move_left (A, Left),
    /// move_right (D, Right), interact (E, Space, Enter), ui_cancel (Escape), plus ui_accept.
    void load_defaults();
    void add_action(const std::string& action);
    bool has_action(const std::string& action) const;
    void erase_action(const std::string& action);
    void action_add_key(const std::string& action, KeyCode key);
    const std::vector<KeyCode>& action_keys(const std::string& action) const;
    /// True when the event is bound to the action (keys by code, action events by name).
    bool event_is_action(const InputEvent& event, const std::string& action) const;
    const std::unordered_map<std::string, std::vector<KeyCode>>& actions() const {
        return actions_;
    }

  private:
    std::unordered_map<std::string, std::vector<KeyCode>> actions_;
};

/// Live action state, fed by the dispatcher with every event (tests feed it directly).
class Input {
  public:
    static Input& singleton();

    void feed(const InputEvent& event);
    /// Frame boundary: "just pressed/released" answers refer to the frame before this call.
    void end_frame();
    /// Releases everything (focus lost, scene change).
    void release_all();

    bool is_action_pressed(const std::string& action) const;
    bool is_action_just_pressed(const std::string& action) const;
    bool is_action_just_released(const std::string& action) const;
    double get_action_strength(const std::string& action) const;
    /// (right - left) strength, in -1..1.
    double get_axis(const std::string& negative, const std::string& positive) const;
    /// Press or release an action by hand (the on-screen stick, tests).
    void action_press(const std::string& action, double strength = 1.0);
    void action_release(const std::string& action);
    bool is_key_pressed(KeyCode key) const;

    /// Last known pointer position in window coordinates and held mouse buttons.
    Vector2 mouse_position() const { return mouse_pos_; }
    uint32_t mouse_button_mask() const { return mouse_mask_; }

  private:
    struct ActionState {
        bool pressed = false;
        double strength = 0.0;
        uint64_t pressed_frame = 0;
        uint64_t released_frame = 0;
        // Keys holding the action; it is released when the last one lets go.
        std::vector<KeyCode> held_keys;
        bool manual = false;
    };
    std::unordered_map<std::string, ActionState> actions_;
    std::vector<KeyCode> keys_down_;
    uint64_t frame_ = 1;
    Vector2 mouse_pos_;
    uint32_t mouse_mask_ = 0;
    void set_pressed(const std::string& action, bool pressed, double strength);
    std::vector<std::string> bound_actions(const InputMap& map, KeyCode key) const;
};

}  // namespace engine
