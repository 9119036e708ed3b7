/*
 * Matches events to named actions and keeps the live state of those actions. InputMap holds the
 * key bindings and answers whether one event belongs to an action; Input.feed() uses the same
 * bindings to update held keys, action states and the mouse. An action is pressed while a bound
 * key holds it or a manual press is in force. "Just pressed" and "just released" compare stamped
 * frame numbers with a counter, so end_frame() has to run once per frame, after the queries of
 * that frame.
 */
#include "engine/input/input_map.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>

namespace engine {

bool InputEvent::is_action(const std::string& action) const {
    return InputMap::singleton().event_is_action(*this, action);
}

bool InputEvent::is_action_pressed(const std::string& action, bool allow_echo) const {
    return is_action(action) && is_pressed() && (allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const std::string& action) const {
    if (kind() != Kind::Key && kind() != Kind::Action) return false;
    return is_action(action) && !is_pressed();
}

// Built on first use with the defaults already loaded; later calls return the same object, so
// changed bindings persist.
InputMap& InputMap::singleton() {
    static InputMap map = [] {
        InputMap m;
        m.load_defaults();
        return m;
    }();
    return map;
}

void InputMap::load_defaults() {
    // Drops custom actions and bindings too, not just the default ones.
    actions_.clear();
    auto bind = [this](const char* name, std::initializer_list<KeyCode> keys) {
        add_action(name);
        for (KeyCode k : keys) action_add_key(name, k);
    };
    bind("move_forward", {SDLK_w, SDLK_UP});
    bind("move_backward", {SDLK_s, SDLK_DOWN});
    bind("move_left", {SDLK_a, SDLK_LEFT});
    bind("move_right", {SDLK_d, SDLK_RIGHT});
    bind("interact", {SDLK_e, SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER});
    bind("ui_cancel", {SDLK_ESCAPE});
    // Return, keypad Enter and Space are also bound to interact, so one press of them drives both
    // actions.
    bind("ui_accept", {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE});
}

void InputMap::add_action(const std::string& action) {
    // An action that already exists keeps its keys.
    actions_.try_emplace(action);
}
bool InputMap::has_action(const std::string& action) const {
    return actions_.count(action) > 0;
}
void InputMap::erase_action(const std::string& action) {
    actions_.erase(action);
}

void InputMap::action_add_key(const std::string& action, KeyCode key) {
    // Creates the action when it is missing, so add_action() is not required first. A key already
    // bound is not added twice.
    auto& keys = actions_[action];
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
}

const std::vector<KeyCode>& InputMap::action_keys(const std::string& action) const {
    // Shared empty list, so an unknown action can still return a reference. A reference to a real
    // list dies when its action is erased.
    static const std::vector<KeyCode> none;
    auto it = actions_.find(action);
    return it == actions_.end() ? none : it->second;
}

bool InputMap::event_is_action(const InputEvent& event, const std::string& action) const {
    if (event.kind() == InputEvent::Kind::Action)
        return static_cast<const InputEventAction&>(event).action == action;
    if (event.kind() != InputEvent::Kind::Key) return false;
    KeyCode k = static_cast<const InputEventKey&>(event).keycode;
    const auto& keys = action_keys(action);
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

Input& Input::singleton() {
    static Input input;
    return input;
}

// Stamps a frame only when the state really changes. Pressed in frame 5 and set again in frame 7,
// an action keeps pressed_frame 5 and so does not count as just pressed twice.
void Input::set_pressed(const std::string& action, bool pressed, double strength) {
    ActionState& s = actions_[action];
    if (pressed && !s.pressed) s.pressed_frame = frame_;
    if (!pressed && s.pressed) s.released_frame = frame_;
    s.pressed = pressed;
    s.strength = pressed ? strength : 0.0;
}

void Input::feed(const InputEvent& event) {
    switch (event.kind()) {
        case InputEvent::Kind::Key: {
            const auto& k = static_cast<const InputEventKey&>(event);
            // Auto-repeat changes no state; the first press already recorded the key.
            if (k.echo) return;
            auto down = std::find(keys_down_.begin(), keys_down_.end(), k.keycode);
            if (k.pressed && down == keys_down_.end()) keys_down_.push_back(k.keycode);
            if (!k.pressed && down != keys_down_.end()) keys_down_.erase(down);
            const InputMap& map = InputMap::singleton();
            // Every action the key is bound to follows it; an action held by two keys stays
            // pressed until both are up.
            for (const std::string& name : bound_actions(map, k.keycode)) {
                ActionState& s = actions_[name];
                auto held = std::find(s.held_keys.begin(), s.held_keys.end(), k.keycode);
                if (k.pressed && held == s.held_keys.end()) s.held_keys.push_back(k.keycode);
                if (!k.pressed && held != s.held_keys.end()) s.held_keys.erase(held);
                // With W and Up both held, releasing W leaves Up in held_keys and move_forward
                // stays pressed; it ends when Up is released, unless a manual press still holds
                // it.
                set_pressed(name, !s.held_keys.empty() || s.manual, 1.0);
            }
            break;
        }
        case InputEvent::Kind::Action: {
            const auto& a = static_cast<const InputEventAction&>(event);
            actions_[a.action].manual = a.pressed;
            // A manual release does not override the keyboard: while a bound key is held, the
            // action stays pressed.
            set_pressed(a.action, a.pressed || !actions_[a.action].held_keys.empty(), a.strength);
            break;
        }
        case InputEvent::Kind::MouseButton: {
            const auto& m = static_cast<const InputEventMouseButton&>(event);
            mouse_pos_ = m.global_pos;
            // Wheel steps are left out because they are never held. For the others the bit is the
            // button number less one: Right is 3, giving 1 << 2, which is MouseMaskRight.
            if (m.button >= MouseButton::Left && m.button <= MouseButton::Right) {
                uint32_t bit = 1u << (int(m.button) - 1);
                mouse_mask_ = m.pressed ? (mouse_mask_ | bit) : (mouse_mask_ & ~bit);
            }
            break;
        }
        case InputEvent::Kind::MouseMotion:
            mouse_pos_ = static_cast<const InputEventMouseMotion&>(event).global_pos;
            break;
        default:
            break;
    }
}

// Scans every action, since the map is indexed by action name and not by key. The result holds
// copies of the names, in no fixed order.
std::vector<std::string> Input::bound_actions(const InputMap& map, KeyCode key) const {
    std::vector<std::string> out;
    for (const auto& [name, keys] : map.actions())
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) out.push_back(name);
    return out;
}

void Input::end_frame() {
    // States stamped with the old number stop being "just" pressed or released. Counting starts at
    // 1 while the stamps start at 0, so an untouched action never looks freshly released.
    ++frame_;
}

void Input::release_all() {
    for (auto& [name, s] : actions_) {
        s.held_keys.clear();
        s.manual = false;
        // Goes through set_pressed() so that the release is stamped and is_action_just_released()
        // reports it this frame. The name already exists in actions_, so the lookup inside inserts
        // nothing during this loop.
        if (s.pressed) set_pressed(name, false, 0.0);
    }
    keys_down_.clear();
    mouse_mask_ = 0;
}

bool Input::is_action_pressed(const std::string& action) const {
    auto it = actions_.find(action);
    return it != actions_.end() && it->second.pressed;
}

bool Input::is_action_just_pressed(const std::string& action) const {
    auto it = actions_.find(action);
    // Stays true however often it is asked within the frame, as asking consumes nothing.
    return it != actions_.end() && it->second.pressed && it->second.pressed_frame == frame_;
}

bool Input::is_action_just_released(const std::string& action) const {
    auto it = actions_.find(action);
    return it != actions_.end() && !it->second.pressed && it->second.released_frame == frame_;
}

double Input::get_action_strength(const std::string& action) const {
    auto it = actions_.find(action);
    return it == actions_.end() ? 0.0 : it->second.strength;
}

double Input::get_axis(const std::string& negative, const std::string& positive) const {
    // Opposite actions held at full strength cancel out: 1 - 1 = 0.
    return get_action_strength(positive) - get_action_strength(negative);
}

// Sent through feed() as an action event, so it sets the manual flag and the action stays pressed
// until action_release() or release_all().
void Input::action_press(const std::string& action, double strength) {
    InputEventAction e;
    e.action = action;
    e.pressed = true;
    e.strength = strength;
    feed(e);
}

void Input::action_release(const std::string& action) {
    InputEventAction e;
    e.action = action;
    e.pressed = false;
    feed(e);
}

bool Input::is_key_pressed(KeyCode key) const {
    return std::find(keys_down_.begin(), keys_down_.end(), key) != keys_down_.end();
}

}  // namespace engine
