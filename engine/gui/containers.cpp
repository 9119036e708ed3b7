/*
 * Works out how much room each container needs and where its visible child controls go. A layout
 * pass enters through Container::layout_children, which runs the subclass's sort() and then
 * descends, so sizes settle from the outside in. get_minimum_size() gathers the other way, from
 * the children's combined minimums up. The margin, box, grid and panel sorts hand each child a
 * slot through fit_child_in_rect, while the centre and scroll ones call fit_in_rect directly.
 * Setters store a value and queue a new layout; set_scroll also re-sorts at once, so wheel and
 * drag input moves the content immediately.
 */
#include "engine/gui/containers.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/viewport.h"

namespace engine {

// ---- Container ----

std::vector<Control*> Container::sorted_children() const {
    std::vector<Control*> out;
    // Children come back in tree order; nothing is reordered. Other nodes and hidden controls are
    // skipped, so they use up no slot, separation or share of space. The vector is rebuilt on each
    // call, so the sorts that index it fetch it once.
    for (Node* n : get_children())
        if (auto* c = dynamic_cast<Control*>(n); c && c->is_visible()) out.push_back(c);
    return out;
}

// The order matters. sort() gives the children their rects, sort_children then lets listeners
// adjust them, and after that the children lay out their own contents. Descending earlier would
// place grandchildren against stale sizes.
void Container::layout_children() {
    sort();
    sort_children.emit();
    // Unlike sorted_children(), this walk includes hidden controls; they lay out their contents
    // within the rect they already had.
    for (Node* n : get_children())
        if (auto* c = dynamic_cast<Control*>(n)) c->layout_children();
}

// Nothing is placed here: the viewport is asked for a layout pass, and the children keep their
// rects until it runs. Outside the tree there is no viewport and the call does nothing.
void Container::queue_sort() {
    if (Viewport* vp = get_viewport()) vp->queue_layout();
}

// Works on one axis at a time: `place` turns a slot's start and length into a position and size,
// written straight into `r`. The expand flag plays no part here; it matters earlier, when a
// container sizes its slots.
void Container::fit_child_in_rect(Control* child, const Rect2& rect) {
    Vector2 min = child->get_combined_minimum_size();
    Rect2 r = rect;
    auto place = [](int flags, double start, double avail, double want, double& pos, double& size) {
        // Fill wins over the shrink flags. If the slot is smaller than the child's minimum,
        // fit_in_rect raises the size again later, so the child runs past the right or bottom edge
        // of the slot.
        if (flags & SizeFill) {
            pos = start;
            size = avail;
            return;
        }
        size = want;
        // For a slot of 100 pixels starting at 0 and a minimum of 35, centre gives floor(32.5) =
        // 32, end gives 65 and begin gives 0. Flooring keeps the centred child on a whole pixel
        // offset from the slot's start.
        if (flags & SizeShrinkCenter)
            pos = start + std::floor((avail - want) / 2.0);
        else if (flags & SizeShrinkEnd)
            pos = start + avail - want;
        else
            pos = start;
    };
    place(child->get_h_size_flags(), rect.position.x, rect.size.x, min.x, r.position.x, r.size.x);
    place(child->get_v_size_flags(), rect.position.y, rect.size.y, min.y, r.position.y, r.size.y);
    child->fit_in_rect(r);
}

// ---- MarginContainer ----

StyleMargins MarginContainer::margins() const {
    return {double(get_theme_constant("margin_left")), double(get_theme_constant("margin_top")),
            double(get_theme_constant("margin_right")),
            double(get_theme_constant("margin_bottom"))};
}

// Children share one inner area and overlap, so the widest and the tallest decide the size instead
// of a sum. The margins are added once, around them all.
Vector2 MarginContainer::get_minimum_size() const {
    Vector2 m;
    for (Control* c : sorted_children()) m = m.max(c->get_combined_minimum_size());
    return m + margins().size();
}

void MarginContainer::sort() {
    StyleMargins m = margins();
    // The size is held at zero or more, since margins wider than the container would make it
    // negative. With a width of 100 and side margins of 8, the inner area starts at 8 and is 84
    // wide.
    Rect2 inner(Vector2(m.left, m.top), (get_size() - m.size()).max(Vector2()));
    for (Control* c : sorted_children()) fit_child_in_rect(c, inner);
}

// ---- BoxContainer ----

BoxContainer::BoxContainer(bool vertical, std::string name)
    : Container(std::move(name)), vertical_(vertical) {}

void BoxContainer::set_vertical(bool vertical) {
    if (vertical == vertical_) return;
    // Must be stored before the minimum is announced: both the summing axis and theme_type(), and
    // with it the separation looked up in the theme, depend on vertical_.
    vertical_ = vertical;
    update_minimum_size();
    queue_sort();
}

void BoxContainer::set_alignment(BoxAlignment a) {
    // Alignment moves children but never changes the room they need, so a new placement is enough
    // and the minimum size isn't announced.
    alignment_ = a;
    queue_sort();
}

// Sums the minimums along the main axis and takes the largest across it. A row of children 20, 30
// and 40 wide with a separation of 4 needs 90 + 2 * 4 = 98 pixels.
Vector2 BoxContainer::get_minimum_size() const {
    Vector2 m;
    int n = 0;
    for (Control* c : sorted_children()) {
        Vector2 cm = c->get_combined_minimum_size();
        if (vertical_) {
            m.y += cm.y;
            m.x = std::max(m.x, cm.x);
        } else {
            m.x += cm.x;
            m.y = std::max(m.y, cm.y);
        }
        ++n;
    }
    // Separation lies between children, so an empty box or a single child adds none.
    double sep = n > 1 ? double(get_separation()) * (n - 1) : 0.0;
    if (vertical_)
        m.y += sep;
    else
        m.x += sep;
    return m;
}

// Runs in three steps: collect each child's minimum along the main axis, share the room among the
// expanding ones, then walk the slots from the start. Across the axis each child is offered the
// full size of the box.
void BoxContainer::sort() {
    std::vector<Control*> kids = sorted_children();
    // Besides saving work, this keeps kids.size() - 1 below from wrapping around, as the count is
    // unsigned.
    if (kids.empty()) return;
    const double sep = get_separation();
    const double avail = vertical_ ? get_size().y : get_size().x;
    const double cross = vertical_ ? get_size().x : get_size().y;
    struct Slot {
        double min, size;
        bool expand;
        double ratio;
    };
    std::vector<Slot> slots;
    double min_total = sep * double(kids.size() - 1);
    double ratio_total = 0.0;
    for (Control* c : kids) {
        Vector2 cm = c->get_combined_minimum_size();
        int flags = vertical_ ? c->get_v_size_flags() : c->get_h_size_flags();
        Slot s{vertical_ ? cm.y : cm.x, 0.0, (flags & SizeExpand) != 0, c->get_stretch_ratio()};
        // Each slot starts at its minimum. Children that don't expand keep this size to the end.
        s.size = s.min;
        min_total += s.min;
        if (s.expand) ratio_total += s.ratio;
        slots.push_back(s);
    }
    // Zero when the children don't fit. They then keep their minimums and run past the end of the
    // box.
    double extra = std::max(0.0, avail - min_total);
    if (ratio_total > 0.0) {
        // Share the extra space by ratio; a child whose share is below its minimum keeps the
        // minimum and drops out of the share, as in the engine's boxes.
        std::vector<bool> fixed(slots.size(), false);
        // `space` is what the expanding children share in total, their own minimums included: the
        // box less separations and less the minimums of the fixed-size children.
        double space = avail - sep * double(kids.size() - 1);
        for (size_t i = 0; i < slots.size(); ++i)
            if (!slots[i].expand) space -= slots[i].min;
        bool changed = true;
        // Fixing a child leaves less for the others, so the shares are tested again until a pass
        // fixes nobody. With 300 pixels, equal ratios and minimums of 50, 50 and 200, the first
        // share is 100 and fixes the third child; the 100 left then gives the other two 50 each.
        // It ends because each repeat fixes at least one more child.
        while (changed) {
            changed = false;
            double r = 0.0;
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i].expand && !fixed[i]) r += slots[i].ratio;
            // Reached when all expanding children are held at their minimum; leaving here also
            // avoids dividing by zero.
            if (r <= 0.0) break;
            for (size_t i = 0; i < slots.size(); ++i) {
                if (!slots[i].expand || fixed[i]) continue;
                double share = space * slots[i].ratio / r;
                if (share < slots[i].min) {
                    fixed[i] = true;
                    slots[i].size = slots[i].min;
                    space -= slots[i].min;
                    changed = true;
                }
            }
        }
        double r = 0.0;
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].expand && !fixed[i]) r += slots[i].ratio;
        double used = 0.0;
        // Stays at slots.size(), which matches no index, when no child is left to share.
        size_t last = slots.size();
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].expand && !fixed[i]) last = i;
        for (size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].expand || fixed[i]) continue;
            // Whole pixels; the last expanding child takes the rounding rest.
            double share = i == last ? space - used : std::floor(space * slots[i].ratio / r);
            slots[i].size = std::max(slots[i].min, share);
            used += slots[i].size;
        }
        // Expanding children have used up the room, so alignment has nothing left to move.
        extra = 0.0;
    }
    double pos = 0.0;
    // Applies only when no child expands. With 51 spare pixels, centre starts at 25 and end starts
    // at 51.
    if (extra > 0.0) {
        if (alignment_ == BoxAlignment::Center)
            pos = std::floor(extra / 2.0);
        else if (alignment_ == BoxAlignment::End)
            pos = extra;
    }
    for (size_t i = 0; i < kids.size(); ++i) {
        Rect2 r =
            vertical_ ? Rect2(0, pos, cross, slots[i].size) : Rect2(pos, 0, slots[i].size, cross);
        fit_child_in_rect(kids[i], r);
        pos += slots[i].size + sep;
    }
}

// Handles the box's own keys and passes the rest on to the base class, whose answer says whether
// the key was known.
bool BoxContainer::set_value(const std::string& key, const Variant& v) {
    if (key == "alignment") {
        // The value may be a word or a number, so both forms are read. Anything but centre or end,
        // unknown words included, selects Begin.
        std::string s = v.as_string();
        int64_t i = v.as_int(-1);
        if (s == "center" || i == 1)
            set_alignment(BoxAlignment::Center);
        else if (s == "end" || i == 2)
            set_alignment(BoxAlignment::End);
        else
            set_alignment(BoxAlignment::Begin);
        return true;
    }
    if (key == "separation") {
        // Stored as a theme override, which is where get_separation() looks first; that call also
        // announces the new minimum size.
        add_theme_constant_override("separation", int(v.as_int(4)));
        return true;
    }
    return Container::set_value(key, v);
}

// ---- GridContainer ----

void GridContainer::set_columns(int c) {
    // At least one column is needed because measure() and sort() divide by this count.
    columns_ = std::max(1, c);
    queue_sort();
    update_minimum_size();
}

// Finds the widest minimum in each column and the tallest in each row, filling the grid row by
// row. Both get_minimum_size() and sort() use it, so they agree on the cells.
void GridContainer::measure(std::vector<double>& col_w, std::vector<double>& row_h) const {
    std::vector<Control*> kids = sorted_children();
    size_t cols = size_t(columns_);
    // Rounds up, so a part-filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows. No children give 0 rows.
    size_t rows = (kids.size() + cols - 1) / cols;
    // Columns that no child reaches are left out and cost no separation: 2 children in a 5-column
    // grid make 2 widths. The index i % cols still fits, as i stays below the number of children.
    col_w.assign(std::min(cols, kids.size()), 0.0);
    row_h.assign(rows, 0.0);
    for (size_t i = 0; i < kids.size(); ++i) {
        Vector2 m = kids[i]->get_combined_minimum_size();
        col_w[i % cols] = std::max(col_w[i % cols], m.x);
        row_h[i / cols] = std::max(row_h[i / cols], m.y);
    }
}

Vector2 GridContainer::get_minimum_size() const {
    std::vector<double> cw, rh;
    measure(cw, rh);
    double w = 0, h = 0;
    for (double x : cw) w += x;
    for (double y : rh) h += y;
    if (cw.size() > 1) w += double(get_theme_constant("h_separation")) * double(cw.size() - 1);
    if (rh.size() > 1) h += double(get_theme_constant("v_separation")) * double(rh.size() - 1);
    return {w, h};
}

// Starts from the minimum column and row sizes, widens the expanding ones, then places each child
// in its cell. One expanding child is enough to make its whole column or row expand.
void GridContainer::sort() {
    std::vector<Control*> kids = sorted_children();
    if (kids.empty()) return;
    std::vector<double> cw, rh;
    measure(cw, rh);
    size_t cols = size_t(columns_);
    const double hs = get_theme_constant("h_separation");
    const double vs = get_theme_constant("v_separation");
    // Columns and rows with an expanding child share the spare room equally.
    std::vector<bool> col_expand(cw.size(), false), row_expand(rh.size(), false);
    for (size_t i = 0; i < kids.size(); ++i) {
        if (kids[i]->get_h_size_flags() & SizeExpand) col_expand[i % cols] = true;
        if (kids[i]->get_v_size_flags() & SizeExpand) row_expand[i / cols] = true;
    }
    // Adds the room beyond the minimums to the expanding lines. The sizes stay at their minimums
    // if nothing is spare or no line expands.
    auto spread = [](std::vector<double>& sizes, const std::vector<bool>& expand, double avail) {
        double total = 0;
        size_t n = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            total += sizes[i];
            n += expand[i];
        }
        double extra = avail - total;
        if (extra <= 0 || n == 0) return;
        // Give each expanding line the same final size where the minimums allow it.
        double each = std::floor(extra / double(n));
        // Pixels lost to flooring go one each to the first expanding lines: 10 spare pixels over 3
        // lines are added as 4, 3 and 3.
        double rest = extra - each * double(n);
        for (size_t i = 0; i < sizes.size(); ++i) {
            if (!expand[i]) continue;
            sizes[i] += each + (rest > 0 ? 1 : 0);
            rest -= 1;
        }
    };
    spread(cw, col_expand, get_size().x - hs * double(cw.size() > 0 ? cw.size() - 1 : 0));
    spread(rh, row_expand, get_size().y - vs * double(rh.size() > 0 ? rh.size() - 1 : 0));
    double y = 0;
    for (size_t r = 0; r < rh.size(); ++r) {
        double x = 0;
        for (size_t c = 0; c < cw.size(); ++c) {
            size_t i = r * cols + c;
            // The last row may have fewer children than columns; leaving the inner loop there
            // avoids indexing past the end.
            if (i >= kids.size()) break;
            fit_child_in_rect(kids[i], Rect2(x, y, cw[c], rh[r]));
            x += cw[c] + hs;
        }
        y += rh[r] + vs;
    }
}

bool GridContainer::set_value(const std::string& key, const Variant& v) {
    if (key == "columns") {
        // Clamped while still 64-bit, so a huge number can't wrap when it is narrowed to int.
        set_columns(int(clamp_safe<int64_t>(v.as_int(1), 1, 1024)));
        return true;
    }
    return Container::set_value(key, v);
}

// ---- CenterContainer ----

Vector2 CenterContainer::get_minimum_size() const {
    Vector2 m;
    for (Control* c : sorted_children()) m = m.max(c->get_combined_minimum_size());
    return m;
}

// Children get exactly their combined minimum size, whatever their size flags say.
void CenterContainer::sort() {
    for (Control* c : sorted_children()) {
        Vector2 m = c->get_combined_minimum_size();
        // Floored to whole pixels: a child 50 wide in a container 101 wide starts at 25. A child
        // larger than the container gets a negative start and overhangs on both sides.
        Vector2 p = ((get_size() - m) / 2.0).floor();
        c->fit_in_rect(Rect2(p, m));
    }
}

// ---- PanelContainer ----

Vector2 PanelContainer::get_minimum_size() const {
    Vector2 m;
    for (Control* c : sorted_children()) m = m.max(c->get_combined_minimum_size());
    auto st = get_theme_stylebox("panel");
    // The panel style may be missing, in which case the container adds no margins, and sort() and
    // _draw() treat it the same way.
    return m + (st ? st->content_margins().size() : Vector2());
}

void PanelContainer::sort() {
    auto st = get_theme_stylebox("panel");
    StyleMargins m = st ? st->content_margins() : StyleMargins{};
    Rect2 inner(m.top_left(), (get_size() - m.size()).max(Vector2()));
    for (Control* c : sorted_children()) fit_child_in_rect(c, inner);
}

// Covers the whole control, including the margins that sort() keeps free of children.
void PanelContainer::_draw() {
    if (auto st = get_theme_stylebox("panel")) draw_style_box(*st, Rect2(Vector2(), get_size()));
}

// ---- ScrollContainer ----

ScrollContainer::ScrollContainer() {
    // Content is placed beyond the container's own rect when scrolled, so it has to be clipped.
    // The Stop filter replaces the Pass set by the Container constructor. The named constructor
    // must keep the same two settings.
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::Stop);
}
ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::Stop);
}

void ScrollContainer::set_horizontal_scroll_mode(ScrollMode m) {
    h_mode_ = m;
    queue_sort();
}
void ScrollContainer::set_vertical_scroll_mode(ScrollMode m) {
    v_mode_ = m;
    queue_sort();
}

// The largest minimum per axis, not a sum, because sort() gives all children the same origin.
Vector2 ScrollContainer::content_size() const {
    Vector2 m;
    for (Control* c : sorted_children()) m = m.max(c->get_combined_minimum_size());
    return m;
}

// Content 500 high in a view of 300 can scroll by 200; content that fits gives 0, never a negative
// range.
Vector2 ScrollContainer::get_max_scroll() const {
    Vector2 content = content_size().max(get_size());
    return (content - get_size()).max(Vector2());
}

bool ScrollContainer::can_scroll_x() const {
    return h_mode_ != ScrollMode::Disabled && get_max_scroll().x > 0;
}
bool ScrollContainer::can_scroll_y() const {
    return v_mode_ != ScrollMode::Disabled && get_max_scroll().y > 0;
}

// The one way input and setters change the offset. It rounds to whole pixels, holds the offset
// within the range and keeps a disabled axis at 0.
void ScrollContainer::set_scroll(Vector2 s) {
    Vector2 max = get_max_scroll();
    Vector2 clamped(
        h_mode_ == ScrollMode::Disabled ? 0.0 : clamp_safe(std::round(s.x), 0.0, max.x),
        v_mode_ == ScrollMode::Disabled ? 0.0 : clamp_safe(std::round(s.y), 0.0, max.y));
    // An offset that doesn't change costs no layout or redraw. The wheel code relies on scroll_
    // staying equal to tell that the end was reached.
    if (!clamped.is_finite() || clamped == scroll_) return;
    scroll_ = clamped;
    queue_sort();
    // Moves the direct children now instead of waiting for the queued pass, so the content keeps
    // up with the pointer.
    sort();
    queue_redraw();
}

Vector2 ScrollContainer::get_minimum_size() const {
    // A scrolled axis needs no room for its content; a disabled one does.
    Vector2 content = content_size();
    return {h_mode_ == ScrollMode::Disabled ? content.x : 0.0,
            v_mode_ == ScrollMode::Disabled ? content.y : 0.0};
}

void ScrollContainer::sort() {
    Vector2 max = get_max_scroll();
    // The bars follow the content's size.
    if (max != drawn_max_) {
        drawn_max_ = max;
        queue_redraw();
    }
    // The content may have shrunk or the view grown since the offset was set: an offset of 200
    // with a new maximum of 120 becomes 120.
    scroll_ = scroll_.min(max).max(Vector2());
    for (Control* c : sorted_children()) {
        Vector2 m = c->get_combined_minimum_size();
        Vector2 size(h_mode_ == ScrollMode::Disabled ? get_size().x : std::max(m.x, get_size().x),
                     v_mode_ == ScrollMode::Disabled ? get_size().y : std::max(m.y, get_size().y));
        // Only expanding children stretch to the visible size; others keep their minimum.
        if (!(c->get_h_size_flags() & SizeExpand) && h_mode_ != ScrollMode::Disabled)
            size.x = std::max(m.x, get_size().x);
        // Scrolling down by 40 places the child at y = -40.
        c->fit_in_rect(Rect2(-scroll_, size));
    }
}

// Decides whether a press that began on a child turns into a scroll. Only axes that can move
// count, so a sideways drag in a purely vertical list stays with the child. press_local and the
// event's position must use the same coordinates.
bool ScrollContainer::_intercept_pointer(const InputEvent& event, Vector2 press_local) {
    Vector2 d = event.position() - press_local;
    bool take = (can_scroll_y() && std::fabs(d.y) > scroll_deadzone) ||
                (can_scroll_x() && std::fabs(d.x) > scroll_deadzone);
    if (!take) return false;
    dragging_ = true;
    // Dragging starts from here, not from the press, so the content doesn't jump by the deadzone
    // distance.
    drag_last_ = event.position();
    scroll_started.emit();
    return true;
}

// Wheel turns scroll at once. A press is only tracked; it becomes a drag when the pointer leaves
// the deadzone, and scroll_ended is emitted on release only if a drag had begun.
void ScrollContainer::_gui_input(const InputEvent& e) {
    switch (e.kind()) {
        case InputEvent::Kind::MouseButton: {
            const auto& mb = static_cast<const InputEventMouseButton&>(e);
            // Relies on the wheel values coming last in MouseButton.
            if (mb.pressed && mb.button >= MouseButton::WheelUp) {
                Vector2 step;
                switch (mb.button) {
                    case MouseButton::WheelUp:
                        step.y = -wheel_step;
                        break;
                    case MouseButton::WheelDown:
                        step.y = wheel_step;
                        break;
                    case MouseButton::WheelLeft:
                        step.x = -wheel_step;
                        break;
                    case MouseButton::WheelRight:
                        step.x = wheel_step;
                        break;
                    default:
                        break;
                }
                // A vertical wheel scrolls sideways when only that axis can move.
                if (!can_scroll_y() && can_scroll_x() && step.x == 0.0) std::swap(step.x, step.y);
                Vector2 before = scroll_;
                set_scroll(scroll_ + step * mb.factor);
                // At 180 of 200, a step of 60 stops at 200 and is accepted. The next turn moves
                // nothing and is left unaccepted.
                if (scroll_ != before) accept_event();
                return;
            }
            if (mb.button == MouseButton::Left) {
                if (mb.pressed) {
                    press_tracking_ = true;
                    press_origin_ = drag_last_ = mb.pos;
                } else {
                    if (dragging_) scroll_ended.emit();
                    press_tracking_ = dragging_ = false;
                }
            }
            return;
        }
        case InputEvent::Kind::ScreenTouch: {
            const auto& t = static_cast<const InputEventScreenTouch&>(e);
            if (t.pressed) {
                press_tracking_ = true;
                press_origin_ = drag_last_ = t.pos;
            } else {
                if (dragging_) scroll_ended.emit();
                press_tracking_ = dragging_ = false;
            }
            return;
        }
        case InputEvent::Kind::MouseMotion:
        case InputEvent::Kind::ScreenDrag: {
            // Mouse motion also arrives with no button held; only motion with the left button down
            // may drag.
            if (e.kind() == InputEvent::Kind::MouseMotion &&
                !(static_cast<const InputEventMouseMotion&>(e).button_mask & MouseMaskLeft))
                return;
            Vector2 p = e.position();
            if (!dragging_ && press_tracking_ && p.distance_to(press_origin_) > scroll_deadzone) {
                dragging_ = true;
                // Makes the first delta zero, so passing the deadzone doesn't jerk the content.
                drag_last_ = p;
                scroll_started.emit();
            }
            if (!dragging_) return;
            Vector2 delta = p - drag_last_;
            drag_last_ = p;
            // Subtracted so the content follows the pointer: moving up by 10 gives a delta of -10
            // and raises the offset by 10.
            set_scroll(scroll_ - delta);
            accept_event();
            return;
        }
        default:
            return;
    }
}

void ScrollContainer::_draw_over_children() {
    // A thin bar shows where the view is when content overflows.
    Vector2 max = get_max_scroll();
    Color bar = get_theme_color("scroll_bar");
    if (v_mode_ != ScrollMode::NeverShow && v_mode_ != ScrollMode::Disabled && max.y > 0) {
        // The bar's length is to the view as the view is to the content. A view of 300 with 700
        // hidden gives 300 * 300 / 1000 = 90, and at offset 350 it starts at 210 * 0.5 = 105. The
        // max.y > 0 test above also guards the division.
        double h = get_size().y * get_size().y / (get_size().y + max.y);
        double y = (get_size().y - h) * (scroll_.y / max.y);
        StyleBox s;
        s.bg_color = bar;
        s.set_corner_radius_all(3);
        draw_style_box(s, Rect2(get_size().x - 7, y + 2, 5, std::max(12.0, h - 4)));
    }
    if (h_mode_ != ScrollMode::NeverShow && h_mode_ != ScrollMode::Disabled && max.x > 0) {
        double w = get_size().x * get_size().x / (get_size().x + max.x);
        double x = (get_size().x - w) * (scroll_.x / max.x);
        StyleBox s;
        s.bg_color = bar;
        s.set_corner_radius_all(3);
        draw_style_box(s, Rect2(x + 2, get_size().y - 7, std::max(12.0, w - 4), 5));
    }
}

ScrollMode scroll_mode_from(const Variant& v, ScrollMode fallback) {
    if (v.is_number()) {
        int64_t i = v.as_int(-1);
        // Numbers are cast straight to the enum, so the order of ScrollMode is part of the value
        // format and must not change.
        if (i >= 0 && i <= 3) return ScrollMode(i);
        return fallback;
    }
    const std::string& s = v.string();
    if (s == "disabled") return ScrollMode::Disabled;
    if (s == "auto") return ScrollMode::Auto;
    if (s == "always") return ScrollMode::AlwaysShow;
    if (s == "never") return ScrollMode::NeverShow;
    return fallback;
}

// An unreadable mode keeps the current one, and a negative deadzone becomes 0.
bool ScrollContainer::set_value(const std::string& key, const Variant& v) {
    if (key == "horizontal_scroll_mode")
        set_horizontal_scroll_mode(scroll_mode_from(v, h_mode_));
    else if (key == "vertical_scroll_mode")
        set_vertical_scroll_mode(scroll_mode_from(v, v_mode_));
    else if (key == "scroll_deadzone")
        scroll_deadzone = std::max(0.0, v.as_real(scroll_deadzone));
    else
        return Container::set_value(key, v);
    return true;
}

}  // namespace engine
