/*
 * Builds and animates the counting game's controls, which report presses as signals and change
 * their look when told to. CountingAnimal asks to be counted through count_requested and is
 * numbered only when mark_counted is called in return. NumberButton recreates its fingers and
 * digit on each change of number or size, and emits its number when pressed. CountingResultPopup
 * styles the labels of its scene on entering the tree, stays hidden, and is filled and shown by
 * show_success. The animations hold weak references, so a control may be freed while one is
 * running.
 */
#include "game/ui/counting_widgets.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "engine/scene/tween.h"
#include "game/core/loc_text.h"
#include "game/ui/finger_count_display.h"
#include "game/ui/ui_style.h"

namespace pelko {

namespace {

constexpr engine::Color CREAM{1.0, 0.95, 0.84, 1.0};
constexpr engine::Color BROWN{0.55, 0.38, 0.22, 1.0};

void free_children(engine::Node& node) {
    // remove_child gives back the ownership of the child, and reset destroys it at once. The
    // caller can therefore add new children under the same names right away.
    for (engine::Node* child : node.get_children()) node.remove_child(child).reset();
}

}  // namespace

// --- CountingAnimal ----------------------------------------------------------------------------

CountingAnimal::CountingAnimal() : CountingAnimal("CountingAnimal") {}

CountingAnimal::CountingAnimal(std::string name) : engine::Control(std::move(name)) {
    // The tile takes the mouse itself; its picture and placeholder are set to ignore it in
    // _enter_tree, so presses on them land here.
    set_mouse_filter(engine::MouseFilter::Stop);
}

engine::TextureRect* CountingAnimal::picture() const {
    return get_node_as<engine::TextureRect>("Picture");
}

engine::ColorRect* CountingAnimal::placeholder() const {
    return get_node_as<engine::ColorRect>("Placeholder");
}

void CountingAnimal::setup(std::string_view animal_id, std::string_view animal_name,
                           std::string_view image_path,
                           std::shared_ptr<const engine::Texture> texture) {
    animal_id_ = engine::trim(animal_id);
    animal_name_ = engine::trim(animal_name);
    image_path_ = engine::trim(image_path);
    texture_ = std::move(texture);
    set_tooltip_text({});
    // The children may not exist before the tile enters the tree. The values are kept until then,
    // and _enter_tree applies them through the same apply_look.
    if (is_inside_tree()) apply_look();
}

void CountingAnimal::_enter_tree() {
    // The scene file brings both children; a tile made in code builds them here.
    if (!picture()) {
        auto* p = add_new_child<engine::TextureRect>("Picture");
        p->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    }
    if (!placeholder()) {
        auto* box = add_new_child<engine::ColorRect>("Placeholder", engine::Color(0.98, 0.85, 0.6));
        box->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    }
    if (auto* p = picture()) {
        p->set_expand_mode(engine::ExpandMode::IgnoreSize);
        p->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        p->set_mouse_filter(engine::MouseFilter::Ignore);
    }
    if (auto* box = placeholder()) box->set_mouse_filter(engine::MouseFilter::Ignore);
    // The order matters: the size can reach the children only once they exist, and the pivots are
    // taken from the resulting sizes. A size set before entering the tree was stored in
    // display_size_ and takes effect on them here.
    set_display_size(display_size_);
    apply_look();
    // The check prevents a second connection when the tile enters the tree again. Any later
    // resize, such as one made by a container, moves the pivots to the new centres.
    if (!resized.is_connected_to(this)) resized.connect(this, [this] { centre_pivots(); });
    centre_pivots();
}

void CountingAnimal::apply_look() {
    if (auto* p = picture()) {
        p->set_texture(texture_);
        // Picture and placeholder are shown by opposite tests, so with both present exactly one of
        // them is visible.
        p->set_visible(texture_ != nullptr);
    }
    if (auto* box = placeholder()) box->set_visible(texture_ == nullptr);
    for (engine::Control* c :
         {static_cast<engine::Control*>(picture()), static_cast<engine::Control*>(placeholder())}) {
        if (!c) continue;
        // Scale and rotation go on the children and not on the tile, so the tile's own rectangle,
        // and the badge added to it, stay upright and unscaled.
        c->set_scale({visual_scale_, visual_scale_});
        c->set_rotation(engine::deg_to_rad(visual_rotation_degrees_));
    }
}

void CountingAnimal::centre_pivots() {
    for (engine::Control* c :
         {static_cast<engine::Control*>(picture()), static_cast<engine::Control*>(placeholder())})
        if (c) c->set_pivot_offset(c->get_size() * 0.5);
}

void CountingAnimal::set_display_size(engine::Vector2 size) {
    display_size_ = size;
    set_custom_minimum_size(size);
    // The size is set as well as the minimum because a minimum alone would not make a larger tile
    // shrink.
    set_size(size);
    for (engine::Control* c :
         {static_cast<engine::Control*>(picture()), static_cast<engine::Control*>(placeholder())}) {
        if (!c) continue;
        c->set_custom_minimum_size(size);
        c->set_size(size);
    }
    centre_pivots();
}

void CountingAnimal::set_visual_variation(double scale, double rotation_degrees) {
    visual_scale_ = scale;
    visual_rotation_degrees_ = rotation_degrees;
    apply_look();
}

void CountingAnimal::mark_counted(int order) {
    // Zero means "not counted yet", so orders must start from 1. The test also makes repeated
    // calls harmless: no second badge is added, and the first number stays.
    if (counted_order_ != 0) return;
    counted_order_ = order;
    auto* badge = add_new_child<engine::Label>("CountBadge", std::to_string(order));
    badge->set_mouse_filter(engine::MouseFilter::Ignore);
    badge->set_horizontal_alignment(engine::HAlign::Center);
    badge->set_vertical_alignment(engine::VAlign::Center);
    badge->add_theme_font_size_override("font_size", 25);
    badge->add_theme_color_override("font_color", ui::INK);
    badge->add_theme_stylebox_override(
        "normal", ui::flat_box(engine::Color(1.0, 0.86, 0.33), BROWN, 2.0, 20.0, 0.0));
    badge->set_custom_minimum_size({40.0, 40.0});
    badge->set_size({40.0, 40.0});
    // The badge sits in the top right corner by the tile's width at this moment: on a tile 220
    // wide it starts at 180. It is placed once and doesn't follow a later resize.
    badge->set_position({get_size().x - 40.0, 0.0});
    // Half of 40 on each side, so the badge pops out from its own centre as it grows from 0.6 to
    // full size.
    badge->set_pivot_offset({20.0, 20.0});
    badge->set_scale({0.6, 0.6});
    count_badge_ = badge;
    auto tween = badge->create_tween();
    engine::WeakRef<engine::Label> weak = badge;
    tween
        ->tween_method(
            [weak](double s) {
                // The badge is reached through a weak reference, as the tile and its badge can be
                // freed before the 0.2 seconds are over.
                if (auto* b = weak.get()) b->set_scale({s, s});
            },
            0.6, 1.0, 0.2)
        .set_trans(engine::TransitionType::Back)
        .set_ease(engine::EaseType::Out);
}

void CountingAnimal::_gui_input(const engine::InputEvent& event) {
    bool press = false;
    if (event.kind() == engine::InputEvent::Kind::MouseButton) {
        const auto& mb = static_cast<const engine::InputEventMouseButton&>(event);
        press = mb.pressed && mb.button == engine::MouseButton::Left;
    } else if (event.kind() == engine::InputEvent::Kind::ScreenTouch) {
        press = event.is_pressed();
    }
    // A press that can't count leaves before accept_event, so the tile doesn't claim it. Once
    // mark_counted has run, counted_order_ blocks every further request.
    if (!press || !counting_enabled || counted_order_ != 0) return;
    accept_event();
    // The tile doesn't number itself, since only the receiver knows which number comes next. It
    // sends its own pointer so that the receiver can call mark_counted on it.
    count_requested.emit(this);
}

// --- NumberButton ------------------------------------------------------------------------------

NumberButton::NumberButton() : NumberButton("NumberButton") {}

NumberButton::NumberButton(std::string name) : engine::Button(std::move(name)) {}

void NumberButton::setup(int number) {
    number_ = number;
    rebuild();
}

void NumberButton::set_button_width(double width) {
    // A low button lays its fingers beside the digit, so it may be wider.
    width_ = std::min(height_ < FULL_HEIGHT ? 1.6 * FULL_WIDTH : FULL_WIDTH, std::max(64.0, width));
    set_custom_minimum_size({width_, height_});
    rebuild();
}

void NumberButton::set_button_height(double height) {
    // The height is kept between 64 and 136. Anything under 136 switches rebuild to the side by
    // side layout, so the content has to be rebuilt here and not merely resized.
    height_ = std::min(FULL_HEIGHT, std::max(64.0, height));
    set_custom_minimum_size({width_, height_});
    rebuild();
}

void NumberButton::_enter_tree() {
    set_focus_mode_none();
    set_custom_minimum_size({width_, height_});
    set_clip_contents(false);
    auto normal = ui::flat_box(CREAM, BROWN, 2.0, 8.0, 0.0);
    normal->content_margin_left = normal->content_margin_right = 14.0;
    normal->content_margin_top = normal->content_margin_bottom = 10.0;
    // Each state gets its own copy of the normal box, so changing its colours leaves the others
    // alone while the margins stay equal.
    auto hover = std::make_shared<engine::StyleBoxFlat>(*normal);
    hover->bg_color = CREAM.lightened(0.4);
    auto pressed_box = std::make_shared<engine::StyleBoxFlat>(*normal);
    pressed_box->bg_color = CREAM.darkened(0.1);
    pressed_box->set_border_width_all(3.0);
    auto disabled = std::make_shared<engine::StyleBoxFlat>(*normal);
    disabled->bg_color = engine::Color(0.84, 0.83, 0.8);
    disabled->border_color = engine::Color(0.62, 0.6, 0.58);
    add_theme_stylebox_override("normal", normal);
    add_theme_stylebox_override("hover", hover);
    add_theme_stylebox_override("pressed", pressed_box);
    add_theme_stylebox_override("disabled", disabled);
    rebuild();
}

void NumberButton::rebuild() {
    // The old content goes first, because the new container is again named "Content" and would
    // otherwise stand beside it.
    free_children(*this);
    // The number is drawn by the label below; a text on the button itself would show through
    // behind it.
    set_text({});
    set_tooltip_text({});
    const bool low = height_ < FULL_HEIGHT;
    engine::BoxContainer* box = nullptr;
    if (low)
        box = add_new_child<engine::HBoxContainer>("Content");
    else
        box = add_new_child<engine::VBoxContainer>("Content");
    box->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect, 8.0);
    box->set_alignment(engine::BoxAlignment::Center);
    box->add_theme_constant_override("separation", 3);
    // The content covers the button, so it must ignore the mouse for presses to reach the button
    // underneath.
    box->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* fingers = box->add_new_child<FingerCountDisplay>("FingerCountDisplay");
    fingers->set_h_size_flags(engine::SizeExpandFill);
    // share scales the fingers from their usual size. At full height a width of 99 gives 99 / 132
    // = 0.75, so the row is 54 high and the size passed on is 40.5 by 43.5. On a low button the
    // height limits it too, after the 8 pixel inset at top and bottom: at a height of 88, (88 -
    // 16) / 72 = 1, even if the button is wider than 132.
    const double share =
        low ? std::min(width_ / FULL_WIDTH, (height_ - 16.0) / 72.0) : width_ / FULL_WIDTH;
    fingers->set_custom_minimum_size({0.0, 72.0 * share});
    fingers->setup(number_, engine::Vector2(54.0, 58.0) * share);
    auto* label = box->add_new_child<engine::Label>("NumberLabel", std::to_string(number_));
    label->set_horizontal_alignment(engine::HAlign::Center);
    label->set_h_size_flags(engine::SizeExpandFill);
    label->set_custom_minimum_size({0.0, 44.0});
    label->add_theme_font_size_override("font_size", 42);
    label->add_theme_color_override("font_color",
                                    is_disabled() ? engine::Color(0.5, 0.48, 0.46) : ui::INK);
    label->set_mouse_filter(engine::MouseFilter::Ignore);
}

void NumberButton::_pressed() {
    if (is_disabled()) return;
    // The pulse grows from the top-left corner: the grid keeps the button's place.
    set_pivot_offset({});
    auto tween = create_tween();
    engine::WeakRef<NumberButton> weak = this;
    auto set = [weak](double s) {
        if (auto* b = weak.get()) b->set_scale({s, s});
    };
    // The two steps run one after the other, 0.06 seconds up and 0.1 back, and end at exactly 1.0
    // so that the button is left at its normal size.
    tween->tween_method(set, 1.0, 1.06, 0.06)
        .set_trans(engine::TransitionType::Sine)
        .set_ease(engine::EaseType::Out);
    tween->tween_method(set, 1.06, 1.0, 0.1)
        .set_trans(engine::TransitionType::Sine)
        .set_ease(engine::EaseType::Out);
    // The number is sent straight away; listeners don't wait for the pulse to finish.
    number_pressed.emit(number_);
}

// --- CountingResultPopup -----------------------------------------------------------------------

CountingResultPopup::CountingResultPopup() : CountingResultPopup("ResultPopup") {}

CountingResultPopup::CountingResultPopup(std::string name) : engine::Control(std::move(name)) {}

void CountingResultPopup::_enter_tree() {
    hide();
    auto* count = get_node_as<engine::Label>("Panel/Margin/Content/CountLabel");
    // The direct children are searched first, so entering the tree again doesn't add a second
    // display. The name given here is also part of the path that show_success uses.
    if (count && !count->get_parent()->find_child("FingerCountDisplay", false)) {
        engine::Node* content = count->get_parent();
        auto* hands = content->add_new_child<FingerCountDisplay>("FingerCountDisplay");
        hands->set_custom_minimum_size({0.0, 96.0});
        hands->set_h_size_flags(engine::SizeExpandFill);
        // A new child is appended last. Moving it to the label's index puts the hands just above
        // the count: with the label at 1, the hands take 1 and the label moves to 2.
        content->move_child(hands, count->get_index());
    }
    if (auto* panel = get_node_as<engine::Control>("Panel")) {
        panel->add_theme_stylebox_override("panel", ui::flat_box(CREAM, BROWN, 3.0, 8.0));
        panel->set_custom_minimum_size({500.0, 226.0});
    }
    if (auto* title = get_node_as<engine::Label>("Panel/Margin/Content/TitleLabel")) {
        title->hide();
        title->add_theme_font_size_override("font_size", 48);
        title->add_theme_color_override("font_color", engine::Color(0.2, 0.55, 0.2));
    }
    if (count) {
        count->add_theme_font_size_override("font_size", 30);
        count->add_theme_color_override("font_color", ui::INK);
        count->set_horizontal_alignment(engine::HAlign::Center);
    }
}

void CountingResultPopup::show_success(int number) {
    if (auto* title = get_node_as<engine::Label>("Panel/Margin/Content/TitleLabel"))
        title->set_text({});
    if (auto* hands = get_node_as<FingerCountDisplay>("Panel/Margin/Content/FingerCountDisplay"))
        hands->setup(number, {76.0, 82.0});
    if (auto* count = get_node_as<engine::Label>("Panel/Margin/Content/CountLabel")) {
        // The number is filled in after the text is fetched, so each translation can place
        // {number} where its grammar needs it. With the text given here, 7 becomes "Il y en a 7
        // !", and the composition follows on the next line.
        const std::string head =
            fill_placeholder(loc_text(get_tree(), "counting.result", "Il y en a {number} !"),
                             "number", std::to_string(number));
        count->set_text(head + "\n" + FingerCountDisplay::composition_text(number, get_tree()));
    }
    show();
    auto* panel = get_node_as<engine::Control>("Panel");
    if (!panel) return;
    // The panel grows from its middle, so the pivot is taken again from its present size at each
    // showing.
    panel->set_pivot_offset(panel->get_size() * 0.5);
    engine::WeakRef<engine::Control> weak = panel;
    auto tween = panel->create_tween();
    // Growing and fading run together. In sequence, the fade would begin only after the 0.18
    // seconds of growth.
    tween->set_parallel(true);
    tween
        ->tween_method(
            [weak](double s) {
                if (auto* p = weak.get()) p->set_scale({s, s});
            },
            0.92, 1.0, 0.18)
        .set_trans(engine::TransitionType::Back)
        .set_ease(engine::EaseType::Out);
    tween->tween_method(
        [weak](double a) {
            if (auto* p = weak.get()) p->set_modulate(engine::Color(1, 1, 1, a));
        },
        0.0, 1.0, 0.14);
}

}  // namespace pelko
