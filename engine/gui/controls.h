#pragma once
// The basic interface controls: labels, buttons, panels, colour and picture rectangles,
// progress bars, sliders and rich text.
#include <memory>
#include <string>

#include "engine/gui/control.h"
#include "engine/render/shader_material.h"
#include "engine/text/text_layout.h"

namespace engine {

class Texture;

class Label : public Control {
  public:
    Label();
    explicit Label(std::string name, std::string text = {});

    const std::string& get_text() const { return text_; }
    void set_text(std::string text);
    HAlign get_horizontal_alignment() const { return h_align_; }
    void set_horizontal_alignment(HAlign a);
    VAlign get_vertical_alignment() const { return v_align_; }
    void set_vertical_alignment(VAlign a);
    TextWrap get_autowrap_mode() const { return wrap_; }
    /// Wrapping needs a width: a wrapping label asks only for its height.
    void set_autowrap_mode(TextWrap w);
    /// Cut text that does not fit with an ellipsis (single line) instead of growing.
    bool is_clipping_text() const { return clip_text_; }
    void set_clip_text(bool c);
    int get_max_lines_visible() const { return max_lines_; }
    void set_max_lines_visible(int n);
    bool is_uppercase() const { return uppercase_; }
    void set_uppercase(bool u);
    /// Lines after layout at the current width.
    int get_line_count();
    Vector2 get_minimum_size() const override;
    std::string theme_type() const override { return "Label"; }
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _draw() override;
    void _size_changed() override;
    void _theme_changed() override;

  private:
    TextLayout& layout(double width) const;
    std::string shown_text() const;
    std::string text_;
    HAlign h_align_ = HAlign::Left;
    VAlign v_align_ = VAlign::Top;
    TextWrap wrap_ = TextWrap::None;
    bool clip_text_ = false;
    bool uppercase_ = false;
    int max_lines_ = 0;
    mutable TextLayout layout_;
    mutable double layout_width_ = -1;
    mutable bool layout_dirty_ = true;
};

enum class ButtonAction { Press, Release };

/// A button: text and/or icon in a flat box whose look follows its state.
class Button : public Control {
  public:
    Button();
    explicit Button(std::string name, std::string text = {});

    const std::string& get_text() const { return text_; }
    void set_text(std::string t);
    const std::shared_ptr<const Texture>& get_icon() const { return icon_; }
    void set_icon(std::shared_ptr<const Texture> t);
    /// Icon scaled to fit the space left by the text (keeps its aspect). The theme constant
    /// "icon_max_width" (0: none) caps the icon's width either way, its aspect kept.
    bool is_expand_icon() const { return expand_icon_; }
    void set_expand_icon(bool e);
    /// A caption wider than the button is cut at its edge instead of widening the button.
    bool is_clip_text() const { return clip_text_; }
    void set_clip_text(bool c);
    HAlign get_text_alignment() const { return align_; }
    void set_text_alignment(HAlign a);
    bool is_flat() const { return flat_; }
    void set_flat(bool f);
    bool is_disabled() const { return disabled_; }
    void set_disabled(bool d);
    bool is_toggle_mode() const { return toggle_mode_; }
    void set_toggle_mode(bool t);
    /// Toggle state (toggle mode), or whether it is held down.
    bool is_pressed() const { return toggle_mode_ ? toggled_ : held_; }
    /// Sets the toggle state, emitting `toggled` when it changes.
    void set_pressed(bool p);
    /// Sets the toggle state without any signal.
    void set_pressed_no_signal(bool p);
    /// Held down right now by a finger or the mouse.
    bool is_held() const { return held_; }
    ButtonAction get_action_mode() const { return action_mode_; }
    void set_action_mode(ButtonAction m) { action_mode_ = m; }
    /// Text wraps inside the button.
    void set_autowrap_mode(TextWrap w);
    /// Current look: "normal", "hover", "pressed" or "disabled".
    std::string draw_state() const;

    Signal<> pressed;
    Signal<bool> toggled;
    Signal<> button_down;
    Signal<> button_up;

    Vector2 get_minimum_size() const override;
    std::string theme_type() const override { return "Button"; }
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _gui_input(const InputEvent& event) override;
    void _draw() override;
    void _exit_tree() override;
    /// Runs on a click (after toggling); subclasses may act before `pressed` is emitted.
    virtual void _pressed() {}

  private:
    void press_start(int pointer);
    void press_end(bool inside, bool canceled);
    void click();
    Vector2 capped_icon_size(Vector2 size) const;
    std::string text_;
    std::shared_ptr<const Texture> icon_;
    bool expand_icon_ = false;
    bool clip_text_ = false;
    HAlign align_ = HAlign::Center;
    TextWrap wrap_ = TextWrap::None;
    bool flat_ = false;
    bool disabled_ = false;
    bool toggle_mode_ = false;
    bool toggled_ = false;
    bool held_ = false;
    int held_pointer_ = -2;  // -1 mouse, 0.. finger index, -2 none
    ButtonAction action_mode_ = ButtonAction::Release;
};

/// A flat box.
class Panel : public Control {
  public:
    using Control::Control;
    std::string theme_type() const override { return "Panel"; }

  protected:
    void _draw() override;
};

class ColorRect : public Control {
  public:
    ColorRect() = default;
    explicit ColorRect(std::string name, Color c = Color::white())
        : Control(std::move(name)), color_(c) {}
    const Color& get_color() const { return color_; }
    void set_color(const Color& c);
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _draw() override;

  private:
    Color color_ = Color::white();
};

enum class StretchMode {
    Scale,
    Tile,
    Keep,
    KeepCentered,
    KeepAspect,
    KeepAspectCentered,
    KeepAspectCovered
};
/// Whether the picture's size counts as the minimum size.
enum class ExpandMode {
    KeepSize,
    IgnoreSize,
    FitWidth,
    FitWidthProportional,
    FitHeight,
    FitHeightProportional
};

class TextureRect : public Control {
  public:
    TextureRect();
    explicit TextureRect(std::string name);
    const std::shared_ptr<const Texture>& get_texture() const { return texture_; }
    void set_texture(std::shared_ptr<const Texture> t);
    StretchMode get_stretch_mode() const { return stretch_; }
    void set_stretch_mode(StretchMode m);
    ExpandMode get_expand_mode() const { return expand_; }
    void set_expand_mode(ExpandMode m);
    bool is_flipped_h() const { return flip_h_; }
    void set_flip_h(bool f);
    bool is_flipped_v() const { return flip_v_; }
    void set_flip_v(bool f);
    /// Where the picture lands inside the control for the current stretch mode.
    Rect2 get_draw_rect() const;
    /// Draws the picture through a custom fragment shader (its texture is `u_texture`); null
    /// returns to plain drawing. Changing a uniform later needs a `queue_redraw`.
    void set_material(std::shared_ptr<const ShaderMaterial2D> m);
    const std::shared_ptr<const ShaderMaterial2D>& get_material() const { return material_; }
    Vector2 get_minimum_size() const override;
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _draw() override;

  private:
    std::shared_ptr<const Texture> texture_;
    std::shared_ptr<const ShaderMaterial2D> material_;
    StretchMode stretch_ = StretchMode::Scale;
    ExpandMode expand_ = ExpandMode::KeepSize;
    bool flip_h_ = false, flip_v_ = false;
};

class Range : public Control {
  public:
    using Control::Control;
    double get_min() const { return min_; }
    double get_max() const { return max_; }
    double get_value() const { return value_; }
    double get_step() const { return step_; }
    void set_min(double v);
    void set_max(double v);
    void set_step(double s);
    /// Clamped to the range and snapped to the step; emits `value_changed` when it moves.
    void set_value(double v);
    void set_value_no_signal(double v);
    /// 0..1 position of the value in the range.
    double get_as_ratio() const;
    void set_as_ratio(double r);
    Signal<double> value_changed;
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    virtual void _value_changed() { queue_redraw(); }

  private:
    double snapped(double v) const;
    double min_ = 0.0, max_ = 100.0, step_ = 1.0, value_ = 0.0;
};

class ProgressBar : public Range {
  public:
    using Range::Range;
    bool is_percentage_shown() const { return show_percentage_; }
    void set_show_percentage(bool s);
    Vector2 get_minimum_size() const override;
    std::string theme_type() const override { return "ProgressBar"; }
    bool set_value(const std::string& key, const Variant& value) override;
    using Range::set_value;

  protected:
    void _draw() override;

  private:
    bool show_percentage_ = false;
};

/// Horizontal slider: tap or drag anywhere on it with a finger or the mouse.
class HSlider : public Range {
  public:
    using Range::Range;
    bool is_editable() const { return editable_; }
    void set_editable(bool e) {
        editable_ = e;
        queue_redraw();
    }
    bool is_dragging() const { return dragging_; }
    Signal<> drag_started;
    Signal<bool> drag_ended;
    Vector2 get_minimum_size() const override;
    std::string theme_type() const override { return "HSlider"; }

  protected:
    void _gui_input(const InputEvent& event) override;
    void _draw() override;

  private:
    void set_from_x(double x);
    bool editable_ = true;
    bool dragging_ = false;
};

/// Rich text with a small markup: [b]…[/b], [center]…[/center], [color=#rrggbb]…[/color].
class RichTextLabel : public Control {
  public:
    RichTextLabel();
    explicit RichTextLabel(std::string name);
    const std::string& get_text() const { return markup_; }
    void set_text(std::string markup);
    /// Text without markup.
    std::string get_parsed_text() const;
    /// Grows to fit its content height (else scrolls nothing and clips).
    bool is_fit_content() const { return fit_content_; }
    void set_fit_content(bool f);
    Vector2 get_minimum_size() const override;
    std::string theme_type() const override { return "RichTextLabel"; }
    bool set_value(const std::string& key, const Variant& value) override;

    /// Escapes '[' so that outside text shows as it is.
    static std::string escape(std::string_view plain);

  protected:
    void _draw() override;
    void _size_changed() override {
        queue_redraw();
        update_minimum_size();
    }

  private:
    struct Run {
        std::u32string text;
        bool bold = false;
        bool has_color = false;
        Color color;
    };
    struct Paragraph {
        std::vector<Run> runs;
        bool centered = false;
    };
    struct PlacedRun {
        std::u32string text;
        Vector2 pos;
        bool bold;
        Color color;
    };
    void parse();
    double layout(double width, std::vector<PlacedRun>* out) const;
    std::string markup_;
    std::vector<Paragraph> paragraphs_;
    bool fit_content_ = false;
};

HAlign halign_from(const Variant& v, HAlign fallback);
VAlign valign_from(const Variant& v, VAlign fallback);

}  // namespace engine
