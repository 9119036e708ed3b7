/*
 * Runs the home screen: it looks up the nodes of its scene, adds the cards and version line that
 * may be absent, wires presses to scene changes and fits everything to the viewport. _ready goes
 * from lookup and styling to layout and then texts, as each stage works on the nodes found by
 * configure_ui. Later resizes come in through layout_ui and language changes through
 * apply_localized_texts. The card table, game_buttons_ and the colours share one index, which
 * keeps a card's scene, caption and tint together. Scene changes go through the navigation service
 * when there is one, else through the scene tree.
 */
#include "game/app/title_screen.h"

#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/platform/os.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/font_library.h"
#include "game/core/loc_text.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/ui/home_backdrop.h"
#include "game/ui/picture_rect.h"
#include "game/ui/press_feedback.h"
#include "game/ui/ui_style.h"

namespace pelko {

using engine::Color;
using engine::Vector2;
using ui::INK;

namespace {

const Color CARD_BORDER(0.66, 0.47, 0.32, 1.0);
// One warm pastel per card, so that a child can find a game again by its colour.
const Color CARD_COLOURS[12] = {
    Color::html("#cfe6ff"), Color::html("#ffd9e6"), Color::html("#c9ecf7"), Color::html("#daf1c8"),
    Color::html("#e9f7d4"), Color::html("#fff0b8"), Color::html("#e6dcfb"), Color::html("#d7ebff"),
    Color::html("#ffe6bf"), Color::html("#ffdcc7"), Color::html("#fff3c9"), Color::html("#fbd9ee")};

}  // namespace

// Every card picture named here is of one family, assets/ui/minigame_thumbnails, drawn
// together by the content pipeline so the grid reads as one set; the colouring card shows that
// family's drawing rather than the inventory's pen icon, which would stand out among them.
// The cards with no picture here keep the one their scene gives them.
const std::array<HomeCard, 12>& TitleScreen::cards() {
    // A row's position is the card's index everywhere, so inserting one shifts the colours of the
    // cards after it. An empty picture leaves the scene's own icon in place, and the last field
    // lets configure_ui build the card when the grid lacks its node.
    static const std::array<HomeCard, 12> table = {{
        {"BtnGlobe", GLOBE_PATH, "menu.globe", "Globe", "assets/ui/minigame_thumbnails/globe.png",
         false},
        {"BtnDraw", DRAW_PATH, "menu.draw", "Dessiner", "assets/ui/minigame_thumbnails/draw.png",
         false},
        {"BtnFish", FISH_PATH, "menu.aquarium", "Aquarium", "", false},
        {"BtnFindAnimal", FIND_ANIMAL_PATH, "menu.find_animal", "Trouve l’animal",
         "assets/ui/minigame_thumbnails/find_animal.png", false},
        {"BtnDiscover", DISCOVER_PATH, "menu.discover", "Découvrir", "", false},
        {"BtnCounting", COUNTING_PATH, "menu.counting", "Compter", "", false},
        {"BtnShadow", SHADOW_PATH, "menu.shadows", "Ombres",
         "assets/ui/minigame_thumbnails/shadow.png", false},
        {"BtnCamera", CAMERA_PATH, "menu.camera", "Caméra",
         "assets/ui/minigame_thumbnails/camera.png", false},
        {"BtnPuzzle", PUZZLE_PATH, "menu.puzzle", "Puzzle",
         "assets/ui/minigame_thumbnails/puzzle.png", true},
        {"BtnMaze", MAZE_PATH, "menu.maze", "Labyrinthe", "assets/ui/minigame_thumbnails/maze.png",
         true},
        {"BtnLetters", LETTERS_PATH, "menu.letters", "Lettres",
         "assets/ui/minigame_thumbnails/letters.png", true},
        {"BtnDictaphone", DICTAPHONE_PATH, "menu.fun_dictaphone", "Dictaphone",
         "assets/ui/minigame_thumbnails/dictafun.png", true},
    }};
    return table;
}

engine::Color TitleScreen::card_colour(int index) {
    // C++ keeps the dividend's sign in %, so 12 is added before the second modulo: -1 gives -1,
    // then 11, while 12 wraps to 0. Without it a negative index would read before the array.
    return CARD_COLOURS[((index % 12) + 12) % 12];
}

// These seven paths also stand in cards(), here under short keys instead of node names, so a
// picture that is renamed has to be changed in both tables.
const std::vector<std::pair<std::string, std::string>>& TitleScreen::minigame_thumbnails() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"draw", "assets/ui/minigame_thumbnails/draw.png"},
        {"camera", "assets/ui/minigame_thumbnails/camera.png"},
        {"dictaphone", "assets/ui/minigame_thumbnails/dictafun.png"},
        {"puzzle", "assets/ui/minigame_thumbnails/puzzle.png"},
        {"shadow", "assets/ui/minigame_thumbnails/shadow.png"},
        {"find_animal", "assets/ui/minigame_thumbnails/find_animal.png"},
        {"maze", "assets/ui/minigame_thumbnails/maze.png"},
    };
    return table;
}

const std::vector<std::string>& TitleScreen::title_music_playlist() {
    static const std::vector<std::string> tracks = {
        "SoundTracks/Vandrel Little World.wav", "SoundTracks/Garden Path Vandrel.wav",
        "SoundTracks/Maple Pocket Waltz.wav",   "SoundTracks/Maple Pocket Waltz(1).wav",
        "SoundTracks/Marble Garden Waltz.wav",  "SoundTracks/Marble Garden Waltz(1).wav",
        "SoundTracks/Moonlit Fox Path.wav",     "SoundTracks/Vandrel Field Moles.wav",
    };
    return tracks;
}

TitleScreen::TitleScreen() : engine::Control("TitleScreen") {
    // The panel keeps a reference to this screen and the callback below captures it, which works
    // because the screen owns the panel. Its nodes are not built here but in _ready.
    settings_ = std::make_unique<SettingsPanel>(*this);
    settings_->set_home_status = [this](const std::string& text) { set_status_text(text); };
}

// Empty slots come back as null instead of being dropped, so positions still match cards().
// Callers have to test each pointer.
std::vector<engine::Button*> TitleScreen::game_buttons() const {
    std::vector<engine::Button*> out;
    out.reserve(game_buttons_.size());
    for (const auto& b : game_buttons_) out.push_back(b.get());
    return out;
}

// Gives null for a null parent, for a missing child and for a child of another type, so callers
// can chain it on an optional node with a single test.
engine::Label* TitleScreen::find_label(engine::Node* parent, const char* name) const {
    return parent ? dynamic_cast<engine::Label*>(parent->find_child(name)) : nullptr;
}

void TitleScreen::_ready() {
    if (auto* m = service<MusicManager>(MusicManager::SERVICE_NAME))
        m->play_music_playlist(title_music_playlist());
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // The connection test keeps a second _ready from adding another handler, which would lay the
    // screen out twice per resize.
    if (engine::Viewport* vp = get_viewport(); vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] { layout_ui(); });
    configure_ui();
    layout_ui();
    refresh_ui();
    // layout_ui has already run by now, but building the panel ends with a layout of its own, so
    // it does not have to wait for the next resize.
    settings_->build_audio_panel();
    if (PelkoLocalization* loc = localization_service(get_tree());
        loc && !loc->locale_changed.is_connected_to(this))
        loc->locale_changed.connect(this, [this](const std::string&) { on_locale_changed(); });
    // Texts come last because they need the labels from configure_ui and the panel built just
    // above. This also measures the title row again with the final wording.
    apply_localized_texts();
}

void TitleScreen::_process(double delta) {
    settings_->process(delta);
}

// Each node is looked up through its parent, so a missing MenuPanel leaves everything below it
// null and the steps that follow skip it. Cards are found or built first, since connecting,
// styling and loading pictures all go through game_buttons_.
void TitleScreen::configure_ui() {
    menu_panel_ = dynamic_cast<engine::Control*>(find_child("MenuPanel"));
    content_ = menu_panel_.get()
                   ? dynamic_cast<engine::Control*>(menu_panel_->find_child("Content"))
                   : nullptr;
    grid_ = content_.get()
                ? dynamic_cast<engine::GridContainer*>(content_->find_child("MiniGamesGrid"))
                : nullptr;
    title_area_ = content_.get() ? dynamic_cast<engine::Control*>(content_->find_child("TitleArea"))
                                 : nullptr;
    world_button_ = title_area_.get()
                        ? dynamic_cast<engine::Button*>(title_area_->find_child("BtnWorld"))
                        : nullptr;
    auto* utility = content_.get() ? content_->find_child("UtilityActions") : nullptr;
    setup_button_ =
        utility ? dynamic_cast<engine::Button*>(utility->find_child("BtnSetup")) : nullptr;

    // The version line is required; a scene without it still opens, with a default one.
    if (!find_label(title_area_.get() ? title_area_.get() : static_cast<engine::Node*>(this),
                    "VersionLabel")) {
        engine::log_warning("TitleScreen: VersionLabel introuvable, ligne de version creee");
        engine::Node* parent =
            title_area_.get() ? static_cast<engine::Node*>(title_area_.get()) : this;
        auto* version = parent->add_new_child<engine::Label>("VersionLabel");
        version->set_mouse_filter(engine::MouseFilter::Ignore);
        // Without a title area the label hangs directly on the screen and needs a place of its
        // own. refresh_ui searches with the same fallback parent, so it finds the line in either
        // spot.
        if (!title_area_.get())
            version->set_anchors_and_offsets_preset(engine::LayoutPreset::BottomLeft, 8);
    }

    // One slot per card is made up front, emptying any from an earlier run. A card that is not
    // found keeps its empty slot, so the ones after it do not move to a wrong index.
    game_buttons_.assign(cards().size(), engine::WeakRef<engine::Button>());
    for (size_t i = 0; i < cards().size(); ++i) {
        const HomeCard& card = cards()[i];
        if (!grid_.get()) break;
        auto* found = dynamic_cast<engine::Button*>(grid_->find_child(card.node, false));
        // Only the cards marked in the table are built here; the others simply stay absent when
        // the scene leaves them out.
        if (!found && card.built_when_missing) found = ensure_game_button(*grid_.get(), card);
        game_buttons_[i] = found;
    }

    if (menu_panel_.get()) {
        auto box = ui::flat_box(Color(1.0, 0.98, 0.93, 1.0), Color(0.85, 0.62, 0.4), 2.0, 8.0, 0.0);
        box->shadow_size = 22.0;
        box->shadow_offset = {0, 8};
        box->shadow_color = Color(0.35, 0.2, 0.05, 0.25);
        menu_panel_->add_theme_stylebox_override("panel", box);
    }

    if (world_button_.get() && !world_button_->pressed.is_connected_to(this))
        world_button_->pressed.connect(this, [this] { on_world_pressed(); });
    if (setup_button_.get() && !setup_button_->pressed.is_connected_to(this))
        setup_button_->pressed.connect(this, [this] { on_setup_pressed(); });
    for (size_t i = 0; i < game_buttons_.size(); ++i) {
        engine::Button* b = game_buttons_[i].get();
        // Skips absent cards and those already connected, as a second handler would open the game
        // twice on one press.
        if (!b || b->pressed.is_connected_to(this)) continue;
        // The handler captures its own copy of the path, since it runs long after this loop has
        // ended.
        const std::string scene = cards()[i].scene;
        b->pressed.connect(this, [this, scene] { open_minigame(scene); });
    }

    if (setup_button_.get()) {
        ui::FlatButtonLook look;
        look.fill = Color::html("#ffe2b8");
        look.border = CARD_BORDER;
        look.text = INK;
        ui::style_flat_button(*setup_button_.get(), look, 18);
        setup_button_->set_custom_minimum_size({168, 48});
    }
    if (world_button_.get()) {
        ui::FlatButtonLook look;
        look.fill = Color::html("#8fd694");
        look.border = Color::html("#4f9a57");
        look.text = Color::html("#1f4a24");
        look.shadow_size = 6.0;
        ui::style_flat_button(*world_button_.get(), look, 21);
        world_button_->add_theme_font_override("font", engine::FontLibrary::bold_font());
        // A starting size: arrange_title_area replaces the width on each layout pass, and this one
        // remains only when the title area is not a box container.
        world_button_->set_custom_minimum_size({layout_settings.world_button_width, 50});
        // Shown before layout_ui runs, because the home layout takes the button's visibility into
        // account.
        world_button_->show();
    }
    // Styling comes before the first layout pass, whose card, picture and caption sizes then
    // replace the fixed ones set in style_card.
    for (size_t i = 0; i < game_buttons_.size(); ++i)
        if (game_buttons_[i].get()) style_card(*game_buttons_[i].get(), int(i));
    // Every press answers at once, even one whose scene does not exist yet.
    for (engine::Button* b : game_buttons())
        if (b) PressFeedback::attach(*b);
    for (engine::Button* b : {world_button_.get(), setup_button_.get()})
        if (b) PressFeedback::attach(*b);
    if (auto* title = find_label(title_area_.get(), "TitleLabel")) {
        title->add_theme_font_override("font", engine::FontLibrary::bold_font());
        title->add_theme_color_override("font_color", Color::html("#e0703a"));
    }
    if (auto* subtitle = find_label(title_area_.get(), "SubtitleLabel"))
        subtitle->add_theme_color_override("font_color", INK);
    for (const char* name : {"StatusLabel", "VersionLabel"})
        if (auto* l = find_label(title_area_.get(), name))
            l->add_theme_color_override("font_color", Color(0.5, 0.38, 0.28, 1.0));

    for (size_t i = 0; i < game_buttons_.size(); ++i) {
        engine::Button* b = game_buttons_[i].get();
        const HomeCard& card = cards()[i];
        if (!b || card.picture[0] == '\0') continue;
        // A card the screen built already holds its letter picture.
        if (std::string(card.node) == "BtnLetters" && b->has_meta("built_by_home")) continue;
        // For a card that came from the scene, this replaces the icon the scene gave it with the
        // table's picture.
        set_game_button_texture_icon(*b, card.picture);
    }
}

// Gathers thirteen paths: three for the cards whose table entry is empty, nine from the table and
// the backdrop that suits `size`. The first three are written out by hand, so they have to follow
// any change of those icons in the scene file.
std::vector<std::string> TitleScreen::first_pictures(engine::Vector2 size) {
    // The cards without a picture of their own show the one the scene file names.
    std::vector<std::string> out = {"assets/ui/minigame_thumbnails/aquarium.png",
                                    "assets/ui/minigame_thumbnails/decouvrir.png",
                                    "assets/ui/minigame_thumbnails/compter.png"};
    for (const HomeCard& card : cards())
        if (card.picture[0] != '\0') out.push_back(card.picture);
    out.push_back(HomeBackdrop::picture_for(size));
    return out;
}

// Builds a card with the same child names, "Icon" and "Label", that styling, resizing and
// translation search for, so later code treats it like one from the scene. It does not look for an
// existing node; the caller must have done so.
engine::Button* TitleScreen::ensure_game_button(engine::GridContainer& grid, const HomeCard& card) {
    auto* button = grid.add_new_child<engine::Button>(card.node);
    button->set_h_size_flags(engine::SizeExpandFill);
    button->set_v_size_flags(engine::SizeExpandFill);
    button->set_focus_mode_none();
    // Read back at the end of configure_ui, so that the letters card does not load its picture a
    // second time.
    button->set_meta("built_by_home", true);
    auto* column = button->add_new_child<engine::VBoxContainer>("Content");
    column->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect, 8);
    column->set_alignment(engine::BoxAlignment::Center);
    column->add_theme_constant_override("separation", 4);
    // The column covers the whole face of the button, so it has to let the mouse through for
    // presses to reach it. The icon and caption do the same.
    column->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* icon = column->add_new_child<PictureRect>("Icon");
    icon->set_expand_mode(engine::ExpandMode::IgnoreSize);
    icon->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    icon->set_h_size_flags(engine::SizeShrinkCenter);
    icon->set_mouse_filter(engine::MouseFilter::Ignore);
    icon->load_picture(card.picture);
    // The fallback caption stands only until apply_localized_texts puts the translated one in its
    // place.
    auto* caption = column->add_new_child<engine::Label>("Label", card.caption_fallback);
    caption->set_horizontal_alignment(engine::HAlign::Center);
    caption->set_vertical_alignment(engine::VAlign::Center);
    caption->set_mouse_filter(engine::MouseFilter::Ignore);
    return button;
}

// Takes away any drawn art first, then loads the picture into the card's icon. Returns false when
// there is no icon or the picture fails to load; in the second case the icon is hidden, so an
// empty frame takes no room above the caption.
bool TitleScreen::set_game_button_texture_icon(engine::Button& button, const std::string& path) {
    ui::remove_icon_art(button);
    auto* icon = dynamic_cast<engine::TextureRect*>(button.find_child("Icon"));
    if (!icon) return false;
    const bool loaded = load_picture_into(*icon, path);
    icon->set_visible(loaded);
    // Only a zero minimum is filled in, so a size already given by style_card or by a layout pass
    // is kept.
    if (loaded && icon->get_custom_minimum_size() == Vector2())
        icon->set_custom_minimum_size({126, 104});
    return loaded;
}

// Gives a card its look and starting sizes. The index picks the pastel, so it must be the card's
// position in cards().
void TitleScreen::style_card(engine::Button& card, int index) {
    ui::FlatButtonLook look;
    look.fill = card_colour(index);
    look.border = CARD_BORDER;
    look.text = INK;
    look.hover_lighten = 0.10;
    look.shadow_size = 5.0;
    ui::style_flat_button(card, look, 17);
    card.set_focus_mode_none();
    if (auto* caption = find_label(&card, "Label")) {
        caption->add_theme_font_size_override("font_size", 17);
        caption->add_theme_font_override("font", engine::FontLibrary::bold_font());
        caption->add_theme_color_override("font_color", INK);
        // Long names wrap between words, and the minimum height below holds room for the caption
        // even when it is short, which keeps the pictures of neighbouring cards level.
        caption->set_autowrap_mode(engine::TextWrap::Word);
        caption->set_custom_minimum_size({0, 42});
        caption->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    if (auto* icon = dynamic_cast<engine::TextureRect*>(card.find_child("Icon"))) {
        icon->set_custom_minimum_size({126, 104});
        icon->set_expand_mode(engine::ExpandMode::IgnoreSize);
        icon->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        icon->set_mouse_filter(engine::MouseFilter::Ignore);
    }
}

// Computes the layout once into layout_ and then applies it from the outside in: panel, texts,
// title row, cards, and last the settings panel. The helpers read layout_, so it has to be filled
// before they are called.
void TitleScreen::layout_ui() {
    engine::Viewport* vp = get_viewport();
    // Outside a viewport the screen's own size stands in for the view.
    const Vector2 view = vp ? vp->get_size() : get_size();
    int shown = 0;
    // Only cards that exist and are visible count, so a hidden one leaves no gap in the computed
    // grid.
    for (engine::Button* b : game_buttons())
        if (b && b->is_visible()) ++shown;
    const bool world = world_button_.get() && world_button_->is_visible();
    layout_ = compute_home_layout(view, shown, world, layout_settings);
    if (menu_panel_.get()) {
        // With the anchors at the top left the four offsets are plain pixel coordinates: a panel
        // at (20, 10) sized 600 by 400 gets right 620 and bottom 410.
        menu_panel_->set_anchors_preset(engine::LayoutPreset::TopLeft);
        menu_panel_->set_offset(engine::SideLeft, layout_.panel_position.x);
        menu_panel_->set_offset(engine::SideTop, layout_.panel_position.y);
        menu_panel_->set_offset(engine::SideRight, layout_.panel_position.x + layout_.panel_size.x);
        menu_panel_->set_offset(engine::SideBottom,
                                layout_.panel_position.y + layout_.panel_size.y);
    }
    // Font sizes are set before the title row is arranged, because the row is measured from the
    // minimum widths of its texts.
    size_texts();
    arrange_title_area();
    if (grid_.get()) {
        grid_->set_columns(layout_.columns);
        grid_->add_theme_constant_override("h_separation", int(layout_settings.grid_gap));
        grid_->add_theme_constant_override("v_separation", int(layout_settings.grid_gap));
        resize_game_buttons(layout_);
    }
    settings_->layout_audio_panel();
}

void TitleScreen::size_texts() {
    auto grow = [this](engine::Control* c, const std::string& name) {
        if (!c) return;
        // try_emplace stores the size seen on the first pass and leaves it alone afterwards, so
        // each pass scales from the designed size. Scaling the current size would compound: 20
        // grown by half is 30, and the next resize would make it 45. The buttons must therefore be
        // styled before the first call.
        auto it = designed_fonts_.try_emplace(name, c->get_theme_font_size("font_size")).first;
        c->add_theme_font_size_override("font_size",
                                        home_font_size(layout_, it->second, layout_settings));
    };
    if (engine::Node* area = title_area_.get())
        for (const char* name : {"TitleLabel", "SubtitleLabel", "StatusLabel", "VersionLabel"})
            grow(find_label(area, name), name);
    grow(world_button_.get(), "BtnWorld");
    grow(setup_button_.get(), "BtnSetup");
}

void TitleScreen::arrange_title_area() {
    auto* row = dynamic_cast<engine::BoxContainer*>(title_area_.get());
    // Only a box container can switch between row and column, so any other kind of title area
    // keeps the arrangement of its scene.
    if (!row || !world_button_.get()) return;
    // The title column's width is what its texts need, in the current language.
    double title_width = 0.0;
    // Takes the widest visible child other than the world button: minimum widths of 180 and 240
    // give 240. With no such child the width stays 0.
    for (engine::Node* n : row->get_children())
        if (auto* c = dynamic_cast<engine::Control*>(n);
            c && c != world_button_.get() && c->is_visible())
            title_width = std::max(title_width, c->get_combined_minimum_size().x);
    // The row gets the panel's width less its inner margins, and the result says whether title and
    // button fit side by side or have to be stacked.
    title_row_ = arrange_title_row(layout_.panel_size.x - layout_settings.panel_inner_margins,
                                   title_width, layout_settings);
    row->set_vertical(title_row_.stacked);
    world_button_->set_custom_minimum_size({title_row_.world_width, 50});
    // Beside the title it sits centred on the title's height; under it, it spans the row.
    world_button_->set_h_size_flags(title_row_.stacked ? engine::SizeFill : engine::SizeShrinkEnd);
    world_button_->set_v_size_flags(title_row_.stacked ? engine::SizeFill
                                                       : engine::SizeShrinkCenter);
}

void TitleScreen::resize_game_buttons(const HomeLayout& layout) {
    // With no rows there is no card size to apply, so the cards keep the sizes they have.
    if (layout.rows == 0) return;
    for (engine::Button* b : game_buttons()) {
        if (!b) continue;
        b->set_custom_minimum_size(layout.card_size);
        if (auto* icon = dynamic_cast<engine::Control*>(b->find_child("Icon")))
            icon->set_custom_minimum_size(layout.picture_size);
        // A card may hold drawn art in place of a picture, so both are looked for and given the
        // same size.
        if (auto* art = dynamic_cast<engine::Control*>(b->find_child("IconArt")))
            art->set_custom_minimum_size(layout.picture_size);
        if (auto* caption = find_label(b, "Label")) {
            caption->set_custom_minimum_size({0, layout.caption_height});
            caption->add_theme_font_size_override("font_size", layout.caption_font_size);
        }
    }
}

// Fills the version and greeting lines. It runs again with each language change, so a message the
// settings panel had put in the status line gives way to the greeting.
void TitleScreen::refresh_ui() {
    if (auto* version =
            find_label(title_area_.get() ? title_area_.get() : static_cast<engine::Node*>(this),
                       "VersionLabel")) {
        std::string v = engine::OS::get_version();
        if (v.empty()) v = FALLBACK_VERSION;
        // The placeholder is filled after translation, so each language can put the number where
        // it likes: with the fallback text, version 1.2 reads "Bêta 1.2".
        version->set_text(
            fill_placeholder(loc_text(get_tree(), "menu.version", "Bêta {version}"), "version", v));
    }
    set_status_text(loc_text(get_tree(), "menu.status", "Bon retour, Pelko"));
}

void TitleScreen::set_status_text(const std::string& text) {
    if (auto* status = find_label(title_area_.get(), "StatusLabel")) status->set_text(text);
}

// Rewrites the texts of the screen and the settings panel, skipping nodes the scene does not have.
// Font sizes are not computed again here; they depend on the layout pass.
void TitleScreen::apply_localized_texts() {
    if (auto* l = find_label(title_area_.get(), "TitleLabel"))
        l->set_text(loc_text(get_tree(), "app.title", "Pelko"));
    if (auto* l = find_label(title_area_.get(), "SubtitleLabel"))
        l->set_text(loc_text(get_tree(), "menu.subtitle", "Choisis une aventure"));
    refresh_ui();
    if (world_button_.get())
        world_button_->set_text(loc_text(get_tree(), "menu.world_3d", "Monde 3D"));
    if (setup_button_.get())
        setup_button_->set_text(loc_text(get_tree(), "settings.title", "Paramètres"));
    for (size_t i = 0; i < game_buttons_.size(); ++i) {
        if (!game_buttons_[i].get()) continue;
        // The caption's key and fallback are taken at the button's own index, which is why absent
        // cards keep their slot in game_buttons_.
        if (auto* caption = find_label(game_buttons_[i].get(), "Label"))
            caption->set_text(
                loc_text(get_tree(), cards()[i].caption_key, cards()[i].caption_fallback));
    }
    settings_->apply_texts();
    // The title row's arrangement depends on how wide its texts are in this language.
    arrange_title_area();
}

void TitleScreen::on_locale_changed() {
    apply_localized_texts();
}

// Writes back at once what load_or_default returns, so the save is written before the world scene
// is asked for.
void TitleScreen::ensure_single_save() {
    SaveGame::save_data(SaveGame::load_or_default());
}

void TitleScreen::on_world_pressed() {
    ensure_single_save();
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        // Clearing comes before the request so that it cannot undo what the request sets.
        nav->clear();
        nav->request_scene_load(WORLDMAP_PATH, loc_text(get_tree(), "menu.world", "Monde"));
        return;
    }
    change_scene(WORLDMAP_PATH);
}

void TitleScreen::open_minigame(const std::string& scene_path) {
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        // The title screen's own path goes along with the request, which the plain scene change
        // below has no way to pass on.
        nav->open_minigame_from_scene(scene_path, TITLE_SCREEN_PATH);
        return;
    }
    change_scene(scene_path);
}

// Used when there is no navigation service. It returns false, with the reason in the log, when the
// scene file or the tree is missing; otherwise the tree's own answer is passed on.
bool TitleScreen::change_scene(const std::string& scene_path) {
    // Tested before the tree is touched, so a card whose scene does not exist leaves the child on
    // the home screen.
    if (!engine::ResourceLoader::exists(scene_path)) {
        engine::log_error("TitleScreen: scene introuvable: " + scene_path);
        return false;
    }
    engine::SceneTree* tree = get_tree();
    if (!tree) {
        engine::log_error("TitleScreen: changement de scene impossible sans arbre de scene");
        return false;
    }
    return tree->change_scene_to_file(scene_path);
}

void TitleScreen::on_setup_pressed() {
    settings_->show_audio_panel();
}

}  // namespace pelko
