/*
 * Turns an item id, a count and a source slot into a card that can be tapped, dragged and drawn. A
 * press ends in the tapped signal; a drag packs the same id and slot into a CookingDragPayload,
 * which a CookingDropSlot unpacks with from_variant. Texts and style boxes are prepared by
 * apply_texts and apply_style whenever the state changes, and _draw works from those stored
 * values. A card that sits inside a slot passes drops to that parent, since it is the card that
 * lies under the pointer there.
 */
#include "game/ui/cooking_drag_card.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "engine/gui/containers.h"
#include "engine/scene/scene_tree.h"
#include "engine/text/text_layout.h"
#include "game/core/loc_text.h"
#include "game/core/save_game.h"
#include "game/data/item_catalog.h"
#include "game/ui/cooking_drop_slot.h"
#include "game/ui/ui_style.h"

namespace pelko {

using engine::Color;
using engine::Vector2;

namespace {

const Color CARD_FACE{1.0, 0.96, 0.86, 1.0};
const Color CARD_BORDER{0.55, 0.38, 0.22, 1.0};
const Color SELECTED_FACE{1.0, 0.86, 0.46, 1.0};
const Color SELECTED_BORDER{0.3, 0.6, 0.24, 1.0};
const Color PREVIEW_FACE{1.0, 0.95, 0.7, 1.0};

std::shared_ptr<engine::StyleBoxFlat> card_box(const Color& face, const Color& border,
                                               double border_width) {
    // The four margins set below decide the room that _draw gets: a card of 128 by 118 keeps 128 -
    // 20 = 108 across and 118 - 16 = 102 down.
    auto box = ui::flat_box(face, border, border_width, 8.0, 0.0);
    box->content_margin_left = box->content_margin_right = 10.0;
    box->content_margin_top = box->content_margin_bottom = 8.0;
    return box;
}

}  // namespace

engine::Variant CookingDragPayload::to_variant() const {
    engine::Dictionary d;
    d.set("item_id", item_id);
    // The key names here must stay the same as those read in from_variant, or a dropped card is no
    // longer recognised or loses its source slot.
    d.set("source_slot_index", int64_t(source_slot_index));
    return engine::Variant(std::move(d));
}

std::optional<CookingDragPayload> CookingDragPayload::from_variant(const engine::Variant& data) {
    if (!data.is_dictionary()) return std::nullopt;
    const engine::Dictionary& d = data.dictionary();
    // The presence of the key decides, not its content: a blank id still gives a payload with an
    // empty item_id, which CookingDropSlot::_drop_data then ignores.
    if (!d.has("item_id")) return std::nullopt;
    CookingDragPayload p;
    p.item_id = SaveGame::gameplay_item_id(engine::trim(d.get("item_id").as_string()));
    p.source_slot_index =
        d.has("source_slot_index") ? int(d.get("source_slot_index").as_int(-1)) : -1;
    return p;
}

CookingDragCard::CookingDragCard() : engine::Button("CookingDragCard") {
    // get_minimum_size reports zero, so this custom minimum is what holds the card at 128 by 118
    // inside a container.
    set_custom_minimum_size(MIN_SIZE);
    set_clip_contents(true);
    set_focus_mode_none();
}

std::string CookingDragCard::count_suffix(int64_t count) {
    // The leading line break puts the count on a line of its own under the name, so a count of 3
    // is drawn as "x3" below it. Since _draw turns line breaks into spaces for its width test, the
    // count is measured there as a word too.
    if (count < 0) return "\nx∞";
    if (count > 0) return "\nx" + std::to_string(count);
    return {};
}

std::string CookingDragCard::display_name() const {
    return ItemCatalog::display_name(item_id_, localization_service(get_tree()));
}

void CookingDragCard::setup(std::string_view item_id, int64_t count, int source_slot_index) {
    // Trimming comes before the conversion so that stray spaces can't hide a known id. From here
    // on the stored id is canonical, and the tap, the drag and the icon lookup all use it as it
    // stands.
    item_id_ = SaveGame::gameplay_item_id(engine::trim(item_id));
    item_count_ = count;
    source_slot_index_ = source_slot_index;
    // An empty id clears the icon, so a card reused for no item doesn't keep the previous picture.
    // Such a card also sends no tap and starts no drag.
    set_icon(item_id_.empty() ? nullptr : ItemCatalog::icon_texture(item_id_));
    set_expand_icon(true);
    set_custom_minimum_size(MIN_SIZE);
    apply_texts();
    apply_style();
}

void CookingDragCard::set_selected_state(bool selected) {
    selected_ = selected;
    apply_style();
}

void CookingDragCard::apply_texts() {
    const std::string name = display_name();
    set_text(name + count_suffix(item_count_));
    // The tooltip has the name without the count, and it still tells the item when _draw leaves
    // the text out on a narrow card.
    set_tooltip_text(name);
}

void CookingDragCard::_enter_tree() {
    engine::Button::_enter_tree();
    set_focus_mode_none();
    set_mouse_filter(engine::MouseFilter::Stop);
    set_clip_contents(true);
    // A card can leave the tree and enter it again, for instance when it is moved to another
    // parent. The flag keeps the handler from being connected twice, which would send tapped twice
    // for one press.
    if (!tap_connected_) {
        tap_connected_ = true;
        pressed.connect(this, [this] {
            // The id and slot are read at the moment of the press, so a later setup needs no new
            // connection.
            if (!item_id_.empty()) tapped.emit(item_id_, source_slot_index_);
        });
    }
    // Set up before entering the tree, the name was the French one.
    apply_texts();
    apply_style();
}

void CookingDragCard::apply_style() {
    const Color face = selected_ ? SELECTED_FACE : CARD_FACE;
    const Color border = selected_ ? SELECTED_BORDER : CARD_BORDER;
    // The border is thicker on a selected card, and a pressed card gets one pixel more: 2 becomes
    // 3, and 4 becomes 5 when selected. The content margins come from card_box and don't depend on
    // this width, so the picture and text stay in place.
    const double width = selected_ ? 4.0 : 2.0;
    add_theme_stylebox_override("normal", card_box(face, border, width));
    add_theme_stylebox_override("hover", card_box(face.lightened(0.08), border, width));
    add_theme_stylebox_override("pressed", card_box(face.darkened(0.06), border, width + 1.0));
    add_theme_stylebox_override("disabled", card_box(face, border, width));
    for (const char* name :
         {"font_color", "font_hover_color", "font_pressed_color", "font_disabled_color"})
        add_theme_color_override(name, ui::INK);
    add_theme_font_size_override("font_size", FONT_SIZE);
    queue_redraw();
}

void CookingDragCard::_draw() {
    const Vector2 size = get_size();
    // Only the background follows the button's current state. The layout below always takes its
    // margins from the "normal" box, so hovering or pressing can't shift the content.
    if (auto style = get_theme_stylebox(draw_state())) draw_style_box(*style, {Vector2(), size});
    auto normal = get_theme_stylebox("normal");
    const engine::StyleMargins m = normal ? normal->content_margins() : engine::StyleMargins{};
    // The lower bound of zero keeps a card smaller than its margins from producing a negative
    // width or height.
    const engine::Rect2 inner(m.top_left(), (size - m.size()).max(Vector2()));

    // The name and count stand at the bottom, the picture fills what is left above them.
    double text_h = 0.0;
    engine::TextLayout lay;
    auto font = get_theme_font("font");
    if (font && !get_text().empty()) {
        engine::TextLayoutSettings s;
        s.font_size = get_theme_font_size("font_size");
        s.max_width = inner.size.x;
        s.wrap = engine::TextWrap::Word;
        s.align = engine::TextAlign::Center;
        s.max_lines = 3;
        lay = engine::TextLayout(font, s);
        lay.set_text(get_text());
        text_h = lay.get_size().y;
        // A card too narrow for a whole word shows its picture alone (the name stays the
        // tooltip): a word cut in two is harder to read than none.
        engine::TextLayoutSettings whole = s;
        // Each word is measured alone, unwrapped and without a width limit, to get its true width.
        // One word wider than the inner area is enough to set text_h to zero, which both skips the
        // text at the end and leaves its height to the picture.
        whole.wrap = engine::TextWrap::None;
        whole.max_width = 0.0;
        for (const std::string& word :
             engine::split(engine::replace_all(get_text(), "\n", " "), " ", false)) {
            engine::TextLayout w(font, whole);
            w.set_text(word);
            if (w.get_size().x > inner.size.x) {
                text_h = 0.0;
                break;
            }
        }
    }
    if (const auto& icon = get_icon()) {
        const Vector2 is = icon->size();
        // Four pixels are kept free between the picture and the text. With an inner height of 102
        // and a text 40 high, the picture gets 58.
        const double room_h = std::max(0.0, inner.size.y - text_h - 4.0);
        const double room_w = std::min(inner.size.x, ICON_MAX_WIDTH);
        // The smaller ratio keeps the proportions and fits both limits. A 128 by 128 icon in 46 by
        // 58 is scaled by 46 / 128 and shown 46 by 46; a small icon is enlarged in the same way.
        // The lower bounds of 1 avoid a division by zero for an icon without size.
        const double scale = std::min(room_w / std::max(1.0, is.x), room_h / std::max(1.0, is.y));
        const Vector2 shown = is * std::max(0.0, scale);
        // Half the spare room goes on each side, rounded down to whole pixels: a 46 wide picture
        // in 108 starts 31 from the inner left edge.
        const Vector2 at(inner.position.x + std::floor((inner.size.x - shown.x) / 2.0),
                         inner.position.y + std::floor((room_h - shown.y) / 2.0));
        draw_texture_rect(icon, {at, shown}, is_disabled() ? Color(1, 1, 1, 0.5) : Color::white());
    }
    if (text_h > 0.0) {
        engine::TextStyle style;
        style.color = get_theme_color("font_color");
        // Below the picture, or centred on a card without one.
        const double y = get_icon() ? inner.end().y - text_h
                                    : inner.position.y + std::floor((inner.size.y - text_h) / 2.0);
        lay.draw(canvas(), Vector2(inner.position.x, y), style);
    }
}

engine::Variant CookingDragCard::_get_drag_data(Vector2) {
    // An empty result tells the engine that there is nothing to drag, so a card without an item
    // stays where it is.
    if (item_id_.empty()) return {};
    set_drag_preview(make_drag_preview());
    return CookingDragPayload{item_id_, source_slot_index_}.to_variant();
}

bool CookingDragCard::_can_drop_data(Vector2 at, const engine::Variant& data) {
    auto* slot = dynamic_cast<CookingDropSlot*>(get_parent_control());
    // The point arrives relative to the card; adding the card's position makes it relative to the
    // slot. A card whose parent is not a slot refuses the drop.
    return slot && slot->_can_drop_data(at + get_position(), data);
}

void CookingDragCard::_drop_data(Vector2 at, const engine::Variant& data) {
    if (auto* slot = dynamic_cast<CookingDropSlot*>(get_parent_control()))
        slot->_drop_data(at + get_position(), data);
}

std::unique_ptr<engine::Control> CookingDragCard::make_drag_preview() const {
    auto panel = std::make_unique<engine::PanelContainer>("CookingDragPreview");
    panel->set_custom_minimum_size(PREVIEW_MIN_SIZE);
    panel->add_theme_stylebox_override("panel", ui::flat_box(PREVIEW_FACE, CARD_BORDER, 3.0, 8.0));
    // The preview travels under the pointer. It and its children ignore the mouse so that the drop
    // target below is found instead of the preview.
    panel->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* column = panel->add_new_child<engine::VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 4);
    column->set_alignment(engine::BoxAlignment::Center);
    column->set_mouse_filter(engine::MouseFilter::Ignore);
    if (const auto& icon = get_icon()) {
        auto* picture = column->add_new_child<engine::TextureRect>("Icon");
        picture->set_texture(std::const_pointer_cast<engine::Texture>(icon));
        picture->set_custom_minimum_size({72, 58});
        picture->set_expand_mode(engine::ExpandMode::IgnoreSize);
        picture->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        picture->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    // The label takes the card's full text, so the count travels with the name. Unlike _draw, the
    // preview doesn't drop the text when a word is too wide.
    auto* label = column->add_new_child<engine::Label>("Name", get_text());
    label->set_custom_minimum_size({96, 42});
    label->set_horizontal_alignment(engine::HAlign::Center);
    label->set_autowrap_mode(engine::TextWrap::Word);
    label->add_theme_font_size_override("font_size", FONT_SIZE);
    label->add_theme_color_override("font_color", ui::INK);
    label->set_mouse_filter(engine::MouseFilter::Ignore);
    return panel;
}

}  // namespace pelko
