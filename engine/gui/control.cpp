/*
 * Keeps each control's rectangle, minimum size, focus, drag hooks and theme overrides. The rect
 * has two forms: position_ and size_, and anchors_ with offsets_ measured against the parent area.
 * apply_anchors derives the first from the second, and compute_offsets_from_rect goes back, so
 * code that sets a rect directly must recompute the offsets or the next layout undoes it. Both
 * routes pass through set_rect_internal, which enforces the minimum size and sends the signals.
 * Changes that affect layout are queued on the viewport, which is absent outside the tree.
 */
#include "engine/gui/control.h"

#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/scene/scene_tree.h"

namespace engine {

Control::Control() = default;
Control::Control(std::string name) : CanvasItem(std::move(name)) {}
Control::~Control() = default;

// Null when the control belongs to no viewport, so callers in this class test it first.
Viewport* Control::get_viewport() const {
    return Viewport::for_tree(get_tree());
}

void Control::_exit_tree() {
    // The viewport is told before the base class handles the exit, so it can drop what it holds on
    // this control.
    if (Viewport* vp = get_viewport()) vp->control_exiting(this);
    hovered_ = false;
    CanvasItem::_exit_tree();
}

Control* Control::get_parent_control() const {
    return dynamic_cast<Control*>(get_parent());
}
// A control under a node that isn't a control also counts as top-level, even deep in the tree.
bool Control::is_top_level_control() const {
    return get_parent_control() == nullptr;
}

// The area anchors are measured against: the parent control, else the viewport. Outside the tree
// with no parent control it is zero, so anchors contribute nothing and offsets act as plain
// coordinates.
Vector2 Control::get_parent_area_size() const {
    if (Control* p = get_parent_control()) return p->size_;
    if (Viewport* vp = get_viewport()) return vp->get_size();
    return {};
}

// Applies a rect and reports what changed. Offsets are left alone; callers that set the rect
// directly recompute them afterwards.
void Control::set_rect_internal(Vector2 pos, Vector2 size) {
    Vector2 min = get_combined_minimum_size();
    // A size below the minimum is raised without moving the position, so the control grows to the
    // right and downwards.
    size = size.max(min);
    bool moved = pos != position_;
    bool resized_now = size != size_;
    // Both fields are stored before any notification, so _size_changed() and resized handlers read
    // the new rect.
    position_ = pos;
    size_ = size;
    if (moved || resized_now) canvas_changed(this);
    // A pure move needs no redraw of the contents; only a new size does.
    if (resized_now) {
        queue_redraw();
        _size_changed();
        resized.emit();
    }
}

// The inverse of apply_anchors. In a parent 400 wide, a right edge at 390 with anchor 1 gives an
// offset of 390 - 400 = -10.
void Control::compute_offsets_from_rect() {
    Vector2 ps = get_parent_area_size();
    offsets_[SideLeft] = position_.x - anchors_[SideLeft] * ps.x;
    offsets_[SideTop] = position_.y - anchors_[SideTop] * ps.y;
    offsets_[SideRight] = position_.x + size_.x - anchors_[SideRight] * ps.x;
    offsets_[SideBottom] = position_.y + size_.y - anchors_[SideBottom] * ps.y;
}

// Each edge is its anchor times the parent size plus its offset. With a parent 400 wide, left 0 +
// 10 and right 400 - 10 give x = 10 and a width of 380. If edges cross, the negative size is
// raised to the minimum. The offsets keep their values, so the control can shrink back when the
// parent grows or the minimum drops.
void Control::apply_anchors(Vector2 ps) {
    double l = anchors_[SideLeft] * ps.x + offsets_[SideLeft];
    double t = anchors_[SideTop] * ps.y + offsets_[SideTop];
    double r = anchors_[SideRight] * ps.x + offsets_[SideRight];
    double b = anchors_[SideBottom] * ps.y + offsets_[SideBottom];
    set_rect_internal(Vector2(l, t), Vector2(r - l, b - t));
}

// Used by containers to place a child. Recomputing the offsets makes them describe the rect as
// applied, minimum size included.
void Control::fit_in_rect(const Rect2& rect) {
    set_rect_internal(rect.position, rect.size);
    compute_offsets_from_rect();
}

// Each child is sized before its own children are, since they measure their anchors against its
// new size. Container overrides this, so children of a container don't go through apply_anchors
// here.
void Control::layout_children() {
    for (Node* child : get_children()) {
        auto* c = dynamic_cast<Control*>(child);
        if (!c) continue;
        c->apply_anchors(size_);
        c->layout_children();
    }
}

void Control::set_anchor(Side side, double value, bool keep_offset) {
    if (!std::isfinite(value)) return;
    Vector2 ps = get_parent_area_size();
    double extent = (side == SideLeft || side == SideRight) ? ps.x : ps.y;
    double before = anchors_[side] * extent + offsets_[side];
    anchors_[side] = value;
    // Keeps the edge where it was. In a parent 400 wide, an edge at 100 with anchor 0 moved to
    // anchor 1 gets the offset 100 - 400 = -300. With keep_offset the offset stays 100 and the
    // edge jumps to 500.
    if (!keep_offset) offsets_[side] = before - value * extent;
    apply_anchors(ps);
}

void Control::set_offset(Side side, double value) {
    if (!std::isfinite(value)) return;
    offsets_[side] = value;
    apply_anchors(get_parent_area_size());
}

namespace {
// Fills the array as left, top, right, bottom. Callers index it with Side values, so the two
// orders must match.
void preset_anchors(LayoutPreset p, double a[4]) {
    using P = LayoutPreset;
    // Starts from the top left corner; the cases set only what differs. Equal anchors on an axis
    // pin the control to a line, while 0 and 1 stretch it across the parent.
    double l = 0, t = 0, r = 0, b = 0;
    switch (p) {
        case P::TopLeft:
            break;
        case P::TopRight:
            l = r = 1;
            break;
        case P::BottomLeft:
            t = b = 1;
            break;
        case P::BottomRight:
            l = r = t = b = 1;
            break;
        case P::CenterLeft:
            t = b = 0.5;
            break;
        case P::CenterTop:
            l = r = 0.5;
            break;
        case P::CenterRight:
            l = r = 1;
            t = b = 0.5;
            break;
        case P::CenterBottom:
            l = r = 0.5;
            t = b = 1;
            break;
        case P::Center:
            l = r = t = b = 0.5;
            break;
        case P::LeftWide:
            b = 1;
            break;
        case P::TopWide:
            r = 1;
            break;
        case P::RightWide:
            l = r = 1;
            b = 1;
            break;
        case P::BottomWide:
            t = b = 1;
            r = 1;
            break;
        case P::VCenterWide:
            l = r = 0.5;
            b = 1;
            break;
        case P::HCenterWide:
            t = b = 0.5;
            r = 1;
            break;
        case P::FullRect:
            r = b = 1;
            break;
    }
    a[0] = l;
    a[1] = t;
    a[2] = r;
    a[3] = b;
}
}  // namespace

// set_anchor works from stored anchors and offsets, not from the current rect, so the order of the
// sides doesn't affect the result. It applies the rect after each side, however, so resized can
// fire for in-between sizes.
void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
    double a[4];
    preset_anchors(preset, a);
    for (int s = 0; s < 4; ++s) set_anchor(Side(s), a[s], keep_offsets);
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, double margin) {
    double a[4];
    preset_anchors(preset, a);
    // Written directly instead of through set_anchor, so the rect is applied once, after all four
    // offsets are ready.
    for (int s = 0; s < 4; ++s) anchors_[s] = a[s];
    // Taken before the rect changes: the control keeps its present size, or its minimum if that is
    // larger, on axes that don't stretch.
    Vector2 size = size_.max(get_combined_minimum_size());
    // Wide sides stretch with the margin; narrow ones keep the size around their anchor.
    auto axis = [&](int lo, int hi, double extent) {
        // With a margin of 8 and an extent of 100, stretched edges get 8 and -8, a start anchor
        // gets 8 and 108, and an end anchor gets -108 and -8. The exact comparisons work because
        // presets only use 0, 0.5 and 1.
        if (anchors_[lo] != anchors_[hi]) {
            offsets_[lo] = margin;
            offsets_[hi] = -margin;
        } else if (anchors_[lo] == 0.0) {
            offsets_[lo] = margin;
            offsets_[hi] = margin + extent;
        } else if (anchors_[lo] == 1.0) {
            offsets_[lo] = -margin - extent;
            offsets_[hi] = -margin;
        } else {
            // The margin is ignored for centred axes. An extent of 101 gives -50 and 51, which
            // keeps the full size on whole pixels.
            offsets_[lo] = -std::floor(extent / 2.0);
            offsets_[hi] = offsets_[lo] + extent;
        }
    };
    axis(SideLeft, SideRight, size.x);
    axis(SideTop, SideBottom, size.y);
    apply_anchors(get_parent_area_size());
}

// Moves the control with its size kept. In a container the next sort overrides this, while
// elsewhere the recomputed offsets preserve it.
void Control::set_position(Vector2 p) {
    if (!p.is_finite()) return;
    set_rect_internal(p, size_);
    compute_offsets_from_rect();
}

void Control::set_size(Vector2 s) {
    if (!s.is_finite()) return;
    // Negative sizes become zero here, and the minimum size is applied after that.
    set_rect_internal(position_, s.max(Vector2()));
    compute_offsets_from_rect();
}

Vector2 Control::get_global_position() const {
    return get_global_transform().origin;
}

// Brings the target into the parent's space and shifts the position by the distance from the
// current origin.
void Control::set_global_position(Vector2 p) {
    CanvasItem* parent = get_parent_item();
    Vector2 local = parent ? parent->get_global_transform().affine_inverse().xform(p) : p;
    // The transform's origin includes the pivot and scale; undo them for the position.
    Transform2D t = get_transform();
    // This works because position_ is a pure translation in the transform. At position 0 with
    // scale 2 and pivot 10, the origin is 10 - 20 = -10; a target of 50 gives position 60, whose
    // origin is 60 + 10 - 20 = 50.
    set_position(position_ + (local - t.origin));
}

Rect2 Control::get_global_rect() const {
    return get_global_transform().xform_rect(Rect2(Vector2(), size_));
}

Rect2 Control::get_screen_rect() const {
    return get_global_transform_with_canvas().xform_rect(Rect2(Vector2(), size_));
}

// Scale, rotation and pivot change how the control is drawn but not its rect, so none of these
// setters queues a layout.
void Control::set_scale(Vector2 s) {
    if (!s.is_finite() || s == scale_) return;
    scale_ = s;
    canvas_changed(this);
}
void Control::set_rotation(double r) {
    if (!std::isfinite(r) || r == rotation_) return;
    rotation_ = r;
    canvas_changed(this);
}
void Control::set_pivot_offset(Vector2 p) {
    if (!p.is_finite() || p == pivot_) return;
    pivot_ = p;
    canvas_changed(this);
}

Transform2D Control::get_transform() const {
    // Without scale or rotation the two pivot translations cancel out, so the pivot can be left
    // out.
    if (scale_ == Vector2(1, 1) && rotation_ == 0.0) return Transform2D::translation(position_);
    // Read from right to left: the pivot moves to the origin, the control is scaled, then rotated,
    // then moved back and out to its position. That order keeps the pivot point still.
    return Transform2D::translation(position_ + pivot_) * Transform2D(rotation_, Vector2()) *
           Transform2D::scaling(scale_) * Transform2D::translation(-pivot_);
}

void Control::set_custom_minimum_size(Vector2 s) {
    if (!s.is_finite()) return;
    // Negative parts become 0. Comparing after this step avoids a layout when the stored value
    // wouldn't change.
    s = s.max(Vector2());
    if (s == custom_min_) return;
    custom_min_ = s;
    update_minimum_size();
}

// Takes the larger of the custom and the content minimum on each axis, so a custom value can only
// enlarge a control. It is computed on each call, with nothing cached here.
Vector2 Control::get_combined_minimum_size() const {
    return custom_min_.max(get_minimum_size());
}

// Climbs through the parent controls, as each one's minimum may depend on this one, and emits the
// signal at every level. It stops at the first parent that isn't a control.
void Control::update_minimum_size() {
    minimum_size_changed.emit();
    if (Viewport* vp = get_viewport()) vp->queue_layout();
    if (Control* p = get_parent_control()) p->update_minimum_size();
}

// Flags affect how a parent container shares its room, not the minimum size, so only a layout is
// queued.
void Control::set_h_size_flags(int f) {
    if (f == h_flags_) return;
    h_flags_ = f;
    size_flags_changed.emit();
    if (Viewport* vp = get_viewport()) vp->queue_layout();
}
void Control::set_v_size_flags(int f) {
    if (f == v_flags_) return;
    v_flags_ = f;
    size_flags_changed.emit();
    if (Viewport* vp = get_viewport()) vp->queue_layout();
}
void Control::set_stretch_ratio(double r) {
    // Ratios must stay above zero because boxes divide by their sum; other values are ignored and
    // the old ratio is kept.
    if (!std::isfinite(r) || r <= 0.0) return;
    stretch_ratio_ = r;
    if (Viewport* vp = get_viewport()) vp->queue_layout();
}

void Control::set_focus_mode(FocusMode mode) {
    focus_mode_ = mode;
    // A control that can't take focus must not go on holding it.
    if (mode == FocusMode::None) release_focus();
}

// Ignored when the focus mode is None or the control has no viewport.
void Control::grab_focus() {
    if (focus_mode_ == FocusMode::None) return;
    if (Viewport* vp = get_viewport()) vp->gui_set_focus(this);
}

bool Control::has_focus() const {
    Viewport* vp = get_viewport();
    return vp && vp->gui_get_focus_owner() == this;
}

void Control::release_focus() {
    // The owner is checked first, so this never takes the focus away from another control.
    if (Viewport* vp = get_viewport(); vp && vp->gui_get_focus_owner() == this)
        vp->gui_release_focus();
}

void Control::set_clip_contents(bool c) {
    clip_contents_ = c;
    canvas_changed(this);
}

// Expects a point in the control's own space, before position, scale and rotation are applied.
bool Control::has_point(Vector2 local) const {
    return Rect2(Vector2(), size_).has_point(local);
}

void Control::accept_event() {
    if (Viewport* vp = get_viewport()) vp->gui_accept_event();
}

// The drag hooks defer to functions set on the control. Without them it returns an empty Variant,
// refuses drops and ignores dropped data, so a subclass can override them or a caller can set
// functions.
Variant Control::_get_drag_data(Vector2 at) {
    return drag_data_function ? drag_data_function(at) : Variant();
}
bool Control::_can_drop_data(Vector2 at, const Variant& data) {
    return can_drop_function ? can_drop_function(at, data) : false;
}
void Control::_drop_data(Vector2 at, const Variant& data) {
    if (drop_function) drop_function(at, data);
}

// Ownership passes to the viewport. Without one, the preview is destroyed when this call returns.
void Control::set_drag_preview(std::unique_ptr<Control> preview) {
    if (Viewport* vp = get_viewport()) vp->set_drag_preview(std::move(preview));
}

// A null style removes the override, so the default theme applies again. Style margins can change
// the room needed, hence the minimum size update.
void Control::add_theme_stylebox_override(const std::string& name,
                                          std::shared_ptr<const StyleBoxFlat> s) {
    if (s)
        styles_[name] = std::move(s);
    else
        styles_.erase(name);
    _theme_changed();
    update_minimum_size();
}
void Control::add_theme_color_override(const std::string& name, const Color& c) {
    colors_[name] = c;
    // Colours can't change the size, so unlike the other overrides no minimum size update follows.
    _theme_changed();
}
void Control::add_theme_font_size_override(const std::string& name, int size) {
    // Stored already clamped, so lookups can return it as it is.
    font_sizes_[name] = clamp_font_size(size);
    _theme_changed();
    update_minimum_size();
}
void Control::add_theme_constant_override(const std::string& name, int v) {
    constants_[name] = v;
    _theme_changed();
    update_minimum_size();
}
void Control::add_theme_font_override(const std::string& name, std::shared_ptr<Font> f) {
    if (f)
        fonts_[name] = std::move(f);
    else
        fonts_.erase(name);
    _theme_changed();
    update_minimum_size();
}
void Control::remove_theme_color_override(const std::string& name) {
    colors_.erase(name);
    _theme_changed();
}
void Control::remove_theme_stylebox_override(const std::string& name) {
    styles_.erase(name);
    _theme_changed();
    update_minimum_size();
}

// This control's override comes first, then the default theme under its theme_type(). Parent
// controls aren't searched, so an override doesn't reach children. The other theme getters work
// the same way.
std::shared_ptr<const StyleBoxFlat> Control::get_theme_stylebox(const std::string& name) const {
    auto it = styles_.find(name);
    return it != styles_.end() ? it->second
                               : Theme::default_theme().get_stylebox(theme_type(), name);
}
Color Control::get_theme_color(const std::string& name) const {
    auto it = colors_.find(name);
    return it != colors_.end() ? it->second : Theme::default_theme().get_color(theme_type(), name);
}
int Control::get_theme_font_size(const std::string& name) const {
    auto it = font_sizes_.find(name);
    return it != font_sizes_.end() ? it->second
                                   : Theme::default_theme().get_font_size(theme_type(), name);
}
int Control::get_theme_constant(const std::string& name) const {
    auto it = constants_.find(name);
    return it != constants_.end() ? it->second
                                  : Theme::default_theme().get_constant(theme_type(), name);
}
std::shared_ptr<Font> Control::get_theme_font(const std::string& name) const {
    auto it = fonts_.find(name);
    return it != fonts_.end() ? it->second : Theme::default_theme().get_font(theme_type(), name);
}

// Accepts 0, 1 and 2 or the matching words; anything else gives the fallback, which set_value
// passes as the current filter.
MouseFilter mouse_filter_from(const Variant& v, MouseFilter fallback) {
    if (v.is_number()) {
        int64_t i = v.as_int(-1);
        if (i == 0) return MouseFilter::Stop;
        if (i == 1) return MouseFilter::Pass;
        if (i == 2) return MouseFilter::Ignore;
        return fallback;
    }
    const std::string& s = v.string();
    if (s == "stop") return MouseFilter::Stop;
    if (s == "pass") return MouseFilter::Pass;
    if (s == "ignore") return MouseFilter::Ignore;
    return fallback;
}

// Returns false and leaves `out` untouched when the value matches neither a name nor a valid
// number.
bool layout_preset_from(const Variant& v, LayoutPreset& out) {
    static const std::pair<const char*, LayoutPreset> names[] = {
        {"top_left", LayoutPreset::TopLeft},
        {"top_right", LayoutPreset::TopRight},
        {"bottom_left", LayoutPreset::BottomLeft},
        {"bottom_right", LayoutPreset::BottomRight},
        {"center_left", LayoutPreset::CenterLeft},
        {"center_top", LayoutPreset::CenterTop},
        {"center_right", LayoutPreset::CenterRight},
        {"center_bottom", LayoutPreset::CenterBottom},
        {"center", LayoutPreset::Center},
        {"left_wide", LayoutPreset::LeftWide},
        {"top_wide", LayoutPreset::TopWide},
        {"right_wide", LayoutPreset::RightWide},
        {"bottom_wide", LayoutPreset::BottomWide},
        {"vcenter_wide", LayoutPreset::VCenterWide},
        {"hcenter_wide", LayoutPreset::HCenterWide},
        {"full_rect", LayoutPreset::FullRect},
    };
    for (const auto& [n, p] : names)
        if (v.string() == n) {
            out = p;
            return true;
        }
    if (v.is_number()) {
        int64_t i = v.as_int(-1);
        // FullRect must stay the last preset, as it sets the upper bound, and the enum order fixes
        // what each number selects.
        if (i >= 0 && i <= int64_t(LayoutPreset::FullRect)) {
            out = LayoutPreset(i);
            return true;
        }
    }
    return false;
}

namespace {
int size_flags_from(const Variant& v, int fallback) {
    // Out-of-range numbers are clamped, not masked: 20 becomes 15, which sets all four low bits.
    if (v.is_number()) return int(clamp_safe<int64_t>(v.as_int(fallback), 0, 15));
    const std::string& s = v.string();
    if (s == "fill") return SizeFill;
    if (s == "expand") return SizeExpand;
    if (s == "expand_fill") return SizeExpandFill;
    if (s == "shrink_begin") return SizeShrinkBegin;
    if (s == "shrink_center") return SizeShrinkCenter;
    if (s == "shrink_end") return SizeShrinkEnd;
    return fallback;
}
}  // namespace

// Returns true for any key handled here, even when its value was rejected; other keys go to the
// base class.
bool Control::set_value(const std::string& key, const Variant& v) {
    static const char* anchor_keys[4] = {"anchor_left", "anchor_top", "anchor_right",
                                         "anchor_bottom"};
    static const char* offset_keys[4] = {"offset_left", "offset_top", "offset_right",
                                         "offset_bottom"};
    for (int s = 0; s < 4; ++s) {
        if (key == anchor_keys[s]) {
            // Anchors and offsets are only stored. The rect follows at the next apply_anchors, so
            // the sides can be given in any order.
            anchors_[s] = v.as_real(anchors_[s]);
            return true;
        }
        if (key == offset_keys[s]) {
            offsets_[s] = v.as_real(offsets_[s]);
            return true;
        }
    }
    if (key == "anchors_preset" || key == "layout_preset") {
        LayoutPreset p;
        // `p` is only set when this succeeds, so it must not be read in the other branch.
        if (layout_preset_from(v, p)) {
            double a[4];
            preset_anchors(p, a);
            for (int s = 0; s < 4; ++s) anchors_[s] = a[s];
            // anchors_preset leaves the offsets alone, while layout_preset also rewrites them from
            // the current size.
            if (key == "layout_preset") set_anchors_and_offsets_preset(p);
        } else {
            log_warning("Control: disposition inconnue '" + v.to_debug_string() + "' sur " +
                        get_name());
        }
    } else if (key == "position") {
        // The offsets are computed against the anchors in force now, so a position or size set
        // before an anchor change moves with it.
        set_position(v.as_vector2(position_));
    } else if (key == "size") {
        set_size(v.as_vector2(size_));
    } else if (key == "custom_minimum_size") {
        set_custom_minimum_size(v.as_vector2(custom_min_));
    } else if (key == "size_flags_horizontal") {
        // Unknown values fall back to the flags already set, and the setter then does nothing.
        set_h_size_flags(size_flags_from(v, h_flags_));
    } else if (key == "size_flags_vertical") {
        set_v_size_flags(size_flags_from(v, v_flags_));
    } else if (key == "size_flags_stretch_ratio") {
        set_stretch_ratio(v.as_real(stretch_ratio_));
    } else if (key == "mouse_filter") {
        set_mouse_filter(mouse_filter_from(v, mouse_filter_));
    } else if (key == "clip_contents") {
        set_clip_contents(v.as_bool(false));
    } else if (key == "tooltip_text") {
        set_tooltip_text(v.as_string());
    } else if (key == "scale") {
        set_scale(v.as_vector2(scale_));
    } else if (key == "rotation") {
        set_rotation(v.as_real(rotation_));
    } else if (key == "pivot_offset") {
        set_pivot_offset(v.as_vector2(pivot_));
    } else if (key == "focus_mode") {
        // Touch-first: nothing takes keyboard focus, whatever the scene says.
    } else if (key == "theme_override_font_sizes") {
        // Each entry goes through the public setter, so sizes are clamped and the theme and
        // minimum size notifications are sent per entry.
        for (const auto& [n, s] : v.dictionary())
            add_theme_font_size_override(n, int(s.as_int(16)));
    } else if (key == "theme_override_colors") {
        // A colour may be given as text, read as an HTML colour, or as a colour value.
        for (const auto& [n, c] : v.dictionary())
            add_theme_color_override(
                n, c.is_string() ? Color::html(c.string(), Color::white()) : c.as_color());
    } else if (key == "theme_override_constants") {
        for (const auto& [n, c] : v.dictionary()) add_theme_constant_override(n, int(c.as_int(0)));
    } else {
        return CanvasItem::set_value(key, v);
    }
    return true;
}

}  // namespace engine
