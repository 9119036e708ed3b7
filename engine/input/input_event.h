#pragma once
// Input events: what the platform layer makes of keys, mouse, touch and gestures.
// Touch is never turned into mouse events: one tap is one event.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {

/// Key codes: SDL keycodes (SDLK_*), kept as plain integers so game code needs no SDL header.
using KeyCode = int32_t;

enum class MouseButton : int {
    None = 0,
    Left = 1,
    Middle = 2,
    Right = 3,
    WheelUp = 4,
    WheelDown = 5,
    WheelLeft = 6,
    WheelRight = 7
};

/// Bit mask of held mouse buttons (1 << (button - 1)).
enum MouseButtonMask : uint32_t {
    MouseMaskLeft = 1u << 0,
    MouseMaskMiddle = 1u << 1,
    MouseMaskRight = 1u << 2,
};

class InputEvent {
  public:
    enum class Kind { Key, MouseButton, MouseMotion, ScreenTouch, ScreenDrag, Magnify, Action };
    explicit InputEvent(Kind k) : kind_(k) {}
    virtual ~InputEvent() = default;
    Kind kind() const { return kind_; }

    /// Pointer events (mouse, touch) carry a position in the receiver's coordinates; the
    /// dispatcher makes a localised copy for each control.
    virtual bool is_pointer() const { return false; }
    virtual Vector2 position() const { return {}; }
    virtual void set_position(Vector2) {}
    virtual std::unique_ptr<InputEvent> clone() const = 0;

    /// Whether this event presses (true) or releases (false) something; motion is neither.
    virtual bool is_pressed() const { return false; }
    /// True for keys held down and auto-repeating.
    virtual bool is_echo() const { return false; }

    /// Whether the event matches a named action of the input map.
    bool is_action(const std::string& action) const;
    bool is_action_pressed(const std::string& action, bool allow_echo = false) const;
    bool is_action_released(const std::string& action) const;

  private:
    Kind kind_;
};

class InputEventKey : public InputEvent {
  public:
    InputEventKey() : InputEvent(Kind::Key) {}
    KeyCode keycode = 0;
    bool pressed = false;
    bool echo = false;
    bool shift = false, ctrl = false, alt = false;
    /// Text typed by this key press, UTF-8 (empty for keys without text).
    std::string text;
    bool is_pressed() const override { return pressed; }
    bool is_echo() const override { return echo; }
    std::unique_ptr<InputEvent> clone() const override {
        return std::make_unique<InputEventKey>(*this);
    }
};

class InputEventMouseButton : public InputEvent {
  public:
    InputEventMouseButton() : InputEvent(Kind::MouseButton) {}
    Vector2 pos;
    Vector2 global_pos;
    MouseButton button = MouseButton::Left;
    bool pressed = false;
    bool double_click = false;
    /// A release the interface makes up when a press is taken away (a drag started, a
    /// scroll took over): controls end their press without clicking.
    bool canceled = false;
    /// Wheel steps for wheel "buttons" (1.0 per notch).
    double factor = 1.0;
    uint32_t button_mask = 0;
    bool is_pointer() const override { return true; }
    Vector2 position() const override { return pos; }
    void set_position(Vector2 p) override { pos = p; }
    bool is_pressed() const override { return pressed; }
    std::unique_ptr<InputEvent> clone() const override {
        return std::make_unique<InputEventMouseButton>(*this);
    }
};

class InputEventMouseMotion : public InputEvent {
  public:
    InputEventMouseMotion() : InputEvent(Kind::MouseMotion) {}
    Vector2 pos;
    Vector2 global_pos;
    Vector2 relative;
    uint32_t button_mask = 0;
    bool is_pointer() const override { return true; }
    Vector2 position() const override { return pos; }
    void set_position(Vector2 p) override { pos = p; }
    std::unique_ptr<InputEvent> clone() const override {
        return std::make_unique<InputEventMouseMotion>(*this);
    }
};

class InputEventScreenTouch : public InputEvent {
  public:
    InputEventScreenTouch() : InputEvent(Kind::ScreenTouch) {}
    /// Finger index: 0 for the first finger down, then 1, 2, …
    int index = 0;
    Vector2 pos;
    Vector2 global_pos;
    bool pressed = false;
    /// Set on a release that did not come from the finger leaving the screen normally
    /// (the window lost the touch); controls treat it as a release that must not click.
    bool canceled = false;
    bool double_tap = false;
    bool is_pointer() const override { return true; }
    Vector2 position() const override { return pos; }
    void set_position(Vector2 p) override { pos = p; }
    bool is_pressed() const override { return pressed; }
    std::unique_ptr<InputEvent> clone() const override {
        return std::make_unique<InputEventScreenTouch>(*this);
    }
};

class InputEventScreenDrag : public InputEvent {
  public:
    InputEventScreenDrag() : InputEvent(Kind::ScreenDrag) {}
    int index = 0;
    Vector2 pos;
    Vector2 global_pos;
    Vector2 relative;
    bool is_pointer() const override { return true; }
    Vector2 position() const override { return pos; }
    void set_position(Vector2 p) override { pos = p; }
    std::unique_ptr<InputEvent> clone() const override {
        return std::make_unique<InputEventScreenDrag>(*this);
    }
};

/// Pinch gesture: factor > 1 zooms in.
class InputEventMagnifyGesture : public InputEvent {
  public:
    InputEventMagnifyGesture() : InputEvent(Kind::Magnify) {}
    Vector2 pos;
    double factor = 1.0;
    bool is_pointer() const override { return true; }
    Vector2 position() const override { return pos; }
    void set_position(Vector2 p) override { pos = p; }
    std::unique_ptr<InputEvent> clone() const override {
        return std::make_unique<InputEventMagnifyGesture>(*this);
    }
};

/// A synthetic action press or release (tests, on-screen buttons).
class InputEventAction : public InputEvent {
  public:
    InputEventAction() : InputEvent(Kind::Action) {}
    std::string action;
    bool pressed = false;
    double strength = 1.0;
    bool is_pressed() const override { return pressed; }
    std::unique_ptr<InputEvent> clone() const override {
        return std::make_unique<InputEventAction>(*this);
    }
};

}  // namespace engine
