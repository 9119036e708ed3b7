#pragma once
// CameraGame: the photo album. Pages of six photo cards with a pager, the camera panel with
// the selected photo, the shutter and a status line, and a full-screen preview. Built in code
// over a bare scene; works without a camera plug-in (browsable, the shutter says so).
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/gui/containers.h"
#include "engine/gui/control.h"
#include "engine/gui/controls.h"
#include "game/core/scene_paths.h"
#include "game/minigames/camera/camera_album.h"
#include "game/minigames/camera/camera_plugin.h"

namespace engine {
class Texture;
}

namespace pelko::camera {

/// Where the layout put the regions (tests and screenshots read it).
struct AlbumLayout {
    bool stacked = false;
    engine::Rect2 album;
    engine::Rect2 camera_panel;
    int columns = 3;
};

class CameraGame : public engine::Control {
  public:
    static constexpr int PHOTOS_PER_PAGE = 6;
    static constexpr int PHOTO_RELOAD_ATTEMPTS = 8;
    static constexpr double PHOTO_RELOAD_DELAY = 0.15;
    /// Display pictures kept for the visit, least recently shown dropped first.
    static constexpr size_t PHOTO_TEXTURE_CACHE_LIMIT = 24;
    static constexpr const char* FALLBACK_MENU_PATH = scene_paths::TITLE_SCREEN;

    CameraGame();
    ~CameraGame() override;

    // --- Album and plug-in -----------------------------------------------------------------
    const CameraAlbum& album() const { return album_; }
    /// Binds the plug-in registered as "PelkoCamera"; true once bound.
    bool bind_camera();
    bool camera_bound() const { return camera_ != nullptr; }
    void on_shutter_pressed();
    void on_photo_saved(const std::string& id, const std::string& path);
    void on_photo_failed(const std::string& message);
    /// The application came back to the foreground: the selected photo is read again.
    void on_application_resumed();
    /// The display picture of a photo; null without a loadable picture.
    std::shared_ptr<const engine::Texture> texture_for(const std::string& id);
    void forget_textures(const std::string& id);
    size_t cached_textures() const { return textures_.size(); }

    // --- Screen ----------------------------------------------------------------------------
    void build_cards();
    void select(const std::string& id);
    void refresh_views(const std::string& id);
    void set_photo_status(const std::string& text);
    bool open_preview(const std::string& id);
    void close_preview();
    void show_previous_page();
    void show_next_page();
    int page_count() const;
    void layout_ui();
    void on_menu_pressed();
    std::string photo_title(const std::string& id) const;

    const std::string& selected_id() const { return selected_; }
    int page() const { return page_; }
    const std::string& preview_id() const { return preview_; }
    std::string status_text() const;
    std::string page_label() const;
    /// Card of a photo on the shown page; null when it is not there.
    engine::Button* card_for(const std::string& id) const;
    std::vector<engine::Button*> cards() const;
    const AlbumLayout& layout() const { return layout_; }

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _notification(engine::Notification what) override;

  private:
    engine::Button* make_button(engine::Node* parent, const char* name, int font_size = 20);
    engine::Button* make_card(const std::string& id);
    void update_card_photo(engine::Button* card, const std::string& id);
    void update_card_styles();
    void update_selected_photo();
    void update_pager();
    void show_empty_state();
    void apply_localized_texts();
    void layout_preview();
    void on_card_frame_input(const std::string& id, const engine::InputEvent& e);
    void on_panel_frame_input(const engine::InputEvent& e);
    void accept_photo(const std::string& id, const std::string& path);
    std::string loc(const char* key, const char* fallback) const;

    CameraAlbum album_;
    std::shared_ptr<CameraPlugin> camera_;
    std::string selected_;
    int page_ = 0;
    std::string preview_;
    /// The return to the foreground is handled at the end of its frame.
    bool resume_pending_ = false;
    struct CachedPicture {
        std::string key;
        std::string id;
        std::shared_ptr<const engine::Texture> texture;
    };
    std::list<CachedPicture> textures_;
    AlbumLayout layout_;
    // Built in code by this screen and never freed separately.
    engine::ColorRect* background_ = nullptr;
    engine::Panel* header_ = nullptr;
    engine::Button* menu_button_ = nullptr;
    engine::Label* title_ = nullptr;
    engine::Control* album_area_ = nullptr;
    engine::ScrollContainer* album_scroll_ = nullptr;
    engine::GridContainer* grid_ = nullptr;
    engine::HBoxContainer* pager_ = nullptr;
    engine::Button* prev_ = nullptr;
    engine::Button* next_ = nullptr;
    engine::Label* page_label_ = nullptr;
    engine::PanelContainer* camera_panel_ = nullptr;
    engine::Control* photo_frame_ = nullptr;
    engine::TextureRect* selected_photo_ = nullptr;
    engine::Label* placeholder_ = nullptr;
    engine::Label* photo_title_ = nullptr;
    engine::Label* prompt_ = nullptr;
    engine::Button* shutter_ = nullptr;
    engine::Label* status_ = nullptr;
    engine::Control* overlay_ = nullptr;
    engine::TextureRect* preview_picture_ = nullptr;
    engine::Button* preview_close_ = nullptr;
};

}  // namespace pelko::camera
