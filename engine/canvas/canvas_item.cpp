/*
 * Keeps the state of 2D items and layers that decides what is drawn, where and in which order.
 * Changes to visibility, tint, z or layer go through canvas_changed, which bumps one global
 * revision and requests a frame; changes to an item's own picture go through queue_redraw, which
 * marks its recording stale. get_draw_list then re-records on demand through _draw, the draw
 * signal and _draw_over_children. Transforms, tints and relative z are worked out by walking up
 * the parents at each call, so nothing has to be refreshed when an ancestor changes.
 */
#include "engine/canvas/canvas_item.h"

#include <atomic>

#include "engine/canvas/canvas_layer.h"
#include "engine/canvas/canvas_view.h"
#include "engine/image/texture.h"
#include "engine/scene/scene_tree.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_order_revision{1};
}

// The revision is bumped even for a null node or one outside a tree; the frame request needs a
// tree.
void canvas_changed(const Node* node) {
    ++g_order_revision;
    if (node && node->get_tree()) node->get_tree()->request_redraw();
}

uint64_t CanvasItem::order_revision() {
    return g_order_revision.load();
}

CanvasItem::CanvasItem() = default;
CanvasItem::CanvasItem(std::string name) : Node(std::move(name)) {}
CanvasItem::~CanvasItem() {
    // Tells whoever compares revisions that an order cached earlier may still point at this item.
    ++g_order_revision;
}

void CanvasItem::_enter_tree() {
    // An item marked dirty outside a tree had no tree to ask for a frame, and further queue_redraw
    // calls return early. Entering therefore marks it and requests the frame itself.
    dirty_ = true;
    canvas_changed(this);
}

void CanvasItem::_exit_tree() {
    canvas_changed(this);
}

void CanvasItem::set_visible(bool v) {
    if (visible_ == v) return;
    // The flag is set before anyone is told, so handlers that query visibility see the new state.
    visible_ = v;
    canvas_changed(this);
    propagate_visibility();
}

// Runs the item's own hook, then its signal, then its CanvasItem children. A child hidden by its
// own flag is told as well, although its visibility in the tree stays false.
void CanvasItem::propagate_visibility() {
    _visibility_changed();
    visibility_changed.emit();
    for (Node* child : get_children())
        if (auto* ci = dynamic_cast<CanvasItem*>(child)) ci->propagate_visibility();
}

bool CanvasItem::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->get_parent()) {
        if (auto* ci = dynamic_cast<const CanvasItem*>(n)) {
            if (!ci->visible_) return false;
        } else if (auto* layer = dynamic_cast<const CanvasLayer*>(n)) {
            // The nearest layer settles the answer; nodes above it are not consulted. Outside a
            // tree the result is false even if every flag is set.
            return layer->is_visible() && is_inside_tree();
        }
        // A plain node in between neither hides nor shows; keep walking up to the layer.
    }
    return is_inside_tree();
}

// The recording is not marked dirty: a new tint needs a new frame but no new _draw.
void CanvasItem::set_modulate(const Color& c) {
    if (modulate_ == c) return;
    modulate_ = c;
    canvas_changed(this);
}

void CanvasItem::set_self_modulate(const Color& c) {
    if (self_modulate_ == c) return;
    self_modulate_ = c;
    canvas_changed(this);
}

Color CanvasItem::get_modulate_in_tree() const {
    Color c = modulate_;
    // The walk ends at the first parent that is not a CanvasItem, so a plain node or a layer cuts
    // off tints from above.
    for (CanvasItem* p = get_parent_item(); p; p = p->get_parent_item()) c = c * p->modulate_;
    return c;
}

void CanvasItem::set_z_index(int z) {
    // Clamping before the comparison makes repeated out-of-range values harmless: a second 5000
    // equals the stored 4096 and changes nothing.
    z = clamp_safe(z, -4096, 4096);
    if (z_index_ == z) return;
    z_index_ = z;
    canvas_changed(this);
}

void CanvasItem::set_z_as_relative(bool r) {
    if (z_relative_ == r) return;
    z_relative_ = r;
    canvas_changed(this);
}

// Adds up parents until one is not relative: an item at 2 under a parent at 5 under a grandparent
// at 10 gives 17, but 7 if the parent is absolute. The sum itself is not clamped.
int CanvasItem::get_effective_z() const {
    int z = z_index_;
    if (z_relative_)
        if (CanvasItem* p = get_parent_item()) z += p->get_effective_z();
    return z;
}

void CanvasItem::set_show_behind_parent(bool b) {
    if (show_behind_parent_ == b) return;
    show_behind_parent_ = b;
    canvas_changed(this);
}

void CanvasItem::queue_redraw() {
    // Many requests before the next recording collapse into one.
    if (dirty_) return;
    dirty_ = true;
    if (get_tree()) get_tree()->request_redraw();
}

const DrawList& CanvasItem::get_draw_list() {
    if (dirty_) {
        // Cleared before drawing, so a queue_redraw made inside _draw sticks and leads to another
        // recording. It also keeps a nested call from starting _draw again.
        dirty_ = false;
        list_.clear();
        overlay_list_.clear();
        _draw();
        draw.emit();
        // From here canvas() returns the overlay list. The draw signal fires before the switch, so
        // its handlers add to the main list.
        drawing_overlay_ = true;
        _draw_over_children();
        drawing_overlay_ = false;
    }
    return list_;
}

const DrawList& CanvasItem::get_overlay_draw_list() {
    // Called for its side effect: it refreshes both lists when the item is dirty.
    get_draw_list();
    return overlay_list_;
}

CanvasItem* CanvasItem::get_parent_item() const {
    return dynamic_cast<CanvasItem*>(get_parent());
}

Transform2D CanvasItem::get_global_transform() const {
    Transform2D t = get_transform();
    // Parents multiply from the left, so the item's own transform applies first: an item at (10,
    // 0) under a parent at (100, 50) with scale 2 has its origin at (120, 50).
    for (CanvasItem* p = get_parent_item(); p; p = p->get_parent_item()) t = p->get_transform() * t;
    return t;
}

CanvasLayer* CanvasItem::get_canvas_layer() const {
    for (Node* n = get_parent(); n; n = n->get_parent())
        if (auto* layer = dynamic_cast<CanvasLayer*>(n)) return layer;
    return nullptr;
}

// Without a layer the view's canvas transform applies. On a layer, the layer's transform applies
// instead, and the view's is added outside it when the layer follows the viewport.
Transform2D CanvasItem::get_global_transform_with_canvas() const {
    Transform2D t = get_global_transform();
    CanvasLayer* layer = get_canvas_layer();
    CanvasView* vp = get_canvas_view();
    if (layer) {
        t = layer->get_transform() * t;
        if (layer->follow_viewport() && vp) t = vp->get_canvas_transform() * t;
    } else if (vp) {
        t = vp->get_canvas_transform() * t;
    }
    return t;
}

CanvasView* CanvasItem::get_canvas_view() const {
    return CanvasView::for_tree(get_tree());
}

Rect2 CanvasItem::get_viewport_rect() const {
    CanvasView* vp = get_canvas_view();
    return vp ? vp->get_visible_rect() : Rect2();
}

Vector2 CanvasItem::get_local_mouse_position() const {
    CanvasView* vp = get_canvas_view();
    Vector2 p = vp ? vp->get_mouse_position() : Vector2();
    // The pointer is in screen space, so the whole chain is inverted: with an unrotated, unscaled
    // item at (100, 50) and no other transforms, (130, 60) becomes (30, 10). Without a view, the
    // screen point (0, 0) is used.
    return get_global_transform_with_canvas().affine_inverse().xform(p);
}

void CanvasItem::draw_set_transform(Vector2 position, double rotation, Vector2 scale) {
    canvas().set_transform(Transform2D::from_components(position, rotation, scale));
}

// This and the helpers below append to canvas(), so the same call lands in the main or the overlay
// list depending on which drawing hook is running.
void CanvasItem::draw_line(Vector2 from, Vector2 to, const Color& c, double width, bool aa) {
    canvas().add_line(from, to, c, width, aa);
}
void CanvasItem::draw_polyline(std::span<const Vector2> pts, const Color& c, double width,
                               bool aa) {
    canvas().add_polyline(pts, c, width, aa);
}
void CanvasItem::draw_rect(const Rect2& r, const Color& c, bool filled, double width) {
    canvas().add_rect(r, c, filled, width);
}
void CanvasItem::draw_circle(Vector2 center, double radius, const Color& c, bool filled,
                             double width) {
    canvas().add_circle(center, radius, c, filled, width);
}
void CanvasItem::draw_arc(Vector2 center, double radius, double from, double to, int segments,
                          const Color& c, double width, bool aa) {
    canvas().add_arc(center, radius, from, to, segments, c, width, aa);
}
void CanvasItem::draw_polygon(std::span<const Vector2> pts, const Color& c, bool aa) {
    canvas().add_polygon(pts, c, aa);
}
void CanvasItem::draw_style_box(const StyleBox& style, const Rect2& r) {
    canvas().add_style_box(r, style);
}

void CanvasItem::draw_texture(const std::shared_ptr<const Texture>& tex, Vector2 pos,
                              const Color& modulate) {
    // Needed here although the callee checks again, since tex->size() is read first.
    if (!tex) return;
    draw_texture_rect(tex, Rect2(pos, tex->size()), modulate);
}

void CanvasItem::draw_texture_rect(const std::shared_ptr<const Texture>& tex, const Rect2& r,
                                   const Color& modulate, bool flip_h, bool flip_v) {
    if (!tex) return;
    draw_texture_rect_region(tex, r, Rect2(Vector2(), tex->size()), modulate, flip_h, flip_v);
}

void CanvasItem::draw_texture_rect_region(const std::shared_ptr<const Texture>& tex, const Rect2& r,
                                          const Rect2& src, const Color& modulate, bool flip_h,
                                          bool flip_v) {
    // A texture without pixels records nothing.
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return;
    canvas().add_texture_rect_region(tex, r, src, modulate, flip_h, flip_v);
}

void CanvasItem::draw_string(const std::shared_ptr<Font>& font, Vector2 pos, std::string_view text,
                             int size, const TextStyle& style) {
    if (font) font->draw_string(canvas(), pos, text, size, style);
}

// Goes through the setters, so their clamping, change checks and notifications apply to values set
// by name as well. Colours may come as HTML strings or colour values; other keys are handed to
// Node.
bool CanvasItem::set_value(const std::string& key, const Variant& v) {
    if (key == "visible")
        set_visible(v.as_bool(true));
    else if (key == "modulate")
        set_modulate(v.is_string() ? Color::html(v.string(), modulate_) : v.as_color(modulate_));
    else if (key == "self_modulate")
        set_self_modulate(v.is_string() ? Color::html(v.string(), self_modulate_)
                                        : v.as_color(self_modulate_));
    else if (key == "z_index")
        set_z_index(int(v.as_int(z_index_)));
    else if (key == "z_as_relative")
        set_z_as_relative(v.as_bool(true));
    else if (key == "show_behind_parent")
        set_show_behind_parent(v.as_bool(false));
    else
        return Node::set_value(key, v);
    return true;
}

CanvasLayer::CanvasLayer() = default;
CanvasLayer::CanvasLayer(std::string name) : Node(std::move(name)) {}

void CanvasLayer::set_layer(int layer) {
    if (layer_ == layer) return;
    layer_ = layer;
    canvas_changed(this);
}
void CanvasLayer::set_visible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    canvas_changed(this);
}
void CanvasLayer::set_transform(const Transform2D& t) {
    transform_ = t;
    canvas_changed(this);
}
// Replaces the origin and keeps the rotation and scale; a later set_transform overwrites this
// offset.
void CanvasLayer::set_offset(Vector2 o) {
    transform_.origin = o;
    canvas_changed(this);
}
// This setter, like the two above, has no equality check, so every call bumps the revision.
void CanvasLayer::set_follow_viewport(bool f) {
    follow_viewport_ = f;
    canvas_changed(this);
}

bool CanvasLayer::set_value(const std::string& key, const Variant& v) {
    if (key == "layer")
        set_layer(int(v.as_int(layer_)));
    else if (key == "visible")
        set_visible(v.as_bool(true));
    else if (key == "follow_viewport_enabled")
        set_follow_viewport(v.as_bool(false));
    else
        return Node::set_value(key, v);
    return true;
}

}  // namespace engine
