#pragma once
// The camera's projection maths, free of nodes: world points to the screen and screen
// points back into rays (the prompts float above world anchors; click-to-move casts a ray).
#include "engine/world3d/projection.h"

namespace engine {

struct CameraSettings3D {
    /// Full vertical field of view (degrees).
    double fov = 75.0;
    /// Nearest distance drawn (units); points closer count as behind the camera.
    double near = 0.05;
    /// Farthest distance drawn (units).
    double far = 4000.0;
};

class Camera3DView {
  public:
    CameraSettings3D settings;
    /// Placement in the world; the camera looks along -Z with +Y up.
    Transform3D transform;
    /// Size of the screen area the camera draws into (pixels).
    Vector2 viewport_size{1280, 720};

    /// View-space to clip-space matrix for the current viewport.
    Projection get_projection() const;
    /// World-space to view-space transform.
    Transform3D get_view() const { return transform.affine_inverse(); }
    /// Screen position (pixels, origin top left) of a world point. Check
    /// `is_position_behind` first: a point behind the camera projects mirrored.
    Vector2 unproject_position(Vector3 world_point) const;
    /// True when the point is behind the camera or closer than the near plane.
    bool is_position_behind(Vector3 world_point) const;
    /// Start of the ray through a screen point (the camera's position for a perspective).
    Vector3 project_ray_origin(Vector2 screen_point) const;
    /// Unit direction of the ray through a screen point.
    Vector3 project_ray_normal(Vector2 screen_point) const;
    /// World point at `depth` units in front of the camera under a screen point.
    Vector3 project_position(Vector2 screen_point, double depth) const;
    /// Forward direction (-Z of the transform), unit length.
    Vector3 forward() const { return -transform.basis.get_column(2).normalized(); }

  private:
    double aspect() const;
};

}  // namespace engine
