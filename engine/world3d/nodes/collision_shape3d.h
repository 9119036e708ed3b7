#pragma once
// Child of a body or area that gives it its volume; its own transform places the volume
// relative to the body.
#include "engine/world3d/nodes/node3d.h"
#include "engine/world3d/shape3d.h"

namespace engine {

class CollisionShape3D : public Node3D {
  public:
    using Node3D::Node3D;

    /// False until a shape is set; a body without a shaped child has no collision.
    bool has_shape() const { return has_shape_; }
    const Shape3D& get_shape() const { return shape_; }
    /// Sets the volume; the parent body is rebuilt with it.
    void set_shape(const Shape3D& shape);
    /// Scene values: "shape" as a dictionary with "type" ("box", "sphere", "capsule",
    /// "cylinder"), "size", "radius", "height".
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _enter_tree() override;

  private:
    void notify_parent();

    Shape3D shape_;
    bool has_shape_ = false;
};

}  // namespace engine
