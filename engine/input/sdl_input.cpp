/*
 * Translates SDL events into the engine's input events and lifecycle changes, one SDL event at a
 * time. One call may yield no event, one, or several, as with a wheel step or a loss of focus.
 * Between calls the translator remembers finger indices, the last finger and mouse positions and
 * the held mouse buttons, from which it works out relative motion and button masks. Events must
 * therefore arrive in SDL's order, and the window and view sizes must be current before positions
 * are translated.
 */
#include "engine/input/sdl_input.h"

#include <SDL2/SDL_touch.h>

namespace engine {

// Maps SDL's arbitrary finger id to a small index, taking the lowest free one. With fingers 0 and
// 1 down, lifting the first and putting down another gives the new finger 0 again. Without
// `create`, an unknown finger gives -1.
int SdlInputTranslator::finger_index(SDL_FingerID id, bool create) {
    auto it = fingers_.find(id);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    int idx = 0;
    auto taken = [&](int i) {
        for (const auto& entry : fingers_)
            if (entry.second == i) return true;
        return false;
    };
    while (taken(idx)) ++idx;
    fingers_[id] = idx;
    return idx;
}

Vector2 SdlInputTranslator::mouse_to_view(int x, int y) const {
    // Scales window coordinates to view coordinates: x = 400 in a window 1600 wide with a view 800
    // wide gives 200. A window size of zero or less falls back to a scale of 1, which avoids
    // dividing by zero.
    Vector2 scale(window_size_.x > 0 ? view_size_.x / window_size_.x : 1.0,
                  window_size_.y > 0 ? view_size_.y / window_size_.y : 1.0);
    return Vector2(x, y) * scale;
}

namespace {
MouseButton to_button(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        default:
            // Extra buttons, such as side buttons, have no counterpart here; translate() drops
            // them.
            return MouseButton::None;
    }
}
}  // namespace

TranslatedEvents SdlInputTranslator::translate(const SDL_Event& e) {
    TranslatedEvents out;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            auto k = std::make_unique<InputEventKey>();
            k->keycode = e.key.keysym.sym;
            k->pressed = e.type == SDL_KEYDOWN;
            k->echo = e.key.repeat != 0;
            k->shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            k->ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            k->alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            out.events.push_back(std::move(k));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touch comes as touch
            MouseButton b = to_button(e.button.button);
            if (b == MouseButton::None) break;
            uint32_t bit = 1u << (int(b) - 1);
            bool pressed = e.type == SDL_MOUSEBUTTONDOWN;
            // Updated before the event is built, so button_mask already includes a button being
            // pressed and no longer includes one being released.
            mouse_mask_ = pressed ? (mouse_mask_ | bit) : (mouse_mask_ & ~bit);
            auto m = std::make_unique<InputEventMouseButton>();
            m->pos = m->global_pos = mouse_pos_ = mouse_to_view(e.button.x, e.button.y);
            m->button = b;
            m->pressed = pressed;
            m->double_click = pressed && e.button.clicks >= 2;
            m->button_mask = mouse_mask_;
            out.events.push_back(std::move(m));
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            auto m = std::make_unique<InputEventMouseMotion>();
            Vector2 p = mouse_to_view(e.motion.x, e.motion.y);
            // Must come before mouse_pos_ is overwritten below, or the motion would always be
            // zero.
            m->relative = p - mouse_pos_;
            m->pos = m->global_pos = mouse_pos_ = p;
            m->button_mask = mouse_mask_;
            out.events.push_back(std::move(m));
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A wheel has no held state, so each step becomes a press followed at once by a
            // release. Both use the last known mouse position and leave mouse_mask_ unchanged.
            auto emit_wheel = [&](MouseButton b, double factor) {
                for (bool pressed : {true, false}) {
                    auto m = std::make_unique<InputEventMouseButton>();
                    m->pos = m->global_pos = mouse_pos_;
                    m->button = b;
                    m->pressed = pressed;
                    m->factor = factor;
                    m->button_mask = mouse_mask_;
                    out.events.push_back(std::move(m));
                }
            };
            // SDL reports opposite signs when the direction is flipped; negating them restores the
            // usual meaning, where positive y is up and positive x is right.
            int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            int dx = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.x : e.wheel.x;
            if (dy > 0) emit_wheel(MouseButton::WheelUp, dy);
            // The button carries the direction and the factor stays positive: y = -2 gives
            // WheelDown with factor 2.
            if (dy < 0) emit_wheel(MouseButton::WheelDown, -dy);
            if (dx > 0) emit_wheel(MouseButton::WheelRight, dx);
            if (dx < 0) emit_wheel(MouseButton::WheelLeft, -dx);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            bool pressed = e.type == SDL_FINGERDOWN;
            // Only a press may allot an index.
            int idx = finger_index(e.tfinger.fingerId, pressed);
            if (idx < 0) break;  // a release for a finger we never saw go down
            auto t = std::make_unique<InputEventScreenTouch>();
            t->index = idx;
            // SDL gives touch positions as fractions of the window, so they are multiplied by the
            // view size directly: 0.5 in a view 800 wide is 400.
            t->pos = t->global_pos =
                Vector2(e.tfinger.x * view_size_.x, e.tfinger.y * view_size_.y);
            t->pressed = pressed;
            if (pressed) {
                finger_pos_[e.tfinger.fingerId] = t->pos;
            } else {
                // Frees the index for the next finger; the event has already taken its own copy.
                fingers_.erase(e.tfinger.fingerId);
                finger_pos_.erase(e.tfinger.fingerId);
            }
            out.events.push_back(std::move(t));
            break;
        }
        case SDL_FINGERMOTION: {
            int idx = finger_index(e.tfinger.fingerId, false);
            if (idx < 0) break;
            auto d = std::make_unique<InputEventScreenDrag>();
            d->index = idx;
            d->pos = d->global_pos =
                Vector2(e.tfinger.x * view_size_.x, e.tfinger.y * view_size_.y);
            // A known index means that the finger's press stored a position, so the lookup finds a
            // real previous point. It must be read before the next line replaces it.
            d->relative = d->pos - finger_pos_[e.tfinger.fingerId];
            finger_pos_[e.tfinger.fingerId] = d->pos;
            out.events.push_back(std::move(d));
            break;
        }
        case SDL_MULTIGESTURE: {
            // Fingers that turn or move together without changing their distance produce no zoom
            // event.
            if (e.mgesture.dDist == 0.0f) break;
            auto g = std::make_unique<InputEventMagnifyGesture>();
            g->pos = Vector2(e.mgesture.x * view_size_.x, e.mgesture.y * view_size_.y);
            // dDist is the change in finger distance, positive when they spread: 0.25 gives a
            // factor of 1.5, and -0.25 gives 0.5.
            g->factor = 1.0 + e.mgesture.dDist * 2.0;
            out.events.push_back(std::move(g));
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.lifecycle = AppLifecycle::FocusOut;
                    // Touches end together with the focus change, so controls are not left
                    // pressed.
                    out.events = cancel_touches();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.lifecycle = AppLifecycle::FocusIn;
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                // SDL can send both events for a single resize, so Resized may be reported twice
                // and handling it should be repeatable.
                case SDL_WINDOWEVENT_RESIZED:
                    out.lifecycle = AppLifecycle::Resized;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    out.lifecycle = AppLifecycle::CloseRequest;
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            out.lifecycle = AppLifecycle::Resumed;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            out.lifecycle = AppLifecycle::Paused;
            break;
        case SDL_QUIT:
            out.lifecycle = AppLifecycle::CloseRequest;
            break;
        default:
            break;
    }
    return out;
}

// Builds a canceled release for every finger still down, then forgets them all. The events are
// made before the maps are cleared because they need the stored indices and positions. If SDL
// later reports one of these fingers moving or lifting, finger_index() gives -1 and the event is
// dropped, so no second release follows.
std::vector<std::unique_ptr<InputEvent>> SdlInputTranslator::cancel_touches() {
    std::vector<std::unique_ptr<InputEvent>> out;
    for (const auto& [id, idx] : fingers_) {
        auto t = std::make_unique<InputEventScreenTouch>();
        t->index = idx;
        t->pos = t->global_pos = finger_pos_[id];
        t->pressed = false;
        t->canceled = true;
        out.push_back(std::move(t));
    }
    fingers_.clear();
    finger_pos_.clear();
    if (mouse_mask_ & MouseMaskLeft) {
        // A held mouse button whose release the window will never see.
        auto m = std::make_unique<InputEventMouseButton>();
        m->pos = m->global_pos = mouse_pos_;
        m->button = MouseButton::Left;
        m->pressed = false;
        out.push_back(std::move(m));
    }
    // Cleared for all buttons, so the next mouse event does not report a button from before the
    // focus loss as held.
    mouse_mask_ = 0;
    return out;
}

}  // namespace engine
