/*
 * Stores each node's placement relative to its parent and works out the world placement on demand
 * by walking up the Node3D parents, with no cached copy. The setters that change a placement
 * finish by walking down the Node3D children, so each one's hook hears of the move. World-space
 * setters convert into the parent's space and go through set_transform, which notifies for them.
 */
#include "engine/world3d/nodes/node3d.h"

namespace engine {

// Use `out` only on true: a non-finite Vector3 is written before false is returned, while a bad
// array leaves `out` alone.
bool variant_to_vector3(const Variant& value, Vector3& out) {
    if (value.is_vector3()) {
        out = value.as_vector3();
        return out.is_finite();
    }
    if (!value.is_array()) return false;
    const Array& a = value.array();
    if (a.size() != 3 || !a[0].is_number() || !a[1].is_number() || !a[2].is_number()) return false;
    Vector3 v(a[0].as_real(), a[1].as_real(), a[2].as_real());
    if (!v.is_finite()) return false;
    out = v;
    return true;
}

void Node3D::set_transform(const Transform3D& t) {
    if (!t.origin.is_finite()) return;  // a NaN placement would poison every child
    transform_ = t;
    propagate_global_changed();
}

void Node3D::set_position(Vector3 p) {
    if (!p.is_finite()) return;
    transform_.origin = p;
    propagate_global_changed();
}

void Node3D::set_rotation(Vector3 euler) {
    if (!euler.is_finite()) return;
    // The scale lives only in the basis, so it must be read before the basis is replaced.
    Vector3 s = get_scale();
    transform_.basis = Basis::from_euler(euler).scaled_local(s);
    propagate_global_changed();
}

void Node3D::set_scale(Vector3 scale) {
    if (!scale.is_finite()) return;
    // Taking the pure rotation drops the old scale, so the new one replaces it: 2 set to 3 gives
    // 3, not 6.
    Basis rot(transform_.basis.get_rotation_quaternion());
    transform_.basis = rot.scaled_local(scale);
    propagate_global_changed();
}

void Node3D::rotate_y(double angle) {
    transform_.basis = transform_.basis.rotated({0, 1, 0}, angle);
    propagate_global_changed();
}

Node3D* Node3D::get_parent_node_3d() const {
    return dynamic_cast<Node3D*>(get_parent());
}

Transform3D Node3D::get_global_transform() const {
    Transform3D t = transform_;
    for (const Node3D* p = get_parent_node_3d(); p; p = p->get_parent_node_3d())
        t = p->transform_ * t;
    return t;
}

void Node3D::set_global_transform(const Transform3D& t) {
    if (!t.origin.is_finite()) return;
    Node3D* p = get_parent_node_3d();
    // Undoes the parent's placement: under an unturned, unscaled parent at (10, 0, 0), a world
    // origin of (12, 0, 0) is stored as (2, 0, 0).
    set_transform(p ? p->get_global_transform().affine_inverse() * t : t);
}

void Node3D::set_global_position(Vector3 pos) {
    Transform3D g = get_global_transform();
    g.origin = pos;
    set_global_transform(g);
}

void Node3D::look_at(Vector3 target, Vector3 up) {
    Transform3D g = get_global_transform();
    Vector3 s = g.basis.get_scale();
    Transform3D turned = g.looking_at(target, up);
    if (turned == g) return;
    turned.basis = turned.basis.scaled_local(s);
    set_global_transform(turned);
}

void Node3D::set_visible(bool visible) {
    // Signals only a change of this node's own flag; descendants hidden by it emit nothing.
    if (visible_ == visible) return;
    visible_ = visible;
    visibility_changed.emit();
}

bool Node3D::is_visible_in_tree() const {
    for (const Node3D* n = this; n; n = n->get_parent_node_3d())
        if (!n->visible_) return false;
    return true;
}

bool Node3D::set_value(const std::string& key, const Variant& value) {
    Vector3 v;
    // A malformed value fails the condition and falls through to Node, as an unknown key does.
    if (key == "position" && variant_to_vector3(value, v)) {
        set_position(v);
        return true;
    }
    if (key == "rotation" && variant_to_vector3(value, v)) {
        set_rotation(v);
        return true;
    }
    if (key == "rotation_degrees" && variant_to_vector3(value, v)) {
        set_rotation({deg_to_rad(v.x), deg_to_rad(v.y), deg_to_rad(v.z)});
        return true;
    }
    if (key == "scale" && variant_to_vector3(value, v)) {
        set_scale(v);
        return true;
    }
    if (key == "visible" && value.is_bool()) {
        set_visible(value.as_bool());
        return true;
    }
    return Node::set_value(key, value);
}

// Calls a node's hook before its children's. A child that is not a Node3D ends the walk, just as
// it breaks the chain in get_global_transform.
void Node3D::propagate_global_changed() {
    _global_transform_changed();
    for (Node* c : get_children())
        if (auto* n = dynamic_cast<Node3D*>(c)) n->propagate_global_changed();
}

}  // namespace engine
