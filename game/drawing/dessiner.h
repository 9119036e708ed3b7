#pragma once
// Dessiner: the colouring game's screen. The canvas on the left, a toolbar with twelve
// colours, pen and paint pot, undo, reset, recentre and the template chooser on the right,
// Back in the top-left corner. Every colouring is kept without a save button: shortly after
// each change the colour layer and a thumbnail go into the user folder with a record in the
// save, and they come back when the template is opened again.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "engine/scene/run_counter.h"
#include "game/drawing/coloring_catalog.h"

namespace pelko {

class DrawArea;

/// Tuning of the screen (pixels and seconds).
struct DessinerSettings {
    double save_delay = 0.35;
    /// While the fill reveal runs, so the save follows its end.
    double save_delay_while_spreading = 0.8;
    double brush_width = 12.0;
};

struct PaletteEntry {
    const char* key;
    const char* french;
    engine::Color color;
};

class Dessiner : public engine::Control {
  public:
    static constexpr int PALETTE_SIZE = 12;
    static const std::array<PaletteEntry, PALETTE_SIZE> PALETTE;
    static constexpr const char* SAVE_TIMER_NAME = "PelkoThumbnailSaveTimer";
    static constexpr int USER_THUMBNAIL_MAX_SIDE = 256;
    static constexpr int THUMBNAIL_LOCAL_CACHE_LIMIT = 24;
    static constexpr int THUMBNAIL_TEXTURE_CACHE_LIMIT = 32;
    static constexpr int THUMBNAIL_TEXTURE_MAX_SIDE = 192;
    static constexpr double MARGIN = 18.0;

    Dessiner();
    ~Dessiner() override;

    DessinerSettings settings;

    // What the screen shows now, for the pieces around it and their tests.
    const std::string& selected_coloring_path() const { return selected_path_; }
    const std::string& current_tool() const { return tool_; }
    int selected_color_index() const { return color_index_; }
    /// The animal id of the template on the canvas ("" for other categories).
    std::string current_animal_id() const;
    const ColoringCatalog& catalog() const { return catalog_; }
    const std::string& return_scene_path() const { return return_scene_path_; }
    bool uses_navigation_return() const { return use_navigation_return_; }
    double coloring_card_size() const { return card_size_; }
    /// True while a change waits for its save.
    bool save_pending() const { return dirty_; }

    bool set_value(const std::string& key, const engine::Variant& value) override;

  protected:
    void _ready() override;
    void _exit_tree() override;
    void _notification(engine::Notification what) override;

  private:
    friend struct DessinerSaveHook;
    friend struct DessinerProbe;

    // Start-up and interface.
    void read_return_request();
    bool apply_picture_request();
    void setup_toolbar();
    void setup_reset_prompt();
    void setup_selection_overlay();
    void place_return_button();
    void layout_ui();
    void layout_grid();
    void layout_toolbar_content(bool narrow, bool low, double inner_width);
    void apply_texts();
    void style_all();

    // Tools.
    void select_color(int index);
    void select_tool(std::string_view name);
    void update_button_states();

    // Templates.
    bool select_path(std::string_view path);
    bool select_choice_id(std::string_view id, const char* warning);
    void select_first();
    void ensure_catalog();

    // Reset and chooser.
    void show_reset_confirmation();
    void confirm_clear();
    void hide_reset();
    void open_selection();
    void close_selection();
    void populate_category_row();
    void populate_grid();
    void update_page_controls();
    void update_marks();
    void on_card_pressed(std::string path, std::string choice_id, std::string animal_id);
    void turn_page(int delta);

    // Return.
    std::string return_label() const;
    void go_back();

    // Persistence.
    void on_drawing_changed(const std::string& source);
    void queue_save();
    void flush_save();
    void save_now();
    /// The catalogue's choice of a template, else a choice of the template alone.
    ColoringChoice choice_or_template(const std::string& templ) const;
    void apply_saved_override(ColoringChoice& choice);
    void restore_for_choice(const ColoringChoice& choice);
    void remember_record(const ColoringChoice& c, const std::string& thumb,
                         const std::string& drawing);
    void forget_record(const ColoringChoice& c);
    const engine::Dictionary* record_for(const ColoringChoice& c) const;
    void set_choice_pictures(const std::string& templ, const std::string& picture,
                             const std::string& drawing);
    std::shared_ptr<engine::Texture> card_texture(const ColoringChoice& c);
    void refresh_card(const std::string& templ);
    void drop_cached(const std::string& path);

    engine::WeakRef<DrawArea> area_;
    engine::WeakRef<engine::Control> toolbar_;
    engine::WeakRef<engine::Control> palette_;
    engine::WeakRef<engine::Button> pen_;
    engine::WeakRef<engine::Button> fill_;
    engine::WeakRef<engine::Button> undo_;
    engine::WeakRef<engine::Button> clear_;
    engine::WeakRef<engine::Button> recenter_;
    engine::WeakRef<engine::Button> choose_;
    engine::WeakRef<engine::Button> back_;
    engine::WeakRef<engine::Control> reset_overlay_;
    engine::WeakRef<engine::Control> reset_panel_;
    engine::WeakRef<engine::Control> selection_overlay_;
    engine::WeakRef<engine::Control> selection_panel_;
    engine::WeakRef<engine::GridContainer> grid_;
    engine::WeakRef<engine::GridContainer> category_row_;
    engine::Vector2 selection_panel_size_{640, 520};
    std::map<std::string, engine::WeakRef<engine::Button>> cards_;
    std::map<std::string, engine::WeakRef<engine::Button>> category_buttons_;

    std::string return_scene_path_;
    bool use_navigation_return_ = true;
    int color_index_ = 0;
    std::string tool_ = "pen";
    std::string selected_path_;
    double card_size_ = 132.0;
    ColoringCatalog catalog_;
    bool ready_ = false;
    /// The toolbar's last arrangement: 0 a side bar, 1 along the bottom, 2 a low side bar.
    int toolbar_shape_ = -1;

    // Persistence state: the template a waiting change belongs to, never another.
    bool dirty_ = false;
    std::string dirty_path_;
    engine::RunCounter save_runs_;
    engine::Node* save_timer_ = nullptr;  // own child
    engine::Dictionary saved_records_;
    bool adoption_pending_ = false;
    std::map<std::string, std::shared_ptr<engine::Texture>> thumbnail_cache_;
    std::vector<std::string> thumbnail_order_;
};

}  // namespace pelko
