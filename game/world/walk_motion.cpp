/*
 * Stateless arithmetic for things that walk: callers pass in a velocity, yaw, rest placement or
 * camera and keep the result. Y is up, so braking, heading and camera axes use only x and z.
 */
#include "game/world/walk_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/world3d/nodes/camera3d.h"

namespace pelko {

using engine::Vector2;
using engine::Vector3;

// Clamping at zero keeps a brake from reversing the motion: 0.3 with a step of 0.5 gives max(0,
// -0.2) = 0.
void brake_horizontal(Vector3& velocity, double step) {
    auto toward_zero = [step](double v) {
        return v > 0.0 ? std::max(0.0, v - step) : std::min(0.0, v + step);
    };
    velocity.x = toward_zero(velocity.x);
    velocity.z = toward_zero(velocity.z);
}

double eased_yaw(double yaw, Vector3 direction, double turn_smooth, double delta) {
    if (Vector2(direction.x, direction.z).length() <= 0.001) return yaw;
    const double target = std::atan2(direction.x, direction.z);
    // Two half frames leave the same remaining arc as one whole frame, so turning speed does not
    // depend on frame rate.
    return engine::lerp_angle(yaw, target, 1.0 - std::exp(-turn_smooth * delta));
}

engine::Transform3D hop_placement(const engine::Transform3D& rest, double phase) {
    const double s = std::sin(phase);
    engine::Transform3D t = rest;
    t.basis = t.basis * engine::Basis(Vector3(0, 0, 1), HOP_ROLL * std::sin(phase / 2.0));
    t.origin = rest.origin + Vector3(0, HOP_HEIGHT * s * s, 0);
    return t;
}

bool flat_camera_axes(const engine::Camera3D& camera, Vector3& forward, Vector3& right) {
    const engine::Basis b = camera.get_global_transform().basis;
    Vector3 f = -b.get_column(2), r = b.get_column(0);
    f.y = 0.0;
    r.y = 0.0;
    const bool has_forward = f.length() > 1e-6, has_right = r.length() > 1e-6;
    if (has_forward) forward = f.normalized();
    if (has_right) right = r.normalized();
    return has_forward && has_right;
}

}  // namespace pelko
