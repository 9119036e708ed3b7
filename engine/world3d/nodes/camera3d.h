#pragma once
// The eye of a 3D scene: projects world points to the screen (floating prompts) and turns
// screen points into rays (click-to-move).
#include "engine/world3d/camera3d_view.h"
#include "engine/world3d/nodes/node3d.h"

namespace engine {

class Camera3D : public Node3D {
  public:
    using Node3D::Node3D;

    CameraSettings3D settings;
    /// The camera a scene is seen through; the first current one in tree order wins.
    bool current = true;
    /// Size of the screen area drawn into (pixels); the renderer's host keeps it up to date.
    Vector2 viewport_size{1280, 720};

    /// The projection maths at the camera's world placement.
    Camera3DView get_view() const;
    Vector2 unproject_position(Vector3 world_point) const {
        return get_view().unproject_position(world_point);
    }
    bool is_position_behind(Vector3 world_point) const {
        return get_view().is_position_behind(world_point);
    }
    Vector3 project_ray_origin(Vector2 screen_point) const {
        return get_view().project_ray_origin(screen_point);
    }
    Vector3 project_ray_normal(Vector2 screen_point) const {
        return get_view().project_ray_normal(screen_point);
    }
    Vector3 project_position(Vector2 screen_point, double depth) const {
        return get_view().project_position(screen_point, depth);
    }
    bool set_value(const std::string& key, const Variant& value) override;
};

}  // namespace engine
