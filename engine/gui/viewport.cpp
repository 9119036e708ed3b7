/*
 * Turns the scene tree into a flat, ordered list of canvas items, and uses that one order both to
 * draw back to front and to hit-test front to back, so what looks topmost is also what gets the
 * pointer. An input event passes through raw handlers, then controls (by pointer or by focus),
 * then touch areas, then unhandled handlers, until something sets handled_. Presses are remembered
 * per pointer in pointers_, with -1 for the left mouse button and the touch index for fingers.
 * Callbacks can free nodes, so controls are held by weak references across them.
 */
#include "engine/gui/viewport.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/canvas/canvas_layer.h"
#include "engine/canvas/node2d.h"
#include "engine/canvas/touch_area2d.h"
#include "engine/core/clock.h"
#include "engine/gui/containers.h"
#include "engine/gui/control.h"
#include "engine/gui/controls.h"
#include "engine/gui/input_handler.h"
#include "engine/input/input_map.h"
#include "engine/render/renderer2d.h"
#include "engine/scene/scene_tree.h"

namespace engine {

namespace {
// One drawing step of an item. The clip is the one inherited from its ancestors, in screen space;
// seq records the walk order and overlay selects the item's second draw list.
struct Entry {
    CanvasItem* item;
    Transform2D transform;
    Color modulate;
    bool has_clip;
    Rect2 clip;
    int z;
    size_t seq;
    bool overlay = false;
};

// The items of one canvas layer. order is the bucket's creation index and settles ties between
// equal layer numbers.
struct LayerBucket {
    int layer;
    size_t order;
    std::vector<Entry> entries;
};

// What a parent hands down during the walk. It is passed by const reference and copied before
// changes, so siblings don't affect each other.
struct Context {
    Transform2D transform;  // parent CanvasItem's space → screen
    Color modulate = Color::white();
    bool has_clip = false;
    Rect2 clip;
    int z = 0;
};

class Collector {
  public:
    explicit Collector(const Viewport& vp) : vp_(vp) {}
    std::vector<LayerBucket> buckets;

    void run(Node* root) {
        // Bucket 0 takes whatever lies outside a CanvasLayer, as layer 0. The root itself is not
        // visited, only its children.
        buckets.push_back({0, 0, {}});
        Context base;
        base.transform = vp_.get_canvas_transform();
        visit_children(root, 0, base, base);
        // Sorting waits until the walk is over, because visit() addresses buckets by index.
        // Buckets created with layers 0, 5, 0, -1 end up as -1, 0, 0, 5, with the two zeros in
        // creation order.
        std::stable_sort(buckets.begin(), buckets.end(),
                         [](const LayerBucket& a, const LayerBucket& b) {
                             return a.layer != b.layer ? a.layer < b.layer : a.order < b.order;
                         });
        // Z sorts within a bucket only, so a high z index cannot lift an item above a higher
        // layer.
        for (auto& b : buckets)
            std::stable_sort(b.entries.begin(), b.entries.end(),
                             [](const Entry& x, const Entry& y) {
                                 return x.z != y.z ? x.z < y.z : x.seq < y.seq;
                             });
    }

    void visit_children(Node* n, size_t bucket, const Context& ctx, const Context& layer_base) {
        for (Node* c : n->get_children()) visit(c, bucket, ctx, layer_base);
    }

    // Adds a node and its subtree to the buckets in drawing order. ctx is what the parent passes
    // on; layer_base is the fresh start of the current layer, used again below plain nodes.
    void visit(Node* n, size_t bucket, const Context& ctx, const Context& layer_base) {
        if (auto* layer = dynamic_cast<CanvasLayer*>(n)) {
            // Returning here drops the whole subtree, from drawing and from hit tests alike.
            if (!layer->is_visible()) return;
            buckets.push_back({layer->get_layer(), buckets.size(), {}});
            // A layer starts from a fresh context, so colour, clip and z index of the nodes above
            // it do not carry over. Only the camera transform can be added back, for layers that
            // follow the viewport.
            Context lc;
            lc.transform = layer->get_transform();
            if (layer->follow_viewport()) lc.transform = vp_.get_canvas_transform() * lc.transform;
            visit_children(n, buckets.size() - 1, lc, lc);
            return;
        }
        auto* item = dynamic_cast<CanvasItem*>(n);
        // Starting again from layer_base also drops the inherited colour, clip and z index, not
        // just the transform.
        if (!item) {
            // Plain nodes break the 2D chain: their 2D children start again from the layer.
            visit_children(n, bucket, layer_base, layer_base);
            return;
        }
        if (!item->is_visible()) return;
        Context mine;
        mine.transform = ctx.transform * item->get_transform();
        mine.modulate = ctx.modulate * item->get_modulate();
        // With a parent at z 2, a child with index 1 lands at 3 when relative and at 1 when not.
        mine.z = item->is_z_relative() ? ctx.z + item->get_z_index() : item->get_z_index();
        mine.has_clip = ctx.has_clip;
        mine.clip = ctx.clip;
        Context children = mine;
        // Clipping narrows the context for the children alone; the control's own entry keeps the
        // clip it inherited. Nested clips intersect, so a child never gets more room than an outer
        // clip allows.
        if (auto* c = dynamic_cast<Control*>(item); c && c->is_clipping_contents()) {
            Rect2 r = mine.transform.xform_rect(Rect2(Vector2(), c->get_size()));
            children.clip = ctx.has_clip ? ctx.clip.intersection(r) : r;
            children.has_clip = true;
        }
        // The order of the steps below fixes seq: children shown behind, the item, the other
        // children, then the overlay. A parent P with a behind child B and a normal child C gives
        // B 0, P 1, C 2 and P's overlay 3. This holds among equal z values; a different z index
        // overrides it.
        std::vector<Node*> kids = n->get_children();
        for (Node* k : kids)
            if (auto* ci = dynamic_cast<CanvasItem*>(k); ci && ci->is_show_behind_parent())
                visit(k, bucket, children, layer_base);
        // Self modulate colours this entry only; children inherit mine.modulate without it.
        buckets[bucket].entries.push_back({item, mine.transform,
                                           mine.modulate * item->get_self_modulate(), ctx.has_clip,
                                           ctx.clip, mine.z, seq_++});
        for (Node* k : kids) {
            auto* ci = dynamic_cast<CanvasItem*>(k);
            if (ci && ci->is_show_behind_parent()) continue;
            visit(k, bucket, children, layer_base);
        }
        // The overlay repeats the item with a later seq, so it is drawn over the children of the
        // same z.
        if (!item->get_overlay_draw_list().empty())
            buckets[bucket].entries.push_back({item, mine.transform,
                                               mine.modulate * item->get_self_modulate(),
                                               ctx.has_clip, ctx.clip, mine.z, seq_++, true});
    }

    // The drag preview: a subtree outside the scene tree, drawn last.
    void add_preview(Control* preview, Vector2 at) {
        // Must be called after run(): the bucket is appended to the sorted list and is not sorted
        // again, so successive previews stack in call order.
        buckets.push_back({1 << 30, buckets.size(), {}});
        Context ctx;
        ctx.transform = Transform2D::translation(at);
        visit(preview, buckets.size() - 1, ctx, ctx);
    }

  private:
    const Viewport& vp_;
    size_t seq_ = 0;
};

// Weak references let the caller run handlers that free nodes while it goes through the list.
// Parents come before their children, so reading it backwards reaches deeper nodes first.
void collect_preorder(Node* n, std::vector<WeakRef<Node>>& out) {
    out.emplace_back(n);
    for (Node* c : n->get_children()) collect_preorder(c, out);
}

// Only controls that report themselves top level are fitted to the view's size. The walk still
// goes down through every node, so it finds such controls below plain nodes too.
void layout_walk(Node* n, Vector2 size) {
    for (Node* c : n->get_children()) {
        if (auto* ctl = dynamic_cast<Control*>(c)) {
            if (ctl->is_top_level_control()) {
                ctl->apply_anchors(size);
                ctl->layout_children();
            }
        }
        layout_walk(c, size);
    }
}
}  // namespace

Viewport::Viewport(SceneTree& tree, Vector2 size) : CanvasView(tree), tree_(tree), size_(size) {
    // A resting pointer sends no events, so the tooltip delay is checked on each frame.
    frame_connection_ = tree.process_frame.connect(this, [this] { update_tooltip(); });
}

Viewport::~Viewport() {
    detach_view();
    // The connected lambda holds this, so it must not outlive the viewport.
    frame_connection_.disconnect();
}

// Gives null when the view found for the tree is not a Viewport.
Viewport* Viewport::for_tree(const SceneTree* tree) {
    return dynamic_cast<Viewport*>(CanvasView::for_tree(tree));
}

void Viewport::set_size(Vector2 size) {
    // Clamping comes before the comparison: a size of 0 by 600 becomes 1 by 600, and repeating it
    // then counts as no change.
    size = Vector2(std::max(1.0, size.x), std::max(1.0, size.y));
    if (size == size_) return;
    size_ = size;
    layout_dirty_ = true;
    // Layout runs before size_changed is emitted, so listeners find the controls already fitted to
    // the new size.
    update_layout();
    tree_.request_redraw();
    size_changed.emit();
}

Camera2D* Viewport::get_camera_2d() const {
    return camera_.get();
}

void Viewport::set_camera_2d(Camera2D* cam) {
    // Held weakly: once the camera is freed, get_canvas_transform() falls back to the default
    // transform.
    camera_ = WeakRef<Camera2D>(cam);
    tree_.request_redraw();
}

Transform2D Viewport::get_canvas_transform() const {
    Camera2D* cam = camera_.get();
    if (!cam || !cam->is_enabled() || !cam->is_inside_tree()) return {};
    return cam->get_canvas_transform(size_);
}

void Viewport::update_layout() {
    // A pass can change minimum sizes (wrapped labels learn their width); settle in a few.
    for (int pass = 0; pass < 4; ++pass) {
        // Cleared before the walk, so a flag found set afterwards was raised by the walk itself
        // and calls for another pass. If the fourth pass still raises it, it stays set and the
        // next push_input() lays out again.
        layout_dirty_ = false;
        layout_walk(tree_.get_root(), size_);
        if (!layout_dirty_) break;
    }
    last_layout_size_ = size_;
}

std::vector<CanvasDrawItem> Viewport::collect_draw_items() {
    Collector col(*this);
    col.run(tree_.get_root());
    if (dragging_ && drag_preview_) {
        // The preview lives outside the scene tree, where update_layout() doesn't reach it, so its
        // children are laid out here.
        drag_preview_->layout_children();
        col.add_preview(drag_preview_.get(), mouse_pos_);
    }
    if (tooltip_) col.add_preview(tooltip_.get(), Vector2());  // placed by its own position
    std::vector<CanvasDrawItem> out;
    for (auto& b : col.buckets)
        for (auto& e : b.entries)
            out.push_back({e.item, e.transform, e.modulate, e.has_clip, e.clip, e.overlay});
    return out;
}

void Viewport::draw(Renderer2D& renderer) {
    for (const CanvasDrawItem& d : collect_draw_items()) {
        const DrawList& list =
            d.overlay ? d.item->get_overlay_draw_list() : d.item->get_draw_list();
        if (list.empty()) continue;
        renderer.add(list, d.transform, d.modulate,
                     d.has_clip ? std::optional<Rect2>(d.clip) : std::nullopt);
    }
}

// Walks the whole tree anew on each call and searches the result from front to back. The drag
// preview and the tooltip are not collected here, so they never hide the control beneath them.
// Controls with the Ignore filter let the search go on to what lies behind.
Control* Viewport::gui_find_control(Vector2 pos) const {
    Collector col(*this);
    col.run(tree_.get_root());
    for (auto b = col.buckets.rbegin(); b != col.buckets.rend(); ++b) {
        for (auto e = b->entries.rbegin(); e != b->entries.rend(); ++e) {
            if (e->overlay) continue;  // a control is hit through its own entry only
            auto* c = dynamic_cast<Control*>(e->item);
            if (!c || c->get_mouse_filter() == MouseFilter::Ignore) continue;
            if (e->has_clip && !e->clip.has_point(pos)) continue;
            // The point is taken into the control's own space, so has_point() can test it without
            // regard to the item's scale or rotation.
            Vector2 local = e->transform.affine_inverse().xform(pos);
            if (c->has_point(local)) return c;
        }
    }
    return nullptr;
}

void Viewport::pick_touch_area(const InputEvent& event) {
    const Vector2 pos = event.position();
    Collector col(*this);
    col.run(tree_.get_root());
    // Front to back: the first area that holds the point is the one drawn on top.
    for (auto b = col.buckets.rbegin(); b != col.buckets.rend(); ++b) {
        for (auto e = b->entries.rbegin(); e != b->entries.rend(); ++e) {
            if (e->overlay) continue;
            auto* area = dynamic_cast<TouchArea2D*>(e->item);
            if (!area || !area->is_pickable()) continue;
            if (e->has_clip && !e->clip.has_point(pos)) continue;
            const Vector2 local = e->transform.affine_inverse().xform(pos);
            if (!area->has_local_point(local)) continue;
            handled_ = true;
            // The signal carries the point in the area's global space, which differs from the
            // screen position once a camera moves the canvas. The return follows at once because
            // listeners may free nodes that the collected entries still point to.
            area->pressed.emit(area->get_global_transform().xform(local), event);
            return;
        }
    }
}

Control* Viewport::gui_get_pressed_control(int finger) const {
    auto it = pointers_.find(finger);
    return it == pointers_.end() ? nullptr : it->second.pressed.get();
}

// Copies the event and moves its position into the control's space; events without a pointer are
// copied unchanged. For pointer events the control must not be null.
std::unique_ptr<InputEvent> Viewport::localized(const InputEvent& event, const Control* c) const {
    auto copy = event.clone();
    if (event.is_pointer()) {
        Transform2D t = c->get_global_transform_with_canvas();
        copy->set_position(t.affine_inverse().xform(event.position()));
    }
    return copy;
}

// Offers the event to the target and, with bubble set, to its ancestors until one accepts it or
// has the Stop filter. A null target gives false. Ignoring or hidden controls are skipped, but the
// climb continues past them.
bool Viewport::deliver_to_control(Control* target, const InputEvent& event, bool bubble) {
    bool wheel = false;
    if (event.kind() == InputEvent::Kind::MouseButton) {
        auto b = static_cast<const InputEventMouseButton&>(event).button;
        // Relies on the wheel values coming last in MouseButton.
        wheel = b >= MouseButton::WheelUp;
    }
    bool stopped = false;
    for (WeakRef<Control> c(target); c.valid();) {
        Control* ctl = c.get();
        Control* parent = ctl->get_parent_control();
        // The parent is noted before the callbacks, since they may free this control and with it
        // the way up.
        WeakRef<Control> next(parent);
        if (ctl->get_mouse_filter() != MouseFilter::Ignore && ctl->is_visible_in_tree()) {
            gui_accepted_ = false;
            auto local = localized(event, ctl);
            ctl->_gui_input(*local);
            if (c.valid()) c->gui_input.emit(*local);
            if (gui_accepted_) {
                handled_ = true;
                return true;
            }
            // Stop ends the climb even when the control did nothing with the event. A wheel turn
            // over a button with Stop in a scroll container is marked handled here, yet still
            // reaches the container.
            if (c.valid() && c->get_mouse_filter() == MouseFilter::Stop) {
                handled_ = true;
                stopped = true;
                // The wheel goes on past buttons so that a scroll container around them scrolls.
                if (!wheel) return true;
            }
        }
        if (!bubble) break;
        c = next;
    }
    return stopped;
}

void Viewport::hide_tooltip() {
    if (!tooltip_) return;
    tooltip_.reset();
    tree_.request_redraw();
}

void Viewport::update_tooltip() {
    Control* c = hovered_.get();
    // No tooltip appears during a press or a drag, and one already shown is left as it is.
    if (tooltip_ || !c || dragging_ || !pointers_.empty() || c->get_tooltip_text().empty()) return;
    if (engine::clock().ticks_msec() / 1000.0 - hover_since_ < tooltip_delay) return;
    auto panel = std::make_unique<PanelContainer>("Tooltip");
    auto* label = panel->add_new_child<Label>("Text", c->get_tooltip_text());
    label->add_theme_font_size_override("font_size", 16);
    panel->set_size(panel->get_combined_minimum_size());
    panel->layout_children();
    // Beside the pointer, kept inside the view.
    Vector2 at = mouse_pos_ + Vector2(16, 20);
    Vector2 sz = panel->get_size();
    at.x = clamp_safe(at.x, 0.0, size_.x - sz.x);
    // A tooltip that would cross the bottom edge goes above the pointer instead. With the pointer
    // at y 590, a height of 30 and a view of 600, y would be 610, so it becomes 590 - 30 - 8 =
    // 552.
    at.y = at.y + sz.y > size_.y ? mouse_pos_.y - sz.y - 8 : at.y;
    // A tooltip larger than the view keeps its top left corner visible.
    panel->set_position(at.max(Vector2()));
    tooltip_ = std::move(panel);
    tree_.request_redraw();
}

CursorShape Viewport::get_cursor_shape() const {
    const Control* c = hovered_.get();
    return c ? c->get_default_cursor_shape() : CursorShape::Arrow;
}

// Each call restarts the tooltip delay, even over the same control, so the text appears only after
// the pointer has rested. The old control's exit is signalled before the new one's entry.
void Viewport::update_hover(Vector2 pos) {
    hover_since_ = engine::clock().ticks_msec() / 1000.0;
    hide_tooltip();
    Control* now = gui_find_control(pos);
    Control* before = hovered_.get();
    if (now == before) return;
    if (before) {
        before->hovered_ = false;
        before->queue_redraw();
        before->mouse_exited.emit();
    }
    hovered_ = WeakRef<Control>(now);
    if (now) {
        now->hovered_ = true;
        now->queue_redraw();
        now->mouse_entered.emit();
    }
}

// Sends the pressed control a release marked as canceled, so it can drop its pressed state without
// acting on it. The map entry stays with an empty control, which lets gui_input() swallow the real
// release later. The reference is cleared first, so callbacks already see the press as gone.
void Viewport::cancel_press(int pointer) {
    auto it = pointers_.find(pointer);
    if (it == pointers_.end()) return;
    Control* c = it->second.pressed.get();
    it->second.pressed.reset();
    if (!c) return;
    if (pointer < 0) {
        InputEventMouseButton up;
        up.pos = up.global_pos = mouse_pos_;
        up.button = MouseButton::Left;
        up.pressed = false;
        up.canceled = true;
        deliver_to_control(c, up, false);
    } else {
        InputEventScreenTouch up;
        up.index = pointer;
        up.pos = up.global_pos = it->second.press_pos;
        up.pressed = false;
        up.canceled = true;
        deliver_to_control(c, up, false);
    }
}

// Starts a drag once the pointer is at least drag_threshold away from the press point.
// drag_checked makes this a single question per press, whatever the answer.
void Viewport::begin_drag_if_needed(int pointer, Vector2 pos) {
    if (dragging_) return;
    auto it = pointers_.find(pointer);
    if (it == pointers_.end() || it->second.drag_checked) return;
    PointerState& st = it->second;
    if (!st.pressed.valid() || pos.distance_to(st.press_pos) < drag_threshold) return;
    st.drag_checked = true;
    for (WeakRef<Control> c = st.pressed; c.valid();) {
        Control* ctl = c.get();
        // Uses the press point, not the current one, so the control hands over what was under the
        // pointer when it went down.
        Vector2 local =
            ctl->get_global_transform_with_canvas().affine_inverse().xform(st.press_pos);
        // _get_drag_data() may set a preview; clearing it before each question keeps one from a
        // control that then offered no data from being used for its parent.
        drag_preview_.reset();
        Variant data = ctl->_get_drag_data(local);
        if (!data.is_nil() && c.valid()) {
            dragging_ = true;
            drag_pointer_ = pointer;
            drag_data_ = std::move(data);
            drag_source_ = c;
            // The drag replaces the press, so the pressed control gets a canceled release and
            // won't act on the real one.
            cancel_press(pointer);
            tree_.request_redraw();
            return;
        }
        if (!c.valid() || ctl->get_mouse_filter() == MouseFilter::Stop) break;
        c = WeakRef<Control>(ctl->get_parent_control());
    }
    drag_preview_.reset();
}

void Viewport::set_drag_preview(std::unique_ptr<Control> preview) {
    drag_preview_ = std::move(preview);
}

void Viewport::finish_drag(Vector2 pos) {
    bool success = false;
    // The copy stays usable even if a callback ends the drag and clears drag_data_.
    Variant data = drag_data_;
    // Starts at the topmost control and climbs until one can take the data or a Stop filter ends
    // the search; without a taker the drag ends as unsuccessful.
    for (WeakRef<Control> c(gui_find_control(pos)); c.valid();) {
        Control* ctl = c.get();
        Vector2 local = ctl->get_global_transform_with_canvas().affine_inverse().xform(pos);
        if (ctl->_can_drop_data(local, data)) {
            if (c.valid()) ctl->_drop_data(local, data);
            success = true;
            break;
        }
        if (!c.valid() || ctl->get_mouse_filter() == MouseFilter::Stop) break;
        c = WeakRef<Control>(ctl->get_parent_control());
    }
    handled_ = true;
    end_drag(success);
}

void Viewport::gui_cancel_drag() {
    if (!dragging_) return;
    end_drag(false);
}

// All drag state is cleared before the callbacks, so they see no drag in progress. The source is
// kept in a local reference for that reason; if it has been freed, only the signal goes out.
void Viewport::end_drag(bool success) {
    WeakRef<Control> source = drag_source_;
    dragging_ = false;
    drag_pointer_ = -1;
    drag_data_ = Variant();
    drag_source_.reset();
    drag_preview_.reset();
    tree_.request_redraw();
    if (Control* s = source.get()) s->_drag_end(success);
    gui_drag_ended.emit(success);
}

Control* Viewport::gui_get_focus_owner() const {
    Control* c = focus_.get();
    // A hidden owner gets no input but keeps its place, so it is the focus owner again once
    // visible.
    return c && c->is_visible_in_tree() ? c : nullptr;
}

void Viewport::gui_set_focus(Control* c) {
    focus_ = WeakRef<Control>(c);
}

void Viewport::gui_release_focus() {
    focus_.reset();
}

// Drops references to a control on its way out, without emitting mouse_exited. A drag whose source
// leaves goes on, and end_drag() then skips the call to the source.
void Viewport::control_exiting(Control* c) {
    if (focus_.get() == c) focus_.reset();
    if (hovered_.get() == c) {
        hovered_.reset();
        hide_tooltip();
    }
    if (drag_source_.get() == c) drag_source_.reset();
}

// Lets an ancestor take over a press during a move, asking from the nearest parent outwards. The
// taker becomes the pressed control and receives the later moves and the release.
bool Viewport::offer_intercept(int pointer, const InputEvent& event) {
    auto it = pointers_.find(pointer);
    if (it == pointers_.end() || !it->second.pressed.valid()) return false;
    Vector2 press_pos = it->second.press_pos;
    for (Control* a = it->second.pressed->get_parent_control(); a; a = a->get_parent_control()) {
        auto local = localized(event, a);
        Vector2 press_local =
            a->get_global_transform_with_canvas().affine_inverse().xform(press_pos);
        if (!a->_intercept_pointer(*local, press_local)) continue;
        // cancel_press() runs callbacks that may free the ancestor, so it is held weakly across
        // the call.
        WeakRef<Control> taker(a);
        cancel_press(pointer);
        pointers_[pointer].pressed = taker;
        // Keeps the taken-over press from turning into a data drag.
        pointers_[pointer].drag_checked = true;
        handled_ = true;
        return true;
    }
    return false;
}

// Routes a pointer event to controls. A press captures its pointer: moves and the release go to
// the control that took the press, even outside its bounds.
void Viewport::gui_input(const InputEvent& event) {
    Vector2 pos = event.position();
    switch (event.kind()) {
        case InputEvent::Kind::MouseButton: {
            const auto& mb = static_cast<const InputEventMouseButton&>(event);
            mouse_pos_ = pos;
            // The wheel goes to whatever is under the pointer and neither starts nor ends a press.
            if (mb.button >= MouseButton::WheelUp) {
                deliver_to_control(gui_find_control(pos), event, true);
                return;
            }
            if (mb.pressed) {
                Control* target = gui_find_control(pos);
                // Only the left button is captured. The entry is stored even when no control was
                // hit, so the release can be told from one without a press.
                if (mb.button == MouseButton::Left)
                    pointers_[-1] = {WeakRef<Control>(target), pos, false};
                deliver_to_control(target, event, true);
                return;
            }
            if (mb.button == MouseButton::Left) {
                if (dragging_ && drag_pointer_ == -1) {
                    pointers_.erase(-1);
                    finish_drag(pos);
                    return;
                }
                auto it = pointers_.find(-1);
                Control* target = it != pointers_.end() ? it->second.pressed.get() : nullptr;
                bool captured = it != pointers_.end();
                // Erased before delivery, so callbacks see the press as over.
                pointers_.erase(-1);
                // A press whose control was taken away (freed, cancelled) ends here.
                if (captured && !target) return;
                deliver_to_control(target ? target : gui_find_control(pos), event, true);
                // Hover is not updated while a control is pressed, so it catches up here.
                update_hover(pos);
                return;
            }
            deliver_to_control(gui_find_control(pos), event, true);
            return;
        }
        case InputEvent::Kind::MouseMotion: {
            mouse_pos_ = pos;
            auto it = pointers_.find(-1);
            if (it != pointers_.end()) {
                begin_drag_if_needed(-1, pos);
                // The preview is drawn at mouse_pos_, so a move during a drag only needs a redraw.
                if (dragging_) {
                    handled_ = true;
                    tree_.request_redraw();
                    return;
                }
                Control* pressed = it->second.pressed.get();
                if (pressed) {
                    if (!offer_intercept(-1, event)) deliver_to_control(pressed, event, true);
                    return;
                }
            }
            update_hover(pos);
            deliver_to_control(hovered_.get(), event, true);
            return;
        }
        case InputEvent::Kind::ScreenTouch: {
            const auto& t = static_cast<const InputEventScreenTouch&>(event);
            if (t.pressed) {
                Control* target = gui_find_control(pos);
                pointers_[t.index] = {WeakRef<Control>(target), pos, false};
                deliver_to_control(target, event, true);
                return;
            }
            if (dragging_ && drag_pointer_ == t.index) {
                pointers_.erase(t.index);
                // A canceled touch ends the drag without offering the data to the control below.
                if (t.canceled)
                    gui_cancel_drag();
                else
                    finish_drag(pos);
                return;
            }
            auto it = pointers_.find(t.index);
            if (it == pointers_.end()) return;  // a release whose press we never saw
            Control* target = it->second.pressed.get();
            pointers_.erase(it);
            if (target) deliver_to_control(target, event, true);
            return;
        }
        case InputEvent::Kind::ScreenDrag: {
            const auto& d = static_cast<const InputEventScreenDrag&>(event);
            auto it = pointers_.find(d.index);
            if (it == pointers_.end()) return;
            begin_drag_if_needed(d.index, pos);
            if (dragging_ && drag_pointer_ == d.index) {
                // A finger drag moves mouse_pos_ too, so the preview follows the finger.
                mouse_pos_ = pos;
                handled_ = true;
                tree_.request_redraw();
                return;
            }
            Control* pressed = it->second.pressed.get();
            if (!pressed) return;
            if (!offer_intercept(d.index, event)) deliver_to_control(pressed, event, true);
            return;
        }
        case InputEvent::Kind::Magnify:
            deliver_to_control(gui_find_control(pos), event, true);
            return;
        default:
            return;
    }
}

// Calls the handlers in reverse preorder until one handles the event. For a root with children A
// and C, and B below A, the order is C, B, A, root. The list is taken beforehand, so nodes added
// by a handler miss this event and removed ones are skipped.
void Viewport::dispatch_handlers(const InputEvent& event, bool unhandled) {
    std::vector<WeakRef<Node>> order;
    collect_preorder(tree_.get_root(), order);
    for (auto it = order.rbegin(); it != order.rend() && !handled_; ++it) {
        Node* n = it->get();
        if (!n || !n->is_inside_tree() || n->is_queued_for_deletion()) continue;
        auto* h = dynamic_cast<InputHandler*>(n);
        if (!h) continue;
        if (unhandled) {
            if (h->unhandled_input_enabled) h->_unhandled_input(event);
        } else if (h->input_enabled) {
            h->_input(event);
        }
    }
}

// Events without a pointer go to the focus owner alone and do not climb to its parents. The
// reference is checked again because _gui_input() may free the control.
void Viewport::deliver_to_focus(const InputEvent& event) {
    WeakRef<Control> owner(gui_get_focus_owner());
    if (Control* c = owner.get()) {
        c->_gui_input(event);
        if (owner.valid()) owner->gui_input.emit(event);
    }
}

bool Viewport::push_input(const InputEvent& event) {
    if (event.is_pressed()) hide_tooltip();
    handled_ = false;
    gui_accepted_ = false;
    // Hit tests use the controls' current rectangles, so pending layout must be settled before the
    // event is routed.
    if (layout_dirty_ || last_layout_size_ != size_) update_layout();
    // Fed before any handler runs and regardless of who consumes the event, so the shared input
    // state already includes it.
    Input::singleton().feed(event);
    dispatch_handlers(event, false);
    if (!handled_ && event.is_pointer()) gui_input(event);
    if (!handled_ && !event.is_pointer()) deliver_to_focus(event);
    if (!handled_ && is_touch_area_press(event)) pick_touch_area(event);
    if (!handled_) dispatch_handlers(event, true);
    tree_.request_redraw();
    return handled_;
}

}  // namespace engine
