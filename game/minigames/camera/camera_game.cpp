/*
 * Runs the camera screen: a paged grid of photo cards beside or above a panel with the selected
 * photo and the shutter, plus a full-screen preview. The shutter asks the plug-in for a photo
 * under a fresh id; the plug-in's report comes back through its signals, is recorded in the album
 * and saved, and the screen is rebuilt around it. The selected id, the page number and the
 * previewed id are the shared state, and the views are redrawn from them and from the album's
 * order. Pictures pass through one small cache of reduced textures, which has to be cleared for an
 * id before its file is read again. The widgets and the album must be ready before the plug-in is
 * bound, because its reports touch both.
 */
#include "game/minigames/camera/camera_game.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "engine/image/texture.h"
#include "engine/input/input_event.h"
#include "engine/io/file_system.h"
#include "engine/platform/os.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sequence.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/ui/ui_style.h"

namespace pelko::camera {

using engine::Color;
using engine::Vector2;

namespace {

constexpr Vector2 CARD_SIZE{176, 166};
constexpr Vector2 CARD_PHOTO_SIZE{122, 84};

// Anchors go to the top left first, so that the position and size that follow are plain
// coordinates within the parent. Sizes below 1 are raised to 1, which lets callers subtract
// margins on a tiny window without checking the result. A null control is ignored.
void place(engine::Control* c, double x, double y, double w, double h) {
    if (!c) return;
    c->set_anchors_preset(engine::LayoutPreset::TopLeft);
    c->set_position(Vector2(x, y));
    c->set_size(Vector2(std::max(1.0, w), std::max(1.0, h)));
}

// Only the start of a press counts, by the left mouse button or by a finger; releases, other
// buttons and movement give false.
bool is_press(const engine::InputEvent& e) {
    if (auto* m = dynamic_cast<const engine::InputEventMouseButton*>(&e))
        return m->pressed && m->button == engine::MouseButton::Left;
    if (auto* t = dynamic_cast<const engine::InputEventScreenTouch*>(&e)) return t->pressed;
    return false;
}

void style_button(engine::Button& b, const Color& fill, int font_size, double border) {
    ui::FlatButtonLook look;
    look.fill = fill;
    look.shadow_size = 3.0;
    ui::style_flat_button(b, look, font_size);
    if (border > 1.0) {
        auto normal = ui::flat_box(fill, look.border, border, 8.0, 8.0);
        b.add_theme_stylebox_override("normal", normal);
    }
    b.set_default_cursor_shape(engine::CursorShape::PointingHand);
}

/// A node name from a photo id: the id's letters, digits and underscores only.
std::string card_name(const std::string& id) {
    // Two ids can end in the same name: "a-b" and "a b" both give "Card_a_b". Cards are therefore
    // found by their "photo_id" meta value, not by node name.
    std::string out = "Card_";
    for (char c : id) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ? c : '_';
    return out;
}

// Reload attempts after a report: one frame, then 0.15 s more before each later attempt.
// Stops when the screen leaves the tree or a newer report changed the photo's path.
engine::Sequence reload_after_save(CameraGame* self, std::string id, std::string expected) {
    for (int k = 1; k <= CameraGame::PHOTO_RELOAD_ATTEMPTS; ++k) {
        co_await engine::next_frame(self);
        if (k > 1) co_await engine::wait_seconds(self, CameraGame::PHOTO_RELOAD_DELAY);
        // The id and path are held by value, since this sequence lives on across frames after its
        // caller has returned. A later report of the same id with another path starts its own
        // sequence, so this one ends without touching the views.
        if (engine::trim(self->album().path_of(id)) != expected) co_return;
        // Without this, a picture cached under the same id and path would be returned and the new
        // file never read.
        self->forget_textures(id);
        // A success leaves the texture in the cache, so the refresh below does not decode the file
        // again. The status is cleared only while this photo is selected, because the line may by
        // then speak of another one.
        if (self->texture_for(id)) {
            self->refresh_views(id);
            if (self->selected_id() == id) self->set_photo_status("");
            co_return;
        }
    }
    // All attempts failed: the views fall back to their "+" sign, a preview of this photo closes,
    // and the photo stays in the album to be tried again whenever a view asks for its texture.
    self->refresh_views(id);
    if (self->selected_id() == id)
        self->set_photo_status(loc_text(self->get_tree(), "camera.status.saved_wait",
                                        "Photo sauvegardée. Elle apparaîtra dans un instant."));
}

}  // namespace

CameraGame::CameraGame() = default;
CameraGame::~CameraGame() = default;

std::string CameraGame::loc(const char* key, const char* fallback) const {
    return loc_text(get_tree(), key, fallback);
}

// --- Start ---------------------------------------------------------------------------------

engine::Button* CameraGame::make_button(engine::Node* parent, const char* name, int font_size) {
    // The button starts with a cream fill and a minimum height of 64; callers that need another
    // size or colour set it afterwards, as the menu button does with 92 by 54.
    auto* b = parent->add_new_child<engine::Button>();
    b->set_name(name);
    b->set_custom_minimum_size(Vector2(0, 64));
    style_button(*b, Color(1.0, 0.89, 0.72, 1), font_size, 1.0);
    return b;
}

void CameraGame::_ready() {
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // Loading comes before anything that could save: a save writes the album as it is in memory,
    // so a report handled earlier would replace the stored index with one photo. The result is not
    // needed, since a failed rewrite leaves the loaded photos usable for this visit.
    album_.load();

    background_ = add_new_child<engine::ColorRect>();
    background_->set_name("Background");
    background_->set_color(Color(1.0, 0.94, 0.84, 1));
    background_->set_mouse_filter(engine::MouseFilter::Ignore);

    header_ = add_new_child<engine::Panel>();
    header_->set_name("HeaderPanel");
    header_->add_theme_stylebox_override(
        "panel", ui::flat_box(Color(1.0, 0.97, 0.9, 1), Color(0.62, 0.47, 0.3, 1), 2.0));
    menu_button_ = make_button(header_, "MenuButton", 22);
    menu_button_->set_custom_minimum_size(Vector2(92, 54));
    menu_button_->pressed.connect(this, [this] { on_menu_pressed(); });
    title_ = header_->add_new_child<engine::Label>();
    title_->set_name("TitleLabel");
    title_->add_theme_font_size_override("font_size", 30);
    title_->add_theme_color_override("font_color", ui::INK);
    title_->set_horizontal_alignment(engine::HAlign::Center);
    title_->set_vertical_alignment(engine::VAlign::Center);

    album_area_ = add_new_child<engine::Control>();
    album_area_->set_name("AlbumArea");
    album_scroll_ = album_area_->add_new_child<engine::ScrollContainer>();
    album_scroll_->set_name("AlbumScroll");
    album_scroll_->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    grid_ = album_scroll_->add_new_child<engine::GridContainer>();
    grid_->set_name("PhotoGrid");
    grid_->set_h_size_flags(engine::SizeExpandFill);
    grid_->add_theme_constant_override("h_separation", 12);
    grid_->add_theme_constant_override("v_separation", 12);
    pager_ = album_area_->add_new_child<engine::HBoxContainer>();
    pager_->set_name("AlbumPager");
    pager_->add_theme_constant_override("separation", 10);
    prev_ = make_button(pager_, "PreviousPageButton", 28);
    prev_->set_text("‹");
    prev_->set_custom_minimum_size(Vector2(72, 50));
    prev_->pressed.connect(this, [this] { show_previous_page(); });
    page_label_ = pager_->add_new_child<engine::Label>();
    page_label_->set_name("PageLabel");
    page_label_->set_h_size_flags(engine::SizeExpandFill);
    page_label_->set_horizontal_alignment(engine::HAlign::Center);
    page_label_->set_vertical_alignment(engine::VAlign::Center);
    page_label_->add_theme_font_size_override("font_size", 20);
    page_label_->add_theme_color_override("font_color", ui::INK);
    next_ = make_button(pager_, "NextPageButton", 28);
    next_->set_text("›");
    next_->set_custom_minimum_size(Vector2(72, 50));
    next_->pressed.connect(this, [this] { show_next_page(); });

    camera_panel_ = add_new_child<engine::PanelContainer>();
    camera_panel_->set_name("CameraPanel");
    auto panel_box =
        ui::flat_box(Color(1.0, 0.97, 0.9, 1), Color(0.62, 0.47, 0.3, 1), 2.0, 8.0, 12.0);
    camera_panel_->add_theme_stylebox_override("panel", panel_box);
    auto* column = camera_panel_->add_new_child<engine::VBoxContainer>();
    column->set_name("CameraColumn");
    column->add_theme_constant_override("separation", 8);
    photo_frame_ = column->add_new_child<engine::Panel>();
    photo_frame_->set_name("CameraPhotoFrame");
    photo_frame_->add_theme_stylebox_override(
        "panel", ui::flat_box(Color(0.96, 0.92, 0.84, 1), Color(0.62, 0.47, 0.3, 1), 1.0));
    photo_frame_->set_custom_minimum_size(Vector2(280, 220));
    photo_frame_->set_v_size_flags(engine::SizeExpandFill);
    photo_frame_->set_clip_contents(true);
    // The frame takes the presses itself. The picture and the placeholder inside it ignore the
    // mouse, otherwise they would catch the press and the preview would not open.
    photo_frame_->gui_input.connect(
        this, [this](const engine::InputEvent& e) { on_panel_frame_input(e); });
    selected_photo_ = photo_frame_->add_new_child<engine::TextureRect>();
    selected_photo_->set_name("SelectedPhoto");
    selected_photo_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    selected_photo_->set_expand_mode(engine::ExpandMode::IgnoreSize);
    selected_photo_->set_stretch_mode(engine::StretchMode::KeepAspectCovered);
    selected_photo_->set_mouse_filter(engine::MouseFilter::Ignore);
    placeholder_ = photo_frame_->add_new_child<engine::Label>();
    placeholder_->set_name("PhotoPlaceholder");
    placeholder_->set_text("+");
    placeholder_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    placeholder_->set_horizontal_alignment(engine::HAlign::Center);
    placeholder_->set_vertical_alignment(engine::VAlign::Center);
    placeholder_->add_theme_font_size_override("font_size", 64);
    placeholder_->add_theme_color_override("font_color", ui::SOFT_INK);
    placeholder_->set_mouse_filter(engine::MouseFilter::Ignore);
    photo_title_ = column->add_new_child<engine::Label>();
    photo_title_->set_name("PhotoTitleLabel");
    photo_title_->add_theme_font_size_override("font_size", 24);
    photo_title_->add_theme_color_override("font_color", ui::INK);
    photo_title_->set_horizontal_alignment(engine::HAlign::Center);
    prompt_ = column->add_new_child<engine::Label>();
    prompt_->set_name("PromptLabel");
    prompt_->set_autowrap_mode(engine::TextWrap::Word);
    prompt_->add_theme_font_size_override("font_size", 17);
    prompt_->add_theme_color_override("font_color", ui::SOFT_INK);
    prompt_->set_horizontal_alignment(engine::HAlign::Center);
    shutter_ = make_button(column, "ShutterButton", 24);
    style_button(*shutter_, Color(0.56, 0.84, 0.58, 1), 24, 1.0);
    shutter_->pressed.connect(this, [this] { on_shutter_pressed(); });
    status_ = column->add_new_child<engine::Label>();
    status_->set_name("PhotoStatusLabel");
    status_->set_autowrap_mode(engine::TextWrap::Word);
    // The minimum height keeps room for one line while the status is empty.
    status_->set_custom_minimum_size(Vector2(0, 28));
    status_->add_theme_font_size_override("font_size", 16);
    status_->add_theme_color_override("font_color", ui::SOFT_INK);
    status_->set_horizontal_alignment(engine::HAlign::Center);

    overlay_ = add_new_child<engine::Control>();
    overlay_->set_name("PhotoPreviewOverlay");
    overlay_->set_visible(false);
    // While visible, the overlay stops presses from reaching the cards and buttons underneath.
    overlay_->set_mouse_filter(engine::MouseFilter::Stop);
    auto* shade = overlay_->add_new_child<engine::ColorRect>();
    shade->set_name("PreviewBackdrop");
    shade->set_color(Color(0.08, 0.06, 0.05, 0.92));
    shade->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    preview_picture_ = overlay_->add_new_child<engine::TextureRect>();
    preview_picture_->set_name("PhotoPreview");
    preview_picture_->set_expand_mode(engine::ExpandMode::IgnoreSize);
    preview_picture_->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    preview_close_ = make_button(overlay_, "PhotoPreviewCloseButton", 24);
    preview_close_->set_text("X");
    preview_close_->set_custom_minimum_size(Vector2(64, 64));
    preview_close_->pressed.connect(this, [this] { close_preview(); });

    // Binding can ask the plug-in for a photo left pending, and the handler of such a report uses
    // the labels, the grid and the album. It therefore comes after all of them are built.
    bind_camera();
    build_cards();
    if (PelkoLocalization* l = localization_service(get_tree());
        l && !l->locale_changed.is_connected_to(this))
        l->locale_changed.connect(this, [this](const std::string&) { apply_localized_texts(); });
    if (engine::Viewport* vp = get_viewport(); vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] { layout_ui(); });
    apply_localized_texts();
    layout_ui();
    // The front of the order is the newest photo. With an empty album nothing is selected and the
    // panel invites a first photo.
    if (!album_.order().empty())
        select(album_.order().front());
    else
        show_empty_state();
}

void CameraGame::apply_localized_texts() {
    menu_button_->set_text(loc("common.menu", "Menu"));
    title_->set_text(loc("menu.camera", "Caméra"));
    shutter_->set_text(loc("camera.action.photo", "Photo"));
    // A card's title holds a translated word and a number, so it is built anew from the id kept on
    // the card rather than translated in place.
    for (engine::Button* card : cards()) {
        const std::string id = card->get_meta("photo_id").as_string();
        card->set_tooltip_text(photo_title(id));
        if (auto* name = dynamic_cast<engine::Label*>(card->find_child("NameLabel")))
            name->set_text(photo_title(id));
    }
    if (!selected_.empty()) {
        photo_title_->set_text(photo_title(selected_));
        prompt_->set_text(
            loc("camera.album.prompt", "Prends une photo, puis retrouve-la dans ton album."));
    }
}

// Reached with no photo selected, so the last call clears the picture and shows the "+" sign.
void CameraGame::show_empty_state() {
    photo_title_->set_text(loc("camera.album.new_photo", "Nouvelle photo"));
    prompt_->set_text(
        loc("camera.album.prompt", "Prends une photo, puis retrouve-la dans ton album."));
    update_selected_photo();
}

// --- Plug-in -------------------------------------------------------------------------------

bool CameraGame::bind_camera() {
    // Binding happens once. A plug-in missing at the start is looked for again at a shutter press,
    // and this line makes repeated calls harmless to the existing connections.
    if (camera_) return true;
    auto plugin =
        std::dynamic_pointer_cast<CameraPlugin>(engine::OS::get_plugin(CameraPlugin::PLUGIN_NAME));
    if (!plugin) return false;
    // Stored before the recovery call below, because the handler of a recovered photo acknowledges
    // it through this pointer.
    camera_ = plugin;
    if (camera_->has_photo_signals()) {
        if (!camera_->photo_saved.is_connected_to(this))
            camera_->photo_saved.connect(
                this, [this](std::string id, std::string path) { on_photo_saved(id, path); });
        if (!camera_->photo_failed.is_connected_to(this))
            camera_->photo_failed.connect(this, [this](std::string m) { on_photo_failed(m); });
    }
    // Comes last: a photo reported by the recovery would be lost to this screen if the handlers
    // were not connected yet.
    if (camera_->can_recover_pending_photo()) camera_->recover_pending_photo();
    return true;
}

void CameraGame::on_shutter_pressed() {
    // The id is chosen before the photo exists and the album is not changed here; it changes only
    // when the plug-in reports a saved file. At 1000.9 seconds and 12345678 ms the id is
    // "photo_1000_345678", with a suffix if the album already has it.
    const std::string id =
        album_.new_photo_id(engine::clock().unix_time(), engine::clock().ticks_msec());
    if (!camera_) bind_camera();
    if (camera_) {
        // Set before the call, so that a message from a report arriving during the call is not
        // overwritten.
        set_photo_status(loc("camera.status.opening", "Ouverture de la caméra…"));
        camera_->take_photo(id);
        return;
    }
    set_photo_status(
        loc("camera.status.unavailable", "La caméra n’est pas disponible sur cet appareil."));
}

// A report ends in one of three ways. A blank id is not acknowledged, as there is nothing to name;
// a refused path is acknowledged, so that the plug-in does not keep offering it; a recorded photo
// is acknowledged only once the index is saved.
void CameraGame::on_photo_saved(const std::string& raw_id, const std::string& raw_path) {
    const std::string id = engine::trim(raw_id);
    if (id.empty()) {
        set_photo_status(loc("camera.status.save_failed", "Impossible de sauvegarder la photo."));
        return;
    }
    const std::string path = engine::trim(raw_path);
    bool acknowledge = true;
    if (!CameraAlbum::is_safe_photo_path(path)) {
        set_photo_status(
            loc("camera.status.unsafe_path", "Photo refusée : emplacement non protégé."));
    } else {
        // The id and path have just passed the same checks that accept makes, so its result is not
        // read. The album changes before the save, which writes the whole of it.
        album_.accept(id, path);
        // Only a photo whose index is on disk is acknowledged; otherwise the plug-in keeps it
        // pending and reports it again next time. It stays shown for this visit.
        acknowledge = album_.save();
        accept_photo(id, path);
    }
    // The plug-in gets back the id exactly as it sent it, not the trimmed one, so that it can
    // match its own record.
    if (acknowledge && camera_ && camera_->can_acknowledge_photo())
        camera_->acknowledge_photo(raw_id);
}

// Expects an id already in the album, otherwise select would ignore it. The selection and page 0
// are set before the cards are built, so the new photo, first in the order, appears at once with
// the selected border.
void CameraGame::accept_photo(const std::string& id, const std::string& path) {
    selected_ = id;
    page_ = 0;
    // A known id may be reported again with the same path but new contents, and the cache could
    // not tell the two apart.
    forget_textures(id);
    set_photo_status(loc("camera.status.loading", "Chargement de la photo…"));
    build_cards();
    select(id);
    refresh_views(id);
    // The first refresh may come before the file can be read. The sequence tries again from the
    // next frame on, and it also replaces the loading message when the photo was readable at once.
    reload_after_save(this, id, path);
}

void CameraGame::on_photo_failed(const std::string& message) {
    const std::string m = engine::trim(message);
    // A blank message means a cancelled photo; any other text is shown as the plug-in worded it.
    set_photo_status(m.empty() ? loc("camera.status.cancelled", "Photo annulée.") : message);
}

void CameraGame::_notification(engine::Notification what) {
    // Only a flag is set here, and the files are read in the next _process. Several resumes before
    // that frame cost one reload.
    if (what == engine::Notification::ApplicationResumed) resume_pending_ = true;
}

void CameraGame::_process(double) {
    if (!resume_pending_) return;
    resume_pending_ = false;
    on_application_resumed();
}

void CameraGame::on_application_resumed() {
    if (selected_.empty()) return;
    // The file may have changed or gone while the application was away. Only the selected photo is
    // read again; the others keep their cached pictures.
    forget_textures(selected_);
    refresh_views(selected_);
}

// --- Pictures ------------------------------------------------------------------------------

std::shared_ptr<const engine::Texture> CameraGame::texture_for(const std::string& id) {
    // Returns null for an unknown id, a refused path, a missing file or an unreadable picture, and
    // the views then show their placeholder. The path and the file are checked before the cache,
    // so a photo deleted meanwhile is not shown from memory.
    const std::string path = engine::trim(album_.path_of(id));
    if (path.empty() || !CameraAlbum::is_safe_photo_path(path) || !engine::files().exists(path))
        return nullptr;
    // The path is part of the key, so an id that moved to another file misses its old picture.
    const std::string key = id + "\n" + path;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->key != key) continue;
        // The list runs from the most to the least recently used. A hit moves to the front without
        // copying, which keeps the pictures in use away from the end where entries are dropped.
        textures_.splice(textures_.begin(), textures_, it);
        return textures_.front().texture;
    }
    auto bytes = engine::files().read_bytes(path);
    engine::Image img = bytes ? engine::decode_image(*bytes, path) : engine::Image();
    // A failure is not cached, so the next call reads the file again; the reload attempts after a
    // report depend on this.
    if (img.is_empty()) {
        engine::log_warning("CameraGame: photo illisible: " + path);
        return nullptr;
    }
    if (img.format() != engine::ImageFormat::RGBA8) img.convert(engine::ImageFormat::RGBA8);
    // Cards, panel and preview share this one reduced picture, which bounds the memory a large
    // photo takes. For 4000 by 3000 the factor is 512 / 4000 = 0.128, giving 512 by 384; a picture
    // of 400 by 300 keeps its size.
    const PhotoSize size = CameraAlbum::display_size(img.width(), img.height());
    if (size.width != img.width() || size.height != img.height())
        img.resize(size.width, size.height, engine::Interpolation::Bilinear);
    std::shared_ptr<const engine::Texture> tex = engine::Texture::create(std::move(img));
    // The new entry goes in front before the list is cut from the back, so the entries dropped are
    // the ones unused for longest.
    textures_.push_front({key, id, tex});
    while (textures_.size() > PHOTO_TEXTURE_CACHE_LIMIT) textures_.pop_back();
    return tex;
}

void CameraGame::forget_textures(const std::string& id) {
    // Removes by id alone, since one id can have entries for several paths.
    textures_.remove_if([&](const CachedPicture& c) { return c.id == id; });
}

// --- Pages and cards -----------------------------------------------------------------------

int CameraGame::page_count() const {
    const int n = int(album_.size());
    // Rounds up, and an empty album still has one page, so page_ always has a valid range. If a
    // page held 6 photos, 13 would give (13 + 5) / 6 = 3 pages.
    return std::max(1, (n + PHOTOS_PER_PAGE - 1) / PHOTOS_PER_PAGE);
}

std::string CameraGame::photo_title(const std::string& id) const {
    // The number is the place in the album, not part of the photo: the newest is 1, and each new
    // photo moves the earlier ones up by one. Titles must therefore be set again after the order
    // changes.
    return loc("camera.album.photo", "Photo") + " " + std::to_string(album_.position_of(id));
}

// Gives the cards of the current page only, in grid order, and nothing before the grid exists.
// Buttons waiting to be deleted are left out, so that no caller updates a card on its way out.
std::vector<engine::Button*> CameraGame::cards() const {
    std::vector<engine::Button*> out;
    if (!grid_) return out;
    for (engine::Node* n : grid_->get_children())
        if (auto* b = dynamic_cast<engine::Button*>(n); b && !b->is_queued_for_deletion())
            out.push_back(b);
    return out;
}

engine::Button* CameraGame::card_for(const std::string& id) const {
    for (engine::Button* b : cards())
        if (b->get_meta("photo_id").as_string() == id) return b;
    // Null is a normal answer: the photo may be on another page.
    return nullptr;
}

// The names given to the children below are looked up by the methods that update the photo, the
// title and the press handling, so a rename here must be made there too. The handlers copy the id,
// because the string passed in belongs to the album's order, which changes with each report.
engine::Button* CameraGame::make_card(const std::string& id) {
    auto* card = grid_->add_new_child<engine::Button>();
    card->set_name(card_name(id));
    card->set_meta("photo_id", id);
    card->set_custom_minimum_size(CARD_SIZE);
    card->set_h_size_flags(engine::SizeExpandFill);
    card->set_focus_mode_none();
    card->set_tooltip_text(photo_title(id));
    card->set_default_cursor_shape(engine::CursorShape::PointingHand);
    card->pressed.connect(this, [this, id] { select(id); });
    auto* margin = card->add_new_child<engine::MarginContainer>();
    margin->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // The margin and the column let presses through to the card button, which selects the photo.
    // The photo frame does not, so a press on the picture opens the preview instead.
    margin->set_mouse_filter(engine::MouseFilter::Ignore);
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        margin->add_theme_constant_override(side, 10);
    auto* column = margin->add_new_child<engine::VBoxContainer>();
    column->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* frame = column->add_new_child<engine::Panel>();
    frame->set_name("PhotoFrame");
    frame->add_theme_stylebox_override(
        "panel", ui::flat_box(Color(1, 1, 1, 0.6), Color(0.62, 0.47, 0.3, 1), 1.0, 6.0));
    frame->set_custom_minimum_size(CARD_PHOTO_SIZE);
    frame->set_v_size_flags(engine::SizeExpandFill);
    frame->set_clip_contents(true);
    frame->gui_input.connect(
        this, [this, id](const engine::InputEvent& e) { on_card_frame_input(id, e); });
    auto* picture = frame->add_new_child<engine::TextureRect>();
    picture->set_name("PhotoTexture");
    picture->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    picture->set_expand_mode(engine::ExpandMode::IgnoreSize);
    picture->set_stretch_mode(engine::StretchMode::KeepAspectCovered);
    picture->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* initial = frame->add_new_child<engine::Label>();
    initial->set_name("InitialLabel");
    initial->set_text("+");
    initial->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    initial->set_horizontal_alignment(engine::HAlign::Center);
    initial->set_vertical_alignment(engine::VAlign::Center);
    initial->add_theme_font_size_override("font_size", 40);
    initial->add_theme_color_override("font_color", ui::SOFT_INK);
    initial->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* name = column->add_new_child<engine::Label>();
    name->set_name("NameLabel");
    name->set_text(photo_title(id));
    name->set_horizontal_alignment(engine::HAlign::Center);
    name->set_autowrap_mode(engine::TextWrap::Word);
    name->add_theme_font_size_override("font_size", 18);
    name->add_theme_color_override("font_color", ui::INK);
    name->set_mouse_filter(engine::MouseFilter::Ignore);
    return card;
}

void CameraGame::build_cards() {
    // The loop runs over a separate list, so removing children from the grid does not disturb it.
    for (engine::Button* b : cards()) {
        grid_->remove_child(b);  // freed here: no handler of the old page stays reachable
    }
    // The page is brought back into range before it is used as an index. With 6 photos a page,
    // page 2 would start at index 12 and stop at 17 or at the end of the order.
    page_ = std::clamp(page_, 0, page_count() - 1);
    const auto& order = album_.order();
    const size_t first = size_t(page_) * PHOTOS_PER_PAGE;
    for (size_t i = first; i < std::min(first + PHOTOS_PER_PAGE, order.size()); ++i)
        update_card_photo(make_card(order[i]), order[i]);
    // Looks at every page build, not only at the next selection.
    update_card_styles();
    update_pager();
}

void CameraGame::update_card_photo(engine::Button* card, const std::string& id) {
    // Callers pass the result of card_for directly, which is null for a photo on another page.
    if (!card) return;
    auto tex = texture_for(id);
    if (auto* picture = dynamic_cast<engine::TextureRect*>(card->find_child("PhotoTexture"))) {
        picture->set_texture(tex);
        picture->set_visible(tex != nullptr);
    }
    if (auto* initial = dynamic_cast<engine::Label*>(card->find_child("InitialLabel")))
        initial->set_visible(tex == nullptr);
}

void CameraGame::update_card_styles() {
    for (engine::Button* card : cards()) {
        const std::string id = card->get_meta("photo_id").as_string();
        const Color fill = card_color_for(id);
        // Each card gets its base look again before the selected one receives its thick border.
        // This order takes the border off the card selected before and keeps the base look from
        // covering the new one.
        ui::FlatButtonLook look;
        look.fill = fill;
        look.shadow_size = 3.0;
        ui::style_flat_button(*card, look, 18);
        if (id == selected_)
            card->add_theme_stylebox_override(
                "normal", ui::flat_box(fill, Color(0.42, 0.26, 0.12, 1), 3.0, 8.0, 8.0));
        auto hover = ui::flat_box(fill.lightened(0.1), look.border, 3.0, 8.0, 8.0);
        card->add_theme_stylebox_override("hover", hover);
    }
}

void CameraGame::update_pager() {
    const bool empty = album_.order().empty();
    // Pages are counted from 0 inside and from 1 on screen: page_ 0 of three pages reads "1 / 3",
    // with the previous button disabled. An empty album disables both buttons.
    page_label_->set_text(empty
                              ? loc("camera.album.empty", "Album vide")
                              : loc("camera.album.page", "Page") + " " + std::to_string(page_ + 1) +
                                    " / " + std::to_string(page_count()));
    prev_->set_disabled(empty || page_ == 0);
    next_->set_disabled(empty || page_ >= page_count() - 1);
}

std::string CameraGame::page_label() const {
    return page_label_ ? page_label_->get_text() : "";
}

void CameraGame::show_previous_page() {
    // Turning pages rebuilds the cards but leaves the selection and the large photo as they are,
    // even when the selected card goes out of sight.
    if (page_ <= 0) return;
    --page_;
    build_cards();
}

void CameraGame::show_next_page() {
    if (page_ >= page_count() - 1) return;
    ++page_;
    build_cards();
}

void CameraGame::select(const std::string& id) {
    // A blank or unknown id leaves the current selection untouched.
    if (id.empty() || !album_.has(id)) return;
    selected_ = id;
    photo_title_->set_text(photo_title(id));
    prompt_->set_text(
        loc("camera.album.prompt", "Prends une photo, puis retrouve-la dans ton album."));
    update_selected_photo();
    // The border has to move from the earlier card to this one, which needs the styles of the
    // whole page redone.
    update_card_styles();
}

void CameraGame::update_selected_photo() {
    auto tex = selected_.empty() ? nullptr : texture_for(selected_);
    selected_photo_->set_texture(tex);
    selected_photo_->set_visible(tex != nullptr);
    placeholder_->set_visible(tex == nullptr);
}

void CameraGame::refresh_views(const std::string& id) {
    // A photo can be visible in three places at once: its card, the panel and the preview. Each is
    // updated only if it shows this id, and a preview whose file can no longer be read is closed
    // rather than left with an old picture.
    update_card_photo(card_for(id), id);
    if (id == selected_) update_selected_photo();
    if (id == preview_) {
        auto tex = texture_for(id);
        if (tex)
            preview_picture_->set_texture(tex);
        else
            close_preview();
    }
}

void CameraGame::set_photo_status(const std::string& text) {
    if (status_) status_->set_text(text);
}

std::string CameraGame::status_text() const {
    return status_ ? status_->get_text() : "";
}

// --- Presses and preview -------------------------------------------------------------------

void CameraGame::on_card_frame_input(const std::string& id, const engine::InputEvent& e) {
    if (!is_press(e)) return;
    if (engine::Button* card = card_for(id)) {
        // The event is marked as handled so that the card button around the frame does not also
        // react to the same press.
        if (engine::Control* frame = dynamic_cast<engine::Control*>(card->find_child("PhotoFrame")))
            frame->accept_event();
    }
    // Opening the preview does not change the selection. When the picture cannot be read the press
    // selects the photo instead, so it still has an effect.
    if (!open_preview(id)) select(id);
}

void CameraGame::on_panel_frame_input(const engine::InputEvent& e) {
    if (!is_press(e) || selected_.empty()) return;
    if (open_preview(selected_)) photo_frame_->accept_event();
}

bool CameraGame::open_preview(const std::string& id) {
    // The picture is fetched before any state changes, so a failure leaves the screen, and any
    // preview already open, as it was.
    auto tex = texture_for(id);
    if (!tex) return false;
    preview_ = id;
    preview_picture_->set_texture(tex);
    overlay_->set_visible(true);
    // The last child is drawn on top, so the overlay covers widgets added after it.
    move_child(overlay_, -1);
    // layout_ui sizes the overlay even while it is hidden but places its contents only when it is
    // visible, so they are placed here.
    layout_preview();
    return true;
}

void CameraGame::close_preview() {
    // With the id cleared, refresh_views no longer treats a photo as being previewed. Calling this
    // with no preview open is allowed, and the menu button does so.
    preview_.clear();
    preview_picture_->set_texture(nullptr);
    overlay_->set_visible(false);
}

// --- Layout --------------------------------------------------------------------------------

void CameraGame::layout_ui() {
    engine::Viewport* vp = get_viewport();
    const Vector2 v = vp ? vp->get_size() : Vector2(1280, 720);
    const double W = std::max(1.0, v.x), H = std::max(1.0, v.y);
    place(background_, 0, 0, W, H);
    place(header_, 0, 0, W, 66);
    place(menu_button_, 12, 6, 92, 54);
    // The title starts 12 after the menu button, at 116, and gives up the same 116 on the right,
    // which keeps it centred on the screen.
    place(title_, 116, 6, std::max(1.0, W - 232), 54);
    // The height left for the content: 78 above it, for the header and a gap of 12, and 12 below.
    const double C = std::max(1.0, H - 90);
    // A phone held sideways keeps the album beside the camera: stacked, neither would fit.
    layout_.stacked = W < 900 && !(H < 520 && W > H);
    // A tablet held upright is read from further away.
    const bool tall = H >= 1000 && H > W;
    // The font sizes are set before the panel is measured further down, because they decide how
    // many lines the texts take.
    prompt_->add_theme_font_size_override("font_size", tall ? 22 : 17);
    status_->add_theme_font_size_override("font_size", tall ? 20 : 16);
    photo_title_->add_theme_font_size_override("font_size", tall ? 30 : 24);
    page_label_->add_theme_font_size_override("font_size", tall ? 24 : 20);
    double album_w, album_h, album_y, panel_x, panel_w, panel_h;
    if (!layout_.stacked) {
        // The 36 is three gaps of 12: left, middle and right. At 1280 by 720, 0.36 of the width is
        // 460.8, cut to 430; the album gets 814, and the panel runs from 838 to 1268.
        const double P = engine::clamp_safe(0.36 * W, 330.0, 430.0);
        album_w = std::max(1.0, W - P - 36);
        album_h = C;
        album_y = 78;
        panel_x = 24 + album_w, panel_w = P, panel_h = C;
    } else {
        // The cap of 0.58 of the content height is applied last and wins over the floor of 330, so
        // the album keeps a share of a short screen. At 800 by 1200 the panel takes 576, and the
        // album runs from 666 to 1188, 12 above the bottom edge.
        const double Q = std::min(std::max(0.48 * H, 330.0), 0.58 * C);
        panel_x = 12, panel_w = W - 24, panel_h = Q;
        album_w = W - 24;
        album_y = 78 + Q + 12;
        album_h = std::max(1.0, C - Q - 12);
    }
    // A short panel gives its photo frame less height, so the shutter and the status line
    // always fit below it.
    if (camera_panel_ && photo_frame_) {
        // The texts wrap at the width the panel is about to give them, so that the height
        // measured here holds every line of a long sentence on a phone.
        const auto panel_style = camera_panel_->get_theme_stylebox("panel");
        const double inner_w =
            std::max(1.0, panel_w - (panel_style ? panel_style->content_margins().size().x : 0));
        for (engine::Label* l : {prompt_, status_}) l->set_size(Vector2(inner_w, l->get_size().y));
        // The frame is set to a height of 1 for the measurement and that 1 is taken off again, so
        // rest is what everything else in the panel needs, margins and gaps included.
        photo_frame_->set_custom_minimum_size(Vector2(std::min(280.0, W - 48), 1));
        const double rest = camera_panel_->get_combined_minimum_size().y - 1;
        // With a panel of 400 and a rest of 300, the frame gets at least 100. The minimum stays
        // between 40 and 220, and the expand flag lets the frame grow beyond it where there is
        // room.
        photo_frame_->set_custom_minimum_size(
            Vector2(std::min(280.0, W - 48), engine::clamp_safe(panel_h - rest, 40.0, 220.0)));
    }
    place(camera_panel_, panel_x, 78, panel_w, panel_h);
    place(album_area_, 12, album_y, album_w, album_h);
    place(album_scroll_, 0, 0, album_w, std::max(1.0, album_h - 58));
    // The pager takes the last 50 of the album area, and the scroll above it ends 8 earlier.
    place(pager_, 0, std::max(0.0, album_h - 50), album_w, 50);
    // Depends on the album's width, not the window's, so the same window can give different counts
    // in the two layouts. A width of 814 gives three columns; 600 gives two.
    layout_.columns = album_w >= 760 ? 3 : (album_w >= 500 ? 2 : 1);
    grid_->set_columns(layout_.columns);
    // Read after the areas are placed, so the stored rectangles are the final ones of this pass.
    layout_.album = album_area_->get_rect();
    layout_.camera_panel = camera_panel_->get_rect();
    place(overlay_, 0, 0, W, H);
    if (overlay_->is_visible()) layout_preview();
}

void CameraGame::layout_preview() {
    // Works from the overlay's own size, so the overlay must be placed first. The picture starts
    // at 86, which is 8 below the close button, and ends 28 above the bottom.
    const Vector2 s = overlay_->get_size();
    place(preview_close_, s.x - 76, 14, 64, 64);
    place(preview_picture_, 28, 86, s.x - 56, std::max(1.0, s.y - 114));
}

void CameraGame::on_menu_pressed() {
    close_preview();
    // The navigation service comes first because it can go back to where the player came from; the
    // fixed menu scene is used only without it.
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(FALLBACK_MENU_PATH);
        return;
    }
    if (engine::SceneTree* tree = get_tree()) {
        tree->change_scene_to_file(FALLBACK_MENU_PATH);
        return;
    }
    engine::log_error("CameraGame: SceneTree introuvable.");
}

}  // namespace pelko::camera
