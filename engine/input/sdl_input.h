#pragma once
// Turns SDL events into input events and application life-cycle notices.
#include <map>
#include <memory>
#include <vector>

#include <SDL2/SDL_events.h>

#include "engine/input/input_event.h"

namespace engine {

enum class AppLifecycle { None, Resumed, Paused, FocusIn, FocusOut, CloseRequest, Resized };

struct TranslatedEvents {
    std::vector<std::unique_ptr<InputEvent>> events;
    AppLifecycle lifecycle = AppLifecycle::None;
};

class SdlInputTranslator {
  public:
    /// `view_size` is the size of the view in the coordinates controls use; touch positions
    /// come normalised and are scaled to it, mouse positions are scaled by
    /// view_size / window_size.
    void set_view(Vector2 window_size, Vector2 view_size) {
        window_size_ = window_size;
        view_size_ = view_size;
    }
    TranslatedEvents translate(const SDL_Event& e);
    /// Releases every finger still down as cancelled (focus lost, window left).
    std::vector<std::unique_ptr<InputEvent>> cancel_touches();
    size_t fingers_down() const { return fingers_.size(); }

  private:
    Vector2 window_size_{1280, 720};
    Vector2 view_size_{1280, 720};
    // SDL finger id → our finger index (smallest free index, like a touch screen counts).
    std::map<SDL_FingerID, int> fingers_;
    std::map<SDL_FingerID, Vector2> finger_pos_;
    uint32_t mouse_mask_ = 0;
    Vector2 mouse_pos_;
    int finger_index(SDL_FingerID id, bool create);
    Vector2 mouse_to_view(int x, int y) const;
};

}  // namespace engine
