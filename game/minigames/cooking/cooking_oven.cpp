/*
 * Runs the oven screen: the child puts foods into three slots, sees the dish they make, lights the
 * fire and watches the dish fly to its card. Recipes, bag and slot contents are kept by rules_,
 * and the widgets mirror them, so a handler changes rules_ first and then calls the refresh or
 * populate method that rebuilds the part concerned. _ready must build the widgets before any text,
 * layout or refresh call, since these use the node pointers unchecked. While the cooking sequence
 * runs, recipe_animation_active_ makes the card, slot, drop and fire handlers return at once.
 */
#include "game/minigames/cooking/cooking_oven.h"

#include <algorithm>

#include "engine/core/field_table.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/gui/viewport.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/save_game.h"
#include "game/core/scene_paths.h"
#include "game/data/item_catalog.h"
#include "game/ui/cooking_drag_card.h"
#include "game/ui/cooking_drop_slot.h"
#include "game/ui/press_feedback.h"
#include "game/ui/ui_style.h"

namespace pelko::cooking {

using engine::Color;
using engine::Rect2;
using engine::Vector2;

namespace {

// Lets the three layout thresholds be set by name through set_value, each under a rule of at least
// 0. layout_for_viewport compares them with the viewport size, so a value set later shows at the
// next layout pass.
const engine::FieldTable<CookingOvenSettings> OVEN_TUNING{
    "CookingOven",
    {{"three_columns_min_width", &CookingOvenSettings::three_columns_min_width,
      engine::FieldRule::at_least(0.0)},
     {"stacked_below_width", &CookingOvenSettings::stacked_below_width,
      engine::FieldRule::at_least(0.0)},
     {"compact_below_height", &CookingOvenSettings::compact_below_height,
      engine::FieldRule::at_least(0.0)}}};

// The home screen's warm palette: cream panels with brown borders on a warm backdrop.
const Color BACKDROP{0.95, 0.84, 0.68, 1.0};
const Color PANEL_FACE{1.0, 0.96, 0.88, 1.0};
const Color PANEL_BORDER{0.6, 0.42, 0.26, 1.0};
const Color BUTTON_FACE{1.0, 0.86, 0.62, 1.0};
const Color FIRE_FACE{0.98, 0.62, 0.3, 1.0};
const Color BUTTON_BORDER{0.55, 0.36, 0.2, 1.0};
const Color VEIL{0.12, 0.08, 0.05, 0.55};
const Color BOOK_FACE{1.0, 0.97, 0.9, 1.0};
const Color PAGE_FACE{0.99, 0.92, 0.78, 1.0};
const Color FOLD{0.6, 0.44, 0.3, 1.0};

constexpr Vector2 BUTTON_MIN{170, 64};
constexpr Vector2 FIRE_MIN{260, 68};
constexpr Vector2 CLOSE_MIN{132, 64};
constexpr Vector2 PREVIEW_MIN{176, 136};
// Size of the flying dish at scale 1. play_cooking_animation centres the dish with half of it
// (105) and divides the wanted end size by it to get the end scale.
constexpr Vector2 FLOATING_SIZE{210, 210};
constexpr double PREVIEW_AREA_MIN_H = 150.0;
constexpr double INGREDIENT_PANEL_MIN_W = 390.0;
// Width kept free at the right of the ingredient grid. build_interface applies it as a margin,
// while layout_for_viewport subtracts it when counting columns and adds it to the panel's width,
// so all of them must keep using the same number.
constexpr double SCROLL_BAR_ROOM = 14.0;

std::shared_ptr<engine::StyleBoxFlat> panel_box(const Color& face, double border = 2.0,
                                                double margin = 12.0) {
    return ui::flat_box(face, PANEL_BORDER, border, 8.0, margin);
}

// The other three looks start as copies of the normal one, so a change to its border or margin
// reaches them too, except where they set their own value. Overrides are stored by name, so a
// second call on the same button replaces the first.
void style_button(engine::Button& b, const Color& face, int font_size = 21) {
    auto normal = ui::flat_box(face, BUTTON_BORDER, 3.0, 8.0, 8.0);
    auto hover = std::make_shared<engine::StyleBoxFlat>(*normal);
    hover->bg_color = face.lightened(0.10);
    auto pressed = std::make_shared<engine::StyleBoxFlat>(*normal);
    pressed->bg_color = face.darkened(0.08);
    pressed->set_border_width_all(4.0);
    auto disabled = std::make_shared<engine::StyleBoxFlat>(*normal);
    // The disabled face does not depend on the colour passed in. The fire button wears it while
    // the cooking sequence runs.
    disabled->bg_color = Color(0.88, 0.84, 0.78, 1.0);
    b.add_theme_stylebox_override("normal", normal);
    b.add_theme_stylebox_override("hover", hover);
    b.add_theme_stylebox_override("pressed", pressed);
    b.add_theme_stylebox_override("disabled", disabled);
    for (const char* name :
         {"font_color", "font_hover_color", "font_pressed_color", "font_disabled_color"})
        b.add_theme_color_override(name, ui::INK);
    b.add_theme_font_size_override("font_size", font_size);
    b.set_clip_contents(true);
    b.set_focus_mode_none();
}

/// Takes a rebuilt node out of sight and frees it at the end of the frame: it may be the
/// card whose own tap is being answered.
void retire(engine::Node* node) {
    if (!node) return;
    // Renamed, so that its successor keeps the plain name.
    node->set_name("Retired");
    if (auto* item = dynamic_cast<engine::CanvasItem*>(node)) item->hide();
    // Inside the tree the node stays a child of its parent until the end of the frame, so code
    // that walks the children in the same frame still meets it, hidden and renamed. Outside the
    // tree it is detached at once.
    if (node->is_inside_tree()) {
        node->queue_free();
    } else if (engine::Node* parent = node->get_parent()) {
        parent->remove_child(node);
    }
}

void retire_children(engine::Node& parent) {
    for (engine::Node* child : parent.get_children()) retire(child);
}

}  // namespace

CookingOven::CookingOven() : engine::Control("CookingOven") {}

CookingOven::~CookingOven() = default;

// The oven's own tuning keys are tried first; a key the table does not take goes on to the base
// control, whose answer is returned. Nothing is laid out again here.
bool CookingOven::set_value(const std::string& key, const engine::Variant& value) {
    if (OVEN_TUNING.apply(settings, key, value)) return true;
    return engine::Control::set_value(key, value);
}

std::string CookingOven::text(const char* key, const char* fallback) const {
    return loc_text(get_tree(), key, fallback);
}

std::string CookingOven::item_name(const std::string& item_id) const {
    return ItemCatalog::display_name(item_id, localization_service(get_tree()));
}

// --- Start --------------------------------------------------------------------------------

void CookingOven::_ready() {
    // Built here and not in the constructor because the rules are given the scene tree, which the
    // node has only once it has entered it. They are started before the interface exists, so the
    // refresh calls below find them ready.
    rules_ = CookingOvenRules(get_tree());
    rules_.start();
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    set_mouse_filter(engine::MouseFilter::Ignore);
    build_interface();
    message_ = text("cooking.choose_ingredients", "Choisis tes ingrédients.");
    message_label_->set_text(message_);
    apply_texts();
    // The flag keeps a repeated _ready from connecting the handler twice, which would rebuild
    // everything twice for each change of language.
    if (PelkoLocalization* loc = localization_service(get_tree()); loc && !locale_connected_) {
        locale_connected_ = true;
        loc->locale_changed.connect(this, [this](const std::string&) {
            apply_texts();
            refresh_book_button();
            populate_recipe_book();
            refresh_inventory_ui();
            refresh_slots();
        });
    }
    if (engine::Viewport* vp = get_viewport(); vp && !viewport_connected_) {
        viewport_connected_ = true;
        vp->size_changed.connect(this, [this] { layout_for_viewport(); });
    }
    // Layout comes before the fills: it sets compact_, which refresh_slots reads when it sets up
    // the cards, and the book panel's width, from which populate_recipe_book picks its page size.
    layout_for_viewport();
    refresh_book_button();
    populate_recipe_book();
    refresh_inventory_ui();
    refresh_slots();
}

engine::Button* CookingOven::make_button(engine::Node& parent, const char* name, Vector2 min_size) {
    auto* b = parent.add_new_child<engine::Button>(name);
    b->set_custom_minimum_size(min_size);
    style_button(*b, BUTTON_FACE);
    PressFeedback::attach(*b);
    return b;
}

// Clips by default, so a long translation is cut instead of widening its row. Callers whose text
// must wrap turn clipping off and set the autowrap mode. The label ignores the mouse, so a press
// on it reaches the control beneath.
engine::Label* CookingOven::make_label(engine::Node& parent, const char* name, int font_size) {
    auto* l = parent.add_new_child<engine::Label>(name);
    l->add_theme_font_size_override("font_size", font_size);
    l->add_theme_color_override("font_color", ui::INK);
    l->set_clip_text(true);
    l->set_mouse_filter(engine::MouseFilter::Ignore);
    return l;
}

// Builds the node tree without texts; apply_texts and the refresh methods fill them in. Siblings
// draw in the order they are added, so the page, the effect layer and the book must be created in
// that order.
void CookingOven::build_interface() {
    backdrop_ = add_new_child<engine::ColorRect>("Backdrop", BACKDROP);
    backdrop_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    backdrop_->set_mouse_filter(engine::MouseFilter::Ignore);

    margin_ = add_new_child<engine::MarginContainer>("Margin");
    margin_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    margin_->add_theme_constant_override("margin_left", 24);
    margin_->add_theme_constant_override("margin_right", 24);
    margin_->add_theme_constant_override("margin_top", 18);
    margin_->add_theme_constant_override("margin_bottom", 18);
    // On a small phone the whole page scrolls; elsewhere it fits and only the grid scrolls.
    page_scroll_ = margin_->add_new_child<engine::ScrollContainer>("PageScroll");
    page_scroll_->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    auto* column = page_scroll_->add_new_child<engine::VBoxContainer>("Column");
    column->set_h_size_flags(engine::SizeExpandFill);
    column->set_v_size_flags(engine::SizeExpandFill);
    column->add_theme_constant_override("separation", 12);

    auto* header = column->add_new_child<engine::HBoxContainer>("Header");
    header->add_theme_constant_override("separation", 12);
    title_label_ = make_label(*header, "TitleLabel", 34);
    title_label_->set_h_size_flags(engine::SizeExpandFill);
    title_label_->set_vertical_alignment(engine::VAlign::Center);
    back_button_ = make_button(*header, "BackButton", BUTTON_MIN);
    back_button_->pressed.connect(this, [this] { return_to_world(); });

    message_label_ = make_label(*column, "MessageLabel", 20);
    message_label_->set_clip_text(false);
    message_label_->set_autowrap_mode(engine::TextWrap::Word);
    message_label_->add_theme_color_override("font_color", ui::SOFT_INK);

    content_row_ = column->add_new_child<engine::HBoxContainer>("ContentRow");
    content_row_->add_theme_constant_override("separation", 14);
    content_row_->set_v_size_flags(engine::SizeExpandFill);

    // The oven: its slots, the preview, the fire and the book.
    work_panel_ = content_row_->add_new_child<engine::PanelContainer>("WorkPanel");
    work_panel_->add_theme_stylebox_override("panel", panel_box(PANEL_FACE));
    work_panel_->set_h_size_flags(engine::SizeExpandFill);
    auto* work = work_panel_->add_new_child<engine::VBoxContainer>("WorkColumn");
    work->add_theme_constant_override("separation", 12);
    slots_heading_ = make_label(*work, "SlotsHeading", 24);
    slot_row_ = work->add_new_child<engine::HBoxContainer>("SlotRow");
    slot_row_->add_theme_constant_override("separation", 12);
    // Node names count from 1 while slot_index counts from 0: Slot1 has index 0. That index comes
    // back through both signals and is used for slots_, slot_cards_ and rules_.placed_items alike.
    for (int i = 0; i < CookingData::SLOT_COUNT; ++i) {
        auto* s = slot_row_->add_new_child<CookingDropSlot>();
        s->set_name("Slot" + std::to_string(i + 1));
        s->slot_index = i;
        s->set_h_size_flags(engine::SizeExpandFill);
        s->slot_pressed.connect(this, [this](int index) { on_slot_pressed(index); });
        s->ingredient_dropped.connect(this, [this](int index, const std::string& id, int src) {
            on_ingredient_dropped(index, id, src);
        });
        slots_[size_t(i)] = s;
    }
    // The oven picture and the preview panel share this centred area; refresh_recipe_preview shows
    // one and hides the other.
    auto* area = work->add_new_child<engine::CenterContainer>("PreviewArea");
    area->set_custom_minimum_size({0, PREVIEW_AREA_MIN_H});
    area->set_v_size_flags(engine::SizeExpandFill);
    preview_area_ = area;
    oven_picture_ = area->add_new_child<engine::TextureRect>("OvenPicture");
    oven_picture_->set_texture(PelkoTextureCache::texture(OVEN_PICTURE));
    oven_picture_->set_custom_minimum_size({150, 136});
    oven_picture_->set_expand_mode(engine::ExpandMode::IgnoreSize);
    oven_picture_->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    oven_picture_->set_mouse_filter(engine::MouseFilter::Ignore);
    preview_panel_ = area->add_new_child<engine::PanelContainer>("PreviewPanel");
    preview_panel_->set_custom_minimum_size(PREVIEW_MIN);
    preview_panel_->add_theme_stylebox_override(
        "panel", ui::flat_box(Color(1.0, 0.92, 0.66, 1.0), PANEL_BORDER, 3.0, 8.0, 8.0));
    preview_panel_->set_mouse_filter(engine::MouseFilter::Ignore);
    preview_panel_->hide();

    action_row_ = work->add_new_child<engine::VBoxContainer>("ActionRow");
    action_row_->add_theme_constant_override("separation", 12);
    fire_button_ = make_button(*action_row_, "FireButton", FIRE_MIN);
    // make_button has already given the ordinary face; this second call replaces it with the fire
    // colour and a larger font.
    style_button(*fire_button_, FIRE_FACE, 22);
    fire_button_->set_h_size_flags(engine::SizeShrinkCenter);
    fire_button_->pressed.connect(this, [this] { on_fire_pressed(); });
    auto* book_box = action_row_->add_new_child<engine::VBoxContainer>("BookBox");
    book_box->add_theme_constant_override("separation", 6);
    book_box->set_h_size_flags(engine::SizeShrinkCenter);
    book_heading_ = make_label(*book_box, "BookHeading", 22);
    book_heading_->set_horizontal_alignment(engine::HAlign::Center);
    book_button_ = make_button(*book_box, "BookButton", BUTTON_MIN);
    book_button_->set_h_size_flags(engine::SizeShrinkCenter);
    book_button_->pressed.connect(this, [this] { show_recipe_book(); });

    // The ingredients.
    ingredient_panel_ = content_row_->add_new_child<engine::PanelContainer>("IngredientPanel");
    ingredient_panel_->add_theme_stylebox_override("panel", panel_box(PANEL_FACE));
    auto* foods = ingredient_panel_->add_new_child<engine::VBoxContainer>("FoodsColumn");
    foods->add_theme_constant_override("separation", 10);
    foods_heading_ = make_label(*foods, "FoodsHeading", 24);
    ingredient_scroll_ = foods->add_new_child<engine::ScrollContainer>("IngredientScroll");
    ingredient_scroll_->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    ingredient_scroll_->set_v_size_flags(engine::SizeExpandFill);
    // The scroll bar draws over the content: the cards keep clear of it.
    auto* grid_margin = ingredient_scroll_->add_new_child<engine::MarginContainer>("GridMargin");
    grid_margin->set_h_size_flags(engine::SizeExpandFill);
    grid_margin->add_theme_constant_override("margin_right", int(SCROLL_BAR_ROOM));
    ingredient_grid_ = grid_margin->add_new_child<engine::GridContainer>("IngredientGrid");
    ingredient_grid_->set_h_size_flags(engine::SizeExpandFill);
    ingredient_grid_->add_theme_constant_override("h_separation", int(CARD_GAP));
    ingredient_grid_->add_theme_constant_override("v_separation", int(CARD_GAP));
    ingredient_grid_->set_columns(2);

    // The flying dish draws here, over everything but the book; it takes no input.
    effect_layer_ = add_new_child<engine::Control>("RecipeEffectLayer");
    effect_layer_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    effect_layer_->set_mouse_filter(engine::MouseFilter::Ignore);

    // The book: a veil that takes every pointer input, and the book panel on it.
    book_overlay_ = add_new_child<engine::Control>("RecipeBookOverlay");
    book_overlay_->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    book_overlay_->set_mouse_filter(engine::MouseFilter::Stop);
    auto* veil = book_overlay_->add_new_child<engine::ColorRect>("Veil", VEIL);
    veil->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    veil->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* centre = book_overlay_->add_new_child<engine::CenterContainer>("Center");
    centre->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    book_panel_ = centre->add_new_child<engine::PanelContainer>("BookPanel");
    book_panel_->add_theme_stylebox_override("panel", panel_box(BOOK_FACE, 3.0, 16.0));
    auto* book = book_panel_->add_new_child<engine::VBoxContainer>("BookColumn");
    book->add_theme_constant_override("separation", 12);
    auto* book_header = book->add_new_child<engine::HBoxContainer>("BookHeader");
    book_header->add_theme_constant_override("separation", 12);
    book_title_ = make_label(*book_header, "BookTitle", 28);
    book_title_->set_h_size_flags(engine::SizeExpandFill);
    book_title_->set_vertical_alignment(engine::VAlign::Center);
    book_close_button_ = make_button(*book_header, "CloseButton", CLOSE_MIN);
    book_close_button_->pressed.connect(this, [this] { hide_recipe_book(); });
    auto* pages = book->add_new_child<engine::ScrollContainer>("BookScroll");
    pages->set_horizontal_scroll_mode(engine::ScrollMode::Disabled);
    pages->set_v_size_flags(engine::SizeExpandFill);
    book_rows_ = pages->add_new_child<engine::VBoxContainer>("BookRows");
    book_rows_->set_h_size_flags(engine::SizeExpandFill);
    book_rows_->add_theme_constant_override("separation", 10);
    book_overlay_->hide();
}

// Sets the captions that depend on the language alone, and can be repeated at any time after
// build_interface. The book button is not among them because its text carries a count;
// refresh_book_button sets that one.
void CookingOven::apply_texts() {
    title_label_->set_text(text("cooking.title", "Four de pierre"));
    back_button_->set_text(text("common.back", "Retour"));
    slots_heading_->set_text(text("cooking.oven_slots", "Cases du four"));
    fire_button_->set_text(text("cooking.light_oven", "Allumer le four"));
    book_heading_->set_text(text("cooking.recipe_book.title", "Livre de recettes"));
    foods_heading_->set_text(text("cooking.foods", "Aliments"));
    book_title_->set_text(text("cooking.recipe_book.title", "Livre de recettes"));
    book_close_button_->set_text(text("settings.close", "Fermer"));
}

// Reads the captions back from the widgets, so the list holds what they show now and not what a
// new lookup would give. The book button comes last, with its count if it has one; the message
// line is left out.
std::vector<std::string> CookingOven::fixed_texts() const {
    return {title_label_->get_text(), back_button_->get_text(),       slots_heading_->get_text(),
            fire_button_->get_text(), book_heading_->get_text(),      foods_heading_->get_text(),
            book_title_->get_text(),  book_close_button_->get_text(), book_button_->get_text()};
}

// Keeps message_ and the label in step, so message_text can answer from the field. The parameter
// hides the text() method inside this body, so callers do the lookup before they call.
void CookingOven::set_message(const std::string& text) {
    message_ = text;
    message_label_->set_text(text);
}

std::string CookingOven::message_text() const {
    return message_;
}

// Picks one of three arrangements from the viewport size: oven beside foods, oven above foods
// (stacked), or compact, which is stacked on a screen that is also low. Each value that differs
// between them is set for both cases, so turning a device back and forth leaves nothing over from
// the earlier shape.
void CookingOven::layout_for_viewport() {
    engine::Viewport* vp = get_viewport();
    const Vector2 size = vp ? vp->get_size() : get_size();
    const bool stacked = size.x < settings.stacked_below_width;
    compact_ = stacked && size.y < settings.compact_below_height;
    content_row_->set_vertical(stacked);

    // Columns of cards: three on a wide screen; stacked, as many as the full width holds.
    const double card_w = CookingDragCard::MIN_SIZE.x;
    int columns = size.x >= settings.three_columns_min_width ? 3 : 2;
    if (stacked) {
        // 48 is the page's two side margins of 24, and 24 is the panel's two paddings of 12. A row
        // of n cards has n - 1 gaps, so adding one gap to the room lets a plain division count the
        // cards. With cards of 100, gaps of 10 and a room of 320, say, 330 / 110 gives 3, which
        // fill the room exactly.
        const double room = size.x - 48.0 - 24.0 - SCROLL_BAR_ROOM;
        columns = std::clamp(int((room + CARD_GAP) / (card_w + CARD_GAP)), 2, 6);
    }
    ingredient_grid_->set_columns(columns);
    const double grid_w = columns * card_w + (columns - 1) * CARD_GAP;
    // Side by side, the foods panel is made wide enough for its columns, padding and scroll bar,
    // and at least 390; the oven expands into the rest. Stacked, it asks for no width of its own,
    // since it has the whole row.
    ingredient_panel_->set_custom_minimum_size(
        {stacked ? 0.0 : std::max(INGREDIENT_PANEL_MIN_W, grid_w + 24.0 + SCROLL_BAR_ROOM), 0.0});
    ingredient_panel_->set_v_size_flags(stacked ? engine::SizeExpandFill : engine::SizeFill);

    // Slots share the width; on a narrow phone they shrink so that three still fit.
    const double work_w =
        stacked ? size.x - 48.0 - 24.0
                : size.x - 48.0 - 14.0 - ingredient_panel_->get_custom_minimum_size().x - 24.0;
    // work_w is the room inside the oven panel: the viewport less page margins, panel padding and,
    // side by side, the gap of 14 and the foods panel. Two gaps of 12 come off before the split in
    // three. Stacked at 400 wide, 400 - 48 - 24 leaves 328, and 304 / 3 rounds down to 101 before
    // the limits apply.
    const double slot_side =
        engine::clamp_safe(std::floor((work_w - 24.0) / 3.0), 88.0, CookingDropSlot::MIN_SIZE.x);
    const double slot_h = compact_ ? std::min(slot_side, 110.0) : CookingDropSlot::MIN_SIZE.y;
    for (CookingDropSlot* s : slots_) s->set_custom_minimum_size({slot_side, slot_h});

    // A phone's header: a smaller title and a narrower back button, side by side.
    title_label_->add_theme_font_size_override("font_size", compact_ ? 26 : 34);
    back_button_->set_custom_minimum_size({compact_ ? 110.0 : BUTTON_MIN.x, BUTTON_MIN.y});
    slots_heading_->set_visible(!compact_);
    book_heading_->set_visible(!compact_);
    action_row_->set_vertical(!compact_);
    // On a compact screen PageScroll moves the whole page, so the inner scroll is switched off;
    // two vertical scrolls, one inside the other, would compete for the same drag.
    ingredient_scroll_->set_vertical_scroll_mode(compact_ ? engine::ScrollMode::Disabled
                                                          : engine::ScrollMode::Auto);
    preview_area_->set_custom_minimum_size({0, compact_ ? PREVIEW_MIN.y : PREVIEW_AREA_MIN_H});
    // Side by side on a phone, the two buttons share the oven's width.
    const double half = std::floor((work_w - 12.0) / 2.0);
    // The 12 taken off in half is the separation of action_row_. Compact at 400 wide, (328 - 12) /
    // 2 gives 158, so both buttons get 158; with more room each stops at its normal width.
    fire_button_->set_custom_minimum_size(
        {compact_ ? std::min(half, FIRE_MIN.x) : FIRE_MIN.x, FIRE_MIN.y});
    book_button_->set_custom_minimum_size(
        {compact_ ? std::min(half, BUTTON_MIN.x) : BUTTON_MIN.x, BUTTON_MIN.y});
    fire_button_->add_theme_font_size_override("font_size", compact_ ? 18 : 22);
    book_button_->add_theme_font_size_override("font_size", compact_ ? 18 : 21);

    // The book keeps a margin around it and never shrinks below a small phone's panel.
    book_panel_->set_custom_minimum_size({std::min(760.0, std::max(320.0, size.x - 56.0)),
                                          std::min(500.0, std::max(360.0, size.y - 56.0))});
    book_close_button_->set_custom_minimum_size(
        {book_panel_->get_custom_minimum_size().x < 560.0 ? 110.0 : CLOSE_MIN.x, CLOSE_MIN.y});
    // The panel width set above decides between the book's narrow and wide pages, so the rows are
    // rebuilt on each layout. At 1280 wide the panel takes its limit of 760; at 400 wide it takes
    // 344, below the 560 under which the narrow pages are used.
    populate_recipe_book();
    if (vp) vp->queue_layout();
}

int CookingOven::grid_columns() const {
    return ingredient_grid_->get_columns();
}

// --- Rebuilt parts ------------------------------------------------------------------------

engine::Control* CookingOven::add_item_picture(engine::Node& parent, const std::string& item_id,
                                               Vector2 size, int font_size) {
    // Both branches name the node ItemPicture, set the same minimum size and let presses through,
    // so a caller can treat the result alike whether or not the item has an icon.
    if (auto icon = ItemCatalog::icon_texture(item_id)) {
        auto* picture = parent.add_new_child<engine::TextureRect>("ItemPicture");
        picture->set_texture(icon);
        picture->set_custom_minimum_size(size);
        picture->set_expand_mode(engine::ExpandMode::IgnoreSize);
        picture->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        picture->set_mouse_filter(engine::MouseFilter::Ignore);
        return picture;
    }
    // No icon: the item's colour with its short name on it.
    auto* box = parent.add_new_child<engine::ColorRect>("ItemPicture",
                                                        ItemCatalog::fallback_color(item_id));
    box->set_custom_minimum_size(size);
    box->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* label = make_label(*box, "ShortName", font_size);
    label->set_text(ItemCatalog::short_name(item_id, localization_service(get_tree())));
    label->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    label->set_horizontal_alignment(engine::HAlign::Center);
    label->set_vertical_alignment(engine::VAlign::Center);
    return box;
}

engine::Control* CookingOven::add_named_picture(engine::Node& parent, const std::string& item_id,
                                                Vector2 size, int name_font_size) {
    auto* column = parent.add_new_child<engine::VBoxContainer>("NamedPicture");
    column->add_theme_constant_override("separation", 4);
    column->set_mouse_filter(engine::MouseFilter::Ignore);
    engine::Control* picture = add_item_picture(*column, item_id, size, 17);
    picture->set_h_size_flags(engine::SizeShrinkCenter);
    auto* name = make_label(*column, "Name", name_font_size);
    name->set_text(item_name(item_id));
    name->set_clip_text(false);
    name->set_autowrap_mode(engine::TextWrap::Word);
    name->set_horizontal_alignment(engine::HAlign::Center);
    // At least 116 wide, so that a name has room under a small picture: the preview's 96 becomes
    // 116, while the flying dish's 132 stays.
    name->set_custom_minimum_size({std::max(size.x, 116.0), 34.0});
    // A wrapping label measures its height at its width: give it one before the first layout.
    name->set_size(name->get_custom_minimum_size());
    return column;
}

// Replaces every card, so counts, selection mark and language are all taken afresh, and a card
// pointer from before the call must not be kept. The two card collections are refilled in the same
// pass, one for lookup by id and one in display order.
void CookingOven::refresh_inventory_ui() {
    // Lives until the function returns and so spans the calls on rules_ below. place_item holds
    // one of its own while it calls this method, so readings can nest.
    CookingOvenRules::BagReading bag(rules_);
    for (engine::Node* child : ingredient_grid_->get_children()) retire(child);
    ingredient_card_nodes_.clear();
    ingredient_card_order_.clear();
    for (const std::string& id : rules_.visible_cooking_item_ids()) {
        const int64_t count = rules_.context_item_count(id);
        if (count <= 0) continue;
        auto card = std::make_unique<CookingDragCard>();
        // Free play passes -1 in place of a real count. The last -1 says that the card comes from
        // the bag; a card lying in a slot has its slot index there.
        card->setup(id, rules_.is_free_play() ? -1 : count, -1);
        card->set_selected_state(id == selected_item_id_);
        card->set_h_size_flags(engine::SizeExpandFill);
        card->tapped.connect(this, [this](const std::string& item, int source) {
            on_ingredient_card_tapped(item, source);
        });
        // The signal is connected before the move because card is empty afterwards; the pointer
        // that add_child returns is what gets recorded.
        auto* added = static_cast<CookingDragCard*>(ingredient_grid_->add_child(std::move(card)));
        ingredient_card_nodes_[id] = added;
        ingredient_card_order_.emplace_back(added);
    }
    if (ingredient_card_order_.empty()) {
        // Larger in a tablet held upright, read from further away.
        const Vector2 view = get_viewport() ? get_viewport()->get_size() : get_size();
        // 800 x 1280 counts as tall and gets size 22; 1280 x 800 and a phone of 400 x 900 keep 17.
        const bool tall = view.y >= 1000 && view.y > view.x;
        auto* none = make_label(*ingredient_grid_, "NoFoodsLabel", tall ? 22 : 17);
        none->set_text(text("cooking.no_foods", "Aucun aliment dans le sac."));
        none->set_clip_text(false);
        none->set_autowrap_mode(engine::TextWrap::Word);
        none->set_custom_minimum_size({240, 70});
    }
}

// Rebuilds the slots from rules_.placed_items, then the preview, which depends on the same
// contents. Nothing watches that array, so whoever changes it has to call this method.
void CookingOven::refresh_slots() {
    CookingOvenRules::BagReading bag(rules_);
    for (int i = 0; i < CookingData::SLOT_COUNT; ++i) {
        CookingDropSlot* s = slots_[size_t(i)];
        retire_children(*s);
        // The old children may exist until the end of the frame, so the references are cleared
        // here, and slot_card gives null for an emptied slot at once.
        slot_cards_[size_t(i)].reset();
        slot_numbers_[size_t(i)].reset();
        const std::string& id = rules_.placed_items[size_t(i)];
        s->set_filled(!id.empty());
        if (id.empty()) {
            // The number lets a press through to the slot.
            auto* number = make_label(*s, "SlotNumber", 36);
            number->set_text(std::to_string(i + 1));
            number->add_theme_color_override("font_color", Color(0.55, 0.4, 0.26, 1.0));
            number->set_horizontal_alignment(engine::HAlign::Center);
            number->set_vertical_alignment(engine::VAlign::Center);
            slot_numbers_[size_t(i)] = number;
            continue;
        }
        auto card = std::make_unique<CookingDragCard>();
        // A slot holds one unit; on a phone's small slot the "x1" gives its room to the picture.
        card->setup(id, compact_ ? 0 : 1, i);
        // Removes the card's own minimum so that it fits the slot size chosen by
        // layout_for_viewport; otherwise a filled slot could grow wider than an empty one.
        card->set_custom_minimum_size({0, 0});
        card->tapped.connect(this, [this](const std::string& item, int source) {
            on_slot_card_tapped(item, source);
        });
        slot_cards_[size_t(i)] = static_cast<CookingDragCard*>(s->add_child(std::move(card)));
    }
    refresh_recipe_preview();
}

// Shows the dish only when the filled slots match a recipe and the bag covers them. A dish already
// in view is left alone, so an ordinary refresh does not replay its entrance.
void CookingOven::refresh_recipe_preview() {
    const CookingRecipe recipe = rules_.matching_recipe(rules_.filled_items());
    const bool shown = !recipe.empty() && rules_.inventory_can_cover(rules_.placed_items);
    if (!shown) {
        // Killing the tween leaves the panel wherever it had got to, so opacity and scale are put
        // back to full. Clearing the remembered output lets the same dish make its entrance again
        // next time.
        if (preview_tween_) preview_tween_->kill();
        preview_tween_.reset();
        preview_panel_->hide();
        preview_panel_->set_modulate(Color::white());
        preview_panel_->set_scale({1, 1});
        oven_picture_->show();
        recipe_preview_output_id_.clear();
        return;
    }
    const std::string output = SaveGame::gameplay_item_id(recipe.output);
    if (output == recipe_preview_output_id_ && preview_panel_->is_visible()) return;
    retire_children(*preview_panel_);
    add_named_picture(*preview_panel_, output, {96, 76}, 18);
    preview_panel_->set_tooltip_text(item_name(output));
    oven_picture_->hide();
    preview_panel_->show();
    recipe_preview_output_id_ = output;
    // The entrance: from transparent and a little small, with a slight overshoot.
    if (preview_tween_) preview_tween_->kill();
    // No tween is started outside the tree. Returning here, before the panel is made transparent,
    // keeps the preview from being left invisible.
    if (!is_inside_tree()) return;
    engine::WeakRef<engine::PanelContainer> panel(preview_panel_);
    // The pivot is the middle of the combined minimum size, because the panel has just been
    // refilled and its laid-out size may still be that of the earlier content.
    preview_panel_->set_pivot_offset(preview_panel_->get_combined_minimum_size() * 0.5);
    preview_panel_->set_modulate(Color(1, 1, 1, 0));
    preview_panel_->set_scale({0.88, 0.88});
    preview_tween_ = create_tween();
    // Parallel, so the fade (0.18 s) and the growth (0.22 s) start together and not one after the
    // other. The steps hold a weak reference, since one may run after the panel is gone.
    preview_tween_->set_parallel(true);
    preview_tween_->tween_method(
        [panel](double a) {
            if (auto* p = panel.get()) p->set_modulate(Color(1, 1, 1, a));
        },
        0.0, 1.0, 0.18);
    preview_tween_
        ->tween_method(
            [panel](double s) {
                if (auto* p = panel.get()) p->set_scale({s, s});
            },
            0.88, 1.0, 0.22)
        .set_trans(engine::TransitionType::Back)
        .set_ease(engine::EaseType::Out);
}

void CookingOven::refresh_book_button() {
    book_button_->set_text(recipe_book_button_text());
}

std::string CookingOven::recipe_book_button_text() const {
    const std::string base = text("cooking.recipe_book.open", "Livre");
    // Only unlocked recipes that this visit loaded count, so N never passes M.
    const int64_t found =
        std::count_if(rules_.recipes.begin(), rules_.recipes.end(), [&](const CookingRecipe& r) {
            return rules_.is_unlocked(CookingOvenRules::normalized_recipe_id(r));
        });
    // With four recipes loaded and two unlocked the French text is "Livre 2/4"; with none unlocked
    // it is just "Livre".
    if (found <= 0) return base;
    return base + " " + std::to_string(found) + "/" + std::to_string(rules_.recipes.size());
}

// Rebuilds the rows from the unlocked recipes; locked ones are skipped and leave no gap. Page and
// picture sizes come from the book panel's minimum width, so layout_for_viewport must have set
// that first.
void CookingOven::populate_recipe_book() {
    retire_children(*book_rows_);
    // A phone's book is narrower: smaller pages and pictures, so that three still fit a row.
    const bool narrow = book_panel_->get_custom_minimum_size().x < 560.0;
    const Vector2 left_page = narrow ? Vector2(104, 98) : Vector2(170, 98);
    const Vector2 dish = narrow ? Vector2(72, 70) : Vector2(88, 84);
    const Vector2 ingredient = narrow ? Vector2(52, 52) : Vector2(74, 72);
    book_title_->add_theme_font_size_override("font_size", narrow ? 22 : 28);
    int rows = 0;
    for (const CookingRecipe& recipe : rules_.recipes) {
        if (!rules_.is_unlocked(CookingOvenRules::normalized_recipe_id(recipe))) continue;
        ++rows;
        auto* row = book_rows_->add_new_child<engine::HBoxContainer>("RecipeRow");
        row->set_custom_minimum_size({0, 122});
        row->add_theme_constant_override("separation", 0);
        auto* left = row->add_new_child<engine::PanelContainer>("LeftPage");
        left->set_custom_minimum_size(left_page);
        left->add_theme_stylebox_override("panel", ui::flat_box(PAGE_FACE, PAGE_FACE, 0, 8, 6));
        auto* left_centre = left->add_new_child<engine::CenterContainer>("Centre");
        add_item_picture(*left_centre, SaveGame::gameplay_item_id(recipe.output), dish, 14);
        auto* fold = row->add_new_child<engine::ColorRect>("Fold", FOLD);
        fold->set_custom_minimum_size({2, 0});
        fold->set_mouse_filter(engine::MouseFilter::Ignore);
        auto* right = row->add_new_child<engine::PanelContainer>("RightPage");
        right->set_h_size_flags(engine::SizeExpandFill);
        right->add_theme_stylebox_override("panel", ui::flat_box(PAGE_FACE, PAGE_FACE, 0, 8, 6));
        auto* right_centre = right->add_new_child<engine::CenterContainer>("Centre");
        auto* line = right_centre->add_new_child<engine::HBoxContainer>("Ingredients");
        line->add_theme_constant_override("separation", narrow ? 2 : 6);
        for (size_t i = 0; i < recipe.ingredients.size(); ++i) {
            // The sign goes before each picture but the first, so three ingredients get two signs
            // and a single one gets none.
            if (i > 0) {
                auto* plus = make_label(*line, "Plus", narrow ? 24 : 32);
                plus->set_text("+");
                plus->set_vertical_alignment(engine::VAlign::Center);
            }
            add_item_picture(*line, recipe.ingredients[i], ingredient, 14);
        }
    }
    // Rows are counted as they are made, so a full recipe list with nothing unlocked also shows
    // the empty text.
    if (rows == 0) {
        auto* empty = make_label(*book_rows_, "EmptyBook", 22);
        empty->set_text(text("cooking.recipe_book.empty", "Aucune recette trouvée."));
        empty->set_clip_text(false);
        empty->set_autowrap_mode(engine::TextWrap::Word);
        empty->set_horizontal_alignment(engine::HAlign::Center);
        empty->set_vertical_alignment(engine::VAlign::Center);
        empty->set_custom_minimum_size({0, 170});
    }
}

// Retired rows can still be children until the end of the frame; the visibility and name tests
// leave them out, and the name test also excludes the EmptyBook label. Only the start of the name
// is compared, so a row whose name carries a suffix still counts.
int CookingOven::recipe_book_row_count() const {
    int n = 0;
    for (engine::Node* child : book_rows_->get_children()) {
        auto* row = dynamic_cast<engine::Control*>(child);
        if (row && row->is_visible() && child->get_name().starts_with("RecipeRow")) ++n;
    }
    return n;
}

bool CookingOven::recipe_book_open() const {
    return book_overlay_->is_visible();
}

// The id is made canonical before the lookup. Null means that there is no card to use: the item is
// not in the grid, or its card has been freed.
CookingDragCard* CookingOven::ingredient_card(const std::string& item_id) const {
    auto it = ingredient_card_nodes_.find(SaveGame::gameplay_item_id(item_id));
    return it == ingredient_card_nodes_.end() ? nullptr : it->second.get();
}

std::vector<CookingDragCard*> CookingOven::ingredient_cards() const {
    std::vector<CookingDragCard*> out;
    for (const auto& ref : ingredient_card_order_)
        if (CookingDragCard* c = ref.get()) out.push_back(c);
    return out;
}

CookingDropSlot* CookingOven::slot(int index) const {
    return index >= 0 && index < CookingData::SLOT_COUNT ? slots_[size_t(index)] : nullptr;
}

// Null for an index outside 0 to 2, and also for an empty slot, whose reference refresh_slots has
// cleared.
CookingDragCard* CookingOven::slot_card(int index) const {
    return index >= 0 && index < CookingData::SLOT_COUNT ? slot_cards_[size_t(index)].get()
                                                         : nullptr;
}

// --- Play ---------------------------------------------------------------------------------

void CookingOven::on_ingredient_card_tapped(const std::string& item_id, int) {
    if (recipe_animation_active_) return;
    const std::string id = SaveGame::gameplay_item_id(item_id);
    if (id.empty()) return;
    // A tap only selects; the item moves when a slot is pressed. Tapping another card replaces the
    // selection, and tapping the same one again keeps it.
    selected_item_id_ = id;
    set_message(
        fill_placeholder(text("cooking.item_selected", "{item} choisi."), "item", item_name(id)));
    refresh_inventory_ui();
}

void CookingOven::on_slot_card_tapped(const std::string&, int source_slot_index) {
    if (recipe_animation_active_) return;
    if (source_slot_index < 0 || source_slot_index >= CookingData::SLOT_COUNT) return;
    // Emptying a slot keeps the pending selection.
    rules_.placed_items[size_t(source_slot_index)].clear();
    refresh_inventory_ui();
    refresh_slots();
}

// With a selection waiting, a press places it over whatever the slot held; without one, it empties
// the slot. The -1 tells place_item that the unit comes from the bag, so no other slot is to be
// emptied.
void CookingOven::on_slot_pressed(int slot_index) {
    if (recipe_animation_active_) return;
    if (slot_index < 0 || slot_index >= CookingData::SLOT_COUNT) return;
    if (!selected_item_id_.empty()) {
        place_item(slot_index, selected_item_id_, -1);
        return;
    }
    rules_.placed_items[size_t(slot_index)].clear();
    refresh_slots();
}

void CookingOven::on_ingredient_dropped(int slot_index, const std::string& item_id,
                                        int source_slot_index) {
    if (recipe_animation_active_) return;
    place_item(slot_index, item_id, source_slot_index);
}

// Serves both presses and drops. It tests a changed copy of the slots against the bag before it
// touches the real ones, so a refusal leaves slots and selection as they were.
void CookingOven::place_item(int slot_index, const std::string& item_id, int source_slot_index) {
    if (slot_index < 0 || slot_index >= CookingData::SLOT_COUNT) return;
    // Copied before anything is cleared: on_slot_pressed passes selected_item_id_ itself by
    // reference, so item_id turns empty once the selection is cleared below. The rest of the
    // method must use id.
    const std::string id = SaveGame::gameplay_item_id(engine::trim(item_id));
    if (id.empty()) return;
    CookingOvenRules::BagReading bag(rules_);
    auto proposal = rules_.placed_items;
    // The source is emptied before the target is filled. Moving flour from slot 0 to slot 2 then
    // needs one flour and not two, and a drop onto the slot it came from keeps the item; the other
    // order would lose it. What the target held is replaced, not sent back to the source.
    if (source_slot_index >= 0 && source_slot_index < CookingData::SLOT_COUNT)
        proposal[size_t(source_slot_index)].clear();
    proposal[size_t(slot_index)] = id;
    if (!rules_.inventory_can_cover(proposal)) {
        set_message(text("cooking.not_enough_in_bag", "Il n’y en a plus assez dans le sac."));
        return;
    }
    rules_.placed_items = proposal;
    selected_item_id_.clear();
    set_message(
        fill_placeholder(text("cooking.item_placed", "{item} placé."), "item", item_name(id)));
    refresh_inventory_ui();
    refresh_slots();

    const CookingRecipe recipe = rules_.matching_recipe(rules_.filled_items());
    if (recipe.empty()) return;
    const std::string output = SaveGame::gameplay_item_id(recipe.output);
    set_message(fill_placeholder(text("cooking.recipe_found", "Recette trouvée : {item}."), "item",
                                 item_name(output)));
    // The unlocking comes before the button and the book are refreshed, since both ask rules_
    // which recipes are unlocked. The book opens by itself only when the recipe is reported as
    // new.
    const bool is_new = rules_.unlock_recipe(recipe);
    refresh_book_button();
    populate_recipe_book();
    refresh_inventory_ui();
    if (is_new) show_recipe_book();
}

void CookingOven::on_fire_pressed() {
    if (recipe_animation_active_) return;
    // The rules decide the outcome and this method shows it. An Ignored press leaves the message
    // line as it is, another refusal shows its message, and Cooked goes on to the animation.
    const CookingFireResult result = rules_.on_fire_pressed(false);
    if (result.status != CookingFireStatus::Cooked) {
        if (result.status != CookingFireStatus::Ignored) set_message(result.message);
        return;
    }
    const std::string output = SaveGame::gameplay_item_id(result.recipe.output);
    refresh_book_button();
    populate_recipe_book();
    // The lock is set before the sequence starts, so that no tap can change the slots while the
    // dish is in flight. finish_cooking_animation lifts it again, so the sequence must end there.
    recipe_animation_active_ = true;
    fire_button_->set_disabled(true);
    play_cooking_animation(this, output, result.message + " +" + item_name(output),
                           animation_runs_.start());
}

void CookingOven::finish_cooking_animation(const std::string& final_message) {
    set_message(final_message);
    recipe_animation_active_ = false;
    fire_button_->set_disabled(false);
}

// A coroutine that suspends at each co_await and goes on later. The two strings are taken by value
// because the caller's own are gone by then, and references would dangle. Each wait is given self
// and the run token. The order is pop, pause, empty the oven, slide, then unlock through
// finish_cooking_animation.
engine::Sequence CookingOven::play_cooking_animation(CookingOven* self, std::string output_id,
                                                     std::string final_message,
                                                     engine::RunToken run) {
    // The dish pops up over the preview (or the slots, or the middle of the screen).
    engine::Viewport* vp = self->get_viewport();
    const Vector2 screen = vp ? vp->get_size() : self->get_size();
    // Each start is a centre less half the dish: a preview centred at (500, 300) puts the corner
    // at (395, 195). These global positions are then used inside effect_layer_, which relies on
    // that layer starting at the screen's corner.
    Rect2 from(screen * 0.5 - FLOATING_SIZE * 0.5, FLOATING_SIZE);
    if (self->preview_panel_->is_visible_in_tree())
        from.position = self->preview_panel_->get_global_rect().center() - FLOATING_SIZE * 0.5;
    else if (self->slot_row_->is_visible_in_tree())
        from.position = self->slot_row_->get_global_rect().center() - FLOATING_SIZE * 0.5;

    auto* dish = self->effect_layer_->add_new_child<engine::PanelContainer>("FloatingDish");
    dish->add_theme_stylebox_override("panel",
                                      ui::flat_box(Color(1.0, 0.93, 0.7, 1.0), PANEL_BORDER, 3.0));
    dish->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* centre = dish->add_new_child<engine::CenterContainer>("Centre");
    centre->set_mouse_filter(engine::MouseFilter::Ignore);
    self->add_named_picture(*centre, output_id, {132, 108}, 24);
    dish->set_custom_minimum_size(FLOATING_SIZE);
    dish->set_position(from.position);
    dish->set_size(FLOATING_SIZE);
    dish->set_pivot_offset(FLOATING_SIZE * 0.5);
    dish->set_modulate(Color(1, 1, 1, 0));
    dish->set_scale({0.55, 0.55});
    self->effect_layer_->move_child(dish, -1);
    self->floating_dish_ = dish;
    // The tween steps and the code after each wait run later, when the dish may have been freed,
    // so they go through this reference and not through the plain pointer.
    engine::WeakRef<engine::Control> weak_dish(dish);
    self->set_message(
        fill_placeholder(self->text("cooking.recipe_found", "Recette trouvée : {item}."), "item",
                         self->item_name(output_id)));

    auto pop = self->create_tween();
    pop->set_parallel(true);
    pop->tween_method(
        [weak_dish](double a) {
            if (auto* d = weak_dish.get()) d->set_modulate(Color(1, 1, 1, a));
        },
        0.0, 1.0, 0.16);
    pop->tween_method(
           [weak_dish](double s) {
               if (auto* d = weak_dish.get()) d->set_scale({s, s});
           },
           0.55, 1.0, 0.26)
        .set_trans(engine::TransitionType::Back)
        .set_ease(engine::EaseType::Out);
    // The pop lasts as long as its slower half, 0.26 s. With the pause of 0.22 s, the dish stands
    // for about half a second before the oven empties.
    co_await engine::wait_tween(self, pop, run);
    co_await engine::wait_seconds(self, 0.22, run);

    // The oven empties; the panel is rebuilt with the dish's new count.
    self->rules_.placed_items.fill("");
    self->selected_item_id_.clear();
    self->refresh_inventory_ui();
    self->refresh_slots();
    // The cards were created a moment ago and have no final place yet. The two frames give the
    // containers time to lay them out, so that the rectangle read below can be relied on.
    co_await engine::next_frame(self, run);
    co_await engine::next_frame(self, run);

    // Then it slides into its card (or the grid's corner, or the middle of the screen).
    Rect2 target(screen * 0.5, {96, 96});
    engine::WeakRef<CookingDragCard> card;
    if (CookingDragCard* c = self->ingredient_card(output_id); c && c->is_visible_in_tree()) {
        card = c;
        target = c->get_global_rect();
        // Made transparent and not hidden, because a hidden card would drop out of the grid's
        // layout and shift the others. It fades in as the dish arrives.
        c->set_modulate(Color(1, 1, 1, 0));
    } else if (self->ingredient_grid_->is_visible_in_tree()) {
        target =
            Rect2(self->ingredient_grid_->get_global_rect().position + Vector2(48, 48), {96, 96});
    }
    // The dish ends at 0.68 of the target, held between 72 and 104 on each side. A square of 96
    // gives 65.28, raised to 72; the end scale is then 72 / 210, about 0.34, and the corner ends
    // 36 left of and above the target's centre.
    const Vector2 end_size(engine::clamp_safe(target.size.x * 0.68, 72.0, 104.0),
                           engine::clamp_safe(target.size.y * 0.68, 72.0, 104.0));
    const Vector2 end_position = target.center() - end_size * 0.5;
    if (auto* d = weak_dish.get()) {
        // Scale from the top-left corner now, so the corner follows the path.
        d->set_pivot_offset({});
        // The pop ended at scale 1, so moving the pivot causes no jump, and the position read here
        // is the corner as seen on screen.
        const Vector2 start_position = d->get_position();
        const Vector2 end_scale(end_size.x / FLOATING_SIZE.x, end_size.y / FLOATING_SIZE.y);
        auto slide = self->create_tween();
        slide->set_parallel(true);
        slide
            ->tween_method(
                [weak_dish](Vector2 p) {
                    if (auto* dd = weak_dish.get()) dd->set_position(p);
                },
                start_position, end_position, 0.58)
            .set_trans(engine::TransitionType::Cubic)
            .set_ease(engine::EaseType::InOut);
        slide
            ->tween_method(
                [weak_dish](Vector2 s) {
                    if (auto* dd = weak_dish.get()) dd->set_scale(s);
                },
                Vector2(1, 1), end_scale, 0.58)
            .set_trans(engine::TransitionType::Cubic)
            .set_ease(engine::EaseType::InOut);
        // The fade runs from 0.44 s to 0.60 s, so it ends just after the move does at 0.58 s. It
        // stops at 0.05 and the dish is retired right after.
        slide
            ->tween_method(
                [weak_dish](double a) {
                    if (auto* dd = weak_dish.get()) dd->set_modulate(Color(1, 1, 1, a));
                },
                1.0, 0.05, 0.16)
            .set_delay(0.44);
        // The card fades in from 0.38 s to 0.58 s, overlapping the dish's fade, so one seems to
        // turn into the other. Its reference is weak because a change of language during the slide
        // replaces the cards.
        if (card.valid()) {
            slide
                ->tween_method(
                    [card](double a) {
                        if (auto* c = card.get()) c->set_modulate(Color(1, 1, 1, a));
                    },
                    0.0, 1.0, 0.2)
                .set_delay(0.38);
        }
        co_await engine::wait_tween(self, slide, run);
    }
    // Full opacity is set outright, which also covers a dish that was gone before the slide: no
    // tween ran then, yet the card had been made transparent.
    if (auto* c = card.get()) c->set_modulate(Color::white());
    if (auto* d = weak_dish.get()) retire(d);
    self->finish_cooking_animation(final_message);
}

// --- Book and leaving ---------------------------------------------------------------------

void CookingOven::show_recipe_book() {
    // The unlocked recipes are read again first, as both the rows and the button's count are drawn
    // from them.
    rules_.reload_unlocked_recipes();
    populate_recipe_book();
    refresh_book_button();
    book_overlay_->show();
    // The last child draws on top, so the veil also covers a dish that is still in flight.
    move_child(book_overlay_, -1);
}

void CookingOven::hide_recipe_book() {
    book_overlay_->hide();
}

void CookingOven::return_to_world() {
    // A running animation stops with the screen when it leaves the tree; the dish is saved.
    engine::SceneTree* tree = get_tree();
    if (!tree) return;
    // With the navigation service the way back is left to it, with the world map as its argument;
    // without it the scene changes straight to the map.
    if (auto* nav = tree->service<NavigationContext>(NavigationContext::SERVICE_NAME)) {
        nav->return_to_origin(scene_paths::WORLD_MAP);
        return;
    }
    tree->change_scene_to_file(scene_paths::WORLD_MAP);
}

void CookingOven::_unhandled_input(const engine::InputEvent& event) {
    if (!event.is_action_pressed("ui_cancel")) return;
    // Marked as handled before acting, because return_to_world may take this screen out of its
    // tree. With the book open, the first press closes it and a second one leaves the oven.
    if (engine::Viewport* vp = get_viewport()) vp->set_input_as_handled();
    if (recipe_book_open()) {
        hide_recipe_book();
        return;
    }
    return_to_world();
}

}  // namespace pelko::cooking
