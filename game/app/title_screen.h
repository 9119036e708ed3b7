#pragma once
// TitleScreen: the home screen. Two ways into the game, the world button and twelve mini-game
// cards, plus the settings button that opens the settings and credits panel. When it opens it
// only starts the title music, completes and lays out its interface and applies its texts; it
// keeps no state between visits.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/gui/containers.h"
#include "engine/gui/controls.h"
#include "game/app/home_layout.h"
#include "game/app/settings_panel.h"
#include "game/core/scene_paths.h"

namespace pelko {

/// One mini-game card of the home grid.
struct HomeCard {
    /// Node name in the grid.
    const char* node;
    /// Scene opened.
    const char* scene;
    /// Caption text key and French fallback.
    const char* caption_key;
    const char* caption_fallback;
    /// Picture given by the screen ("" keeps the scene's own).
    const char* picture;
    /// Built by the screen when the grid lacks it.
    bool built_when_missing;
};

class TitleScreen : public engine::Control {
  public:
    static constexpr const char* WORLDMAP_PATH = scene_paths::WORLD_MAP;
    static constexpr const char* TITLE_SCREEN_PATH = scene_paths::TITLE_SCREEN;
    static constexpr const char* GLOBE_PATH = scene_paths::GLOBE;
    static constexpr const char* DRAW_PATH = scene_paths::DRAW;
    static constexpr const char* FISH_PATH = scene_paths::AQUARIUM;
    static constexpr const char* FIND_ANIMAL_PATH = scene_paths::FIND_ANIMAL;
    static constexpr const char* DISCOVER_PATH = scene_paths::DISCOVER;
    static constexpr const char* COUNTING_PATH = scene_paths::COUNTING;
    static constexpr const char* SHADOW_PATH = scene_paths::SHADOWS;
    static constexpr const char* CAMERA_PATH = scene_paths::CAMERA;
    static constexpr const char* PUZZLE_PATH = scene_paths::PUZZLE;
    static constexpr const char* MAZE_PATH = scene_paths::MAZE;
    static constexpr const char* LETTERS_PATH = scene_paths::LETTERS;
    static constexpr const char* DICTAPHONE_PATH = scene_paths::FUN_DICTAPHONE;
    /// Version shown when the application has none.
    static constexpr const char* FALLBACK_VERSION = "1.0-beta.1";

    /// The twelve cards in grid order.
    static const std::array<HomeCard, 12>& cards();
    /// The pictures the home screen draws in a window of that size: the card pictures (the
    /// scene's own included), then the backdrop (the start decodes them while the window opens).
    static std::vector<std::string> first_pictures(engine::Vector2 size);
    /// The fill colour of the card at that grid position.
    static engine::Color card_colour(int index);
    /// Card pictures by game key (seven entries).
    static const std::vector<std::pair<std::string, std::string>>& minigame_thumbnails();
    /// The eight title tracks, in order.
    static const std::vector<std::string>& title_music_playlist();

    TitleScreen();

    HomeLayoutSettings layout_settings;

    /// The twelve cards in grid order; a card the scene lacks (or freed since) is null.
    std::vector<engine::Button*> game_buttons() const;
    SettingsPanel& settings_panel() { return *settings_; }
    /// The last home layout.
    const HomeLayout& last_layout() const { return layout_; }
    /// The last arrangement of the title row.
    const TitleRowLayout& title_row() const { return title_row_; }

    /// What a tap on the settings button does: builds the panel once and opens it.
    void on_setup_pressed();

  protected:
    void _ready() override;
    void _process(double delta) override;

  private:
    void configure_ui();
    void layout_ui();
    void resize_game_buttons(const HomeLayout& layout);
    /// The title texts and the two buttons at their size for this layout.
    void size_texts();
    void refresh_ui();
    void apply_localized_texts();
    void on_world_pressed();
    void open_minigame(const std::string& scene_path);
    /// Direct change without the loading screen; false (logged) when it cannot happen.
    bool change_scene(const std::string& scene_path);
    void on_locale_changed();
    /// Makes sure a save file exists (the world button's first step).
    static void ensure_single_save();

    engine::Button* ensure_game_button(engine::GridContainer& grid, const HomeCard& card);
    bool set_game_button_texture_icon(engine::Button& button, const std::string& path);
    void style_card(engine::Button& card, int index);
    /// Puts the world button beside the title, or under it when the row does not fit.
    void arrange_title_area();
    void set_status_text(const std::string& text);
    engine::Label* find_label(engine::Node* parent, const char* name) const;

    // Nodes of the scene, not made by this screen: held weakly, so a node the scene frees
    // (a card removed, a panel rebuilt) is skipped instead of used after it is gone.
    std::vector<engine::WeakRef<engine::Button>> game_buttons_;
    engine::WeakRef<engine::Control> menu_panel_;
    engine::WeakRef<engine::Control> content_;
    engine::WeakRef<engine::GridContainer> grid_;
    engine::WeakRef<engine::Control> title_area_;
    engine::WeakRef<engine::Button> world_button_;
    engine::WeakRef<engine::Button> setup_button_;
    std::unique_ptr<SettingsPanel> settings_;
    HomeLayout layout_;
    TitleRowLayout title_row_;
    /// Each text's size as the scene and the styles made it, by node name, kept from the
    /// first layout so that a tall window's growth is not applied twice.
    std::map<std::string, int> designed_fonts_;
};

}  // namespace pelko
