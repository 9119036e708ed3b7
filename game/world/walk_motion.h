#pragma once
// The walking moves the avatar and the villagers share: braking on the ground, easing the
// heading toward where they walk, the little hop of a walker, and a camera's view flattened
// onto the ground.
#include "engine/core/math.h"
#include "engine/core/transform3d.h"

namespace engine {
class Camera3D;
}

namespace pelko {

/// Height (units), roll (radians) and rate (per second) of the hop while walking.
inline constexpr double HOP_HEIGHT = 0.18;
inline constexpr double HOP_ROLL = 0.12;
inline constexpr double HOP_RATE = 12.0;

/// Moves each horizontal component of `velocity` toward 0 by at most `step`.
void brake_horizontal(engine::Vector3& velocity, double step);

/// `yaw` eased along the shorter arc toward the heading of `direction` by the share
/// 1 - exp(-`turn_smooth` x `delta`); unchanged for a direction shorter than 0.001 on the ground.
double eased_yaw(double yaw, engine::Vector3 direction, double turn_smooth, double delta);

/// The model's placement at a hop phase: lifted and rolled on top of its `rest` placement.
engine::Transform3D hop_placement(const engine::Transform3D& rest, double phase);

/// The camera's forward and right axes flattened onto the ground and normalised; an axis that
/// has no length on the ground is left as it was, and the answer is then false.
bool flat_camera_axes(const engine::Camera3D& camera, engine::Vector3& forward,
                      engine::Vector3& right);

}  // namespace pelko
