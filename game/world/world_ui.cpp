/*
 * Builds the styled boxes, buttons and labels of the world's interface. The node makers add the
 * new control to the given parent and return a plain pointer to it, or null if it could not be
 * added, so callers must test the result. Icon buttons are plain buttons adjusted afterwards,
 * which keeps the look of both in one place.
 */
#include "game/world/world_ui.h"

#include "game/ui/icon_button_art.h"
#include "game/ui/ui_style.h"

namespace pelko::world_ui {

std::shared_ptr<engine::StyleBoxFlat> panel_box(const engine::Color& fill,
                                                const engine::Color& border) {
    return ui::flat_box(fill, border, 2.0, 8.0, 0.0);
}

std::shared_ptr<engine::StyleBoxFlat> button_box(const engine::Color& fill,
                                                 const engine::Color& border, bool pressed) {
    return ui::flat_box(fill, border, pressed ? 3.0 : 1.0, 8.0, 8.0);
}

// The caller chooses the fill alone; border and caption share the dark text colour.
engine::Button* make_button(engine::Node& parent, std::string_view name, std::string caption,
                            const engine::Color& colour) {
    auto* b = parent.add_new_child<engine::Button>(std::string(name), std::move(caption));
    if (!b) return nullptr;
    ui::FlatButtonLook look;
    look.fill = colour;
    look.border = TEXT;
    look.text = TEXT;
    ui::style_flat_button(*b, look, 15);
    b->set_custom_minimum_size({96, 48});
    b->set_focus_mode_none();
    return b;
}

engine::Button* make_icon_button(engine::Node& parent, std::string_view name, std::string_view kind,
                                 std::string tooltip, const engine::Color& colour) {
    engine::Button* b = make_button(parent, name, "", colour);
    if (!b) return nullptr;
    b->set_tooltip_text(std::move(tooltip));
    // Replaces the wider minimum set by make_button(), so it must come after that call.
    b->set_custom_minimum_size({54, 48});
    // The drawing lies over the button and would otherwise take the clicks meant for it.
    if (IconButtonArt* art = IconButtonArt::attach(*b, kind, IconButtonArt::DEFAULT_STROKE))
        art->set_mouse_filter(engine::MouseFilter::Ignore);
    return b;
}

void place(engine::Control* control, const engine::Rect2& rect) {
    if (!control) return;
    // Offsets count from the anchors, so the anchors go to the top left first; the offsets are
    // then plain edges in the parent. A rectangle at (10, 20) sized 100 x 40 gives left 10, top
    // 20, right 110, bottom 60.
    control->set_anchors_preset(engine::LayoutPreset::TopLeft);
    control->set_offset(engine::SideLeft, rect.position.x);
    control->set_offset(engine::SideTop, rect.position.y);
    control->set_offset(engine::SideRight, rect.end().x);
    control->set_offset(engine::SideBottom, rect.end().y);
}

engine::Label* make_label(engine::Node& parent, std::string_view name, std::string text,
                          int font_size, const engine::Color& colour) {
    auto* l = parent.add_new_child<engine::Label>(std::string(name), std::move(text));
    if (!l) return nullptr;
    l->add_theme_font_size_override("font_size", font_size);
    l->add_theme_color_override("font_color", colour);
    l->set_vertical_alignment(engine::VAlign::Center);
    l->set_autowrap_mode(engine::TextWrap::Word);
    // Lets the mouse through to whatever the label covers.
    l->set_mouse_filter(engine::MouseFilter::Ignore);
    return l;
}

}  // namespace pelko::world_ui
