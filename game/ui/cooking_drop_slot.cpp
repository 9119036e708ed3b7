/*
 * Accepts dragged ingredients and presses for one slot and reports both as signals carrying
 * slot_index. Drops arrive directly or through the card inside the slot, and are decoded again by
 * CookingDragPayload::from_variant at each step. Neither signal changes the slot itself: its look
 * follows set_filled alone. Presses pass through a filter that remembers the last one, so that a
 * touch reported twice leads to a single slot_pressed.
 */
#include "game/ui/cooking_drop_slot.h"

#include "engine/gui/viewport.h"
#include "engine/scene/scene_tree.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/ui_style.h"

namespace pelko {

namespace {
const engine::Color EMPTY_FACE{0.93, 0.85, 0.72, 1.0};
const engine::Color FILLED_FACE{1.0, 0.95, 0.84, 1.0};
const engine::Color SLOT_BORDER{0.5, 0.33, 0.18, 1.0};
}  // namespace

CookingDropSlot::CookingDropSlot() : engine::PanelContainer("CookingDropSlot") {
    set_custom_minimum_size(MIN_SIZE);
    set_mouse_filter(engine::MouseFilter::Stop);
    apply_style();
}

void CookingDropSlot::_enter_tree() {
    engine::PanelContainer::_enter_tree();
    set_mouse_filter(engine::MouseFilter::Stop);
}

bool CookingDropSlot::set_value(const std::string& key, const engine::Variant& value) {
    // This lets the index be set by name as a property. A value that isn't a number is left to the
    // base class, like every other key, and slot_index keeps its value.
    if (key == "slot_index" && value.is_number()) {
        slot_index = int(value.as_int());
        return true;
    }
    return engine::PanelContainer::set_value(key, value);
}

void CookingDropSlot::set_filled(bool filled) {
    filled_ = filled;
    apply_style();
}

void CookingDropSlot::apply_style() {
    add_theme_stylebox_override(
        "panel", ui::flat_box(filled_ ? FILLED_FACE : EMPTY_FACE, SLOT_BORDER, 3.0, 8.0, 8.0));
    queue_redraw();
}

bool CookingDropSlot::_can_drop_data(engine::Vector2, const engine::Variant& data) {
    // This runs while a card hovers, so it only tests the form of the data and emits nothing.
    return CookingDragPayload::from_variant(data).has_value();
}

void CookingDropSlot::_drop_data(engine::Vector2, const engine::Variant& data) {
    const auto payload = CookingDragPayload::from_variant(data);
    // The data is decoded afresh because nothing is kept from the hover test. A payload with an
    // empty id ends here, so listeners never receive one.
    if (!payload || payload->item_id.empty()) return;
    ingredient_dropped.emit(slot_index, payload->item_id, payload->source_slot_index);
}

bool CookingDropSlot::is_doubled_press(bool from_touch, engine::Vector2 at) const {
    // Two presses of the same kind are separate taps, however close; only a mouse and touch pair
    // can be one tap.
    if (!has_last_press_ || last_press_touch_ == from_touch) return false;
    const engine::SceneTree* tree = get_tree();
    const uint64_t frame = tree ? tree->get_frame() : 0;
    // With a limit of 0 both presses must fall in the same frame. A touch at (50, 50) and a mouse
    // press at (60, 60) in one frame are about 14 apart, within 24, and count as one; a frame
    // later they would be two.
    return frame - last_press_frame_ <= DOUBLED_PRESS_FRAMES &&
           at.distance_to(last_press_at_) <= DOUBLED_PRESS_DISTANCE;
}

void CookingDropSlot::_gui_input(const engine::InputEvent& event) {
    bool from_touch = false;
    engine::Vector2 at;
    if (event.kind() == engine::InputEvent::Kind::MouseButton) {
        const auto& mb = static_cast<const engine::InputEventMouseButton&>(event);
        // Releases and other mouse buttons leave before accept_event, so they stay unhandled and
        // don't disturb the remembered press.
        if (!mb.pressed || mb.button != engine::MouseButton::Left) return;
        at = mb.pos;
    } else if (event.kind() == engine::InputEvent::Kind::ScreenTouch) {
        const auto& t = static_cast<const engine::InputEventScreenTouch&>(event);
        if (!t.pressed) return;
        from_touch = true;
        at = t.pos;
    } else {
        return;
    }
    accept_event();
    // The comparison must come before the fields below are overwritten, or the press would be
    // compared with itself.
    const bool doubled = is_doubled_press(from_touch, at);
    has_last_press_ = true;
    last_press_touch_ = from_touch;
    last_press_frame_ = get_tree() ? get_tree()->get_frame() : 0;
    last_press_at_ = at;
    // The second report of one touch is swallowed; it must not start a second action.
    if (doubled) {
        // Forgetting the pair means that a third press is judged as a new one and not matched
        // against the swallowed report.
        has_last_press_ = false;
        return;
    }
    slot_pressed.emit(slot_index);
}

}  // namespace pelko
