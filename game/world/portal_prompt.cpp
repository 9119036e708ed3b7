/*
 * Runs a pop-up button through four states, with one tween at a time animating its scale and
 * opacity. Showing refreshes the content and place on each call but starts the pop only from
 * Hidden; hiding starts a fade only from a visible state, so both can be called repeatedly. A
 * change of direction kills the running tween first, and the tween callbacks check the state
 * before they move it on. Taps reach the outside through the child button, whose signal is passed
 * on.
 */
#include "game/world/portal_prompt.h"

#include <cmath>

#include "engine/core/strings.h"
#include "engine/scene/tween.h"
#include "engine/text/font_library.h"
#include "game/core/loc_text.h"
#include "game/ui/ui_style.h"

namespace pelko {

using engine::Color;
using engine::Vector2;

namespace {
const Color PROMPT_FILL = Color::html("#ffa94d");
const Color PROMPT_BORDER(0.36, 0.2, 0.08, 1.0);
}  // namespace

PortalPrompt::PortalPrompt() : engine::Control("PortalPrompt") {
    // The root lets the pointer through; only the button, set to Stop in _ready, takes it.
    set_mouse_filter(engine::MouseFilter::Ignore);
}

engine::Button* PortalPrompt::button() const {
    return dynamic_cast<engine::Button*>(find_child("Button", false));
}

void PortalPrompt::_ready() {
    hide();
    set_look(0.0, 1.0);
    set_custom_minimum_size(DEFAULT_SIZE);
    set_size(DEFAULT_SIZE);
    engine::Button* b = button();
    // Without a button the prompt still runs through its states, but nothing can send `pressed`.
    if (!b) return;
    b->set_text("");
    b->set_custom_minimum_size(DEFAULT_SIZE);
    b->set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    b->set_focus_mode_none();
    b->set_mouse_filter(engine::MouseFilter::Stop);
    b->set_expand_icon(true);
    b->add_theme_constant_override("icon_max_width", ICON_MAX_WIDTH);
    for (const char* state : {"normal", "hover", "pressed"}) {
        Color fill = PROMPT_FILL;
        if (std::string(state) == "hover") fill = fill.lightened(0.15);
        if (std::string(state) == "pressed") fill = fill.darkened(0.12);
        auto box = ui::flat_box(fill, PROMPT_BORDER, 4.0, 8.0, 0.0);
        box->content_margin_left = box->content_margin_right = 18.0;
        box->content_margin_top = box->content_margin_bottom = 10.0;
        b->add_theme_stylebox_override(state, box);
    }
    for (const char* c : {"font_color", "font_hover_color", "font_pressed_color"})
        b->add_theme_color_override(c, ui::INK);
    b->add_theme_font_size_override("font_size", 22);
    b->add_theme_font_override("font", engine::FontLibrary::bold_font());
    if (!b->pressed.is_connected_to(this)) b->pressed.connect(this, [this] { pressed.emit(); });
}

void PortalPrompt::set_look(double alpha, double scale) {
    Color m = get_modulate();
    m.a = alpha;
    set_modulate(m);
    // The pivot follows the current size, so scaling grows and shrinks the widget around its
    // centre.
    set_pivot_offset(get_size() * 0.5);
    set_scale(Vector2(scale, scale));
}

void PortalPrompt::stop_tween() {
    // Killed before the pointer is dropped, so the old animation cannot go on moving the widget
    // beside a new one.
    if (tween_) tween_->kill();
    tween_.reset();
}

void PortalPrompt::show_prompt(const std::string& label, Vector2 screen_position,
                               std::shared_ptr<const engine::Texture> icon) {
    std::string caption = engine::trim(label);
    if (caption.empty()) caption = loc_text(get_tree(), "common.enter", "Entrer");
    engine::Button* b = button();
    if (caption != current_label_) {
        current_label_ = caption;
        if (b) b->set_text(caption);
    }
    // Not compared with the last one, unlike the caption: a call without an icon hands the button
    // null.
    if (b) b->set_icon(std::move(icon));
    // Must come before the set_look calls below, which take the pivot from the size that the new
    // caption has just changed.
    update_screen_position(screen_position);
    switch (state_) {
        case PromptState::Hidden: {
            stop_tween();
            show();
            // Opacity is full from the first frame; only the scale moves, up to 1.03 and back
            // within 0.14 s.
            set_look(1.0, 1.0);
            state_ = PromptState::PoppingIn;
            tween_ = create_tween();
            auto scale = [this](double s) { set_scale(Vector2(s, s)); };
            tween_->tween_method(scale, 1.0, 1.03, POP_UP_SECONDS)
                .set_trans(engine::TransitionType::Quad)
                .set_ease(engine::EaseType::Out);
            tween_->tween_method(scale, 1.03, 1.0, POP_DOWN_SECONDS)
                .set_trans(engine::TransitionType::Quad)
                .set_ease(engine::EaseType::Out);
            tween_->tween_callback([this] {
                if (state_ == PromptState::PoppingIn) state_ = PromptState::Shown;
            });
            break;
        }
        // The running pop is left alone; restarting it on each call would keep it from ever
        // finishing.
        case PromptState::PoppingIn:
        case PromptState::Shown:
            break;
        // A show during the fade jumps straight to the full look, without a second pop.
        case PromptState::FadingOut:
            stop_tween();
            show();
            set_look(1.0, 1.0);
            state_ = PromptState::Shown;
            break;
    }
}

void PortalPrompt::hide_prompt() {
    // Keeps a repeated hide from restarting the fade.
    if (state_ == PromptState::Hidden || state_ == PromptState::FadingOut) return;
    stop_tween();
    if (!is_inside_tree()) {
        // Leaving with the world (a guest unregisters on its way out): nothing left to fade.
        state_ = PromptState::Hidden;
        hide();
        return;
    }
    state_ = PromptState::FadingOut;
    // The fade starts from the look of this moment, so a pop cut short at scale 1.02 shrinks from
    // there without a jump.
    const double alpha = get_modulate().a, scale = get_scale().x;
    tween_ = create_tween();
    tween_->set_parallel(true);
    // Passes the current scale back unchanged, because the tween beside it is animating the scale
    // at the same time.
    tween_->tween_method([this](double a) { set_look(a, get_scale().x); }, alpha, 0.0,
                         FADE_SECONDS);
    tween_->tween_method([this](double s) { set_scale(Vector2(s, s)); }, scale, 0.98, FADE_SECONDS);
    tween_->set_parallel(false);
    // Chained after the parallel pair, so hiding waits until the fade has ended.
    tween_->chain().tween_callback([this] {
        if (state_ != PromptState::FadingOut) return;
        state_ = PromptState::Hidden;
        hide();
    });
}

void PortalPrompt::update_screen_position(Vector2 p) {
    const Vector2 s = prompt_size();
    set_size(s);
    // For a 250 x 68 widget centred on (400.3, 300), the corner is (275.3, 266), rounded to (275,
    // 266).
    set_position(Vector2(std::round(p.x - s.x / 2.0), std::round(p.y - s.y / 2.0)));
}

Vector2 PortalPrompt::prompt_size() const {
    Vector2 s = get_combined_minimum_size();
    if (engine::Button* b = button()) {
        const Vector2 content = b->get_combined_minimum_size();
        s = Vector2(std::max(s.x, content.x), std::max(s.y, content.y));
    }
    // A side of 1 or less counts as no layout yet and drops both measures: (0, 90) gives 250 x 68,
    // while (300, 40) gives 300 x 68.
    if (s.x <= 1.0 || s.y <= 1.0) s = DEFAULT_SIZE;
    return Vector2(std::max(s.x, DEFAULT_SIZE.x), std::max(s.y, DEFAULT_SIZE.y));
}

engine::Rect2 PortalPrompt::prompt_rect_at(Vector2 p) const {
    const Vector2 s = prompt_size();
    // Not rounded, so it can differ from the placed widget by up to half a pixel on each axis.
    return engine::Rect2(p - s * 0.5, s);
}

}  // namespace pelko
