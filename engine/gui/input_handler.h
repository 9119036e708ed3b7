#pragma once
// Nodes that want raw or unhandled input implement this beside their node class.
// The viewport calls `_input` first (deeper nodes before their ancestors), then lets the
// control under the pointer have pointer events, then calls `_unhandled_input` the same way.
// A handler consumes an event with `Viewport::set_input_as_handled()`.
#include "engine/input/input_event.h"

namespace engine {

class InputHandler {
  public:
    virtual ~InputHandler() = default;
    virtual void _input(const InputEvent& event) { (void)event; }
    virtual void _unhandled_input(const InputEvent& event) { (void)event; }
    /// Switches, like the engine's set_process_input / set_process_unhandled_input.
    bool input_enabled = true;
    bool unhandled_input_enabled = true;
};

}  // namespace engine
