#pragma once
// CookingDragCard: one ingredient of the cooking oven, as a card with its picture, its name and
// its count. A tap reports the ingredient; a drag carries it to an oven slot. The card holds no
// rule beyond turning the id into its canonical form.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/gui/controls.h"

namespace pelko {

/// What a dragged card carries: the canonical item id and the slot it left (-1: the panel).
struct CookingDragPayload {
    std::string item_id;
    int source_slot_index = -1;

    engine::Variant to_variant() const;
    /// The payload a drop target reads from any drag data: a record holding "item_id" (made
    /// canonical; "source_slot_index" -1 when absent); nothing for any other data.
    static std::optional<CookingDragPayload> from_variant(const engine::Variant& data);
};

class CookingDragCard : public engine::Button {
  public:
    static constexpr engine::Vector2 MIN_SIZE{128, 118};
    static constexpr engine::Vector2 PREVIEW_MIN_SIZE{128, 118};
    static constexpr int FONT_SIZE = 15;
    static constexpr double ICON_MAX_WIDTH = 46.0;

    CookingDragCard();

    /// A tap or click on a card that holds an item: its canonical id and source slot.
    engine::Signal<const std::string&, int> tapped;

    /// Stores the item (made canonical), its count (negative: unlimited, 0: none shown) and
    /// its source; sets the text, tooltip, icon, minimum size and style.
    void setup(std::string_view item_id, int64_t count, int source_slot_index = -1);
    void set_selected_state(bool selected);

    const std::string& item_id() const { return item_id_; }
    int64_t item_count() const { return item_count_; }
    int source_slot_index() const { return source_slot_index_; }
    bool selected() const { return selected_; }
    /// The item's display name (through the tree's text service when there is one).
    std::string display_name() const;

    /// "\nx∞" for a negative count, "\nx<count>" for a positive one, "" for 0.
    static std::string count_suffix(int64_t count);

    /// The card's own size asks nothing of its text, which wraps inside it.
    engine::Vector2 get_minimum_size() const override { return {}; }
    engine::Variant _get_drag_data(engine::Vector2 at) override;
    /// A card inside an oven slot hands drops on to its slot, so a drop anywhere on a filled
    /// slot reaches it.
    bool _can_drop_data(engine::Vector2 at, const engine::Variant& data) override;
    void _drop_data(engine::Vector2 at, const engine::Variant& data) override;

  protected:
    void _enter_tree() override;
    void _draw() override;

  private:
    void apply_texts();
    void apply_style();
    std::unique_ptr<engine::Control> make_drag_preview() const;

    std::string item_id_;
    int64_t item_count_ = 0;
    int source_slot_index_ = -1;
    bool selected_ = false;
    bool tap_connected_ = false;
};

}  // namespace pelko
