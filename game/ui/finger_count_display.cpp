/*
 * Builds finger pictures out of child nodes. The display discards its children and makes new ones
 * on each rebuild, from the split that composition_parts gives; the written sum starts from the
 * same split, so text and picture agree. The counting hand works the other way: its constructor
 * makes one picture and one label, and later calls only change these two. Both widgets pick their
 * image through hand_texture_path and load it through the texture cache.
 */
#include "game/ui/finger_count_display.h"

#include <algorithm>

#include "game/core/loc_text.h"
#include "game/core/pelko_texture_cache.h"
#include "game/ui/ui_style.h"

namespace pelko {

namespace {

// The index is the number of raised fingers, so the order matters. The clamp in hand_texture_path
// relies on there being six entries.
constexpr const char* HAND_PATHS[] = {
    "assets/items/Hand0.svg", "assets/items/Hand1.png", "assets/items/Hand2.png",
    "assets/items/Hand3.png", "assets/items/Hand4.png", "assets/items/Hand5.png",
};

// remove_child hands the node back as an owning pointer, and the reset destroys it at once.
// Pointers to former children are dead after this call.
void free_children(engine::Node& node) {
    for (engine::Node* child : node.get_children()) {
        std::unique_ptr<engine::Node> owned = node.remove_child(child);
        owned.reset();
    }
}

}  // namespace

const char* FingerCountDisplay::hand_texture_path(int fingers) {
    return HAND_PATHS[std::clamp(fingers, 0, 5)];
}

FingerCountDisplay::FingerCountDisplay() : FingerCountDisplay("FingerCountDisplay") {}

FingerCountDisplay::FingerCountDisplay(std::string name) : engine::HBoxContainer(std::move(name)) {
    set_alignment(engine::BoxAlignment::Center);
    add_theme_constant_override("separation", 4);
    set_mouse_filter(engine::MouseFilter::Ignore);
}

void FingerCountDisplay::setup(int number, engine::Vector2 hand_size) {
    number_ = std::clamp(number, 1, 10);
    hand_size_ = hand_size;
    // Both fields must be set before this call, since rebuild takes no arguments and reads them.
    rebuild();
}

// A display that was never set up gets its hand here, showing the default number 1. Entering the
// tree again replaces the children, so code outside should not hold on to them.
void FingerCountDisplay::_enter_tree() {
    rebuild();
}

std::vector<int> FingerCountDisplay::composition_parts(int value) {
    value = std::clamp(value, 1, 10);
    if (value <= 5) return {value};
    // The part above five comes first: 8 gives {3, 5} and 10 gives {5, 5}. rebuild relies on this
    // order, because it mirrors the hand at index 0.
    return {value - 5, 5};
}

std::string FingerCountDisplay::composition_text(int value, const engine::SceneTree* tree) {
    const std::vector<int> parts = composition_parts(value);
    if (parts.size() == 1) {
        // The one-finger fallback is singular: "1 doigts" would be wrong French.
        const std::string text = parts[0] == 1
                                     ? loc_text(tree, "counting.finger.one", "{count} doigt")
                                     : loc_text(tree, "counting.finger.many", "{count} doigts");
        // Only a single hand needs words, so the tree is used for numbers up to 5 and plays no
        // part in the sum below.
        return fill_placeholder(text, "count", std::to_string(parts[0]));
    }
    // The total is added up from the parts, so it follows the clamp: a value of 14 reads "5 + 5 =
    // 10".
    return std::to_string(parts[0]) + " + " + std::to_string(parts[1]) + " = " +
           std::to_string(parts[0] + parts[1]);
}

void FingerCountDisplay::rebuild() {
    free_children(*this);
    const std::vector<int> parts = composition_parts(number_);
    for (size_t i = 0; i < parts.size(); ++i) {
        const int fingers = std::clamp(parts[i], 1, 5);
        TextureRef texture = PelkoTextureCache::texture(hand_texture_path(fingers), 160, 256);
        // Without a picture, a label with the digit takes the same name and minimum size, so the
        // row keeps its layout and still tells the count. One hand can fall back while the other
        // shows its picture.
        if (!texture) {
            auto* label =
                add_new_child<engine::Label>("Hand" + std::to_string(i), std::to_string(fingers));
            label->set_custom_minimum_size(hand_size_);
            label->set_horizontal_alignment(engine::HAlign::Center);
            label->set_vertical_alignment(engine::VAlign::Center);
            label->add_theme_font_size_override("font_size", 26);
            label->add_theme_color_override("font_color", ui::INK);
            label->set_mouse_filter(engine::MouseFilter::Ignore);
            continue;
        }
        auto* hand = add_new_child<engine::TextureRect>("Hand" + std::to_string(i));
        hand->set_texture(texture);
        hand->set_expand_mode(engine::ExpandMode::FitWidthProportional);
        hand->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
        hand->set_custom_minimum_size(hand_size_);
        // Only the first of two hands is mirrored; a hand standing alone keeps the picture as it
        // is.
        hand->set_flip_h(parts.size() == 2 && i == 0);
        hand->set_mouse_filter(engine::MouseFilter::Ignore);
    }
}

CountingHand::CountingHand() : CountingHand("CountingHand") {}

CountingHand::CountingHand(std::string name) : engine::VBoxContainer(std::move(name)) {
    set_alignment(engine::BoxAlignment::Center);
    add_theme_constant_override("separation", 6);
    set_mouse_filter(engine::MouseFilter::Ignore);
    picture_ = add_new_child<engine::TextureRect>("HandPicture");
    picture_->set_expand_mode(engine::ExpandMode::IgnoreSize);
    picture_->set_stretch_mode(engine::StretchMode::KeepAspectCentered);
    picture_->set_mouse_filter(engine::MouseFilter::Ignore);
    digit_ = add_new_child<engine::Label>("FingerDigit", "0");
    digit_->set_horizontal_alignment(engine::HAlign::Center);
    digit_->add_theme_font_size_override("font_size", 34);
    digit_->add_theme_color_override("font_color", DIGIT_COLOR);
    digit_->add_theme_color_override("font_shadow_color", DIGIT_SHADOW_COLOR);
    digit_->add_theme_constant_override("shadow_offset_x", 2);
    digit_->add_theme_constant_override("shadow_offset_y", 2);
    digit_->set_mouse_filter(engine::MouseFilter::Ignore);
    // Until the screen says what lies behind, the plate keeps the digit readable on anything.
    show_plate(true);
}

void CountingHand::set_backdrop_color(const engine::Color& behind) {
    // The comparison is strict, so a contrast of exactly 3.0 still counts as readable and takes
    // the plate away.
    show_plate(ui::contrast_ratio(DIGIT_COLOR, behind) < MIN_DIGIT_CONTRAST);
}

// The two branches must undo each other: whatever the plate changes on the label has to be
// restored in the other branch, or a hand that moves to a darker backdrop keeps traces of it.
void CountingHand::show_plate(bool on) {
    on_plate_ = on;
    if (on) {
        digit_->add_theme_stylebox_override(
            "normal", ui::flat_box(DIGIT_PLATE_COLOR, DIGIT_PLATE_COLOR, 0.0, 12.0, 6.0));
        // Shrinking to the centre keeps the plate around the digit instead of stretching it over
        // the width of the hand.
        digit_->set_h_size_flags(engine::SizeShrinkCenter);
        digit_->set_custom_minimum_size({56.0, 0.0});
    } else {
        digit_->remove_theme_stylebox_override("normal");
        digit_->set_h_size_flags(engine::SizeFill);
        digit_->set_custom_minimum_size({});
    }
}

void CountingHand::setup(bool is_left) {
    mirrored_ = is_left;
    picture_->set_flip_h(is_left);
    // Starting from zero also loads the first picture, so a count set before setup is lost; call
    // set_fingers afterwards.
    set_fingers(0);
}

void CountingHand::set_fingers(int value) {
    fingers_ = std::clamp(value, 0, 5);
    // A picture that does not load leaves the picture empty; the digit still tells the count.
    picture_->set_texture(
        PelkoTextureCache::texture(FingerCountDisplay::hand_texture_path(fingers_), 160, 256));
    digit_->set_text(std::to_string(fingers_));
}

void CountingHand::set_hand_width(double width) {
    picture_->set_custom_minimum_size({width, width});
    // Only the width is replaced. The height already asked for stays, since the digit below needs
    // room beyond the square picture.
    set_custom_minimum_size({width, get_custom_minimum_size().y});
}

}  // namespace pelko
