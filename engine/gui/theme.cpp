/*
 * Keeps the interface's default look in string-keyed maps, one map per kind of value, and fills
 * them once when the shared theme is first asked for. Setters and getters build the same combined
 * key from a control type and a value name, so a later set replaces the default for that pair
 * alone. Colours and constants missing for a type are looked up under "Label" before a fixed
 * fallback. Fonts and font sizes go straight to their fallback, and a missing style box comes back
 * as null, which callers must handle.
 */
#include "engine/gui/theme.h"

#include "engine/text/font_library.h"

namespace engine {

namespace {
// Joins both parts into one map key: "Button" and "normal" give "Button/normal". Getters and
// setters must both go through here or their entries won't meet.
std::string key(const std::string& type, const std::string& name) {
    return type + "/" + name;
}
}  // namespace

// Content margins are left at -1, so content_margins() falls back to the border widths until the
// caller sets them.
std::shared_ptr<StyleBoxFlat> Theme::flat_box(const Color& fill, const Color& border,
                                              double border_width, double radius) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = fill;
    s->border_color = border;
    s->set_border_width_all(border_width);
    s->set_corner_radius_all(radius);
    return s;
}

// Built on the first call and shared from then on; a change made through the returned reference is
// seen by every later lookup.
Theme& Theme::default_theme() {
    static Theme t;
    return t;
}

Theme::Theme() {
    // Soft, warm defaults; screens style their own boxes on top.
    const Color ink = Color::html("#3b2f2a");
    const Color paper = Color::html("#fff8ec");
    const Color accent = Color::html("#f2a541");
    const Color border = Color::html("#8c6a4f");

    auto button = flat_box(Color::html("#ffe2b8"), border, 1, 8);
    button->set_content_margin_all(8);
    // The other states start as full copies of the normal box, so they share its radius, border
    // and margins, and only the differences are set below. Copying the object, not the pointer,
    // keeps the normal box unchanged.
    auto hover = std::make_shared<StyleBoxFlat>(*button);
    hover->bg_color = button->bg_color.lightened(0.09);
    auto pressed = std::make_shared<StyleBoxFlat>(*button);
    pressed->bg_color = button->bg_color.darkened(0.08);
    pressed->set_border_width_all(3);
    // An explicit margin wins over the border width, so the content stays 8 in from the edge
    // although the border grows from 1 to 3.
    pressed->set_content_margin_all(8);
    auto disabled = std::make_shared<StyleBoxFlat>(*button);
    disabled->bg_color = Color(0.85, 0.83, 0.8, 1);
    disabled->border_color = Color(0.7, 0.68, 0.65, 1);
    set_stylebox("Button", "normal", button);
    set_stylebox("Button", "hover", hover);
    set_stylebox("Button", "pressed", pressed);
    set_stylebox("Button", "disabled", disabled);
    set_color("Button", "font_color", ink);
    set_color("Button", "font_hover_color", ink);
    set_color("Button", "font_pressed_color", ink);
    set_color("Button", "font_disabled_color", Color(0.45, 0.43, 0.4, 1));
    set_font_size("Button", "font_size", 18);
    set_constant("Button", "h_separation", 8);

    set_color("Label", "font_color", ink);
    set_color("Label", "font_outline_color", Color(1, 1, 1, 1));
    // Alpha 0 makes the shadow invisible by default; the offsets below matter once a colour with
    // some alpha is set.
    set_color("Label", "font_shadow_color", Color(0, 0, 0, 0));
    set_constant("Label", "shadow_offset_x", 1);
    set_constant("Label", "shadow_offset_y", 1);

    auto panel = flat_box(paper, border, 2, 8);
    panel->set_content_margin_all(8);
    set_stylebox("Panel", "panel", panel);
    // Both types point at the same box object. Setting a new box for one type replaces only that
    // type's entry.
    set_stylebox("PanelContainer", "panel", panel);

    set_constant("HBoxContainer", "separation", 8);
    set_constant("VBoxContainer", "separation", 8);
    set_constant("GridContainer", "h_separation", 8);
    set_constant("GridContainer", "v_separation", 8);
    set_color("ScrollContainer", "scroll_bar", Color(0.35, 0.27, 0.2, 0.45));

    auto bg = flat_box(Color::html("#f3e3cc"), border, 1, 8);
    // With no border and no margin set, the fill's content margins come out as 0, while the
    // background's come out as 1.
    auto fill = flat_box(accent, Color(0, 0, 0, 0), 0, 8);
    set_stylebox("ProgressBar", "background", bg);
    set_stylebox("ProgressBar", "fill", fill);
    set_color("ProgressBar", "font_color", ink);

    set_constant("HSlider", "grabber_size", 32);
    set_color("HSlider", "track_color", Color::html("#e8d5bb"));
    set_color("HSlider", "fill_color", accent);
    set_color("HSlider", "grabber_color", Color::html("#ffffff"));
    set_color("HSlider", "grabber_disabled_color", Color(0.8, 0.8, 0.8, 1));
    set_color("HSlider", "grabber_border_color", border);

    set_color("RichTextLabel", "default_color", ink);
}

std::shared_ptr<const StyleBoxFlat> Theme::get_stylebox(const std::string& type,
                                                        const std::string& name) const {
    auto it = styles_.find(key(type, name));
    if (it != styles_.end()) return it->second;
    return nullptr;
}

Color Theme::get_color(const std::string& type, const std::string& name) const {
    auto it = colors_.find(key(type, name));
    if (it != colors_.end()) return it->second;
    // A type without its own entry borrows the Label's: "HSlider" with "font_color" gets the Label
    // ink. A name unknown to both ends at the same ink colour.
    if (type != "Label") {
        auto l = colors_.find(key("Label", name));
        if (l != colors_.end()) return l->second;
    }
    return Color::html("#3b2f2a");
}

int Theme::get_font_size(const std::string& type, const std::string& name) const {
    auto it = font_sizes_.find(key(type, name));
    return it != font_sizes_.end() ? it->second : 16;
}

int Theme::get_constant(const std::string& type, const std::string& name) const {
    auto it = constants_.find(key(type, name));
    if (it != constants_.end()) return it->second;
    // The Label fallback applies here too, so "Button" with "shadow_offset_x" gives 1, not 0. A
    // result of 0 can mean either a stored zero or no entry.
    if (type != "Label") {
        auto l = constants_.find(key("Label", name));
        if (l != constants_.end()) return l->second;
    }
    return 0;
}

std::shared_ptr<Font> Theme::get_font(const std::string& type, const std::string& name) const {
    auto it = fonts_.find(key(type, name));
    if (it != fonts_.end()) return it->second;
    // Only this exact name selects the bold face; other names without an entry get the default
    // font.
    if (name == "bold_font") return FontLibrary::bold_font();
    return FontLibrary::default_font();
}

void Theme::set_stylebox(const std::string& type, const std::string& name,
                         std::shared_ptr<const StyleBoxFlat> s) {
    styles_[key(type, name)] = std::move(s);
}
void Theme::set_color(const std::string& type, const std::string& name, const Color& c) {
    colors_[key(type, name)] = c;
}
void Theme::set_font_size(const std::string& type, const std::string& name, int size) {
    font_sizes_[key(type, name)] = size;
}
void Theme::set_constant(const std::string& type, const std::string& name, int v) {
    constants_[key(type, name)] = v;
}
void Theme::set_font(const std::string& type, const std::string& name, std::shared_ptr<Font> f) {
    fonts_[key(type, name)] = std::move(f);
}

}  // namespace engine
