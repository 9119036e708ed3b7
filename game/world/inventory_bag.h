#pragma once
// The bag of the world: the bar along the bottom edge (bag button, home button and one slot per
// item held, with its picture and count) and the bag window over a light dimming overlay (the
// same items as larger cards with their names). The world map builds both once on its main
// interface layer and brings them up to date by difference: a held item keeps its node and
// only its count changes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"

namespace engine {
class SceneTree;
}

namespace pelko {

class InventoryBag {
  public:
    /// Builds the bar, the overlay and the window on `layer` (an older set is replaced). A null
    /// layer logs a warning and builds nothing.
    void build(engine::Node* layer);
    bool is_built() const { return window_.valid(); }
    /// Places the bar, the overlay and the window for the screen size.
    void layout(engine::Vector2 screen);

    /// Reads the inventory from the save and brings the lists up to date.
    void refresh();
    /// The same with a given inventory (item id to count).
    void apply_inventory(const engine::Dictionary& inventory);

    void show_window();
    void hide_window();
    void toggle_window();
    bool is_window_open() const;
    bool is_bar_shown() const;
    engine::Rect2 bar_rect() const;
    engine::Rect2 window_rect() const;

    /// Texts of the buttons, the title, the close tooltip and the empty labels.
    void apply_texts(const engine::SceneTree* tree);

    /// Called by the home button.
    std::function<void()> on_home;
    /// Where item names come from (the world's tree); may be null.
    const engine::SceneTree* tree = nullptr;

    engine::Control* bar() const { return bar_.get(); }
    engine::Control* overlay() const { return overlay_.get(); }
    engine::Control* window() const { return window_.get(); }
    engine::Button* bag_button() const { return bag_button_.get(); }
    engine::Button* home_button() const { return home_button_.get(); }
    engine::Button* close_button() const { return close_button_.get(); }
    engine::Label* title() const { return title_.get(); }
    engine::Container* strip() const { return strip_.get(); }
    engine::GridContainer* grid() const { return grid_.get(); }
    /// The empty-bag labels, null while items are held (or before first need).
    engine::Label* bar_empty_label() const { return bar_empty_.get(); }
    engine::Label* window_empty_label() const { return window_empty_.get(); }
    /// The slot or card of an item, or null.
    engine::Control* slot(const std::string& id) const;
    engine::Control* card(const std::string& id) const;
    /// Item ids in code-point order, as the last refresh of each list left them.
    std::vector<std::string> slot_order() const;
    std::vector<std::string> card_order() const;

  private:
    using Cache = std::map<std::string, engine::WeakRef<engine::Control>>;
    /// The empty bag's hint: in the window or the bar, larger in a tall window.
    int empty_font_size(bool in_window) const;
    void update_list(engine::Container* list, Cache& cache, engine::WeakRef<engine::Label>& empty,
                     const std::vector<std::pair<std::string, int64_t>>& items, bool cards);
    std::unique_ptr<engine::Control> make_slot(const std::string& id, int64_t count);
    std::unique_ptr<engine::Control> make_card(const std::string& id, int64_t count);
    void add_picture(engine::Control& box, const std::string& id, engine::Vector2 size,
                     int short_font);
    static std::vector<std::string> order_of(const engine::Container* list, const Cache& cache);

    engine::WeakRef<engine::Control> bar_;
    engine::WeakRef<engine::Control> overlay_;
    engine::WeakRef<engine::Control> window_;
    engine::WeakRef<engine::Button> bag_button_;
    engine::WeakRef<engine::Button> home_button_;
    engine::WeakRef<engine::Button> close_button_;
    engine::WeakRef<engine::Label> title_;
    engine::WeakRef<engine::Container> strip_;
    engine::WeakRef<engine::GridContainer> grid_;
    engine::WeakRef<engine::ScrollContainer> grid_scroll_;
    engine::WeakRef<engine::Label> bar_empty_;
    engine::WeakRef<engine::Label> window_empty_;
    Cache slots_;
    Cache cards_;
    double card_width_ = 150.0;
    double hint_width_ = 420.0;
    bool tall_ = false;
    engine::Object owner_;
};

}  // namespace pelko
