/*
 * Shared styling helpers for the interface: flat boxes, a colour contrast measure, a complete look
 * for flat buttons and the removal of icon children. The button look derives its hover, pressed
 * and disabled boxes from one normal box, so radius, margin and border colour stay the same across
 * states.
 */
#include "game/ui/ui_style.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pelko::ui {

std::shared_ptr<engine::StyleBoxFlat> flat_box(const engine::Color& fill,
                                               const engine::Color& border, double border_width,
                                               double radius, double content_margin) {
    auto box = engine::Theme::flat_box(fill, border, border_width, radius);
    box->set_content_margin_all(content_margin);
    return box;
}

// The WCAG contrast ratio, from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 +
// 0.05). The order of the arguments does not matter, and alpha is ignored.
double contrast_ratio(const engine::Color& a, const engine::Color& b) {
    auto linear = [](double c) {
        c = std::clamp(c, 0.0, 1.0);
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    auto luminance = [&](const engine::Color& c) {
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void style_flat_button(engine::Button& button, const FlatButtonLook& look, int font_size) {
    auto normal = flat_box(look.fill, look.border, 1.0, look.radius, look.content_margin);
    if (look.shadow_size > 0.0) {
        normal->shadow_size = look.shadow_size;
        // The shadow falls straight down by 0.4 of its size: a size of 5 shifts it 2 px.
        normal->shadow_offset = {0.0, look.shadow_size * 0.4};
        normal->shadow_color = engine::Color(0.35, 0.2, 0.08, 0.22);
    }
    // Each state gets its own copy, because changing a shared box would alter the normal look too.
    // Copying after the shadow is set lets hover and disabled keep it.
    auto hover = std::make_shared<engine::StyleBoxFlat>(*normal);
    hover->bg_color = look.fill.lightened(look.hover_lighten);
    auto pressed = std::make_shared<engine::StyleBoxFlat>(*normal);
    pressed->bg_color = look.fill.darkened(look.pressed_darken);
    // A thicker border and no shadow make the button look pushed in.
    pressed->set_border_width_all(3.0);
    pressed->shadow_size = 0.0;
    auto disabled = std::make_shared<engine::StyleBoxFlat>(*normal);
    disabled->bg_color = engine::Color(0.86, 0.84, 0.8, 1.0);
    button.add_theme_stylebox_override("normal", normal);
    button.add_theme_stylebox_override("hover", hover);
    button.add_theme_stylebox_override("pressed", pressed);
    button.add_theme_stylebox_override("disabled", disabled);
    for (const char* name : {"font_color", "font_hover_color", "font_pressed_color"})
        button.add_theme_color_override(name, look.text);
    button.add_theme_font_size_override("font_size", font_size);
    button.set_focus_mode_none();
}

// Walks the whole subtree with an explicit stack. The starting node's own name is not tested, and
// the search does not go below a match, since its children leave the tree along with it.
void remove_icon_art(engine::Node& node) {
    // Collect first: freeing while walking would skip siblings.
    std::vector<engine::Node*> found;
    std::vector<engine::Node*> stack{&node};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        for (engine::Node* c : n->get_children()) {
            if (c->get_name() == "IconArt")
                found.push_back(c);
            else
                stack.push_back(c);
        }
    }
    for (engine::Node* n : found) {
        if (engine::Node* parent = n->get_parent()) parent->remove_child(n);
    }
}

}  // namespace pelko::ui
