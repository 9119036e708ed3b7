/*
 * Converts between world points and pixels for a perspective camera. unproject_position goes
 * through the view and projection matrices, while project_position rebuilds the point from the
 * field of view and the aspect; project_ray_normal derives its direction from the latter at depth
 * 1.
 */
#include "engine/world3d/camera3d_view.h"

namespace engine {

double Camera3DView::aspect() const {
    // The negated tests also catch NaN, so the aspect stays usable for an empty viewport.
    if (!(viewport_size.x > 0.0) || !(viewport_size.y > 0.0)) return 1.0;
    return viewport_size.x / viewport_size.y;
}

Projection Camera3DView::get_projection() const {
    return Projection::perspective(settings.fov, aspect(), settings.near, settings.far);
}

Vector2 Camera3DView::unproject_position(Vector3 world_point) const {
    Vector3 view = get_view().xform(world_point);
    Vector4 clip = get_projection().xform4({view.x, view.y, view.z, 1.0});
    // No division is possible here, so the point lands in the middle of the viewport.
    if (clip.w == 0.0) return viewport_size * 0.5;
    // Dividing by |w| would hide the mirror; callers test is_position_behind instead.
    double nx = clip.x / clip.w, ny = clip.y / clip.w;
    // Clip y points up and screen y down, hence the flipped sign.
    return {(nx * 0.5 + 0.5) * viewport_size.x, (0.5 - ny * 0.5) * viewport_size.y};
}

bool Camera3DView::is_position_behind(Vector3 world_point) const {
    return forward().dot(world_point - transform.origin) < settings.near;
}

Vector3 Camera3DView::project_ray_origin(Vector2) const {
    return transform.origin;
}

Vector3 Camera3DView::project_ray_normal(Vector2 screen_point) const {
    return (project_position(screen_point, 1.0) - transform.origin).normalized();
}

// depth is measured along the forward axis, not along the ray, so points at the same depth lie on
// a plane facing the camera. At a 90 degree field of view the top centre pixel at depth 10 is 10
// up and 10 ahead.
Vector3 Camera3DView::project_position(Vector2 screen_point, double depth) const {
    double w = viewport_size.x > 0.0 ? viewport_size.x : 1.0;
    double h = viewport_size.y > 0.0 ? viewport_size.y : 1.0;
    double nx = screen_point.x / w * 2.0 - 1.0, ny = 1.0 - screen_point.y / h * 2.0;
    double half_h = std::tan(deg_to_rad(clamp_safe(settings.fov, 1e-3, 179.0)) * 0.5);
    // View-space point at depth 1 under the pixel, then scaled to the asked depth.
    Vector3 view(nx * half_h * aspect(), ny * half_h, -1.0);
    // Scale in the transform is removed so that depth stays in world units.
    return transform.orthonormalized().xform(view * depth);
}

}  // namespace engine
