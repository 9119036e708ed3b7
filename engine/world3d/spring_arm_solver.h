#pragma once
// The camera boom: probes backward from its origin along its +Z axis and shortens the
// camera distance when something stands in the way, so walls never hide the heroine.
#include <vector>

#include "engine/world3d/physics_world3d.h"

namespace engine {

struct SpringArmSettings {
    /// Wanted distance from the arm's origin to the camera (units).
    double spring_length = 1.0;
    /// The arm never shortens below this (units), so the camera stays far enough from what
    /// it follows; it is shorter only when the wanted length is.
    double min_length = 0.0;
    /// Gap kept between the camera and an obstacle (units).
    double margin = 0.01;
    /// Radius of the swept probe (units); 0 casts a thin ray.
    double probe_radius = 0.2;
    /// Layers the probe stops at.
    uint32_t collision_mask = 0xFFFFFFFFu;
};

class SpringArmSolver {
  public:
    SpringArmSettings settings;
    /// Bodies the probe passes through (the avatar itself).
    std::vector<BodyId3D> excluded;

    /// Probes from the arm's global placement and returns the distance the camera may take.
    double update(const PhysicsWorld3D& world, const Transform3D& arm_global);
    /// Result of the last update (the full length before the first).
    double get_hit_length() const { return hit_length_; }
    /// Where the arm's child goes: the arm moved back along its +Z by the hit length.
    Transform3D child_transform(const Transform3D& arm_global) const;

  private:
    double hit_length_ = -1.0;
};

}  // namespace engine
