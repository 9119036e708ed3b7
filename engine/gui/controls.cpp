/*
 * Draws the stock interface elements and turns pointer input on them into signals. Setters store a
 * value, then queue a redraw and, where the content's size may differ, tell the parent container
 * through `update_minimum_size`; the sizes themselves are worked out on demand from the theme, the
 * text and the picture. Scene loading comes in through the keyed `set_value`, which calls those
 * setters and hands unknown keys down to the base class. Handlers run in the middle of a button's
 * press, so its release path checks that the button still exists before going on. Sliders and
 * progress bars share one snapped, clamped value and work with it as a ratio from 0 to 1.
 */
#include "engine/gui/controls.h"

#include <cmath>

#include "engine/core/strings.h"
#include "engine/image/texture.h"
#include "engine/render/texture_view.h"
#include "engine/text/font_library.h"

namespace engine {

// Accepts a name or a number from 0 to 3. A value that converts to no number becomes -1, which
// matches no case, so anything unrecognised yields `fallback`; callers pass the current setting
// and so keep it.
HAlign halign_from(const Variant& v, HAlign fallback) {
    const std::string s = v.as_string();
    int64_t i = v.as_int(-1);
    if (s == "left" || i == 0) return HAlign::Left;
    if (s == "center" || i == 1) return HAlign::Center;
    if (s == "right" || i == 2) return HAlign::Right;
    if (s == "fill" || i == 3) return HAlign::Fill;
    return fallback;
}

// Works like `halign_from`, with top and bottom in place of left and right.
VAlign valign_from(const Variant& v, VAlign fallback) {
    const std::string s = v.as_string();
    int64_t i = v.as_int(-1);
    if (s == "top" || i == 0) return VAlign::Top;
    if (s == "center" || i == 1) return VAlign::Center;
    if (s == "bottom" || i == 2) return VAlign::Bottom;
    if (s == "fill" || i == 3) return VAlign::Fill;
    return fallback;
}

namespace {
// The numbers 2 and 3 and the names "word" and "word_smart" all lead to the same word wrapping.
TextWrap wrap_from(const Variant& v, TextWrap fallback) {
    const std::string s = v.as_string();
    int64_t i = v.as_int(-1);
    if (s == "off" || s == "none" || i == 0) return TextWrap::None;
    if (s == "arbitrary" || s == "char" || i == 1) return TextWrap::Char;
    if (s == "word" || s == "word_smart" || i == 2 || i == 3) return TextWrap::Word;
    return fallback;
}

// Fill has no counterpart here and is laid out as left-aligned text.
TextAlign text_align(HAlign a) {
    switch (a) {
        case HAlign::Center:
            return TextAlign::Center;
        case HAlign::Right:
            return TextAlign::Right;
        default:
            return TextAlign::Left;
    }
}

// Shared by Label and Button; the text colour is a parameter because a button picks it by state,
// while outline and shadow come from the control's theme.
TextStyle label_style(const Control& c, const Color& color) {
    TextStyle st;
    st.color = color;
    st.outline_size = c.get_theme_constant("outline_size");
    st.outline_color = c.get_theme_color("font_outline_color");
    int sx = c.get_theme_constant("shadow_offset_x"), sy = c.get_theme_constant("shadow_offset_y");
    st.shadow_color = c.get_theme_color("font_shadow_color");
    // A fully transparent shadow colour means no shadow, so the offset is then left at the style's
    // default.
    if (st.shadow_color.a > 0.0) st.shadow_offset = Vector2(sx, sy);
    return st;
}
}  // namespace

// ---- Label ----

Label::Label() {
    // With Ignore the label is never hit itself, so a press on a caption can still reach the
    // control it lies on.
    set_mouse_filter(MouseFilter::Ignore);
}
Label::Label(std::string name, std::string text)
    : Control(std::move(name)), text_(std::move(text)) {
    set_mouse_filter(MouseFilter::Ignore);
}

// Setting the same text again returns early, which spares a new layout and a new round of
// container sorting for code that sets the text every frame.
void Label::set_text(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    layout_dirty_ = true;
    queue_redraw();
    update_minimum_size();
}
// Alignment is one of the layout's settings, so the cached layout must be rebuilt; the space the
// text needs stays the same, so the container is not told.
void Label::set_horizontal_alignment(HAlign a) {
    h_align_ = a;
    layout_dirty_ = true;
    queue_redraw();
}
// Vertical placement is worked out in `_draw` and is not part of the cached layout, so a redraw is
// enough.
void Label::set_vertical_alignment(VAlign a) {
    v_align_ = a;
    queue_redraw();
}
void Label::set_autowrap_mode(TextWrap w) {
    wrap_ = w;
    layout_dirty_ = true;
    queue_redraw();
    update_minimum_size();
}
void Label::set_clip_text(bool c) {
    clip_text_ = c;
    layout_dirty_ = true;
    queue_redraw();
    update_minimum_size();
}
void Label::set_max_lines_visible(int n) {
    max_lines_ = std::max(0, n);
    layout_dirty_ = true;
    queue_redraw();
    update_minimum_size();
}
void Label::set_uppercase(bool u) {
    uppercase_ = u;
    layout_dirty_ = true;
    queue_redraw();
    update_minimum_size();
}
// Font, font size and line spacing are read from the theme while the layout is built, so a cached
// layout would go on showing the old ones.
void Label::_theme_changed() {
    layout_dirty_ = true;
    queue_redraw();
}
void Label::_size_changed() {
    // Plain text is laid out with no width limit, so a new size only changes where it is placed.
    // Wrapped or clipped text depends on the width and has to be laid out again.
    if (wrap_ != TextWrap::None || clip_text_) {
        layout_dirty_ = true;
        // The height a wrapped label needs depends on its width.
        if (wrap_ != TextWrap::None) update_minimum_size();
    }
    queue_redraw();
}

std::string Label::shown_text() const {
    return uppercase_ ? to_upper(text_) : text_;
}

// Returns the one cached layout, rebuilt when a setter marked it dirty or the width differs from
// the last call. The reference is to shared state: a later call with another width, such as the
// one from `get_minimum_size`, rewrites it, so finish with the result before asking again. Any new
// setting that affects the text's shape must set `layout_dirty_`, or the old layout stays in use.
TextLayout& Label::layout(double width) const {
    if (layout_dirty_ || width != layout_width_) {
        TextLayoutSettings s;
        s.font_size = get_theme_font_size("font_size");
        // A maximum width of 0 stands for no limit. Only wrapping and clipping give the layout a
        // real width to work with.
        s.max_width = (wrap_ != TextWrap::None || clip_text_) ? width : 0.0;
        s.wrap = clip_text_ && wrap_ == TextWrap::None ? TextWrap::None : wrap_;
        s.align = text_align(h_align_);
        // Clipping without wrapping forces a single line; when wrapping is on, it takes precedence
        // and the chosen line limit applies.
        s.max_lines = clip_text_ && wrap_ == TextWrap::None ? 1 : max_lines_;
        s.line_spacing = get_theme_constant("line_spacing");
        layout_.set_font(get_theme_font("font"));
        layout_.set_settings(s);
        layout_.set_text(shown_text());
        layout_width_ = width;
        layout_dirty_ = false;
    }
    return layout_;
}

int Label::get_line_count() {
    return int(layout(get_size().x).lines().size());
}

// Has three cases. Wrapped text asks for no width of its own, only the height it needs at the
// current width; clipped text asks for one line's height; plain text asks for its full size. The
// stylebox's margins are added in each case.
Vector2 Label::get_minimum_size() const {
    auto style = get_theme_stylebox("normal");
    Vector2 pad = style ? style->content_margins().size() : Vector2();
    if (wrap_ != TextWrap::None) {
        // At least 1, because 0 would be read as no limit and the text would be measured as if it
        // never wrapped. A label 200 wide with 10 of margin on both sides is measured at 180.
        double w = std::max(1.0, get_size().x - pad.x);
        return Vector2(0, layout(w).get_size().y) + pad;
    }
    if (clip_text_) return Vector2(0, layout(get_size().x - pad.x).line_height()) + pad;
    Vector2 s = layout(0).get_size();
    return s.round() + pad;
}

void Label::_draw() {
    auto style = get_theme_stylebox("normal");
    StyleMargins m = style ? style->content_margins() : StyleMargins{};
    if (style) draw_style_box(*style, Rect2(Vector2(), get_size()));
    double w = get_size().x - m.left - m.right;
    TextLayout& lay = layout(w);
    Vector2 ts = lay.get_size();
    double avail_h = get_size().y - m.top - m.bottom;
    double y = m.top;
    // The text block is placed inside the height left between the margins. Rounding the centred
    // offset down keeps it on whole pixels: 50 available and 21 of text give 14, not 14.5.
    if (v_align_ == VAlign::Center)
        y += std::floor((avail_h - ts.y) / 2.0);
    else if (v_align_ == VAlign::Bottom)
        y += avail_h - ts.y;
    // Unwrapped text aligns inside the whole width.
    double x = m.left;
    // A layout without a width limit is only as wide as its text, so it has no spare room to align
    // in and the shift is made here: with 200 available and 81 of text, centring adds 59. Wrapped
    // and clipped text was given the width and is aligned by the layout itself.
    if (wrap_ == TextWrap::None && !clip_text_) {
        if (h_align_ == HAlign::Center)
            x += std::floor((w - ts.x) / 2.0);
        else if (h_align_ == HAlign::Right)
            x += w - ts.x;
    }
    lay.draw(canvas(), Vector2(x, y), label_style(*this, get_theme_color("font_color")));
}

// Returns true when the key was recognised, even if its value was not; the alignment and wrap
// parsers then keep the current setting.
bool Label::set_value(const std::string& key, const Variant& v) {
    if (key == "text")
        set_text(v.as_string());
    else if (key == "horizontal_alignment")
        set_horizontal_alignment(halign_from(v, h_align_));
    else if (key == "vertical_alignment")
        set_vertical_alignment(valign_from(v, v_align_));
    else if (key == "autowrap_mode")
        set_autowrap_mode(wrap_from(v, wrap_));
    else if (key == "clip_text")
        set_clip_text(v.as_bool(false));
    else if (key == "uppercase")
        set_uppercase(v.as_bool(false));
    else if (key == "max_lines_visible")
        set_max_lines_visible(int(clamp_safe<int64_t>(v.as_int(0), 0, 1000)));
    else
        return Control::set_value(key, v);
    return true;
}

// ---- Button ----

Button::Button() = default;
Button::Button(std::string name, std::string text)
    : Control(std::move(name)), text_(std::move(text)) {}

void Button::set_text(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    queue_redraw();
    update_minimum_size();
}
void Button::set_icon(std::shared_ptr<const Texture> t) {
    icon_ = std::move(t);
    queue_redraw();
    update_minimum_size();
}
void Button::set_expand_icon(bool e) {
    expand_icon_ = e;
    queue_redraw();
    update_minimum_size();
}
void Button::set_clip_text(bool c) {
    clip_text_ = c;
    queue_redraw();
    update_minimum_size();
}
void Button::set_text_alignment(HAlign a) {
    align_ = a;
    queue_redraw();
}
void Button::set_flat(bool f) {
    flat_ = f;
    queue_redraw();
}
// Disabling a button that is being held ends the press as cancelled: `button_up` is still emitted,
// so code that paired it with `button_down` is not left waiting, but no click follows.
void Button::set_disabled(bool d) {
    if (d == disabled_) return;
    disabled_ = d;
    if (d && held_) press_end(false, true);
    queue_redraw();
}
void Button::set_toggle_mode(bool t) {
    toggle_mode_ = t;
}
// Works in toggle mode only and emits `toggled` on a real change. It does not emit `pressed`,
// which belongs to clicks.
void Button::set_pressed(bool p) {
    if (!toggle_mode_ || p == toggled_) return;
    toggled_ = p;
    queue_redraw();
    toggled.emit(p);
}
// For bringing the button in line with outside state without running the `toggled` handlers, as
// scene loading does.
void Button::set_pressed_no_signal(bool p) {
    if (!toggle_mode_) return;
    toggled_ = p;
    queue_redraw();
}
void Button::set_autowrap_mode(TextWrap w) {
    wrap_ = w;
    queue_redraw();
    update_minimum_size();
}

// The order sets the priority: disabled beats pressed, and pressed beats hover. The returned word
// is also used as a theme key, both as the stylebox name and inside "font_<state>_color", so a new
// state needs matching theme entries.
std::string Button::draw_state() const {
    if (disabled_) return "disabled";
    if (held_ || (toggle_mode_ && toggled_)) return "pressed";
    if (is_hovered()) return "hover";
    return "normal";
}

void Button::press_start(int pointer) {
    held_ = true;
    held_pointer_ = pointer;
    queue_redraw();
    button_down.emit();
    if (action_mode_ == ButtonAction::Press) click();
}

// Ends the hold and clicks only if the pointer was let go inside, was not cancelled, and the
// button acts on release. In press mode the click already happened at the start, so nothing more
// is done here.
void Button::press_end(bool inside, bool canceled) {
    if (!held_) return;
    // The hold is cleared before any signal goes out, so a handler that disables the button or
    // takes it out of the tree does not end the same press a second time. The -2 matches no
    // pointer: the mouse is -1 and a finger uses its touch index.
    held_ = false;
    held_pointer_ = -2;
    queue_redraw();
    // A `button_up` handler may delete the button, for instance by closing the dialog it sits in.
    // The weak reference is checked before any member is touched again.
    WeakRef<Button> self(this);
    button_up.emit();
    if (self.valid() && inside && !canceled && action_mode_ == ButtonAction::Release) click();
}

// Flips the toggle state first, so `_pressed` and the `pressed` handlers already see the new one.
// Both the `toggled` handlers and `_pressed` may delete the button, hence a check after each.
void Button::click() {
    WeakRef<Button> self(this);
    if (toggle_mode_) {
        toggled_ = !toggled_;
        queue_redraw();
        toggled.emit(toggled_);
    }
    if (!self.valid()) return;
    _pressed();
    if (self.valid()) pressed.emit();
}

void Button::_exit_tree() {
    // Leaving the screen mid-press ends the press without a click.
    if (held_) press_end(false, true);
    Control::_exit_tree();
}

// Mouse and touch share one press, owned by the pointer that began it. While it is held, other
// presses are ignored, and only a release from the same pointer ends it, so a second finger lifted
// elsewhere cannot trigger the click.
void Button::_gui_input(const InputEvent& e) {
    if (e.kind() == InputEvent::Kind::MouseButton) {
        const auto& mb = static_cast<const InputEventMouseButton&>(e);
        if (mb.button != MouseButton::Left) return;
        if (mb.pressed) {
            if (disabled_ || held_) return;
            accept_event();
            press_start(-1);
        } else if (held_ && held_pointer_ == -1) {
            // Accepted before `press_end`, because the handlers that run there may delete the
            // button.
            accept_event();
            // The release point decides: sliding off the button before letting go ends the press
            // without a click.
            press_end(has_point(mb.pos), mb.canceled);
        }
    } else if (e.kind() == InputEvent::Kind::ScreenTouch) {
        const auto& t = static_cast<const InputEventScreenTouch&>(e);
        if (t.pressed) {
            if (disabled_ || held_) return;
            accept_event();
            press_start(t.index);
        } else if (held_ && held_pointer_ == t.index) {
            accept_event();
            press_end(has_point(t.pos), t.canceled);
        }
    }
}

// Text that wraps or is clipped adds one line's height and no width. For text of 60 by 18, an icon
// of 24 by 24, a gap of 4 and margins of 16 by 8 in total, the result is 104 by 32.
Vector2 Button::get_minimum_size() const {
    auto style = get_theme_stylebox("normal");
    Vector2 pad = style ? style->content_margins().size() : Vector2();
    Vector2 content;
    if (!text_.empty()) {
        auto font = get_theme_font("font");
        int size = get_theme_font_size("font_size");
        if (font && wrap_ == TextWrap::None && !clip_text_)
            content = font->get_string_size(text_, size);
        else if (font)
            content = Vector2(0, font->get_height(size));
    }
    // An expanding icon is scaled into whatever room the button gets, so it asks for none here.
    // The gap counts only when there is text to separate it from.
    if (icon_ && !expand_icon_) {
        Vector2 is = capped_icon_size(icon_->size());
        content.x += is.x + (text_.empty() ? 0 : get_theme_constant("h_separation"));
        content.y = std::max(content.y, is.y);
    }
    return (content + pad).round();
}

// Shrinks both sides by the same factor so the picture keeps its shape: with a limit of 16, an
// icon of 64 by 32 becomes 16 by 8. A limit of 0 or less means no cap, and smaller icons are never
// enlarged.
Vector2 Button::capped_icon_size(Vector2 size) const {
    const int max_width = get_theme_constant("icon_max_width");
    if (max_width <= 0 || size.x <= max_width) return size;
    return size * (max_width / size.x);
}

void Button::_draw() {
    Rect2 box(Vector2(), get_size());
    std::string state = draw_state();
    if (!flat_)
        if (auto style = get_theme_stylebox(state)) draw_style_box(*style, box);
    // Margins come from the "normal" box whatever the state, as in `get_minimum_size`, so text and
    // icon do not jump when the button is hovered or pressed. A flat button draws no box but keeps
    // these margins.
    auto style = get_theme_stylebox("normal");
    StyleMargins m = style ? style->content_margins() : StyleMargins{};
    Rect2 inner(m.top_left(), (get_size() - m.size()).max(Vector2()));
    Color color = get_theme_color(state == "normal" ? "font_color" : "font_" + state + "_color");
    auto font = get_theme_font("font");
    int size = get_theme_font_size("font_size");
    double text_w = 0;
    TextLayout lay;
    if (!text_.empty() && font) {
        TextLayoutSettings s;
        s.font_size = size;
        s.max_width = wrap_ == TextWrap::None ? 0.0 : inner.size.x;
        s.wrap = wrap_;
        s.align = text_align(align_);
        lay = TextLayout(font, s);
        lay.set_text(text_);
        if (clip_text_ && wrap_ == TextWrap::None && lay.get_size().x > inner.size.x) {
            // Cut at the button's edge, one character at a time, without an ellipsis.
            std::u32string shown = utf8_decode(text_);
            // Removing decoded characters, not bytes, keeps a multi-byte character from being cut
            // in half. The empty check ends the loop when not even one character fits.
            while (!shown.empty() && lay.get_size().x > inner.size.x) {
                shown.pop_back();
                lay.set_text(utf8_encode(shown));
            }
        }
        text_w = lay.get_size().x;
    }
    if (icon_) {
        Vector2 is = icon_->size();
        Rect2 ir;
        if (expand_icon_) {
            // The icon may use what the text and the gap leave over. This goes negative when the
            // text alone fills the button, and the scale is then held at 0 so the icon vanishes
            // and does not flip.
            double avail_w =
                inner.size.x - (text_.empty() ? 0 : text_w + get_theme_constant("h_separation"));
            // The tighter of the two directions sets the scale. With 100 by 20 free and an icon of
            // 40 by 40, the factors are 2.5 and 0.5, so it is drawn at 20 by 20.
            double scale =
                std::min(avail_w / std::max(1.0, is.x), inner.size.y / std::max(1.0, is.y));
            is = is * std::max(0.0, scale);
        }
        is = capped_icon_size(is);
        // Icon, gap and text are aligned as one block. With 200 inside, an icon of 20, a gap of 4
        // and text of 76, the block is 100 wide; centred, the icon starts 50 in and the text 74
        // in.
        double total = is.x + (text_.empty() ? 0 : get_theme_constant("h_separation") + text_w);
        double x = inner.position.x;
        if (align_ == HAlign::Center)
            x += std::floor((inner.size.x - total) / 2.0);
        else if (align_ == HAlign::Right)
            x += inner.size.x - total;
        ir = Rect2(Vector2(x, inner.position.y + std::floor((inner.size.y - is.y) / 2.0)), is);
        draw_texture_rect(icon_, ir, disabled_ ? Color(1, 1, 1, 0.5) : Color::white());
        inner.position.x = ir.end().x + get_theme_constant("h_separation");
        inner.size.x = std::max(0.0, get_size().x - m.right - inner.position.x);
        // The block is already centred, so the text's area is made exactly as wide as the text;
        // the centring further down then adds 0 and does not shift it twice.
        if (align_ == HAlign::Center) inner.size.x = text_w;
    }
    if (!text_.empty() && font) {
        Vector2 ts = lay.get_size();
        double x = inner.position.x;
        // Unwrapped text was laid out without a width limit and has to be aligned by hand; wrapped
        // lines are aligned by the layout.
        if (wrap_ == TextWrap::None) {
            if (align_ == HAlign::Center)
                x += std::floor((inner.size.x - ts.x) / 2.0);
            else if (align_ == HAlign::Right)
                x += inner.size.x - ts.x;
        }
        double y = inner.position.y + std::floor((inner.size.y - ts.y) / 2.0);
        lay.draw(canvas(), Vector2(x, y), label_style(*this, color));
    }
}

bool Button::set_value(const std::string& key, const Variant& v) {
    if (key == "text")
        set_text(v.as_string());
    else if (key == "flat")
        set_flat(v.as_bool(false));
    else if (key == "disabled")
        set_disabled(v.as_bool(false));
    else if (key == "toggle_mode")
        set_toggle_mode(v.as_bool(false));
    else if (key == "button_pressed") {
        // Takes effect only once toggle mode is on, so a scene must give "toggle_mode" before
        // "button_pressed". The silent setter keeps loading from running the `toggled` handlers.
        if (toggle_mode_) set_pressed_no_signal(v.as_bool(false));
    } else if (key == "alignment")
        set_text_alignment(halign_from(v, align_));
    else if (key == "expand_icon")
        set_expand_icon(v.as_bool(false));
    else if (key == "clip_text")
        set_clip_text(v.as_bool(false));
    else if (key == "autowrap_mode")
        set_autowrap_mode(wrap_from(v, wrap_));
    else if (key == "action_mode")
        set_action_mode(v.as_string() == "press" || v.as_int(-1) == 0 ? ButtonAction::Press
                                                                      : ButtonAction::Release);
    else
        return Control::set_value(key, v);
    return true;
}

// ---- Panel, ColorRect ----

void Panel::_draw() {
    if (auto st = get_theme_stylebox("panel")) draw_style_box(*st, Rect2(Vector2(), get_size()));
}

void ColorRect::set_color(const Color& c) {
    color_ = c;
    queue_redraw();
}
void ColorRect::_draw() {
    draw_rect(Rect2(Vector2(), get_size()), color_);
}
bool ColorRect::set_value(const std::string& key, const Variant& v) {
    if (key == "color") {
        // Text is read as an HTML colour and anything else as a colour value; in both cases the
        // current colour is the fallback.
        set_color(v.is_string() ? Color::html(v.string(), color_) : v.as_color(color_));
        return true;
    }
    return Control::set_value(key, v);
}

// ---- TextureRect ----

TextureRect::TextureRect() {
    // Pass lets events the picture does not accept go on to its parent, so an image inside a
    // clickable control does not block it.
    set_mouse_filter(MouseFilter::Pass);
}
TextureRect::TextureRect(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Pass);
}

void TextureRect::set_texture(std::shared_ptr<const Texture> t) {
    texture_ = std::move(t);
    queue_redraw();
    update_minimum_size();
}
// Only changes how the picture fills the rectangle. The minimum size depends on the texture and
// the expand mode, so the container need not be told.
void TextureRect::set_stretch_mode(StretchMode m) {
    stretch_ = m;
    queue_redraw();
}
void TextureRect::set_expand_mode(ExpandMode m) {
    expand_ = m;
    update_minimum_size();
    queue_redraw();
}
void TextureRect::set_flip_h(bool f) {
    flip_h_ = f;
    queue_redraw();
}
void TextureRect::set_flip_v(bool f) {
    flip_v_ = f;
    queue_redraw();
}

// The fit modes derive one side from the control's current other side and leave that other side
// free. For a texture of 200 by 100, the proportional width mode at height 50 asks for a width of
// 100, and the proportional height mode at width 300 asks for a height of 150. The plain fit modes
// ask for a square.
Vector2 TextureRect::get_minimum_size() const {
    if (!texture_) return {};
    Vector2 ts = texture_->size();
    switch (expand_) {
        case ExpandMode::KeepSize:
            return ts;
        case ExpandMode::IgnoreSize:
            return {};
        case ExpandMode::FitWidth:
            return {get_size().y, 0};
        case ExpandMode::FitWidthProportional:
            return {ts.y > 0 ? get_size().y * ts.x / ts.y : 0, 0};
        case ExpandMode::FitHeight:
            return {0, get_size().x};
        case ExpandMode::FitHeightProportional:
            return {0, ts.x > 0 ? get_size().x * ts.y / ts.x : 0};
    }
    return ts;
}

Rect2 TextureRect::get_draw_rect() const {
    if (!texture_) return {};
    Vector2 size = get_size();
    Vector2 ts = texture_->size();
    // An empty texture has no proportions, and the aspect modes would divide by zero.
    if (ts.x <= 0 || ts.y <= 0) return {};
    switch (stretch_) {
        case StretchMode::Scale:
        case StretchMode::Tile:
            return {Vector2(), size};
        case StretchMode::Keep:
            return {Vector2(), ts};
        case StretchMode::KeepCentered:
            return {((size - ts) / 2.0).floor(), ts};
        case StretchMode::KeepAspect:
        case StretchMode::KeepAspectCentered: {
            // The smaller factor fits the whole picture inside: a texture of 50 by 50 in a control
            // of 200 by 100 gets factor 2, is drawn at 100 by 100 and, when centred, starts at x
            // 50.
            double s = std::min(size.x / ts.x, size.y / ts.y);
            Vector2 d = ts * s;
            Vector2 p = stretch_ == StretchMode::KeepAspectCentered ? (size - d) / 2.0 : Vector2();
            return {p, d};
        }
        case StretchMode::KeepAspectCovered: {
            // The larger factor leaves no gap, so the result can stick out of the control: the
            // same 50 by 50 texture gets factor 4 and a rectangle of 200 by 200 starting at y -50.
            // `_draw` crops the source for this mode and does not draw outside.
            double s = std::max(size.x / ts.x, size.y / ts.y);
            Vector2 d = ts * s;
            return {(size - d) / 2.0, d};
        }
    }
    return {Vector2(), size};
}

void TextureRect::set_material(std::shared_ptr<const ShaderMaterial2D> m) {
    material_ = std::move(m);
    queue_redraw();
}

void TextureRect::_draw() {
    if (!texture_) return;
    Rect2 r = get_draw_rect();
    if (material_) {
        canvas().add_shader_rect(material_, texture_view(texture_), r);
        return;
    }
    if (stretch_ == StretchMode::KeepAspectCovered) {
        // Show the middle of the picture that fills the control, cropped to it.
        Vector2 ts = texture_->size();
        // Recovers the factor from the draw rectangle, then turns the control's size back into
        // texture pixels. With factor 4 and a control of 200 by 100, the middle 50 by 25 of the
        // texture is used, starting at y 12.5.
        double s = r.size.x / ts.x;
        Vector2 src_size = get_size() / s;
        Rect2 src(((ts - src_size) / 2.0), src_size);
        draw_texture_rect_region(texture_, Rect2(Vector2(), get_size()), src, Color::white(),
                                 flip_h_, flip_v_);
        return;
    }
    draw_texture_rect(texture_, r, Color::white(), flip_h_, flip_v_);
}

bool TextureRect::set_value(const std::string& key, const Variant& v) {
    if (key == "stretch_mode") {
        // The index is cast straight to the enum, so the names must stay in the order of its
        // enumerators. An unknown value changes nothing, yet the key still counts as handled.
        static const char* names[] = {"scale",
                                      "tile",
                                      "keep",
                                      "keep_centered",
                                      "keep_aspect",
                                      "keep_aspect_centered",
                                      "keep_aspect_covered"};
        for (int i = 0; i < 7; ++i)
            if (v.string() == names[i] || v.as_int(-1) == i) set_stretch_mode(StretchMode(i));
        return true;
    }
    if (key == "expand_mode") {
        static const char* names[] = {"keep_size",  "ignore_size",
                                      "fit_width",  "fit_width_proportional",
                                      "fit_height", "fit_height_proportional"};
        for (int i = 0; i < 6; ++i)
            if (v.string() == names[i] || v.as_int(-1) == i) set_expand_mode(ExpandMode(i));
        return true;
    }
    if (key == "flip_h")
        set_flip_h(v.as_bool(false));
    else if (key == "flip_v")
        set_flip_v(v.as_bool(false));
    else
        return Control::set_value(key, v);
    return true;
}

// ---- Range, ProgressBar, HSlider ----

double Range::snapped(double v) const {
    if (!std::isfinite(v)) v = min_;
    if (step_ > 0.0) v = min_ + std::round((v - min_) / step_) * step_;
    // Clamping comes after rounding, so the maximum can be reached even when it is no whole step
    // away: with range 0 to 10 and step 4, the value 10 rounds to 12 and comes back to 10.
    return clamp_safe(v, min_, max_);
}
// The stored value is fitted to the new range at once. `_value_changed` runs but `value_changed`
// is not emitted, so handlers hear nothing when a bound moves the value.
void Range::set_min(double v) {
    if (!std::isfinite(v)) return;
    min_ = v;
    set_value_no_signal(value_);
    queue_redraw();
}
void Range::set_max(double v) {
    if (!std::isfinite(v)) return;
    max_ = v;
    set_value_no_signal(value_);
    queue_redraw();
}
// The stored value is not snapped to the new step here; that happens the next time a value or a
// bound is set.
void Range::set_step(double s) {
    if (!std::isfinite(s) || s < 0.0) return;
    step_ = s;
}
// Compares after snapping, so small drags that land on the same step emit nothing. The subclass
// hook runs before the signal, and handlers find the control already up to date.
void Range::set_value(double v) {
    double n = snapped(v);
    if (n == value_) return;
    value_ = n;
    _value_changed();
    value_changed.emit(value_);
}
void Range::set_value_no_signal(double v) {
    value_ = snapped(v);
    _value_changed();
}
// An empty or reversed range gives 0, which avoids a division by zero.
double Range::get_as_ratio() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0;
}
// The ratio is clamped first and the result is still snapped: in a range of -10 to 10, a ratio of
// 0.75 gives 5 when the step allows it.
void Range::set_as_ratio(double r) {
    set_value(min_ + clamp_safe(r, 0.0, 1.0) * (max_ - min_));
}

// The order of keys matters: "value" is fitted to the range in force at that moment, so the bounds
// and the step should come first. A value cut off by an old maximum is not brought back by a
// larger one. Loading emits no `value_changed`.
bool Range::set_value(const std::string& key, const Variant& v) {
    if (key == "min_value")
        set_min(v.as_real(min_));
    else if (key == "max_value")
        set_max(v.as_real(max_));
    else if (key == "step")
        set_step(v.as_real(step_));
    else if (key == "value")
        set_value_no_signal(v.as_real(value_));
    else
        return Control::set_value(key, v);
    return true;
}

void ProgressBar::set_show_percentage(bool s) {
    show_percentage_ = s;
    queue_redraw();
    update_minimum_size();
}

Vector2 ProgressBar::get_minimum_size() const {
    auto bg = get_theme_stylebox("background");
    Vector2 m = bg ? bg->content_margins().size() : Vector2();
    if (show_percentage_)
        if (auto f = get_theme_font("font")) m.y += f->get_height(get_theme_font_size("font_size"));
    // Keeps the bar at least 8 pixels high when it shows no percentage and its box has no margins.
    return m.max(Vector2(0, 8));
}

void ProgressBar::_draw() {
    Rect2 box(Vector2(), get_size());
    if (auto bg = get_theme_stylebox("background")) draw_style_box(*bg, box);
    double r = get_as_ratio();
    if (r > 0.0)
        if (auto fill = get_theme_stylebox("fill")) {
            // Keep the fill at least as wide as its rounded ends so it never turns inside out.
            double min_w = fill->corner_radius_top_left + fill->corner_radius_top_right;
            draw_style_box(*fill,
                           Rect2(0, 0, std::max(min_w, std::round(box.size.x * r)), box.size.y));
        }
    if (show_percentage_)
        if (auto font = get_theme_font("font")) {
            int size = get_theme_font_size("font_size");
            std::string t = std::to_string(int(std::round(r * 100))) + " %";
            Vector2 ts = font->get_string_size(t, size);
            // `draw_string` places text by its baseline, so the ascent is added to the top of the
            // centred box.
            Vector2 p((box.size.x - ts.x) / 2.0,
                      (box.size.y - ts.y) / 2.0 + font->get_ascent(size));
            TextStyle st;
            st.color = get_theme_color("font_color");
            draw_string(font, p.round(), t, size, st);
        }
}

bool ProgressBar::set_value(const std::string& key, const Variant& v) {
    if (key == "show_percentage") {
        set_show_percentage(v.as_bool(false));
        return true;
    }
    return Range::set_value(key, v);
}

Vector2 HSlider::get_minimum_size() const {
    return {48, double(get_theme_constant("grabber_size"))};
}

// Maps the pointer to the grabber's centre, which travels from half a grabber inside the left edge
// to half a grabber inside the right. At width 220 with a grabber of 20 the track is 200, so x 110
// gives 0.5. Points beyond either end clamp to 0 or 1. `_draw` uses the inverse of this formula;
// change both together.
void HSlider::set_from_x(double x) {
    double g = get_theme_constant("grabber_size");
    double track = std::max(1.0, get_size().x - g);
    set_as_ratio((x - g / 2.0) / track);
}

// A press moves the value to the pointer at once, and later motion moves it only while `dragging_`
// is set, so merely hovering changes nothing.
void HSlider::_gui_input(const InputEvent& e) {
    if (!editable_) return;
    auto start = [&](Vector2 p) {
        dragging_ = true;
        accept_event();
        drag_started.emit();
        set_from_x(p.x);
    };
    auto stop = [&](bool changed) {
        if (!dragging_) return;
        dragging_ = false;
        accept_event();
        drag_ended.emit(changed);
    };
    switch (e.kind()) {
        case InputEvent::Kind::MouseButton: {
            const auto& mb = static_cast<const InputEventMouseButton&>(e);
            if (mb.button != MouseButton::Left) return;
            if (mb.pressed)
                start(mb.pos);
            else
                stop(true);
            return;
        }
        case InputEvent::Kind::ScreenTouch: {
            const auto& t = static_cast<const InputEventScreenTouch&>(e);
            if (t.pressed)
                start(t.pos);
            else
                stop(true);
            return;
        }
        case InputEvent::Kind::MouseMotion:
        case InputEvent::Kind::ScreenDrag:
            if (dragging_) {
                set_from_x(e.position().x);
                accept_event();
            }
            return;
        default:
            return;
    }
}

void HSlider::_draw() {
    double g = get_theme_constant("grabber_size");
    double cy = get_size().y / 2.0;
    StyleBox track;
    track.bg_color = get_theme_color("track_color");
    track.set_corner_radius_all(4);
    draw_style_box(track, Rect2(g / 2.0, cy - 4, std::max(0.0, get_size().x - g), 8));
    // The centre of the knob, and also where the filled part of the track ends.
    double x = g / 2.0 + (get_size().x - g) * get_as_ratio();
    StyleBox filled = track;
    filled.bg_color = get_theme_color("fill_color");
    draw_style_box(filled, Rect2(g / 2.0, cy - 4, std::max(0.0, x - g / 2.0), 8));
    Color knob =
        editable_ ? get_theme_color("grabber_color") : get_theme_color("grabber_disabled_color");
    draw_circle(Vector2(x, cy), g / 2.0, knob);
    draw_circle(Vector2(x, cy), g / 2.0, get_theme_color("grabber_border_color"), false, 2.0);
}

// ---- RichTextLabel ----

RichTextLabel::RichTextLabel() {
    set_mouse_filter(MouseFilter::Pass);
}
RichTextLabel::RichTextLabel(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Pass);
}

// Only the opening bracket needs replacing, because a closing one without a tag before it is plain
// text. "a[b]" becomes "a[lb]b]", which parses back to "a[b]".
std::string RichTextLabel::escape(std::string_view plain) {
    return replace_all(plain, "[", "[lb]");
}

// Parsing happens here, once per change; drawing and measuring reuse the parsed paragraphs.
void RichTextLabel::set_text(std::string markup) {
    if (markup == markup_) return;
    markup_ = std::move(markup);
    parse();
    queue_redraw();
    update_minimum_size();
}

void RichTextLabel::set_fit_content(bool f) {
    fit_content_ = f;
    update_minimum_size();
}

// Splits the markup into paragraphs at newlines and into runs wherever the style changes. Bold is
// a counter and colours are a stack, so tags nest, and surplus closing tags are ignored. There is
// at least one paragraph afterwards, even for empty text.
void RichTextLabel::parse() {
    paragraphs_.clear();
    paragraphs_.emplace_back();
    std::u32string s = utf8_decode(markup_);
    int bold = 0, center = 0;
    std::vector<Color> colors;
    std::u32string cur;
    // Stores the collected text with the style in force so far, so it has to run before a tag
    // changes that style. Empty text makes no run, so "[b][/b]" leaves nothing behind.
    auto flush = [&] {
        if (cur.empty()) return;
        Run r;
        r.text = cur;
        r.bold = bold > 0;
        r.has_color = !colors.empty();
        if (r.has_color) r.color = colors.back();
        paragraphs_.back().runs.push_back(std::move(r));
        cur.clear();
    };
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c == '\n') {
            flush();
            paragraphs_.back().centered = paragraphs_.back().centered || center > 0;
            paragraphs_.emplace_back();
            continue;
        }
        if (c == '[') {
            size_t close = s.find(U']', i);
            if (close != std::u32string::npos) {
                std::string tag = utf8_encode(s.substr(i + 1, close - i - 1));
                bool known = true;
                if (tag == "lb") {
                    // Goes into the current run without a flush, since the style does not change,
                    // and is not scanned again as the start of a tag.
                    cur.push_back('[');
                } else if (tag == "rb") {
                    cur.push_back(']');
                } else if (tag == "b") {
                    flush();
                    ++bold;
                } else if (tag == "/b") {
                    flush();
                    bold = std::max(0, bold - 1);
                } else if (tag == "center") {
                    flush();
                    ++center;
                    paragraphs_.back().centered = true;
                } else if (tag == "/center") {
                    flush();
                    center = std::max(0, center - 1);
                } else if (starts_with(tag, "color=")) {
                    flush();
                    // Closing a tag returns to the enclosing colour: in
                    // "[color=red]a[color=blue]b[/color]c[/color]" the c is red again. White is
                    // the fallback for a colour that cannot be read.
                    colors.push_back(Color::html(tag.substr(6), Color::white()));
                } else if (tag == "/color") {
                    flush();
                    if (!colors.empty()) colors.pop_back();
                } else {
                    known = false;  // unknown tags show as text
                }
                if (known) {
                    // Skips the whole tag. For an unknown one, only the bracket is added as text
                    // and scanning goes on with the next character, so "[x[b]" shows "[x" and
                    // still turns bold on.
                    i = close;
                    continue;
                }
            }
        }
        cur.push_back(c);
    }
    flush();
    if (center > 0) paragraphs_.back().centered = true;
}

std::string RichTextLabel::get_parsed_text() const {
    std::string out;
    for (size_t p = 0; p < paragraphs_.size(); ++p) {
        if (p) out += "\n";
        for (const Run& r : paragraphs_[p].runs) out += utf8_encode(r.text);
    }
    return out;
}

// Breaks the paragraphs into lines and returns their total height. With `out` null it only
// measures, which is how `get_minimum_size` uses it; `_draw` passes a list and gets the positioned
// pieces. Both share this code, so the reported height matches what is drawn at the same width.
// Without a normal font nothing is placed and the height is 0.
double RichTextLabel::layout(double width, std::vector<PlacedRun>* out) const {
    auto font = get_theme_font("normal_font");
    auto bold = get_theme_font("bold_font");
    int size = get_theme_font_size("normal_font_size");
    if (!font) return 0.0;
    if (!bold) bold = font;
    double line_h = font->get_height(size) + get_theme_constant("line_separation");
    double ascent = font->get_ascent(size);
    Color default_color = get_theme_color("default_color");
    double y = 0.0;
    for (const Paragraph& para : paragraphs_) {
        // Words of the paragraph with their style, wrapped greedily to the width.
        struct Word {
            std::u32string text;
            const Run* run;
            bool space_after;
        };
        std::vector<Word> words;
        for (const Run& r : para.runs) {
            std::u32string w;
            for (char32_t c : r.text) {
                if (c == ' ') {
                    // Every space ends a word, so two spaces in a row yield an empty word that
                    // still carries its space and keeps the extra gap.
                    words.push_back({w, &r, true});
                    w.clear();
                } else {
                    w.push_back(c);
                }
            }
            // What is left at the end of a run gets no space, so the next run's text follows it
            // directly, as in a word that is half bold.
            if (!w.empty()) words.push_back({w, &r, false});
        }
        std::vector<PlacedRun> line;
        double x = 0.0;
        // Moves the finished line to its place and starts the next. Centring can only be done now,
        // because the shift needs the full line width.
        auto end_line = [&] {
            double shift = 0.0;
            if (para.centered && width > 0 && !line.empty()) shift = std::floor((width - x) / 2.0);
            if (out)
                for (auto& pr : line) {
                    pr.pos.x += shift;
                    out->push_back(pr);
                }
            line.clear();
            x = 0.0;
            y += line_h;
        };
        for (const Word& w : words) {
            Font& f = w.run->bold ? *bold : *font;
            std::string word8 = utf8_encode(w.text);
            double ww = f.get_string_width(word8, size);
            double sw = w.space_after ? f.get_string_width(" ", size) : 0.0;
            // With width 100 and x at 60, a word of 40 still fits and one of 45 goes to the next
            // line. The `x > 0` test keeps a word wider than the control from leaving an empty
            // line before it; it simply runs over. A width of 0 turns wrapping off.
            if (width > 0 && x > 0 && x + ww > width) {
                // Trailing space of the previous word does not count at a break.
                end_line();
            }
            Color col = w.run->has_color ? w.run->color : default_color;
            // The position is the baseline, which is why the ascent is added. It is taken after a
            // possible break, since `end_line` changes both x and y.
            line.push_back(
                {w.text + (w.space_after ? U" " : U""), Vector2(x, y + ascent), w.run->bold, col});
            x += ww + sw;
        }
        // Runs for empty paragraphs too, so a blank line in the text keeps its height.
        end_line();
    }
    return y;
}

// Asks for height only, measured at the current width, because the text wraps to whatever width it
// is given. Without fit-content it asks for nothing.
Vector2 RichTextLabel::get_minimum_size() const {
    if (!fit_content_) return {};
    return {0, std::ceil(layout(std::max(1.0, get_size().x), nullptr))};
}

void RichTextLabel::_draw() {
    std::vector<PlacedRun> runs;
    layout(get_size().x, &runs);
    auto font = get_theme_font("normal_font");
    auto bold = get_theme_font("bold_font");
    // The same fallback as in `layout`, so bold text is drawn with the font it was measured with.
    // If the normal font is missing as well, the list is empty and nothing is drawn.
    if (!bold) bold = font;
    int size = get_theme_font_size("normal_font_size");
    for (const PlacedRun& r : runs) {
        TextStyle st;
        st.color = r.color;
        draw_string(r.bold ? bold : font, r.pos.round(), utf8_encode(r.text), size, st);
    }
}

// "bbcode_enabled" is accepted without effect, since markup is parsed in any case; taking the key
// here keeps it from reaching the base class as an unknown one.
bool RichTextLabel::set_value(const std::string& key, const Variant& v) {
    if (key == "text")
        set_text(v.as_string());
    else if (key == "fit_content")
        set_fit_content(v.as_bool(false));
    else if (key == "bbcode_enabled") {
    } else
        return Control::set_value(key, v);
    return true;
}

}  // namespace engine
