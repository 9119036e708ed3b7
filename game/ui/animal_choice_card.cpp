/*
 * Keeps an animal's id, title, picture, flips and colours in the card's own fields and pushes them
 * to the scene's picture node and the button's theme boxes. Because the fields are the source,
 * setup, palette and flips may be given before the card is in the tree; entering the tree applies
 * them again. Feedback recolours the card and, inside the tree, animates it through a single
 * shared tween. Dragging builds a separate preview from the same fields.
 */
#include "game/ui/animal_choice_card.h"

#include "engine/core/strings.h"
#include "engine/scene/tween.h"
#include "game/data/key_display_form.h"
#include "game/ui/ui_style.h"

namespace pelko {

using engine::Color;
using engine::Vector2;

AnimalChoiceCard::AnimalChoiceCard() {
    set_name("AnimalChoiceCard");
}

engine::TextureRect* AnimalChoiceCard::picture() const {
    return get_node_as<engine::TextureRect>(PICTURE_PATH);
}

// Call this before set_image_flip, because it clears both flips. It leaves the current look alone:
// a card reused after a right answer stays in its "correct" colours until something repaints it.
void AnimalChoiceCard::setup(const engine::Dictionary& entry,
                             std::shared_ptr<const engine::Texture> texture) {
    animal_id = engine::trim(entry.get("id").as_string());
    // A record without a "title" gets one derived from its id; a title that is present but blank
    // is kept blank.
    animal_title = entry.has("title") ? engine::trim(entry.get("title").as_string())
                                      : key_display_form(animal_id);
    pending_texture = std::move(texture);
    flip_h_ = flip_v_ = false;
    set_disabled(!pending_texture);
    set_visible(pending_texture != nullptr);
    set_text("");
    set_tooltip_text("");
    apply_texture();
}

void AnimalChoiceCard::set_card_palette(Color normal, Color normal_border, Color correct,
                                        Color correct_border, Color retry, Color retry_border) {
    normal_style_color = normal;
    normal_border_color = normal_border;
    correct_style_color = correct;
    correct_border_color = correct_border;
    retry_style_color = retry;
    retry_border_color = retry_border;
    // Repaints at once in the normal look, so a call during feedback ends the coloured state.
    apply_look("normal", normal_style_color, normal_border_color, 2.0);
}

void AnimalChoiceCard::set_image_flip(bool horizontal, bool vertical) {
    flip_h_ = horizontal;
    flip_v_ = vertical;
    apply_texture();
}

void AnimalChoiceCard::set_drag_preview_options(Vector2 preview_size, double lift) {
    drag_preview_size = {std::max(preview_size.x, MIN_PREVIEW_SIDE),
                         std::max(preview_size.y, MIN_PREVIEW_SIDE)};
    drag_preview_lift = std::max(lift, 0.0);
}

// The one place that sets `look_`, keeping the name in step with the boxes on screen. Hover,
// pressed and disabled are derived from the one fill, so a look needs just a fill, a border and a
// width; pressed is one pixel thicker, 3 for a normal card of 2.
void AnimalChoiceCard::apply_look(const std::string& name, Color fill, Color border, double width) {
    look_ = name;
    auto box = [&](Color f, double w) {
        auto b = ui::flat_box(f, border, w, 8.0, 0.0);
        b->content_margin_left = b->content_margin_right = 10.0;
        b->content_margin_top = b->content_margin_bottom = 8.0;
        return b;
    };
    add_theme_stylebox_override("normal", box(fill, width));
    add_theme_stylebox_override("hover", box(fill.lightened(0.08), width));
    add_theme_stylebox_override("pressed", box(fill.darkened(0.06), width + 1.0));
    // A disabled card keeps its look, only softened, so the right answer stays green.
    add_theme_stylebox_override("disabled", box(fill.with_alpha(fill.a * 0.8), width));
}

void AnimalChoiceCard::apply_texture() {
    // The picture node may not be there yet. The values then wait in the fields until the next
    // call, at the latest the one in _enter_tree.
    if (auto* pic = picture()) {
        pic->set_texture(pending_texture);
        pic->set_flip_h(flip_h_);
        pic->set_flip_v(flip_v_);
        pic->set_visible(pending_texture != nullptr);
    }
    set_visible(pending_texture != nullptr);
}

void AnimalChoiceCard::_enter_tree() {
    engine::Button::_enter_tree();
    set_focus_mode_none();
    set_custom_minimum_size(SOURCE_SIZE);
    // Each entry into the tree starts from the normal look, so a card moved to another parent
    // loses its feedback colours.
    apply_look("normal", normal_style_color, normal_border_color, 2.0);
    apply_texture();
}

void AnimalChoiceCard::_pressed() {
    animal_selected.emit(animal_id);
}

void AnimalChoiceCard::play_correct_feedback() {
    apply_look("correct", correct_style_color, correct_border_color, 3.0);
    if (!is_inside_tree()) return;
    // An earlier feedback still running would otherwise keep writing the card's scale or position
    // beside the new one.
    if (feedback_) feedback_->kill();
    // Puts the pivot in the middle so the card swells evenly instead of growing away from its top
    // left corner.
    set_pivot_offset(get_size() * 0.5);
    feedback_ = create_tween();
    auto scale = [this](Vector2 s) { set_scale(s); };
    feedback_->tween_method(std::function<void(Vector2)>(scale), {1, 1}, {1.05, 1.05}, 0.08);
    feedback_->tween_method(std::function<void(Vector2)>(scale), {1.05, 1.05}, {1, 1}, 0.12);
}

void AnimalChoiceCard::play_try_again_feedback() {
    apply_look("retry", retry_style_color, retry_border_color, 3.0);
    if (!is_inside_tree()) {
        // Without a tween there is no closing callback to restore the colours, so it is done right
        // away.
        apply_look("normal", normal_style_color, normal_border_color, 2.0);
        return;
    }
    if (feedback_) feedback_->kill();
    const double x = get_position().x;
    feedback_ = create_tween();
    // Only x is driven; y is read afresh at each step, so a vertical move during the shake is
    // kept. From x = 100 the card goes to 94, 106 and back to 100 in 0.15 seconds, and then the
    // callback restores the normal look.
    auto move = [this](double v) { set_position({v, get_position().y}); };
    feedback_->tween_method(std::function<void(double)>(move), x, x - 6.0, 0.05);
    feedback_->tween_method(std::function<void(double)>(move), x - 6.0, x + 6.0, 0.05);
    feedback_->tween_method(std::function<void(double)>(move), x + 6.0, x, 0.05);
    feedback_->tween_callback(
        [this] { apply_look("normal", normal_style_color, normal_border_color, 2.0); });
}

engine::Variant AnimalChoiceCard::_get_drag_data(Vector2 at) {
    // An empty value means no drag starts here; in this mode the owner moves its own preview.
    if (manual_drag_mode) return {};
    if (is_disabled() || !pending_texture || animal_id.empty()) return {};
    auto holder = std::make_unique<engine::Control>("DragPreview");
    // Neither the holder nor its picture takes the mouse, so the preview cannot cover the drop
    // target beneath it.
    holder->set_mouse_filter(engine::MouseFilter::Ignore);
    holder->set_size(drag_preview_size);
    // Centres the preview sideways and raises it by its height plus the lift. The default 228 by
    // 170 with a lift of 36 is placed at (-114, -206), leaving its lower edge 36 pixels above the
    // origin, clear of the finger.
    holder->set_position({-drag_preview_size.x / 2.0, -drag_preview_size.y - drag_preview_lift});
    auto* pic = holder->add_new_child<engine::TextureRect>("Picture");
    pic->set_texture(pending_texture);
    pic->set_expand_mode(engine::ExpandMode::IgnoreSize);
    pic->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    // The preview repeats the card's flips so the dragged picture matches the one on the card.
    pic->set_flip_h(flip_h_);
    pic->set_flip_v(flip_v_);
    pic->set_modulate(Color(1, 1, 1, 0.92));
    pic->set_mouse_filter(engine::MouseFilter::Ignore);
    pic->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    (void)at;
    set_drag_preview(std::move(holder));
    engine::Dictionary data;
    data.set("type", "animal_choice");
    data.set("animal_id", animal_id);
    data.set("title", animal_title);
    return engine::Variant(data);
}

}  // namespace pelko
