#pragma once
// Base of the nodes that own a body in the world: static bodies, characters and areas.
// The body is made when the node enters a tree below a WorldRoot3D, from its first
// CollisionShape3D child that has a shape, and removed when the node leaves.
#include "engine/world3d/nodes/node3d.h"
#include "engine/world3d/nodes/world3d.h"

namespace engine {

class CollisionShape3D;

class CollisionObject3D : public Node3D {
  public:
    using Node3D::Node3D;
    ~CollisionObject3D() override;

    /// 0 while the node has no body (outside a world, or without a shaped child).
    BodyId3D get_body_id() const { return body_; }
    /// The world the body lives in; null outside one. May be gone after the node leaves.
    World3D* get_world() const { return world_.lock().get(); }
    void set_collision_layer(uint32_t layer);
    void set_collision_mask(uint32_t mask);
    uint32_t get_collision_layer() const { return layer_; }
    uint32_t get_collision_mask() const { return mask_; }
    /// Makes the body again from the current shape child (a shape was added or changed).
    void rebuild_body();
    /// The first child CollisionShape3D that has a shape, or null.
    CollisionShape3D* find_shape_child() const;

  protected:
    virtual BodyKind3D body_kind() const = 0;
    /// Called once a body exists (settings that live on the body are applied here).
    virtual void _body_created() {}
    void _enter_tree() override;
    void _exit_tree() override;
    void _global_transform_changed() override;
    /// The world transform of the body: the node's, times its shape child's offset.
    Transform3D body_transform() const;
    /// Places the node so that its body sits at `body_global` (after a slide move).
    void place_from_body(const Transform3D& body_global);

  private:
    void destroy_body();

    std::weak_ptr<World3D> world_;
    BodyId3D body_ = INVALID_BODY_3D;
    uint32_t layer_ = 1, mask_ = 1;
    Transform3D shape_offset_;
    bool placing_ = false;
};

class StaticBody3D : public CollisionObject3D {
  public:
    using CollisionObject3D::CollisionObject3D;

  protected:
    BodyKind3D body_kind() const override { return BodyKind3D::Static; }
};

}  // namespace engine
