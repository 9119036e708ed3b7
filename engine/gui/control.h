#pragma once
// Control: the base of every interface element. Its rectangle comes from anchors (fractions of
// the parent's size) plus offsets (pixels), or from the container it sits in. Pointer input
// arrives in `_gui_input` in the control's own coordinates; keys too, while it holds the focus.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/canvas/canvas_item.h"
#include "engine/gui/cursor_shape.h"
#include "engine/gui/theme.h"
#include "engine/input/input_event.h"

namespace engine {

class Viewport;

enum class MouseFilter {
    Stop,    ///< Takes pointer events; they go no further.
    Pass,    ///< Takes pointer events; what it does not accept goes on to the parent.
    Ignore,  ///< Never hit; children still are.
};

enum SizeFlags : int {
    SizeShrinkBegin = 0,
    SizeFill = 1,
    SizeExpand = 2,
    SizeExpandFill = 3,
    SizeShrinkCenter = 4,
    SizeShrinkEnd = 8,
};

enum Side { SideLeft = 0, SideTop = 1, SideRight = 2, SideBottom = 3 };

enum class LayoutPreset {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    CenterLeft,
    CenterTop,
    CenterRight,
    CenterBottom,
    Center,
    LeftWide,
    TopWide,
    RightWide,
    BottomWide,
    VCenterWide,
    HCenterWide,
    FullRect,
};

enum class FocusMode { None, All };

enum class HAlign { Left, Center, Right, Fill };
enum class VAlign { Top, Center, Bottom, Fill };

class Control : public CanvasItem {
  public:
    Control();
    explicit Control(std::string name);
    ~Control() override;

    // --- Rectangle ---------------------------------------------------------------------------

    double get_anchor(Side side) const { return anchors_[side]; }
    /// Sets an anchor; with `keep_offset` the offset stays, else the rectangle stays put.
    void set_anchor(Side side, double value, bool keep_offset = false);
    double get_offset(Side side) const { return offsets_[side]; }
    void set_offset(Side side, double value);
    void set_anchors_preset(LayoutPreset preset, bool keep_offsets = false);
    /// Anchors and offsets for the preset, with `margin` pixels kept from the parent's edges.
    void set_anchors_and_offsets_preset(LayoutPreset preset, double margin = 0.0);

    /// Top-left corner in the parent's space (ignores scale and rotation).
    Vector2 get_position() const { return position_; }
    void set_position(Vector2 p);
    Vector2 get_size() const { return size_; }
    /// The viewport of the tree, or null outside a tree / without a viewport.
    Viewport* get_viewport() const;
    /// Sets the size (never below the combined minimum size).
    void set_size(Vector2 s);
    Rect2 get_rect() const { return {position_, size_}; }
    /// Position and size on the canvas (with the ancestors' transforms).
    Vector2 get_global_position() const;
    void set_global_position(Vector2 p);
    Rect2 get_global_rect() const;
    /// Rectangle on the screen (with the layer or camera).
    Rect2 get_screen_rect() const;
    /// The parent control's size, or the viewport's for a top-level control.
    Vector2 get_parent_area_size() const;

    Vector2 get_scale() const { return scale_; }
    void set_scale(Vector2 s);
    double get_rotation() const { return rotation_; }
    void set_rotation(double r);
    Vector2 get_pivot_offset() const { return pivot_; }
    void set_pivot_offset(Vector2 p);
    Transform2D get_transform() const override;

    // --- Minimum size and size flags ------------------------------------------------------------

    Vector2 get_custom_minimum_size() const { return custom_min_; }
    void set_custom_minimum_size(Vector2 s);
    /// The control's own minimum (text, picture, children of a container).
    virtual Vector2 get_minimum_size() const { return {}; }
    /// The larger of the custom and the own minimum size.
    Vector2 get_combined_minimum_size() const;
    /// Tells the parent container that the minimum size may have changed.
    void update_minimum_size();

    int get_h_size_flags() const { return h_flags_; }
    void set_h_size_flags(int f);
    int get_v_size_flags() const { return v_flags_; }
    void set_v_size_flags(int f);
    double get_stretch_ratio() const { return stretch_ratio_; }
    void set_stretch_ratio(double r);

    // --- Pointer ---------------------------------------------------------------------------------

    MouseFilter get_mouse_filter() const { return mouse_filter_; }
    void set_mouse_filter(MouseFilter f) { mouse_filter_ = f; }
    /// Children are clipped to this control's rectangle (drawing and hits).
    bool is_clipping_contents() const { return clip_contents_; }
    void set_clip_contents(bool c);
    const std::string& get_tooltip_text() const { return tooltip_; }
    void set_tooltip_text(std::string t) { tooltip_ = std::move(t); }
    /// The pointer's look while it rests on this control (the arrow by default).
    CursorShape get_default_cursor_shape() const { return cursor_shape_; }
    void set_default_cursor_shape(CursorShape shape) { cursor_shape_ = shape; }
    /// Whether the control may hold the keyboard focus (never, unless set to All).
    FocusMode get_focus_mode() const { return focus_mode_; }
    void set_focus_mode(FocusMode mode);
    /// The same as set_focus_mode(FocusMode::None), for code that says so explicitly.
    void set_focus_mode_none() { set_focus_mode(FocusMode::None); }
    /// Takes the viewport's keyboard focus (only with FocusMode::All, inside a tree): keys
    /// and actions that no `_input` handler consumed reach this control's `_gui_input` first.
    void grab_focus();
    /// True while this control holds the focus and is visible.
    bool has_focus() const;
    void release_focus();
    /// Whether a point in local coordinates is inside (override for round shapes).
    virtual bool has_point(Vector2 local) const;
    /// Marks the event being delivered as consumed.
    void accept_event();
    /// Offered every pointer motion or finger drag whose press a descendant holds, nearest
    /// ancestor first; returning true takes the pointer over (the descendant gets a cancelled
    /// release). Scroll containers use it to scroll when a finger drags over a button.
    /// `press_local` is where the press began, in this control's coordinates.
    virtual bool _intercept_pointer(const InputEvent& event, Vector2 press_local) {
        (void)event;
        (void)press_local;
        return false;
    }
    /// True while the pointer hovers this control (mouse only).
    bool is_hovered() const { return hovered_; }

    // --- Drag and drop
    // ------------------------------------------------------------------------------

    /// Data for a drag that starts on this control, or nil for none. Also settable as a function.
    virtual Variant _get_drag_data(Vector2 at);
    virtual bool _can_drop_data(Vector2 at, const Variant& data);
    virtual void _drop_data(Vector2 at, const Variant& data);
    /// The drag started on this control ended (dropped somewhere or abandoned).
    virtual void _drag_end(bool successful) { (void)successful; }
    std::function<Variant(Vector2)> drag_data_function;
    std::function<bool(Vector2, const Variant&)> can_drop_function;
    std::function<void(Vector2, const Variant&)> drop_function;
    /// While a drag starts (inside `_get_drag_data`): the control that follows the pointer.
    void set_drag_preview(std::unique_ptr<Control> preview);

    // --- Theme
    // --------------------------------------------------------------------------------------

    void add_theme_stylebox_override(const std::string& name,
                                     std::shared_ptr<const StyleBoxFlat> s);
    void add_theme_color_override(const std::string& name, const Color& c);
    void add_theme_font_size_override(const std::string& name, int size);
    void add_theme_constant_override(const std::string& name, int v);
    void add_theme_font_override(const std::string& name, std::shared_ptr<Font> f);
    void remove_theme_color_override(const std::string& name);
    void remove_theme_stylebox_override(const std::string& name);
    bool has_theme_color_override(const std::string& name) const { return colors_.count(name) > 0; }
    std::shared_ptr<const StyleBoxFlat> get_theme_stylebox(const std::string& name) const;
    Color get_theme_color(const std::string& name) const;
    int get_theme_font_size(const std::string& name) const;
    int get_theme_constant(const std::string& name) const;
    std::shared_ptr<Font> get_theme_font(const std::string& name) const;
    /// Type name used for theme look-ups ("Button", "Label", …).
    virtual std::string theme_type() const { return "Control"; }

    // --- Signals
    // --------------------------------------------------------------------------------------

    Signal<> resized;
    Signal<> minimum_size_changed;
    Signal<> size_flags_changed;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    /// Every pointer event that reaches this control (after `_gui_input`).
    Signal<const InputEvent&> gui_input;

    bool set_value(const std::string& key, const Variant& value) override;

    // Layout, driven by the viewport and by containers.
    /// Places the control from its anchors and offsets in a parent area of `parent_size`.
    void apply_anchors(Vector2 parent_size);
    /// Puts the control in `rect` (parent space), as containers do; keeps offsets in step.
    void fit_in_rect(const Rect2& rect);
    /// Lays out this control's children (containers sort them; others apply anchors).
    virtual void layout_children();
    bool is_top_level_control() const;
    /// The control's parent when it is a Control.
    Control* get_parent_control() const;

  protected:
    /// Pointer input in local coordinates.
    virtual void _gui_input(const InputEvent& event) { (void)event; }
    /// The size changed (after `resized` is due).
    virtual void _size_changed() {}
    /// A theme override changed.
    virtual void _theme_changed() { queue_redraw(); }
    void _exit_tree() override;

  private:
    friend class Viewport;
    void set_rect_internal(Vector2 pos, Vector2 size);
    void compute_offsets_from_rect();

    double anchors_[4] = {0, 0, 0, 0};
    double offsets_[4] = {0, 0, 0, 0};
    Vector2 position_;
    Vector2 size_;
    Vector2 custom_min_;
    Vector2 scale_{1, 1};
    double rotation_ = 0.0;
    Vector2 pivot_;
    int h_flags_ = SizeFill;
    int v_flags_ = SizeFill;
    double stretch_ratio_ = 1.0;
    MouseFilter mouse_filter_ = MouseFilter::Stop;
    FocusMode focus_mode_ = FocusMode::None;
    bool clip_contents_ = false;
    CursorShape cursor_shape_ = CursorShape::Arrow;
    bool hovered_ = false;
    std::string tooltip_;
    std::map<std::string, std::shared_ptr<const StyleBoxFlat>> styles_;
    std::map<std::string, Color> colors_;
    std::map<std::string, int> font_sizes_;
    std::map<std::string, int> constants_;
    std::map<std::string, std::shared_ptr<Font>> fonts_;
};

/// Parses "stop"/"pass"/"ignore" (or 0/1/2) from a scene value.
MouseFilter mouse_filter_from(const Variant& v, MouseFilter fallback);
/// Parses a layout preset name ("full_rect", "center", …) from a scene value.
bool layout_preset_from(const Variant& v, LayoutPreset& out);

}  // namespace engine
