#pragma once
// Node with a placement in 3D: a transform relative to its parent Node3D and a visibility
// flag. The global transform composes the chain of Node3D parents; a node whose parent is
// not a Node3D is placed in world space directly.
#include "engine/core/transform3d.h"
#include "engine/scene/node.h"

namespace engine {

class Node3D : public Node {
  public:
    using Node::Node;

    /// Placement in the parent's space.
    const Transform3D& get_transform() const { return transform_; }
    void set_transform(const Transform3D& t);
    Vector3 get_position() const { return transform_.origin; }
    void set_position(Vector3 p);
    /// Euler angles in radians (Y, X, Z order), from the rotation part.
    Vector3 get_rotation() const { return transform_.basis.get_euler(); }
    /// Keeps the scale.
    void set_rotation(Vector3 euler);
    Vector3 get_scale() const { return transform_.basis.get_scale(); }
    /// Keeps the rotation.
    void set_scale(Vector3 scale);
    /// Turns about the parent's vertical axis through the node's own origin.
    void rotate_y(double angle);

    /// Placement in world space.
    Transform3D get_global_transform() const;
    void set_global_transform(const Transform3D& t);
    Vector3 get_global_position() const { return get_global_transform().origin; }
    void set_global_position(Vector3 p);
    /// Turns -Z toward a world point (nothing happens when the point is the node's own).
    void look_at(Vector3 target, Vector3 up = {0, 1, 0});

    /// The node's own flag.
    bool is_visible() const { return visible_; }
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    /// Shown and every Node3D ancestor shown too.
    bool is_visible_in_tree() const;
    Signal<> visibility_changed;

    /// Scene values: "position", "rotation" (radians), "rotation_degrees", "scale" as three
    /// numbers or a vector, "visible" as a flag.
    bool set_value(const std::string& key, const Variant& value) override;

    /// The nearest ancestor that is a Node3D, when it is the direct parent; else null.
    Node3D* get_parent_node_3d() const;

  protected:
    /// The world placement of this node changed (its own move or an ancestor's).
    virtual void _global_transform_changed() {}
    void _enter_tree() override { propagate_global_changed(); }

  private:
    void propagate_global_changed();

    Transform3D transform_;
    bool visible_ = true;
};

/// Reads three numbers or a Vector3 from a scene value; false on any other shape.
bool variant_to_vector3(const Variant& value, Vector3& out);

}  // namespace engine
