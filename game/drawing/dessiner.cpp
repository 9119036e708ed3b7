/*
 * Runs the colouring screen: a canvas, a toolbar, a prompt before clearing, and a paged chooser of
 * templates sorted by category. _ready finds the scene's nodes by name, lays them out, then loads
 * the template another screen asked for or the first one in the catalogue. Picking a card goes
 * through select_path, which writes pending strokes, loads the blank template and puts the stored
 * colours back. Strokes reported by the canvas mark the selected template dirty, and a delayed
 * save turns them into a colour layer, a thumbnail and a record. selected_path_ ties these parts
 * together: loading, marking and saving all compare against it.
 */
#include "game/drawing/dessiner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/image/image_codec.h"
#include "engine/io/file_system.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sequence.h"
#include "game/core/loc_text.h"
#include "game/core/music_catalog.h"
#include "game/core/music_manager.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/save_game.h"
#include "game/core/save_values.h"
#include "game/core/scene_paths.h"
#include "game/data/animal_gameplay_database.h"
#include "game/data/content_registry.h"
#include "game/drawing/coloring_files.h"
#include "game/drawing/draw_area.h"
#include "game/ui/icon_button_art.h"
#include "game/ui/press_feedback.h"
#include "game/ui/ui_style.h"

namespace pelko {

using engine::Color;
using engine::Vector2;

// Entry i colours, names and drives child i of the toolbar's ColorPalette, so the order here is
// the order on screen. The French word is the fallback passed to loc_text with the key. Entry 0 is
// the colour chosen at start-up.
const std::array<PaletteEntry, Dessiner::PALETTE_SIZE> Dessiner::PALETTE = {{
    {"drawing.color.black", "Noir", Color(0.06, 0.05, 0.05)},
    {"drawing.color.gray", "Gris", Color(0.46, 0.48, 0.5)},
    {"drawing.color.brown", "Brun", Color(0.45, 0.25, 0.12)},
    {"drawing.color.red", "Rouge", Color(0.93, 0.15, 0.2)},
    {"drawing.color.orange", "Orange", Color(1.0, 0.5, 0.12)},
    {"drawing.color.yellow", "Jaune", Color(1.0, 0.82, 0.12)},
    {"drawing.color.green", "Vert", Color(0.16, 0.68, 0.32)},
    {"drawing.color.light_blue", "Bleu clair", Color(0.35, 0.72, 0.96)},
    {"drawing.color.blue", "Bleu", Color(0.08, 0.42, 0.88)},
    {"drawing.color.pink", "Rose", Color(0.95, 0.33, 0.66)},
    {"drawing.color.purple", "Violet", Color(0.55, 0.25, 0.82)},
    {"drawing.color.beige", "Beige", Color(0.86, 0.72, 0.52)},
}};

namespace {

// The request other screens leave on the tree before they open this one.
constexpr const char* REQUEST_IMAGE_PATH = "coloring_image_path";
constexpr const char* REQUEST_ANIMAL_ID = "coloring_animal_id";
constexpr const char* REQUEST_ITEM = "coloring_item";
// Consumed by read_return_request: when present it replaces the navigation service as the way out
// of this screen.
constexpr const char* REQUEST_RETURN_SCENE = "drawing_return_scene_path";

constexpr Vector2 COLOR_SWATCH_SIZE{70, 54};
constexpr Vector2 CHOOSE_BUTTON_SIZE{118, 76};
constexpr Vector2 TOOL_BUTTON_SIZE{64, 64};
constexpr Vector2 LOW_TOOL_BUTTON_SIZE{56, 56};
constexpr Vector2 BACK_BUTTON_SIZE{142, 54};
// Columns for the ordinary side bar; layout_toolbar_content uses six along the bottom and four in
// a low side bar.
constexpr int PALETTE_COLUMNS = 3;
// Below this side layout_grid gives up its default column count and looks for one that shows the
// whole page. CARD_MAX caps the result on large panels.
constexpr double CARD_MIN = 128.0;
constexpr double CARD_MAX = 168.0;
// Smallest card a page may shrink to so that its twelve cards show without scrolling.
constexpr double CARD_FIT_MIN = 96.0;
// A phone's chooser: narrower than this, it holds fewer choices a page, smaller cards.
constexpr double PHONE_PANEL_WIDTH = 400.0;
// Passed to the catalogue as its page size, so it decides both how many cards populate_grid makes
// and how many rows layout_grid has to fit.
constexpr int PHONE_CHOICES_PER_PAGE = 6;
constexpr double PHONE_CARD_FIT_MIN = 72.0;
constexpr double CARD_GAP = 14.0;
// What the chooser's panel spends besides its cards: margins and spacings (5 x 12) and the
// header, the first category row and the page row, each a finger's 64 px.
constexpr double CHOOSER_CHROME_H = 5 * 12.0 + 3 * 64.0;
// Category buttons: a finger's height, and wide enough for "Instruments" at their type size.
constexpr double CATEGORY_H = 64.0;
constexpr int CATEGORY_GAP = 8;
// Used by layout_grid to count how many buttons fit in a row. The buttons themselves carry no
// minimum width and expand to share the row.
constexpr double CATEGORY_MIN_W = 112.0;

const Color BACKDROP(0.8, 0.91, 0.98);
const Color CREAM(1.0, 0.97, 0.88);
const Color BROWN(0.55, 0.38, 0.22);
const Color DARK_BROWN(0.3, 0.18, 0.08);
const Color PALE_YELLOW(1.0, 0.93, 0.68);
const Color DEEP_YELLOW(1.0, 0.8, 0.3);
const Color OFF_WHITE(0.98, 0.97, 0.94);

// Maps tuning names to fields of the settings, so set_value can fill them by key.
const engine::FieldTable<DessinerSettings> DESSINER_TUNING{
    "Dessiner",
    {{"save_delay", &DessinerSettings::save_delay},
     {"save_delay_while_spreading", &DessinerSettings::save_delay_while_spreading},
     {"brush_width", &DessinerSettings::brush_width}}};

/// Text of a request value when it counts (not blank after trimming), else "".
std::string request_text(engine::SceneTree* tree, const char* key) {
    // A missing tree, a missing key and a value that is not a string all count as no request.
    if (!tree || !tree->has_meta(key)) return "";
    const engine::Variant v = tree->get_meta(key);
    return v.is_string() ? engine::trim(v.as_string()) : std::string();
}

// A card differs from an ordinary button in its fill alone; border, text and the hover and pressed
// shifts are shared.
ui::FlatButtonLook button_look(bool marked, bool card = false) {
    ui::FlatButtonLook look;
    look.fill = card ? (marked ? Color(1.0, 0.88, 0.5) : Color(1.0, 0.98, 0.9))
                     : (marked ? DEEP_YELLOW : PALE_YELLOW);
    look.border = marked ? DARK_BROWN : BROWN;
    look.text = DARK_BROWN;
    look.hover_lighten = 0.08;
    look.pressed_darken = 0.08;
    return look;
}

void style_button(engine::Button& b, bool marked, int font_size, bool card = false) {
    ui::style_flat_button(b, button_look(marked, card), font_size);
    if (marked) {
        // A marked button keeps its thick border in every state.
        for (const char* state : {"normal", "hover", "pressed"}) {
            // These boxes replace the three states set just above, so the hover and pressed shades
            // are worked out again by hand, with the same 0.08 as button_look.
            const ui::FlatButtonLook look = button_look(true, card);
            Color fill = look.fill;
            if (std::string(state) == "hover") fill = fill.lightened(0.08);
            if (std::string(state) == "pressed") fill = fill.darkened(0.08);
            b.add_theme_stylebox_override(state, ui::flat_box(fill, DARK_BROWN, 3.0));
        }
    }
}

// The swatch shows its own colour in all four states, so the mark for the chosen one has to come
// from the border: dark and 4 wide instead of off-white and 2.
void style_swatch(engine::Button& b, const Color& c, bool marked) {
    const Color border = marked ? DARK_BROWN : OFF_WHITE;
    const double width = marked ? 4.0 : 2.0;
    b.add_theme_stylebox_override("normal", ui::flat_box(c, border, width));
    b.add_theme_stylebox_override("hover", ui::flat_box(c.lightened(0.08), border, width));
    b.add_theme_stylebox_override("pressed", ui::flat_box(c.darkened(0.08), border, width));
    b.add_theme_stylebox_override("disabled", ui::flat_box(c, border, width));
}

void style_panel(engine::Control& panel) {
    panel.add_theme_stylebox_override("panel", ui::flat_box(CREAM, BROWN, 2.0, 8.0, 12.0));
}

// Waits, then calls back through a plain function pointer, since save_now is private and has to be
// reached by DessinerSaveHook. The token belongs to save_runs_, through which flush_save and
// save_now cancel a pending wait.
engine::Sequence run_save_after(engine::Node* owner, Dessiner* screen, double seconds,
                                engine::RunToken token, void (*fire)(Dessiner*)) {
    co_await engine::wait_seconds(owner, seconds, token);
    fire(screen);
}

// The function is taken by value so that it lives in the coroutine's frame until the next frame
// comes; a reference to the caller's lambda would dangle after the first suspension.
engine::Sequence run_next_frame(engine::Node* owner, engine::RunToken token,
                                std::function<void()> fn) {
    co_await engine::next_frame(owner, token);
    fn();
}

}  // namespace

/// Reaches the private save so the debounce's sequence can call it.
struct DessinerSaveHook {
    static void fire(Dessiner* d) { d->save_now(); }
};

Dessiner::Dessiner() : engine::Control("Dessiner") {}

Dessiner::~Dessiner() {
    // A screen freed without leaving the tree still keeps the child's last strokes.
    if (dirty_) save_now();
}

// The screen's own tuning is tried first and unknown keys go on to the base class. _ready hands
// brush_width to the canvas, so it must be set before then; the two delays are read at each
// queue_save.
bool Dessiner::set_value(const std::string& key, const engine::Variant& value) {
    if (DESSINER_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

// Empty when the selected template belongs to another category.
std::string Dessiner::current_animal_id() const {
    const ColoringChoice c = catalog_.choice_for_path(selected_path_);
    return c.category == ColoringCatalog::ANIMAL_CATEGORY ? c.id : std::string();
}

// --- Start-up ----------------------------------------------------------------------------

void Dessiner::_ready() {
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    if (auto* music = service<MusicManager>(MusicManager::SERVICE_NAME))
        music->play_music_playlist(MusicCatalog::WORLD_DAY_PLAYLIST);
    read_return_request();

    if (auto* backdrop = get_node_as<engine::ColorRect>("Backdrop")) {
        backdrop->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
        backdrop->set_color(BACKDROP);
        backdrop->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    area_ = get_node_as<DrawArea>("DrawArea");
    if (DrawArea* area = area_.get()) {
        area->set_mouse_filter(engine::MouseFilter::Stop);
        // The connection guards here and below keep a second run of _ready from handling one
        // signal twice.
        if (!area->drawing_changed.is_connected_to(this))
            area->drawing_changed.connect(this,
                                          [this](const std::string& s) { on_drawing_changed(s); });
    }
    // This node owns the delayed save's wait. queue_save makes it again if it is gone.
    if (!save_timer_) save_timer_ = add_new_child<engine::Node>(SAVE_TIMER_NAME);
    setup_toolbar();
    // Takes the button out of the toolbar before the layout runs. Along the bottom, the bar's
    // height comes from the minimum size of its contents, which must not count a button that sits
    // in the screen's corner.
    place_return_button();
    setup_reset_prompt();
    setup_selection_overlay();
    layout_ui();
    place_return_button();

    // The language can change while the screen is open, so the texts are set by a method that can
    // run again.
    if (auto* loc = service<PelkoLocalization>(PelkoLocalization::SERVICE_NAME);
        loc && !loc->locale_changed.is_connected_to(this))
        loc->locale_changed.connect(this, [this](const std::string&) { apply_texts(); });
    apply_texts();
    if (engine::Viewport* vp = get_viewport(); vp && !vp->size_changed.is_connected_to(this))
        vp->size_changed.connect(this, [this] {
            layout_ui();
            place_return_button();
        });

    // Without a canvas the texts and layout are in place but ready_ stays false, which keeps
    // open_selection from doing anything.
    if (!area_) {
        engine::log_error("dessiner: DrawArea introuvable.");
        return;
    }
    ready_ = true;
    area_->set_brush_width(settings.brush_width);
    select_color(0);
    select_tool("pen");
    const bool requested = apply_picture_request();
    // Also reached when a request was present but could not be loaded, so the canvas starts with
    // the first visible choice and the chooser opens over it.
    if (!requested) select_first();
    ensure_catalog();
    // The catalogue hears of the selection before populate_grid reads its page and visible list.
    catalog_.follow(selected_path_);
    populate_grid();
    if (!requested && selection_overlay_) {
        // The screen may be freed before the next frame. The run has an empty token, so the weak
        // reference is what turns a late call into nothing.
        engine::WeakRef<Dessiner> self(this);
        run_next_frame(this, {}, [self] {
            if (Dessiner* d = self.get()) d->open_selection();
        });
    }
}

// Starts from the defaults, the world map and the navigation service, and lets a request override
// both together: a named scene is then opened directly by go_back, with a plain label on the
// button.
void Dessiner::read_return_request() {
    engine::SceneTree* tree = get_tree();
    return_scene_path_ = scene_paths::WORLD_MAP;
    use_navigation_return_ = true;
    const std::string path = request_text(tree, REQUEST_RETURN_SCENE);
    if (path.empty()) return;
    return_scene_path_ = path;
    use_navigation_return_ = false;
    // Taken off the tree once read, or the next opening of this screen would return to the same
    // place. A path that is not empty implies the tree exists, so no check is needed here.
    tree->remove_meta(REQUEST_RETURN_SCENE);
}

// An image path wins over an animal id; the animal is tried when there is no path or when the path
// fails to load. False tells _ready to fall back to the first choice and open the chooser.
bool Dessiner::apply_picture_request() {
    engine::SceneTree* tree = get_tree();
    if (!tree) return false;
    const std::string animal = request_text(tree, REQUEST_ANIMAL_ID);
    const std::string image = request_text(tree, REQUEST_IMAGE_PATH);
    // The requests are cleared before anything is loaded, so one that fails is not tried again at
    // the next opening. This one is dropped without being read.
    if (tree->has_meta(REQUEST_ITEM)) tree->remove_meta(REQUEST_ITEM);
    if (!animal.empty()) tree->remove_meta(REQUEST_ANIMAL_ID);
    if (!image.empty()) tree->remove_meta(REQUEST_IMAGE_PATH);
    if (!image.empty() && select_path(image)) return true;
    if (!animal.empty())
        return select_choice_id(animal, "dessiner: aucun coloriage trouve pour animal_id: ");
    return false;
}

// Builds the catalogue once, on first need; later calls return at the first line. Whatever was
// made from an earlier list is emptied first: card and category references, cached thumbnails and
// their order.
void Dessiner::ensure_catalog() {
    if (catalog_.loaded()) return;
    cards_.clear();
    category_buttons_.clear();
    thumbnail_cache_.clear();
    thumbnail_order_.clear();
    // The records and the adoption flag must be loaded before the build, because
    // apply_saved_override reads both for the choices the build passes to it.
    saved_records_ = SaveGame::get_coloring_drawings();
    adoption_pending_ = SaveGame::is_coloring_legacy_migration_pending();
    AnimalGameplayDatabase animals;
    catalog_.build(animals.get_all_animals(),
                   [this](ColoringChoice& c) { apply_saved_override(c); });
    populate_category_row();
    // Marked complete after the build, when its choices have had their chance to adopt older
    // files. Clearing the flag also keeps later calls of apply_saved_override, made by
    // select_path, from adopting files.
    if (adoption_pending_) {
        SaveGame::mark_coloring_legacy_migration_complete();
        adoption_pending_ = false;
    }
}

// --- Toolbar -----------------------------------------------------------------------------

void Dessiner::setup_toolbar() {
    toolbar_ = get_node_as<engine::Control>("PlayfulToolbar");
    engine::Control* toolbar = toolbar_.get();
    if (!toolbar) return;
    style_panel(*toolbar);
    auto find = [toolbar](const char* name) {
        return engine::WeakRef<engine::Button>(
            dynamic_cast<engine::Button*>(toolbar->find_child(name)));
    };
    palette_ = dynamic_cast<engine::Control*>(toolbar->find_child("ColorPalette"));
    pen_ = find("PenButton");
    fill_ = find("FillButton");
    undo_ = find("UndoButton");
    clear_ = find("ClearButton");
    recenter_ = find("RecenterButton");
    choose_ = find("ChooseAnimalButton");
    back_ = find("BackButton");
    // Shared wiring for the tool buttons: no keyboard focus, press feedback, and one connection
    // however often the setup runs.
    auto hook = [this](engine::WeakRef<engine::Button>& ref, auto fn) {
        engine::Button* b = ref.get();
        if (!b) return;
        b->set_focus_mode_none();
        PressFeedback::attach(*b);
        if (!b->pressed.is_connected_to(this)) b->pressed.connect(this, fn);
    };
    if (auto* grid = dynamic_cast<engine::GridContainer*>(palette_.get())) {
        grid->set_columns(PALETTE_COLUMNS);
        grid->add_theme_constant_override("h_separation", 10);
        grid->add_theme_constant_override("v_separation", 10);
    }
    if (engine::Control* palette = palette_.get()) {
        int index = 0;
        for (engine::Node* child : palette->get_children()) {
            if (index >= PALETTE_SIZE) break;
            auto* b = dynamic_cast<engine::Button*>(child);
            // The index moves on even when the child is not a button, so that swatch and palette
            // entry stay paired exactly as update_button_states and apply_texts count them.
            const int i = index++;
            if (!b) continue;
            b->set_text("");
            b->set_custom_minimum_size(COLOR_SWATCH_SIZE);
            b->set_focus_mode_none();
            PressFeedback::attach(*b);
            if (!b->pressed.is_connected_to(this))
                b->pressed.connect(this, [this, i] { select_color(i); });
        }
    }
    hook(pen_, [this] { select_tool("pen"); });
    hook(fill_, [this] { select_tool("fill"); });
    hook(undo_, [this] {
        if (area_) area_->undo_last_action();
    });
    hook(recenter_, [this] {
        if (area_) area_->recenter_view();
    });
    hook(clear_, [this] { show_reset_confirmation(); });
    hook(choose_, [this] { open_selection(); });
    hook(back_, [this] { go_back(); });
    // A size set in the scene is kept here; a zero size means none was given.
    // layout_toolbar_content applies its own sizes when the bar changes shape.
    for (auto* ref : {&pen_, &fill_, &undo_, &clear_, &recenter_})
        if (engine::Button* b = ref->get(); b && b->get_custom_minimum_size() == Vector2())
            b->set_custom_minimum_size(TOOL_BUTTON_SIZE);
    if (engine::Button* b = choose_.get()) {
        b->set_custom_minimum_size(CHOOSE_BUTTON_SIZE);
        b->set_clip_contents(true);
        // The scene's own icon gives way to the drawn pencil. remove_child hands back ownership of
        // the node, so ignoring the result frees it.
        if (engine::Node* icon = b->get_node("AnimalIcon")) b->remove_child(icon);
        IconButtonArt::attach(*b, IconButtonArt::PENCIL);
    }
}

// An index outside the palette is ignored and the current colour stays. The index is remembered
// even without a canvas, because the swatch borders are drawn from it.
void Dessiner::select_color(int index) {
    if (index < 0 || index >= PALETTE_SIZE) return;
    color_index_ = index;
    if (area_) area_->set_pen_color(PALETTE[size_t(index)].color);
    update_button_states();
}

void Dessiner::select_tool(std::string_view name) {
    // Two tools exist, and a name other than "fill" means the pen, so tool_ holds one of these two
    // words.
    tool_ = name == "fill" ? "fill" : "pen";
    if (area_) area_->set_tool(tool_);
    update_button_states();
}

// Redraws the marks from color_index_ and tool_ instead of tracking what changed, so it can be
// called after a change to either one.
void Dessiner::update_button_states() {
    if (engine::Control* palette = palette_.get()) {
        int index = 0;
        for (engine::Node* child : palette->get_children()) {
            if (index >= PALETTE_SIZE) break;
            const int i = index++;
            if (auto* b = dynamic_cast<engine::Button*>(child))
                style_swatch(*b, PALETTE[size_t(i)].color, i == color_index_);
        }
    }
    if (engine::Button* b = pen_.get()) style_button(*b, tool_ == "pen", 25);
    if (engine::Button* b = fill_.get()) style_button(*b, tool_ == "fill", 25);
    // These are actions, not modes, so they are never shown as marked. The return button has a
    // smaller type size for its longer text.
    for (auto* ref : {&undo_, &clear_, &recenter_, &choose_, &back_})
        if (engine::Button* b = ref->get()) style_button(*b, false, ref == &back_ ? 22 : 25);
    if (engine::Control* overlay = reset_overlay_.get()) {
        // Erasing is styled as the marked button to stand out from keeping.
        if (auto* b = dynamic_cast<engine::Button*>(overlay->find_child("ConfirmClearButton")))
            style_button(*b, true, 25);
        if (auto* b = dynamic_cast<engine::Button*>(overlay->find_child("CancelClearButton")))
            style_button(*b, false, 25);
    }
}

// --- Templates ---------------------------------------------------------------------------

bool Dessiner::select_path(std::string_view raw) {
    DrawArea* area = area_.get();
    if (!area) {
        engine::log_warning("dessiner: DrawArea ne sait pas charger un coloriage par chemin.");
        return false;
    }
    // The lookups below need the catalogue, and the first request can arrive before it has been
    // built.
    ensure_catalog();
    const std::string path = engine::trim(raw);
    if (path.empty()) return false;
    // The request may name a coloured picture. It is turned into the blank template it belongs to,
    // since loading the coloured one would make its paint part of the page.
    const std::string templ = ColoringCatalog::template_for_requested_path(path);
    if (templ.empty()) {
        engine::log_warning("dessiner: image coloree refusee comme modele sans version vierge: " +
                            path);
        return false;
    }
    // Every load starts from the stored copy, so the last strokes are written first, also
    // when the same card is chosen again.
    flush_save();
    // Taken after the flush on purpose: the save updates the drawing path in the catalogue entry,
    // and a copy made earlier could restore an older state.
    ColoringChoice choice = choice_or_template(templ);
    // The chooser moves to the template's category. A template outside the catalogue has none and
    // leaves the chooser where it was.
    if (!choice.category.empty() && choice.category != catalog_.current_category()) {
        catalog_.set_current_category_keep_page(choice.category);
        populate_category_row();
    }
    // selected_path_ changes after the load succeeds, so a failed load leaves later saves tied to
    // the earlier template. While loading a different one, on_drawing_changed still ignores
    // changes reported under the new path.
    if (!area->load_coloring_page_from_path(templ, true)) return false;
    selected_path_ = templ;
    // A template outside the catalogue finds its record here; catalogue choices got theirs
    // when the catalogue was built. The import reports a change; it is this template's, so
    // it may be saved.
    if (catalog_.choice_for_path(templ).empty()) apply_saved_override(choice);
    restore_for_choice(choice);
    catalog_.follow(selected_path_);
    update_marks();
    return true;
}

// A blank id fails quietly, while an unknown one is logged after the caller's warning text. This
// lets on_card_pressed try an id it may not have.
bool Dessiner::select_choice_id(std::string_view raw, const char* warning) {
    ensure_catalog();
    const std::string id = engine::trim(raw);
    if (id.empty()) return false;
    const ColoringChoice* c = catalog_.by_id(id);
    if (!c) {
        engine::log_warning(std::string(warning) + id);
        return false;
    }
    // Copied out of the catalogue first, because the save inside select_path can edit its entries
    // and have it reindexed while c still points there.
    const std::string path = c->path;
    return select_path(path);
}

// An empty catalogue leaves the canvas without a template; selected_path_ is then empty and
// on_drawing_changed queues nothing.
void Dessiner::select_first() {
    ensure_catalog();
    if (catalog_.visible().empty()) return;
    // A copy, for the same reason as in select_choice_id: loading can change the list behind it.
    const ColoringChoice first = catalog_.visible().front();
    if (!first.choice_id.empty())
        select_choice_id(first.choice_id, "dessiner: aucun coloriage trouve pour choice_id: ");
    else
        select_path(first.path);
}

// --- Reset -------------------------------------------------------------------------------

void Dessiner::setup_reset_prompt() {
    reset_overlay_ = get_node_as<engine::Control>("ResetConfirmOverlay");
    engine::Control* overlay = reset_overlay_.get();
    if (!overlay) return;
    overlay->set_visible(false);
    overlay->set_mouse_filter(engine::MouseFilter::Stop);
    reset_panel_ = dynamic_cast<engine::Control*>(overlay->find_child("ConfirmPanel"));
    if (engine::Control* panel = reset_panel_.get()) style_panel(*panel);
    if (auto* label = dynamic_cast<engine::Label*>(overlay->find_child("PromptLabel"))) {
        label->add_theme_font_size_override("font_size", 26);
        label->add_theme_color_override("font_color", DARK_BROWN);
        label->set_horizontal_alignment(engine::HAlign::Center);
    }
    for (const char* name : {"ConfirmClearButton", "CancelClearButton"}) {
        auto* b = dynamic_cast<engine::Button*>(overlay->find_child(name));
        if (!b) continue;
        b->set_focus_mode_none();
        if (b->get_custom_minimum_size() == Vector2()) b->set_custom_minimum_size({96, 72});
        PressFeedback::attach(*b);
        // The handler keeps a plain flag instead of comparing names at each press.
        const bool confirm = std::string(name) == "ConfirmClearButton";
        if (!b->pressed.is_connected_to(this))
            b->pressed.connect(this, [this, confirm] { confirm ? confirm_clear() : hide_reset(); });
    }
}

// A scene without the prompt clears at once, so the toolbar button still works.
void Dessiner::show_reset_confirmation() {
    engine::Control* overlay = reset_overlay_.get();
    if (!overlay) {
        confirm_clear();
        return;
    }
    // Placed after its siblings so that it is drawn over them. place_return_button adds its button
    // to this screen as a late child, which would otherwise show on top of the prompt.
    if (engine::Node* parent = overlay->get_parent()) parent->move_child(overlay, -1);
    overlay->set_visible(true);
}

void Dessiner::hide_reset() {
    if (engine::Control* overlay = reset_overlay_.get()) overlay->set_visible(false);
}

// The flush writes the change the canvas has reported without waiting for the delay. If no player
// drawing remains, save_now deletes the stored files and record instead of writing empty ones.
void Dessiner::confirm_clear() {
    hide_reset();
    DrawArea* area = area_.get();
    if (!area) return;
    area->clear_drawing();
    flush_save();
}

// --- Selection overlay -------------------------------------------------------------------

void Dessiner::setup_selection_overlay() {
    selection_overlay_ = get_node_as<engine::Control>("AnimalSelectionOverlay");
    engine::Control* overlay = selection_overlay_.get();
    if (!overlay) return;
    overlay->set_visible(false);
    overlay->set_mouse_filter(engine::MouseFilter::Stop);
    selection_panel_ = dynamic_cast<engine::Control*>(overlay->find_child("SelectionPanel"));
    if (engine::Control* panel = selection_panel_.get()) style_panel(*panel);
    grid_ = dynamic_cast<engine::GridContainer*>(overlay->find_child("AnimalsGrid"));
    if (engine::GridContainer* grid = grid_.get()) {
        grid->add_theme_constant_override("h_separation", 14);
        grid->add_theme_constant_override("v_separation", 14);
    }
    if (auto* title = dynamic_cast<engine::Label*>(overlay->find_child("TitleLabel"))) {
        title->add_theme_font_size_override("font_size", 24);
        title->add_theme_color_override("font_color", DARK_BROWN);
    }
    if (auto* label = dynamic_cast<engine::Label*>(overlay->find_child("PageLabel"))) {
        label->add_theme_font_size_override("font_size", 18);
        label->add_theme_color_override("font_color", DARK_BROWN);
        label->set_horizontal_alignment(engine::HAlign::Center);
        label->set_vertical_alignment(engine::VAlign::Center);
    }
    struct Spec {
        const char* name;
        const char* icon;
        Vector2 size;
        int delta;
    };
    for (const Spec& s : {Spec{"CloseButton", IconButtonArt::CLOSE, {64, 64}, 0},
                          Spec{"PreviousPageButton", IconButtonArt::ARROW_LEFT, {80, 64}, -1},
                          Spec{"NextPageButton", IconButtonArt::ARROW_RIGHT, {80, 64}, 1}}) {
        auto* b = dynamic_cast<engine::Button*>(overlay->find_child(s.name));
        if (!b) continue;
        b->set_focus_mode_none();
        b->set_custom_minimum_size(s.size);
        style_button(*b, false, 15);
        IconButtonArt::attach(*b, s.icon);
        PressFeedback::attach(*b);
        // Copied for the handler, since the list this loop walks over is gone once the loop ends.
        // Zero stands for closing, and the other values are the pages to move by.
        const int delta = s.delta;
        if (!b->pressed.is_connected_to(this))
            b->pressed.connect(this, [this, delta] {
                if (delta == 0)
                    close_selection();
                else
                    turn_page(delta);
            });
    }
    // The category row goes just before the scroll area of the panel's content box.
    auto* content = dynamic_cast<engine::Control*>(
        selection_panel_ ? selection_panel_->find_child("Content") : nullptr);
    // Without a content box there is no category row: populate_category_row then makes no buttons
    // and the cards still work.
    if (!content) return;
    // A grid, so that a phone's panel stacks the categories in rows instead of cutting them.
    auto* row = content->add_new_child<engine::GridContainer>("CategoryRow");
    row->add_theme_constant_override("h_separation", CATEGORY_GAP);
    row->add_theme_constant_override("v_separation", CATEGORY_GAP);
    row->set_h_size_flags(engine::SizeExpandFill);
    category_row_ = row;
    // A new child goes to the end of the box, so the row is moved to the scroll area's index to
    // appear above the cards.
    if (engine::Node* scroll = content->find_child("Scroll", false))
        content->move_child(row, scroll->get_index());
}

// Brings the whole chooser up to date before showing it. It does nothing until _ready has got as
// far as loading templates.
void Dessiner::open_selection() {
    engine::Control* overlay = selection_overlay_.get();
    if (!overlay || !ready_) return;
    hide_reset();
    ensure_catalog();
    // The layout comes first because it may change the page size, and the page that holds the
    // selected template depends on that size.
    layout_ui();
    catalog_.follow(selected_path_);
    catalog_.reindex();
    populate_category_row();
    populate_grid();
    if (engine::Node* parent = overlay->get_parent()) parent->move_child(overlay, -1);
    overlay->set_visible(true);
}

void Dessiner::close_selection() {
    if (engine::Control* overlay = selection_overlay_.get()) overlay->set_visible(false);
}

// Throws the buttons away and makes them again from the catalogue's keys. The references are
// emptied first, so update_marks does not style buttons that are leaving.
void Dessiner::populate_category_row() {
    engine::GridContainer* row = category_row_.get();
    category_buttons_.clear();
    if (!row) return;
    for (engine::Node* child : row->get_children()) {
        row->remove_child(child);
    }
    for (const std::string& key : catalog_.categories()) {
        auto* b = row->add_new_child<engine::Button>("Category_" + key);
        b->set_focus_mode_none();
        b->set_custom_minimum_size({0, CATEGORY_H});
        b->set_h_size_flags(engine::SizeExpandFill);
        b->set_autowrap_mode(engine::TextWrap::Word);
        b->set_text(loc_text(get_tree(), ContentRegistry::category_translation_key(key),
                             ContentRegistry::category_title(key)));
        PressFeedback::attach(*b);
        b->pressed.connect(this, [this, key] {
            // The cards are rebuilt when the catalogue reports a change of category; the marks are
            // redrawn in either case.
            if (catalog_.choose_category(key)) populate_grid();
            update_marks();
        });
        category_buttons_[key] = b;
    }
    // The number of buttons decides how many rows they take, and those rows take height from the
    // cards, so the card size is worked out again here.
    layout_grid();
    update_marks();
}

// Replaces the cards with those of the catalogue's current page, at the size layout_grid last
// stored in card_size_. The page controls and marks follow, since both depend on what is now
// shown.
void Dessiner::populate_grid() {
    engine::GridContainer* grid = grid_.get();
    cards_.clear();
    if (grid) {
        for (engine::Node* child : grid->get_children()) grid->remove_child(child);
        const auto& visible = catalog_.visible();
        const size_t from = size_t(catalog_.page()) * size_t(catalog_.page_size());
        // The last page may be short: with 30 choices, 12 a page, page index 2 runs from 24 to
        // min(36, 30), so six cards. If the start lies past the end, the loop makes none.
        const size_t to = std::min(from + size_t(catalog_.page_size()), visible.size());
        // The picture's margin is 8 percent of the card, kept between 7 and 12: a card of 128 gets
        // 10.24, one of 72 gets 7, one of 168 gets 12. layout_grid uses the same formula when it
        // resizes cards, so change both together.
        const double inset = std::clamp(card_size_ * 0.08, 7.0, 12.0);
        for (size_t i = from; i < to; ++i) {
            const ColoringChoice& c = visible[i];
            auto* card = grid->add_new_child<engine::Button>("Card_" + std::to_string(i - from));
            card->set_focus_mode_none();
            card->set_custom_minimum_size({card_size_, card_size_});
            card->set_tooltip_text(loc_text(get_tree(), c.translation_key, c.title));
            auto* icon = card->add_new_child<engine::TextureRect>("Icon");
            // The picture covers nearly the whole card and must let presses through to the button
            // under it.
            icon->set_mouse_filter(engine::MouseFilter::Ignore);
            icon->set_expand_mode(engine::ExpandMode::IgnoreSize);
            icon->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
            icon->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect, inset);
            icon->set_texture(card_texture(c));
            PressFeedback::attach(*card);
            // The handler holds its own copies, because the entry behind c may be edited or moved
            // before the card is pressed.
            const std::string path = c.path, cid = c.choice_id;
            const std::string animal = c.category == ColoringCatalog::ANIMAL_CATEGORY ? c.id : "";
            card->pressed.connect(
                this, [this, path, cid, animal] { on_card_pressed(path, cid, animal); });
            // Keyed by template path, which is how refresh_card and update_marks find a card.
            cards_[c.path] = card;
        }
    }
    update_page_controls();
    update_marks();
}

// Hides the chooser now and loads one frame later, once the press has been handled. The card's
// path is tried first, then its choice id, then its animal id; the last warning appears when all
// three fail.
void Dessiner::on_card_pressed(std::string path, std::string choice_id, std::string animal_id) {
    close_selection();
    engine::WeakRef<Dessiner> self(this);
    run_next_frame(this, {}, [self, path, choice_id, animal_id] {
        Dessiner* d = self.get();
        if (!d) return;
        if (d->select_path(path)) return;
        if (d->select_choice_id(choice_id, "dessiner: aucun coloriage trouve pour choice_id: "))
            return;
        if (d->select_choice_id(animal_id, "dessiner: aucun coloriage trouve pour animal_id: "))
            return;
        engine::log_warning("dessiner: coloriage non charge depuis la miniature.");
    });
}

// Asks the catalogue for the neighbouring page. update_page_controls disables the arrows at both
// ends, so a press normally asks for a page that exists.
void Dessiner::turn_page(int delta) {
    ensure_catalog();
    catalog_.set_page(catalog_.page() + delta);
    populate_grid();
}

void Dessiner::update_page_controls() {
    engine::Control* overlay = selection_overlay_.get();
    if (!overlay) return;
    const int count = catalog_.page_count();
    const int page = catalog_.page();
    if (auto* label = dynamic_cast<engine::Label*>(overlay->find_child("PageLabel"))) {
        std::string text = loc_text(get_tree(), "drawing.page_label", "Page {page} / {count}");
        // Pages are counted from zero inside and from one on screen: the first of three reads 1 /
        // 3, with the previous arrow disabled. With a single page both arrows are disabled.
        text = fill_placeholder(text, "page", std::to_string(page + 1));
        label->set_text(fill_placeholder(text, "count", std::to_string(count)));
    }
    if (auto* b = dynamic_cast<engine::Button*>(overlay->find_child("PreviousPageButton")))
        b->set_disabled(count <= 1 || page <= 0);
    if (auto* b = dynamic_cast<engine::Button*>(overlay->find_child("NextPageButton")))
        b->set_disabled(count <= 1 || page >= count - 1);
}

// Styles all the shown cards and category buttons again, which also removes the mark from the one
// chosen before.
void Dessiner::update_marks() {
    for (auto& [key, ref] : category_buttons_)
        if (engine::Button* b = ref.get()) style_button(*b, key == catalog_.current_category(), 15);
    for (auto& [path, ref] : cards_)
        if (engine::Button* b = ref.get()) style_button(*b, path == selected_path_, 15, true);
}

// --- Layout and texts --------------------------------------------------------------------

void Dessiner::layout_ui() {
    engine::Viewport* vp = get_viewport();
    const Vector2 screen = vp ? vp->get_size() : get_size();
    const double w = screen.x, h = screen.y;
    // A low window (a phone held sideways) gets a side bar of fewer, wider rows.
    const bool low = h < 480;
    // A quarter of the width, held between 286 and 340. In a window 400 wide the bar would take
    // 286 and leave at most 114, under the 180 that 45 percent asks for, so the bar moves to the
    // bottom.
    const double side = std::clamp(0.25 * w, 286.0, 340.0);
    // On a narrow phone the side bar would leave the canvas a sliver: the toolbar then runs
    // along the bottom, its colours in two rows, and the canvas takes the rest above it.
    const bool narrow = w - side - 3 * MARGIN < 0.45 * w;
    // Must run before the bar is measured: the column counts and button sizes set here decide the
    // minimum height read just below.
    layout_toolbar_content(narrow, low, narrow ? w - 2 * MARGIN - 24 : side - 24);
    double bar_h = 0.0;
    if (engine::Control* toolbar = toolbar_.get()) {
        toolbar->set_anchors_preset(engine::LayoutPreset::TopLeft);
        if (narrow) {
            // The bar is as high as its contents need, but takes no more than 60 percent of the
            // window, so the canvas keeps some height.
            bar_h = std::min(toolbar->get_combined_minimum_size().y, 0.6 * h);
            toolbar->set_position({MARGIN, h - MARGIN - bar_h});
            toolbar->set_size({w - 2 * MARGIN, bar_h});
        } else {
            toolbar->set_position({w - side - MARGIN, MARGIN});
            toolbar->set_size({side, std::max(0.0, h - 2 * MARGIN)});
        }
    }
    if (DrawArea* area = area_.get()) {
        // The return button sits in the top left corner: the canvas starts beside it while
        // the page keeps the whole height, else under it.
        engine::Rect2 room =
            narrow ? engine::Rect2(MARGIN, MARGIN, w - 2 * MARGIN, h - 3 * MARGIN - bar_h)
                   : engine::Rect2(MARGIN, MARGIN, w - side - 3 * MARGIN, h - 2 * MARGIN);
        if (back_.get()) {
            const double beside = BACK_BUTTON_SIZE.x + MARGIN, under = BACK_BUTTON_SIZE.y + MARGIN;
            // Beside the button the page loses 142 plus a margin of width; under it, 54 plus a
            // margin of height. The side is chosen when the remaining width is still at least the
            // full height, so the height limits the page and the lost width costs little.
            if (!narrow && room.size.x - beside >= room.size.y) {
                room.position.x += beside;
                room.size.x -= beside;
            } else {
                room.position.y += under;
                room.size.y -= under;
            }
        }
        area->set_anchors_preset(engine::LayoutPreset::TopLeft);
        area->set_position(room.position);
        // In a very small window the subtractions above can go below zero, and a size must not.
        area->set_size({std::max(0.0, room.size.x), std::max(0.0, room.size.y)});
    }
    for (engine::Control* overlay : {reset_overlay_.get(), selection_overlay_.get()})
        if (overlay) {
            overlay->set_anchors_preset(engine::LayoutPreset::TopLeft);
            overlay->set_position({0, 0});
            overlay->set_size(screen);
        }
    if (engine::Control* panel = reset_panel_.get()) {
        // About a third of the window, between 260 and 380: 340 in a window 1000 wide.
        const double pw = std::min(std::max(0.34 * w, 260.0), 380.0);
        panel->set_anchors_preset(engine::LayoutPreset::TopLeft);
        panel->set_size({pw, 172});
        panel->set_position({(w - pw) / 2, (h - 172) / 2});
    }
    if (engine::Control* panel = selection_panel_.get()) {
        // Two limits meet here: the window less 72, and the larger of 640 and 72 percent of it. A
        // width of 1280 gives 921.6, 800 gives 640, and 390 gives 320, which counts as a phone.
        const double pw = std::min(std::max(320.0, w - 72), std::max(640.0, 0.72 * w));
        // A phone's panel takes nearly the whole height and holds six choices a page, all in
        // view, rather than twelve that scroll under the page arrows.
        const bool phone = pw < PHONE_PANEL_WIDTH;
        const double ph = phone ? std::max(320.0, h - 40)
                                : std::min(std::max(320.0, h - 72), std::max(520.0, 0.78 * h));
        // True when the number of choices a page has changed, in which case the cards on show no
        // longer match the page.
        const bool repaged = catalog_.set_page_size(phone ? PHONE_CHOICES_PER_PAGE
                                                          : ColoringCatalog::CHOICES_PER_PAGE);
        panel->set_anchors_preset(engine::LayoutPreset::TopLeft);
        // Stored before layout_grid runs, as that method works from this size and not from the
        // panel's own.
        selection_panel_size_ = {pw, ph};
        panel->set_size({pw, ph});
        panel->set_position({(w - pw) / 2, (h - ph) / 2});
        layout_grid();
        // An open chooser is rebuilt for the new page size. A hidden one can wait, since
        // open_selection builds its cards again.
        if (engine::Control* overlay = selection_overlay_.get();
            repaged && overlay && overlay->is_visible()) {
            populate_grid();
            update_page_controls();
        }
    }
}

void Dessiner::layout_toolbar_content(bool narrow, bool low, double inner_width) {
    // Shape 0 is the ordinary side bar, 1 the bar along the bottom and 2 the low side bar; a
    // window both narrow and low gets the bottom bar. A call with the shape already in place
    // changes nothing.
    const int shape = narrow ? 1 : low ? 2 : 0;
    if (shape == toolbar_shape_) return;
    toolbar_shape_ = shape;
    // Along the bottom six colours a row, in a low side bar four; the actions then take one
    // row. Every swatch stays a finger wide.
    int columns = PALETTE_COLUMNS;
    Vector2 swatch = COLOR_SWATCH_SIZE;
    if (auto* grid = dynamic_cast<engine::GridContainer*>(palette_.get())) {
        if (narrow || low) {
            columns = narrow ? 6 : 4;
            const double gap = grid->get_theme_constant("h_separation");
            // The width is shared out after the gaps and rounded down so the row cannot overflow.
            // In a low side bar of 286 the inner width is 262: with four columns and gaps of 10,
            // each swatch gets 232 / 4 = 58. The floor of 44 wins when the share is smaller.
            swatch = {std::max(44.0, std::floor((inner_width - gap * (columns - 1)) / columns)),
                      narrow ? 48.0 : 44.0};
        }
        grid->set_columns(columns);
        int index = 0;
        for (engine::Node* child : grid->get_children())
            if (auto* b = dynamic_cast<engine::Button*>(child); b && index++ < PALETTE_SIZE)
                b->set_custom_minimum_size(swatch);
    }
    if (engine::Control* toolbar = toolbar_.get())
        if (auto* actions = dynamic_cast<engine::GridContainer*>(toolbar->find_child("ActionGrid")))
            actions->set_columns(narrow || low ? 4 : 2);
    // Four actions in a row of the low side bar: a little smaller, still a finger wide.
    const Vector2 tool = shape == 2 ? LOW_TOOL_BUTTON_SIZE : TOOL_BUTTON_SIZE;
    for (auto* ref : {&pen_, &fill_, &undo_, &clear_, &recenter_})
        if (engine::Button* b = ref->get()) b->set_custom_minimum_size(tool);
    // In a single row of actions the wide choose button would not fit beside the others, so it
    // takes their size.
    if (engine::Button* b = choose_.get())
        b->set_custom_minimum_size(narrow || low ? tool : CHOOSE_BUTTON_SIZE);
}

// Works out the category columns, the card columns and the largest card that suits the panel, then
// resizes the cards already there. It reads selection_panel_size_ and the catalogue's page size,
// so layout_ui must have set both.
void Dessiner::layout_grid() {
    engine::Control* panel = selection_panel_.get();
    if (!panel) return;
    // The width the layout gave, not what the content's minimum may have grown it to.
    const Vector2 size = selection_panel_size_;
    const double gap = CARD_GAP;
    const double usable_w = std::max(220.0, size.x - 72);
    // As many category columns as fit, the rows balanced; each row beyond the first takes its
    // height from the cards.
    int category_rows = 1;
    if (engine::GridContainer* row = category_row_.get()) {
        const int n = std::max(1, row->get_child_count());
        // With six categories in a panel 640 wide, 592 is available: six need 712, five need
        // exactly 592, so five fit.
        int fit = n;
        while (fit > 1 && fit * CATEGORY_MIN_W + (fit - 1) * CATEGORY_GAP > size.x - 48) --fit;
        category_rows = (n + fit - 1) / fit;
        // Dividing again by the number of rows evens them out: the six categories above need two
        // rows, and go three and three instead of five and one.
        row->set_columns((n + category_rows - 1) / category_rows);
    }
    // The fixed parts take 252, so a panel 600 high leaves 348 for cards, or 276 with a second
    // category row. The floor of 220 keeps the sums below positive in a tiny panel.
    const double usable_h = std::max(
        220.0, size.y - CHOOSER_CHROME_H - (category_rows - 1) * (CATEGORY_H + CATEGORY_GAP));
    // A phone's panel: the title and the page row shrink to its width instead of widening it.
    const bool phone = size.x < PHONE_PANEL_WIDTH;
    if (auto* title = dynamic_cast<engine::Label*>(panel->find_child("TitleLabel")))
        title->add_theme_font_size_override("font_size", phone ? 20 : 24);
    for (const char* name : {"PreviousPageButton", "NextPageButton"})
        if (auto* b = dynamic_cast<engine::Control*>(panel->find_child(name)))
            b->set_custom_minimum_size({phone ? 72.0 : 80.0, 64.0});
    // What the two arrows leave of a phone's panel: at 320 wide, 320 - 48 - 144 - 24 = 104.
    if (auto* label = dynamic_cast<engine::Control*>(panel->find_child("PageLabel")))
        label->set_custom_minimum_size(
            {phone ? std::max(80.0, size.x - 48 - 2 * 72.0 - 24) : 160.0, 44.0});
    // A tablet held upright is read from further away.
    const Vector2 view = get_viewport() ? get_viewport()->get_size() : get_size();
    if (auto* label = dynamic_cast<engine::Label*>(panel->find_child("PageLabel")))
        label->add_theme_font_size_override("font_size",
                                            view.y >= 1000 && view.y > view.x ? 22 : 18);
    // Despite its name this is the number of cards on one page, not the number of pages.
    const int pages = catalog_.page_size();
    // The largest square card for a column count, limited by width or height, whichever is
    // tighter. In a 1280 by 720 window with one category row, four columns allow 201.9 across but
    // three rows allow 93.9 down. Six columns make two rows and give 129.9, which is what the
    // search below settles on.
    auto side_for = [&](int columns) {
        const int rows = (pages + columns - 1) / columns;
        return std::min((usable_w - gap * (columns - 1)) / columns,
                        (usable_h - gap * (rows - 1)) / rows);
    };
    int columns = size.x >= size.y ? 4 : 3;
    double side = side_for(columns);
    if (side < CARD_MIN) {
        // The whole page in view comes first: the column count that gives the largest cards
        // still fitting, down to CARD_FIT_MIN.
        int best = 0;
        // Ties keep the smaller column count, since a later one has to be strictly better. On a
        // 390 by 844 phone with six categories, three columns give 73.3 and two give 117, so two
        // win.
        for (int c = 2; c <= 6; ++c)
            if (side_for(c) >= (phone ? PHONE_CARD_FIT_MIN : CARD_FIT_MIN) &&
                (best == 0 || side_for(c) > side_for(best)))
                best = c;
        if (best > 0) {
            columns = best;
            side = side_for(best);
        } else {
            // A phone's panel cannot hold three of the smallest cards: two then, never cut
            // off, and the rows scroll.
            while (columns > 2 && columns * CARD_MIN + (columns - 1) * gap > size.x - 48) --columns;
            // Here the cards may be taller together than the panel; they stay at CARD_MIN or more
            // and the grid scrolls.
            side = std::max(side_for(columns), CARD_MIN);
        }
    }
    // Kept in a member because populate_grid makes its cards at this size. It is therefore set
    // even when there is no grid to update yet.
    card_size_ = std::min(side, CARD_MAX);
    engine::GridContainer* grid = grid_.get();
    if (!grid) return;
    grid->set_columns(columns);
    const double inset = std::clamp(card_size_ * 0.08, 7.0, 12.0);
    for (engine::Node* child : grid->get_children())
        if (auto* card = dynamic_cast<engine::Control*>(child)) {
            card->set_custom_minimum_size({card_size_, card_size_});
            if (auto* icon = dynamic_cast<engine::Control*>(card->get_node("Icon")))
                icon->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect, inset);
        }
}

// Moves the button from the toolbar to the screen itself on the first call, then sets its place
// and label. Its corner and size are the ones layout_ui keeps clear for it, so both must change
// together.
void Dessiner::place_return_button() {
    engine::Button* b = back_.get();
    if (!b) return;
    if (b->get_parent() != this) {
        engine::Node* parent = b->get_parent();
        // remove_child returns ownership, which keeps the button alive between the two parents;
        // dropping the result would destroy it and leave b dangling. Its connections were made in
        // setup_toolbar and refer to the same object.
        std::unique_ptr<engine::Node> owned = parent ? parent->remove_child(b) : nullptr;
        if (owned) add_child(std::move(owned));
    }
    b->set_anchors_preset(engine::LayoutPreset::TopLeft);
    b->set_custom_minimum_size(BACK_BUTTON_SIZE);
    b->set_position({MARGIN, MARGIN});
    b->set_size(BACK_BUTTON_SIZE);
    const std::string label = return_label();
    b->set_text(label);
    b->set_tooltip_text(label);
}

// Sets the toolbar, prompt, chooser and category texts for the current language, at start-up and
// after each language change. Each text pairs a key with a French fallback, and controls the scene
// lacks are skipped.
void Dessiner::apply_texts() {
    engine::SceneTree* tree = get_tree();
    struct Row {
        engine::Control* control;
        const char* key;
        const char* french;
    };
    engine::Control* reset = reset_overlay_.get();
    engine::Control* sel = selection_overlay_.get();
    auto in = [](engine::Control* root, const char* name) {
        return root ? dynamic_cast<engine::Control*>(root->find_child(name)) : nullptr;
    };
    const Row tips[] = {
        {pen_.get(), "drawing.tool.pen", "Stylo"},
        {fill_.get(), "drawing.tool.fill", "Pot de peinture"},
        {undo_.get(), "drawing.action.undo", "Annuler"},
        {clear_.get(), "drawing.action.reset", "Recommencer"},
        {recenter_.get(), "drawing.action.recenter", "Recentrer"},
        {choose_.get(), "drawing.action.choose", "Choisir un dessin"},
        {in(reset, "ConfirmClearButton"), "drawing.action.erase", "Effacer"},
        {in(reset, "CancelClearButton"), "drawing.action.keep", "Garder"},
        {in(sel, "CloseButton"), "settings.close", "Fermer"},
        {in(sel, "PreviousPageButton"), "discover.previous_page", "Page précédente"},
        {in(sel, "NextPageButton"), "discover.next_page", "Page suivante"},
    };
    for (const Row& r : tips)
        if (r.control) r.control->set_tooltip_text(loc_text(tree, r.key, r.french));
    if (auto* l = dynamic_cast<engine::Label*>(in(reset, "PromptLabel")))
        l->set_text(loc_text(tree, "drawing.reset_prompt", "Effacer ?"));
    if (auto* l = dynamic_cast<engine::Label*>(in(sel, "TitleLabel")))
        l->set_text(loc_text(tree, "drawing.choose_title", "Choisis un dessin"));
    if (engine::Control* palette = palette_.get()) {
        int index = 0;
        for (engine::Node* child : palette->get_children()) {
            if (index >= PALETTE_SIZE) break;
            const PaletteEntry& e = PALETTE[size_t(index++)];
            if (auto* b = dynamic_cast<engine::Button*>(child))
                b->set_tooltip_text(loc_text(tree, e.key, e.french));
        }
    }
    for (auto& [key, ref] : category_buttons_)
        if (engine::Button* b = ref.get())
            b->set_text(loc_text(tree, ContentRegistry::category_translation_key(key),
                                 ContentRegistry::category_title(key)));
    update_page_controls();
    // Called for the label, which depends on the language too; the button's place does not change.
    place_return_button();
}

// --- Return ------------------------------------------------------------------------------

std::string Dessiner::return_label() const {
    // Back to a request's sender is a plain "Retour", whatever origin the navigation holds.
    if (!use_navigation_return_) return loc_text(get_tree(), "common.back", "Retour");
    // The navigation service knows where the child came from and words the button itself; without
    // the service a general menu label is used.
    if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME))
        return nav->return_button_text();
    return loc_text(get_tree(), "common.menu", "Menu");
}

// Saves while the canvas still holds the strokes, then leaves. The navigation service chooses the
// way back when no request named a scene; otherwise, or without the service, return_scene_path_ is
// opened directly.
void Dessiner::go_back() {
    flush_save();
    engine::SceneTree* tree = get_tree();
    if (!tree) return;
    if (use_navigation_return_) {
        if (auto* nav = service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
            nav->return_to_origin(return_scene_path_);
            return;
        }
    }
    tree->change_scene_to_file(return_scene_path_);
}

// --- Lifecycle ---------------------------------------------------------------------------

void Dessiner::_exit_tree() {
    flush_save();
    engine::Control::_exit_tree();
}

// A mobile system may end an app in the background without further notice, so losing focus or
// being paused already counts as the last chance to save.
void Dessiner::_notification(engine::Notification what) {
    switch (what) {
        case engine::Notification::WmCloseRequest:
        case engine::Notification::ApplicationPaused:
        case engine::Notification::ApplicationFocusOut:
            flush_save();
            break;
        default:
            break;
    }
}

// --- Persistence -------------------------------------------------------------------------

void Dessiner::on_drawing_changed(const std::string& raw) {
    const std::string source = engine::trim(raw);
    if (selected_path_.empty()) return;
    if (!source.empty() && source != selected_path_) return;
    queue_save();
}

// Marks the selected template dirty and starts the wait that ends in save_now.
void Dessiner::queue_save() {
    // A change still pending for another template cannot be written any more, because the canvas
    // has moved on. save_now sees the mismatch and drops it, which leaves the flags free for the
    // new change.
    if (dirty_ && dirty_path_ != selected_path_) save_now();
    dirty_ = true;
    dirty_path_ = selected_path_;
    if (!save_timer_) save_timer_ = add_new_child<engine::Node>(SAVE_TIMER_NAME);
    // While a fill is still spreading the picture is not final, so a separate delay applies.
    const bool spreading = area_ && area_->is_paint_spreading();
    run_save_after(save_timer_, this,
                   spreading ? settings.save_delay_while_spreading : settings.save_delay,
                   save_runs_.start(), &DessinerSaveHook::fire);
}

// Writes pending changes now and calls off the wait. It must run before the canvas is given
// another template, which is why select_path calls it ahead of its load.
void Dessiner::flush_save() {
    save_runs_.cancel();
    if (dirty_) save_now();
}

// Writes the colour layer first, then the thumbnail, then the record that names them. A missing
// canvas or a thumbnail that cannot be made or written returns with dirty_ still set, so the next
// flush tries again.
void Dessiner::save_now() {
    save_runs_.cancel();
    if (!dirty_) return;
    // The change belongs to the template it was made on; another one now on the canvas (or
    // none) means that change is gone with its canvas and nothing may be written for it.
    if (dirty_path_.empty() || dirty_path_ != selected_path_) {
        dirty_ = false;
        dirty_path_.clear();
        return;
    }
    DrawArea* area = area_.get();
    if (!area) return;
    const ColoringChoice choice = choice_or_template(selected_path_);
    const std::string templ = engine::trim(choice.path);
    const std::string thumb = coloring_files::thumbnail_path(choice.choice_id, templ);
    const std::string layer = coloring_files::drawing_path(choice.choice_id, templ);
    engine::FileSystem& fs = engine::files();
    // With nothing drawn, the files, the record and the cached textures all go, and the card shows
    // the neutral picture, or the template itself when there is none.
    if (!area->has_player_drawing()) {
        if (fs.exists(thumb)) fs.remove(thumb);
        drop_cached(thumb);
        if (fs.exists(layer)) fs.remove(layer);
        drop_cached(layer);
        forget_record(choice);
        const std::string neutral = engine::trim(choice.neutral_thumbnail_preview_path);
        set_choice_pictures(templ, neutral.empty() ? templ : neutral, "");
        refresh_card(templ);
        dirty_ = false;
        dirty_path_.clear();
        return;
    }
    bool layer_saved = false;
    const engine::Image colour = area->export_current_color_layer_image(0);
    if (!colour.is_empty()) {
        fs.make_dirs(coloring_files::DRAWING_DIR);
        // A layer that fails to save does not stop the thumbnail: the card can still show the
        // work, and the record notes that no layer was written.
        layer_saved = engine::save_png(colour, layer);
        if (!layer_saved)
            engine::log_warning("Dessiner: impossible de sauver le dessin Pelko: " + layer);
    }
    const engine::Image art = area->export_current_art_image(USER_THUMBNAIL_MAX_SIDE);
    if (art.is_empty()) return;
    fs.make_dirs(coloring_files::THUMBNAIL_DIR);
    // The thumbnail is made again from the layer at the next save and its card falls back to
    // the blank template when it cannot be read, so it skips the syncs the layer needs.
    if (!engine::save_png(art, thumb, 6, engine::WriteDurability::Replaceable)) {
        engine::log_warning("Dessiner: impossible de sauver la miniature Pelko: " + thumb);
        return;
    }
    // The new thumbnail has the same path as the old one, so a cached texture would go on showing
    // the earlier picture.
    drop_cached(thumb);
    // A thumbnail is never the colour layer: without a layer file the record names none.
    set_choice_pictures(templ, thumb, layer_saved ? layer : "");
    // Without a layer the record repeats the thumbnail as its drawing. apply_saved_override later
    // rejects that path because it is not in the drawing folder, so the thumbnail is not loaded as
    // paint.
    remember_record(choice, thumb, layer_saved ? layer : thumb);
    refresh_card(templ);
    dirty_ = false;
    dirty_path_.clear();
}

ColoringChoice Dessiner::choice_or_template(const std::string& templ) const {
    ColoringChoice choice = catalog_.choice_for_path(templ);
    if (!choice.empty()) return choice;
    // A template another screen asked for without a catalogue entry (the kraken of the
    // picture book, say) is kept all the same: its record is keyed by its path and its files
    // are named after its file, as a choice without an id always was.
    choice.path = templ;
    return choice;
}

// Looks under the choice id first, then under the path, the same order in which remember_record
// picks its key. The pointer leads into saved_records_ and must not be used after that record is
// erased.
const engine::Dictionary* Dessiner::record_for(const ColoringChoice& c) const {
    for (const std::string& key : {engine::trim(c.choice_id), engine::trim(c.path)}) {
        if (key.empty()) continue;
        const engine::Variant* v = saved_records_.find(key);
        if (v && v->is_dictionary()) return &v->dictionary();
    }
    return nullptr;
}

void Dessiner::remember_record(const ColoringChoice& c, const std::string& thumb,
                               const std::string& drawing) {
    engine::Dictionary record{
        {"choice_id", engine::trim(c.choice_id)}, {"category", engine::trim(c.category)},
        {"item_id", engine::trim(c.id)},          {"template_path", engine::trim(c.path)},
        {"thumbnail_path", engine::trim(thumb)},  {"drawing_path", engine::trim(drawing)}};
    // The copy in memory changes once the save has accepted the record, so the two do not drift
    // apart when it is refused.
    if (!SaveGame::record_coloring_drawing(record)) return;
    std::string key = engine::trim(c.choice_id);
    if (key.empty()) key = engine::trim(c.path);
    if (!key.empty()) saved_records_.set(key, std::move(record));
}

// Erases both possible keys, since the record may have been stored under the id or under the path.
void Dessiner::forget_record(const ColoringChoice& c) {
    const std::string cid = engine::trim(c.choice_id), path = engine::trim(c.path);
    SaveGame::remove_coloring_drawing(cid, path);
    if (!cid.empty()) saved_records_.erase(cid);
    if (!path.empty()) saved_records_.erase(path);
}

// Gives a choice the child's own pictures. A record whose thumbnail exists is used; one whose
// thumbnail is missing or rejected is forgotten; with no record, and while adoption is pending,
// files found under the computed names are taken in and recorded.
void Dessiner::apply_saved_override(ColoringChoice& c) {
    engine::FileSystem& fs = engine::files();
    const engine::Dictionary* record = record_for(c);
    std::string thumb, drawing;
    if (record) {
        // Both paths are copied out of the record here, because forget_record below erases the
        // entry the pointer leads to.
        thumb = engine::trim(text_of(record->get("thumbnail_path")));
        drawing = engine::trim(text_of(record->get("drawing_path")));
        // The save is the child's own file: paths outside the two folders are not followed.
        if (!coloring_files::is_inside(thumb, coloring_files::THUMBNAIL_DIR)) thumb.clear();
        if (!coloring_files::is_inside(drawing, coloring_files::DRAWING_DIR)) drawing.clear();
    }
    if (!thumb.empty() && fs.exists(thumb)) {
        c.thumbnail_preview_path = c.thumbnail_path = c.thumbnail = thumb;
        // The thumbnail alone is enough for the card, so a missing layer just leaves the drawing
        // path empty.
        c.user_drawing_path = !drawing.empty() && fs.exists(drawing) ? drawing : "";
        return;
    }
    // The record goes but the layer file is not deleted here, and restore_for_choice can still
    // find it by its computed name.
    if (record) {
        forget_record(c);
        return;
    }
    if (!adoption_pending_) return;
    const std::string computed = coloring_files::thumbnail_path(c.choice_id, c.path);
    if (!fs.exists(computed)) return;
    const std::string layer = coloring_files::drawing_path(c.choice_id, c.path);
    const bool has_layer = fs.exists(layer);
    c.thumbnail_preview_path = c.thumbnail_path = c.thumbnail = computed;
    c.user_drawing_path = has_layer ? layer : "";
    remember_record(c, computed, has_layer ? layer : computed);
}

// Tries the drawing path of the choice, then the computed one, and imports the first file that
// exists. With neither, the page stays as the template loaded it.
void Dessiner::restore_for_choice(const ColoringChoice& choice) {
    DrawArea* area = area_.get();
    if (!area) return;
    engine::FileSystem& fs = engine::files();
    // Only colour layer files: a thumbnail holds the line art and would blur into the paint.
    for (const std::string& candidate :
         {engine::trim(choice.user_drawing_path),
          coloring_files::drawing_path(choice.choice_id, choice.path)}) {
        if (candidate.empty() || !coloring_files::is_inside(candidate, coloring_files::DRAWING_DIR))
            continue;
        if (!fs.exists(candidate)) continue;
        area->import_player_drawing_image(candidate);
        return;
    }
}

// Points a template's entries at new pictures. The loop does not stop at the first match, because
// a template may be listed more than once.
void Dessiner::set_choice_pictures(const std::string& templ, const std::string& picture,
                                   const std::string& drawing) {
    engine::FileSystem& fs = engine::files();
    for (ColoringChoice& c : catalog_.mutable_choices()) {
        if (c.path != templ) continue;
        c.thumbnail_preview_path = c.thumbnail_path = c.thumbnail = picture;
        c.user_drawing_path = !drawing.empty() && fs.exists(drawing) ? drawing : "";
    }
    drop_cached(picture);
    catalog_.reindex();
}

// Forgets a picture in the shared cache and in the screen's own, and takes it out of the order
// list so that list and map keep the same keys.
void Dessiner::drop_cached(const std::string& path) {
    PelkoTextureCache::forget(path);
    thumbnail_cache_.erase(path);
    thumbnail_order_.erase(std::remove(thumbnail_order_.begin(), thumbnail_order_.end(), path),
                           thumbnail_order_.end());
}

// Returns a card's picture through a small cache that drops the least recently used entry. The key
// is the first preview path that is not blank, even when the texture came from a later candidate,
// so drop_cached must be called when the file behind that path changes.
std::shared_ptr<engine::Texture> Dessiner::card_texture(const ColoringChoice& c) {
    const std::string candidates[] = {engine::trim(c.thumbnail_preview_path),
                                      engine::trim(c.thumbnail_path), engine::trim(c.thumbnail)};
    std::string key;
    for (const std::string& p : candidates)
        if (!p.empty()) {
            key = p;
            break;
        }
    if (key.empty()) return nullptr;
    // Moves a key to the back of the list, which leaves the least recently used one at the front.
    auto touch = [this](const std::string& k) {
        thumbnail_order_.erase(std::remove(thumbnail_order_.begin(), thumbnail_order_.end(), k),
                               thumbnail_order_.end());
        thumbnail_order_.push_back(k);
    };
    if (auto it = thumbnail_cache_.find(key); it != thumbnail_cache_.end()) {
        touch(key);
        return it->second;
    }
    std::shared_ptr<engine::Texture> texture;
    // A damaged thumbnail (a power cut while it was written) leaves the blank template.
    const std::string neutral = engine::trim(c.neutral_thumbnail_preview_path);
    for (const std::string& p : {candidates[0], candidates[1], candidates[2], neutral}) {
        if (p.empty()) continue;
        texture = PelkoTextureCache::texture(p, THUMBNAIL_TEXTURE_CACHE_LIMIT,
                                             THUMBNAIL_TEXTURE_MAX_SIDE);
        if (texture) break;
    }
    // A failure is not cached, so the next request tries the files again.
    if (!texture) return nullptr;
    thumbnail_cache_[key] = texture;
    touch(key);
    // With a limit of two, asking for A, B, A and then C leaves the order B, A, C, and B is
    // dropped.
    while (thumbnail_order_.size() > size_t(THUMBNAIL_LOCAL_CACHE_LIMIT)) {
        thumbnail_cache_.erase(thumbnail_order_.front());
        thumbnail_order_.erase(thumbnail_order_.begin());
    }
    return texture;
}

// Changes the picture of one card in place, without rebuilding the page. It reads the catalogue
// entry, so set_choice_pictures must have run first; a template with no card on the current page
// is skipped.
void Dessiner::refresh_card(const std::string& templ) {
    auto it = cards_.find(templ);
    if (it == cards_.end()) return;
    engine::Button* card = it->second.get();
    if (!card) return;
    const ColoringChoice c = catalog_.choice_for_path(templ);
    if (c.empty()) return;
    if (auto* icon = dynamic_cast<engine::TextureRect*>(card->get_node("Icon")))
        icon->set_texture(card_texture(c));
}

}  // namespace pelko
