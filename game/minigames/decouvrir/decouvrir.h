#pragma once
// The picture book: a grid of icon-only category buttons, then a double page per record
// (title, characteristics or the locked text, meta line; picture, "Écouter", "Dessiner"),
// turned with previous and next, which wrap around. The interface is made in code; the scene
// file gives only the root and its back scene. A trip to the colouring game leaves the
// category, page and back scene on the tree, so the book reopens where the child was.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/field_table.h"
#include "engine/core/object.h"
#include "engine/gui/control.h"
#include "engine/gui/controls.h"
#include "engine/gui/input_handler.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/scene_paths.h"

namespace engine {
class AudioStreamPlayer;
class ScrollContainer;
}  // namespace engine

namespace pelko::decouvrir {

struct DecouvrirSettings {
    /// Scene Back leads to from the grid when nothing on the tree or in navigation names one.
    std::string back_scene_path = scene_paths::LEGACY_MENU;
};

/// Names of the book's start values on the scene tree.
namespace return_state_keys {
inline constexpr const char* BACK_SCENE = "discover_back_scene_path";
inline constexpr const char* CATEGORY = "discover_return_category";
inline constexpr const char* INDEX = "discover_return_index";
}  // namespace return_state_keys

enum class DecouvrirMode { Grid, Book };
enum class MetricsLevel { Normal, Dense, Tiny };

/// Everything the layout places and sizes for one visible area.
struct DecouvrirMetrics {
    bool compact = false;
    MetricsLevel level = MetricsLevel::Normal;
    double pad = 0;
    engine::Vector2 nav_size;
    engine::Rect2 category_panel;
    engine::Rect2 book_panel;
    double category_margin = 0, book_margin = 0, page_gap = 0, item_gap = 0, grid_gap = 0,
           button_gap = 0, button_min_height = 0;
    int button_font = 0, message_font = 0, title_font = 0, characteristics_font = 0, meta_font = 0,
        missing_font = 0;
    double title_min_height = 0, meta_min_height = 0, picture_min_height = 0,
           missing_min_height = 0;
    double content = 0, page_max = 0, page_min = 0, text_width = 0, picture_min_width = 0;
    int columns = 1;
    /// A tall window: larger pictures and texts.
    bool tall = false;
    /// A phone held sideways: the chooser stands beside the back button.
    bool sideways = false;
    double grid_side = 0, icon_side = 0;
};

/// The layout of a visible area of `size` with `category_count` grid buttons.
DecouvrirMetrics compute_metrics(engine::Vector2 size, int category_count);

class Decouvrir : public engine::Control, public engine::InputHandler {
  public:
    static constexpr int PICTURE_CACHE_LIMIT = 48;
    static constexpr int PICTURE_MAX_SIDE = 640;

    Decouvrir();
    ~Decouvrir() override;

    DecouvrirSettings settings;
    bool set_value(const std::string& key, const engine::Variant& value) override;

    /// Opens the category's first page; false (and the grid's message) when it has none.
    bool open_category(const std::string& name);
    void next_page();
    void previous_page();
    /// Book to grid; grid to the origin (or a direct change to the back scene).
    void go_back();
    /// Sends the page to the colouring game, leaving the book's start values once the request
    /// went out; false when the page has no colouring picture or the trip cannot start.
    bool open_coloring(const engine::Dictionary& page);
    /// Plays the page's sound on the book's one player.
    void play_sound();

    DecouvrirMode mode() const { return mode_; }
    const std::string& category() const { return category_; }
    int page_index() const { return page_index_; }
    int page_count() const { return static_cast<int>(pages_.size()); }
    const std::vector<std::string>& categories() const { return categories_; }
    /// The page on show (an empty record when the book holds none).
    engine::Dictionary current_page() const;
    const std::string& back_scene_path() const { return back_scene_path_; }
    const std::string& current_sound_path() const { return sound_path_; }
    const std::string& current_coloring_path() const { return coloring_path_; }
    const DecouvrirMetrics& metrics() const { return metrics_; }
    /// The book's own picture cache: the picture, or null (failures are kept too).
    TextureRef cached_picture(const std::string& path);

  protected:
    void _ready() override;
    void _size_changed() override;
    void _unhandled_input(const engine::InputEvent& event) override;

  private:
    void build();
    void build_book();
    void layout();
    void apply_texts();
    void start();
    void show_grid();
    void show_book();
    void show_page();
    void show_picture(const engine::Dictionary& page);
    void prepare_sound(const engine::Dictionary& page);
    bool change_scene(const std::string& path);
    std::string display_name(const std::string& category) const;
    bool is_animal_page(const engine::Dictionary& page) const;

    DecouvrirMode mode_ = DecouvrirMode::Grid;
    std::string category_;
    std::vector<std::string> categories_;
    std::vector<engine::Dictionary> pages_;
    int page_index_ = 0;
    std::string back_scene_path_;
    std::string sound_path_;
    std::string coloring_path_;
    DecouvrirMetrics metrics_;
    bool sound_checked_ = false;
    bool sounds_available_ = true;

    struct CachedPicture {
        TextureRef texture;
        uint64_t used = 0;
    };
    std::unordered_map<std::string, CachedPicture> pictures_;
    uint64_t picture_clock_ = 0;
    std::unique_ptr<engine::AudioStreamPlayer> sound_player_;
    friend struct DecouvrirSoundProbe;

    // Children made by this node, never freed separately.
    engine::ColorRect* backdrop_ = nullptr;
    engine::Panel* category_panel_ = nullptr;
    engine::Label* message_ = nullptr;
    engine::ScrollContainer* category_scroll_ = nullptr;
    engine::Control* category_grid_ = nullptr;
    // Freed on each rebuild of the grid, so held weakly.
    std::vector<engine::WeakRef<engine::Button>> category_buttons_;
    engine::Panel* book_ = nullptr;
    engine::Panel* text_page_ = nullptr;
    engine::Panel* picture_page_ = nullptr;
    engine::Label* title_ = nullptr;
    engine::ScrollContainer* scroll_ = nullptr;
    engine::Label* body_ = nullptr;
    engine::Label* meta_ = nullptr;
    engine::TextureRect* picture_ = nullptr;
    engine::Label* no_picture_ = nullptr;
    engine::Button* listen_ = nullptr;
    engine::Button* draw_ = nullptr;
    engine::Button* previous_ = nullptr;
    engine::Button* next_ = nullptr;
    engine::Button* back_ = nullptr;
};

}  // namespace pelko::decouvrir
