#pragma once
// CookingOven: the oven screen. The child picks ingredients from the panel (a tap, then a tap
// on a slot, or a drag), sees the dish the three slots make, lights the oven and watches the
// dish fly into the panel; a recipe book lists the recipes found. The interface is built in
// code; the rules (what is offered, owned, matched, unlocked and cooked) are the visit's
// CookingOvenRules.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/gui/input_handler.h"
#include "engine/scene/run_counter.h"
#include "engine/scene/sequence.h"
#include "game/minigames/cooking/cooking_oven_rules.h"

namespace engine {
class Tween;
}

namespace pelko {
class CookingDragCard;
class CookingDropSlot;
}  // namespace pelko

namespace pelko::cooking {

/// What the scene file may tune: where the layout changes shape.
struct CookingOvenSettings {
    /// From this visible width on, the ingredient grid has three columns.
    double three_columns_min_width = 1180.0;
    /// Below this width the ingredient panel stands under the oven instead of beside it.
    double stacked_below_width = 900.0;
    /// Stacked and below this height, the oven's headings fold away and its two buttons share
    /// one row, so a small phone still shows a row of ingredients.
    double compact_below_height = 900.0;
};

class CookingOven : public engine::Control, public engine::InputHandler {
  public:
    static constexpr const char* OVEN_PICTURE = "assets/ui/cooking/stone_oven.png";
    static constexpr double CARD_GAP = 10.0;

    CookingOven();
    ~CookingOven() override;

    CookingOvenSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;

    const CookingOvenRules& rules() const { return rules_; }
    const std::string& selected_item_id() const { return selected_item_id_; }
    bool recipe_animation_active() const { return recipe_animation_active_; }
    const std::string& recipe_preview_output_id() const { return recipe_preview_output_id_; }
    std::string message_text() const;
    /// "Livre", or "Livre N/M" once a loaded recipe is unlocked.
    std::string recipe_book_button_text() const;
    bool recipe_book_open() const;
    int grid_columns() const;
    int recipe_book_row_count() const;
    /// The texts of every heading and button, for a language check.
    std::vector<std::string> fixed_texts() const;

    /// The panel's card of an item, or null.
    CookingDragCard* ingredient_card(const std::string& item_id) const;
    std::vector<CookingDragCard*> ingredient_cards() const;
    CookingDropSlot* slot(int index) const;
    /// The card inside a filled slot, or null.
    CookingDragCard* slot_card(int index) const;
    engine::Button* back_button() const { return back_button_; }
    engine::Button* fire_button() const { return fire_button_; }
    engine::Button* book_button() const { return book_button_; }
    engine::Button* book_close_button() const { return book_close_button_; }
    engine::Control* preview_panel() const { return preview_panel_; }
    engine::Control* book_panel() const { return book_panel_; }
    engine::Control* ingredient_panel() const { return ingredient_panel_; }
    /// The dish flying during the cooking animation, or null.
    engine::Control* floating_dish() const { return floating_dish_.get(); }

    // What the buttons call.
    void on_fire_pressed();
    void show_recipe_book();
    void hide_recipe_book();
    void return_to_world();

  protected:
    void _ready() override;
    void _unhandled_input(const engine::InputEvent& event) override;

  private:
    // Interface.
    void build_interface();
    engine::Button* make_button(engine::Node& parent, const char* name, engine::Vector2 min_size);
    engine::Label* make_label(engine::Node& parent, const char* name, int font_size);
    void layout_for_viewport();
    void apply_texts();
    void set_message(const std::string& text);
    std::string text(const char* key, const char* fallback) const;
    std::string item_name(const std::string& item_id) const;
    engine::Control* add_item_picture(engine::Node& parent, const std::string& item_id,
                                      engine::Vector2 size, int font_size);
    engine::Control* add_named_picture(engine::Node& parent, const std::string& item_id,
                                       engine::Vector2 size, int name_font_size);

    // Rebuilt parts.
    void refresh_inventory_ui();
    void refresh_slots();
    void refresh_recipe_preview();
    void populate_recipe_book();
    void refresh_book_button();

    // Play.
    void on_ingredient_card_tapped(const std::string& item_id, int source_slot_index);
    void on_slot_card_tapped(const std::string& item_id, int source_slot_index);
    void on_slot_pressed(int slot_index);
    void on_ingredient_dropped(int slot_index, const std::string& item_id, int source_slot_index);
    void place_item(int slot_index, const std::string& item_id, int source_slot_index);
    void finish_cooking_animation(const std::string& final_message);
    static engine::Sequence play_cooking_animation(CookingOven* self, std::string output_id,
                                                   std::string final_message, engine::RunToken run);

    CookingOvenRules rules_;
    std::string selected_item_id_;
    bool recipe_animation_active_ = false;
    std::string recipe_preview_output_id_;
    std::string message_;
    bool compact_ = false;

    // Made here and never freed apart from the screen.
    engine::ColorRect* backdrop_ = nullptr;
    engine::MarginContainer* margin_ = nullptr;
    engine::ScrollContainer* page_scroll_ = nullptr;
    engine::Label* title_label_ = nullptr;
    engine::Button* back_button_ = nullptr;
    engine::Label* message_label_ = nullptr;
    engine::BoxContainer* content_row_ = nullptr;
    engine::PanelContainer* work_panel_ = nullptr;
    engine::Label* slots_heading_ = nullptr;
    engine::HBoxContainer* slot_row_ = nullptr;
    std::array<CookingDropSlot*, CookingData::SLOT_COUNT> slots_{};
    engine::Control* preview_area_ = nullptr;
    engine::TextureRect* oven_picture_ = nullptr;
    engine::PanelContainer* preview_panel_ = nullptr;
    engine::BoxContainer* action_row_ = nullptr;
    engine::Button* fire_button_ = nullptr;
    engine::Label* book_heading_ = nullptr;
    engine::Button* book_button_ = nullptr;
    engine::PanelContainer* ingredient_panel_ = nullptr;
    engine::Label* foods_heading_ = nullptr;
    engine::ScrollContainer* ingredient_scroll_ = nullptr;
    engine::GridContainer* ingredient_grid_ = nullptr;
    engine::Control* effect_layer_ = nullptr;
    engine::Control* book_overlay_ = nullptr;
    engine::PanelContainer* book_panel_ = nullptr;
    engine::Label* book_title_ = nullptr;
    engine::Button* book_close_button_ = nullptr;
    engine::VBoxContainer* book_rows_ = nullptr;

    // Rebuilt with the panel and the slots, or freed by the animation.
    std::map<std::string, engine::WeakRef<CookingDragCard>> ingredient_card_nodes_;
    std::vector<engine::WeakRef<CookingDragCard>> ingredient_card_order_;
    std::array<engine::WeakRef<CookingDragCard>, CookingData::SLOT_COUNT> slot_cards_{};
    std::array<engine::WeakRef<engine::Label>, CookingData::SLOT_COUNT> slot_numbers_{};
    engine::WeakRef<engine::Control> floating_dish_;
    std::shared_ptr<engine::Tween> preview_tween_;
    engine::RunCounter animation_runs_;
    bool viewport_connected_ = false;
    bool locale_connected_ = false;
};

}  // namespace pelko::cooking
