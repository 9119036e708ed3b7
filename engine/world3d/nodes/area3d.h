#pragma once
// Trigger volume that reports bodies entering and leaving it (portals, resource areas,
// the sheep's talk zone). A body freed while inside is reported leaving before it is gone.
#include <vector>

#include "engine/world3d/nodes/collision_object3d.h"

namespace engine {

class Area3D : public CollisionObject3D {
  public:
    using CollisionObject3D::CollisionObject3D;

    /// The body's node; it is alive during the emit.
    Signal<Node3D*> body_entered;
    Signal<Node3D*> body_exited;

    /// Whether the area looks for bodies (on by default).
    void set_monitoring(bool monitoring);
    bool is_monitoring() const { return monitoring_; }
    /// Nodes of the bodies inside, as last reported.
    std::vector<Node3D*> get_overlapping_bodies() const;
    bool overlaps_body(const Node3D* body) const;
    bool set_value(const std::string& key, const Variant& value) override;

    /// Called by the world root with one report of the physics world.
    void report(Node3D* body, bool entered);

  protected:
    BodyKind3D body_kind() const override { return BodyKind3D::Area; }
    void _body_created() override;

  private:
    bool monitoring_ = true;
};

}  // namespace engine
