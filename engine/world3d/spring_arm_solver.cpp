/*
 * Finds how far back a camera may sit by probing the physics world from the arm's origin. The
 * result stays in hit_length_, which child_transform reads, so update has to run first for
 * obstacles to count in the placement.
 */
#include "engine/world3d/spring_arm_solver.h"

namespace engine {

double SpringArmSolver::update(const PhysicsWorld3D& world, const Transform3D& arm_global) {
    double length =
        std::isfinite(settings.spring_length) ? std::max(0.0, settings.spring_length) : 0.0;
    double margin = std::isfinite(settings.margin) ? std::max(0.0, settings.margin) : 0.0;
    hit_length_ = length;
    if (length <= 0.0) return hit_length_;
    // Normalizing removes the arm's scale, so the probe covers `length` world units.
    Vector3 back = arm_global.basis.get_column(2).normalized() * length;
    Vector3 from = arm_global.origin;
    if (settings.probe_radius > 0.0 && std::isfinite(settings.probe_radius)) {
        Transform3D start(arm_global.basis.orthonormalized(), from);
        ShapeCast3D cast = world.cast_motion(Shape3D::sphere(settings.probe_radius), start, back,
                                             excluded, settings.collision_mask);
        // A length of 4 stopped at fraction 0.5 with margin 0.01 gives 1.99; an obstacle nearer
        // than the margin gives 0.
        if (cast.hit) hit_length_ = clamp_safe(length * cast.safe_fraction - margin, 0.0, length);
    } else {
        RayHit3D hit =
            world.intersect_ray(from, from + back, excluded, false, true, settings.collision_mask);
        if (hit.hit) hit_length_ = clamp_safe(from.distance_to(hit.position) - margin, 0.0, length);
    }
    const double floor = std::isfinite(settings.min_length) ? settings.min_length : 0.0;
    // The minimum wins over an obstacle but not over the wanted length: a minimum of 2 lifts 0.5
    // to 2, yet a length of 1 stays 1.
    hit_length_ = std::max(hit_length_, std::min(floor, length));
    return hit_length_;
}

Transform3D SpringArmSolver::child_transform(const Transform3D& arm_global) const {
    // A negative value means update has not run yet.
    double length = hit_length_ >= 0.0 ? hit_length_ : std::max(0.0, settings.spring_length);
    return arm_global * Transform3D::from_origin({0, 0, length});
}

}  // namespace engine
