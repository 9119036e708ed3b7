#pragma once
// CookingDropSlot: one of the cooking oven's three slots. It takes dropped ingredient cards and
// reports presses on its own area; the card of a filled slot sits inside it, 8 px from its edge.
#include <cstdint>
#include <string>

#include "engine/core/signal.h"
#include "engine/gui/containers.h"

namespace pelko {

class CookingDropSlot : public engine::PanelContainer {
  public:
    static constexpr engine::Vector2 MIN_SIZE{142, 142};
    /// Where a platform reports one touch both as a mouse press and as a touch press (both in
    /// the same frame), the second press of the other kind this close is the same tap.
    static constexpr uint64_t DOUBLED_PRESS_FRAMES = 0;
    static constexpr double DOUBLED_PRESS_DISTANCE = 24.0;

    CookingDropSlot();

    /// An accepted drop: this slot's index, the canonical item id and the source slot.
    engine::Signal<int, const std::string&, int> ingredient_dropped;
    /// A press on the slot's own area.
    engine::Signal<int> slot_pressed;

    int slot_index = 0;
    void set_filled(bool filled);
    bool is_filled() const { return filled_; }

    bool set_value(const std::string& key, const engine::Variant& value) override;
    bool _can_drop_data(engine::Vector2 at, const engine::Variant& data) override;
    void _drop_data(engine::Vector2 at, const engine::Variant& data) override;

  protected:
    void _enter_tree() override;
    void _gui_input(const engine::InputEvent& event) override;

  private:
    void apply_style();
    /// True when this press is the doubled report of the last one.
    bool is_doubled_press(bool from_touch, engine::Vector2 at) const;

    bool filled_ = false;
    bool has_last_press_ = false;
    bool last_press_touch_ = false;
    uint64_t last_press_frame_ = 0;
    engine::Vector2 last_press_at_;
};

}  // namespace pelko
