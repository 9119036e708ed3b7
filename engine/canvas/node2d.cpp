/*
 * Keeps a node's local placement as position, rotation and scale, and derives its matrix and the
 * global conversions from these and the parent item. Placement and camera setters report through
 * canvas_changed, while sprite and polygon setters ask for a redraw that ends in _draw. A camera
 * claims the view's current place when it enters the tree and gives it up when it leaves.
 */
#include "engine/canvas/node2d.h"

#include "engine/canvas/canvas_view.h"
#include "engine/core/random.h"
#include "engine/image/texture.h"
#include "engine/scene/scene_tree.h"

namespace engine {

void Node2D::set_position(Vector2 p) {
    if (position_ == p) return;
    position_ = p;
    canvas_changed(this);
}
void Node2D::set_rotation(double r) {
    if (rotation_ == r) return;
    rotation_ = r;
    canvas_changed(this);
}
void Node2D::set_scale(Vector2 s) {
    if (scale_ == s) return;
    scale_ = s;
    canvas_changed(this);
}

// Points the local x axis at the target. The angle found is global, so the parent's rotation is
// taken off: a target at 90 degrees under an unscaled parent turned by 30 gives a local rotation
// of 60.
void Node2D::look_at(Vector2 global_point) {
    Vector2 here = get_global_position();
    double parent_rot = 0.0;
    if (CanvasItem* p = get_parent_item()) parent_rot = p->get_global_transform().get_rotation();
    set_rotation((global_point - here).angle() - parent_rot);
}

Transform2D Node2D::get_transform() const {
    return Transform2D::from_components(position_, rotation_, scale_);
}

// Keeps only the three components, so any shear in t is lost when get_transform rebuilds the
// matrix. Unlike the single setters it reports a change even when the values are equal.
void Node2D::set_transform(const Transform2D& t) {
    position_ = t.origin;
    rotation_ = t.get_rotation();
    scale_ = t.get_scale();
    canvas_changed(this);
}

void Node2D::set_global_transform(const Transform2D& t) {
    CanvasItem* p = get_parent_item();
    // Global is parent * local, so local is the parent's inverse * t; without a parent item the
    // two spaces coincide.
    set_transform(p ? p->get_global_transform().affine_inverse() * t : t);
}

void Node2D::set_global_position(Vector2 g) {
    CanvasItem* p = get_parent_item();
    set_position(p ? p->get_global_transform().affine_inverse().xform(g) : g);
}

Vector2 Node2D::to_local(Vector2 g) const {
    return get_global_transform().affine_inverse().xform(g);
}
Vector2 Node2D::to_global(Vector2 l) const {
    return get_global_transform().xform(l);
}

bool Node2D::reparent_keep_global(Node* new_parent) {
    // Must be read before the move, because afterwards it would be computed from the new parent.
    // If the move is refused, the placement stays untouched.
    Transform2D g = get_global_transform();
    if (!reparent(new_parent)) return false;
    set_global_transform(g);
    return true;
}

// Both rotation keys write the same field, one in radians and one in degrees, so the key applied
// last wins.
bool Node2D::set_value(const std::string& key, const Variant& v) {
    if (key == "position")
        set_position(v.as_vector2(position_));
    else if (key == "rotation")
        set_rotation(v.as_real(rotation_));
    else if (key == "rotation_degrees")
        set_rotation(deg_to_rad(v.as_real(0.0)));
    else if (key == "scale")
        set_scale(v.as_vector2(scale_));
    else
        return CanvasItem::set_value(key, v);
    return true;
}

void Sprite2D::set_texture(std::shared_ptr<const Texture> t) {
    texture_ = std::move(t);
    queue_redraw();
}
void Sprite2D::set_centered(bool c) {
    centered_ = c;
    queue_redraw();
}
void Sprite2D::set_offset(Vector2 o) {
    offset_ = o;
    queue_redraw();
}
void Sprite2D::set_flip_h(bool f) {
    flip_h_ = f;
    queue_redraw();
}
void Sprite2D::set_flip_v(bool f) {
    flip_v_ = f;
    queue_redraw();
}
void Sprite2D::set_region_enabled(bool e) {
    region_enabled_ = e;
    queue_redraw();
}
void Sprite2D::set_region_rect(const Rect2& r) {
    region_ = r;
    queue_redraw();
}

Rect2 Sprite2D::get_rect() const {
    if (!texture_) return {};
    Vector2 size = region_enabled_ ? region_.size : texture_->size();
    Vector2 pos = offset_;
    // Flooring the half size keeps odd-sized pictures on whole pixels: a 5x5 texture starts at -2,
    // not -2.5, and covers -2 to 3.
    if (centered_) pos -= (size * 0.5).floor();
    return {pos, size};
}

void Sprite2D::_draw() {
    if (!texture_) return;
    Rect2 dst = get_rect();
    // Source and destination have the same size, so a region is drawn at its natural size and any
    // stretching comes from the node's transform.
    Rect2 src = region_enabled_ ? region_ : Rect2(Vector2(), texture_->size());
    draw_texture_rect_region(texture_, dst, src, Color::white(), flip_h_, flip_v_);
}

bool Polygon2D::set_value(const std::string& key, const Variant& v) {
    if (key == "polygon") {
        std::vector<Vector2> pts;
        if (v.is_array())
            for (const Variant& p : v.array()) pts.push_back(p.as_vector2());
        set_polygon(std::move(pts));
    } else if (key == "color") {
        set_color(v.is_string() ? Color::html(v.string(), color_) : v.as_color(color_));
    } else {
        return Node2D::set_value(key, v);
    }
    return true;
}

void Polygon2D::set_polygon(std::vector<Vector2> pts) {
    polygon_ = std::move(pts);
    queue_redraw();
}
void Polygon2D::set_color(const Color& c) {
    color_ = c;
    queue_redraw();
}
void Polygon2D::_draw() {
    // Fewer than three points enclose no area, so nothing is drawn.
    if (polygon_.size() >= 3) draw_polygon(polygon_, color_);
}

void Camera2D::set_offset(Vector2 o) {
    if (offset_ == o) return;
    offset_ = o;
    canvas_changed(this);
}
void Camera2D::set_zoom(Vector2 z) {
    // A zero zoom would make the canvas transform singular.
    z = Vector2(z.x == 0.0 ? 1.0 : z.x, z.y == 0.0 ? 1.0 : z.y);
    if (zoom_ == z) return;
    zoom_ = z;
    canvas_changed(this);
}
void Camera2D::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    canvas_changed(this);
}
void Camera2D::set_rotating(bool r) {
    if (rotating_ == r) return;
    rotating_ = r;
    canvas_changed(this);
}

// Takes the place even from another current camera and does not consult enabled_; outside a view
// it does nothing.
void Camera2D::make_current() {
    if (CanvasView* vp = get_canvas_view()) vp->set_camera_2d(this);
}

bool Camera2D::is_current() const {
    CanvasView* vp = get_canvas_view();
    return vp && vp->get_camera_2d() == this;
}

void Camera2D::_enter_tree() {
    Node2D::_enter_tree();
    // Fills only an empty place: the first enabled camera to enter becomes current, and later ones
    // must call make_current.
    if (CanvasView* vp = get_canvas_view())
        if (enabled_ && !vp->get_camera_2d()) vp->set_camera_2d(this);
}

void Camera2D::_exit_tree() {
    // Clears the place so that the view keeps no pointer to a camera that has left the tree. No
    // other camera is promoted here.
    if (CanvasView* vp = get_canvas_view())
        if (vp->get_camera_2d() == this) vp->set_camera_2d(nullptr);
    Node2D::_exit_tree();
}

// A new shake replaces a running one instead of adding to it. The displacement itself is first
// computed in _process.
void Camera2D::shake(double amplitude, double duration) {
    shake_amplitude_ = std::max(0.0, amplitude);
    shake_duration_ = shake_time_left_ = std::max(0.0, duration);
}

void Camera2D::_process(double delta) {
    if (shake_time_left_ <= 0.0) return;
    shake_time_left_ = std::max(0.0, shake_time_left_ - delta);
    // Fades linearly. With duration 2, amplitude 8 and 0.5 seconds left, fade is 0.25 and each
    // axis moves by at most 2 pixels.
    double fade = shake_duration_ > 0.0 ? shake_time_left_ / shake_duration_ : 0.0;
    Random& r = default_random();
    shake_offset_ = shake_time_left_ > 0.0 ? Vector2(r.randf_range(-1, 1), r.randf_range(-1, 1)) *
                                                 shake_amplitude_ * fade
                                           : Vector2();
    // Also runs on the step that reaches zero, so the view is told to return to rest before the
    // early return above takes over.
    canvas_changed(this);
}

// The rightmost factor acts first. For an 800x600 viewport, zoom 2, no rotation and center (100,
// 50), world point (110, 50) becomes (10, 0), then (20, 0), then (420, 300). The camera's own
// scale plays no part; only zoom_ magnifies.
Transform2D Camera2D::get_canvas_transform(Vector2 viewport_size) const {
    Transform2D g = get_global_transform();
    Vector2 center = g.origin + offset_ + shake_offset_;
    double rot = rotating_ ? g.get_rotation() : 0.0;
    // screen = half_size + zoom * R(-rot) * (world - center)
    Transform2D t = Transform2D::translation(viewport_size * 0.5) * Transform2D::scaling(zoom_) *
                    Transform2D(-rot, Vector2()) * Transform2D::translation(-center);
    return t;
}

// The "ignore_rotation" key is the opposite of rotating_, hence the negation.
bool Camera2D::set_value(const std::string& key, const Variant& v) {
    if (key == "offset")
        set_offset(v.as_vector2(offset_));
    else if (key == "zoom")
        set_zoom(v.as_vector2(zoom_));
    else if (key == "enabled")
        set_enabled(v.as_bool(true));
    else if (key == "ignore_rotation")
        set_rotating(!v.as_bool(true));
    else
        return Node2D::set_value(key, v);
    return true;
}

}  // namespace engine
