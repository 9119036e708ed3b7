#pragma once
// The camera boom of the follow camera: each physics step it probes backward along its +Z
// axis and places its Node3D children at the distance that is free.
#include "engine/world3d/nodes/node3d.h"
#include "engine/world3d/spring_arm_solver.h"

namespace engine {

class CollisionObject3D;

class SpringArm3D : public Node3D {
  public:
    using Node3D::Node3D;

    /// Wanted length (units); the zoom of the follow camera.
    double get_length() const { return solver_.settings.spring_length; }
    void set_length(double length);
    SpringArmSettings& settings() { return solver_.settings; }
    /// The probe passes through this body (the avatar).
    void add_excluded_object(const CollisionObject3D* body);
    void clear_excluded_objects() { excluded_.clear(); }
    /// Free length found by the last probe.
    double get_hit_length() const { return solver_.get_hit_length(); }
    /// Probes now and places the children (the tree does it each physics step).
    void update_arm();
    bool set_value(const std::string& key, const Variant& value) override;

  protected:
    void _physics_process(double delta) override;

  private:
    SpringArmSolver solver_;
    std::vector<WeakRef<const CollisionObject3D>> excluded_;
};

}  // namespace engine
