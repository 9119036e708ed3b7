/*
 * Checks that the camera view's mapping from world to pixel and its mapping from pixel to ray undo
 * each other. The tests share one 800 by 600 view aimed at the world origin, so the origin has to
 * land on pixel (400, 300). Points behind the eye and an empty viewport are covered as well, since
 * both can break the division inside a perspective projection.
 */
#include <gtest/gtest.h>

#include "engine/world3d/camera3d_view.h"

using namespace engine;

namespace {

Camera3DView make_camera() {
    Camera3DView cam;
    cam.viewport_size = {800, 600};
    cam.settings.fov = 70.0;
    // The eye sits off all three axes, so a swapped or negated axis shows up in the projected
    // pixels.
    cam.transform = Transform3D::from_origin({2, 6, 9}).looking_at({0, 0, 0});
    return cam;
}

}  // namespace

TEST(World3DCameraView, CentreOfViewProjectsToScreenCentre) {
    Camera3DView cam = make_camera();
    Vector2 s = cam.unproject_position({0, 0, 0});
    EXPECT_NEAR(s.x, 400.0, 1e-6);
    EXPECT_NEAR(s.y, 300.0, 1e-6);
    // Up in the world is up on the screen (smaller y), right is right.
    EXPECT_LT(cam.unproject_position({0, 1, 0}).y, 300.0);
    Vector3 right = cam.transform.basis.get_column(0);
    // Column 0 is a unit vector used here as a point, one unit to the right of the centre of view.
    EXPECT_GT(cam.unproject_position(right).x, 400.0);
}

TEST(World3DCameraView, ScreenRayRoundTrips) {
    Camera3DView cam = make_camera();
    const Vector2 pixels[] = {{0, 0}, {800, 600}, {123, 456}, {400, 300}, {799, 1}};
    for (Vector2 px : pixels) {
        Vector3 o = cam.project_ray_origin(px), n = cam.project_ray_normal(px);
        EXPECT_NEAR(n.length(), 1.0, 1e-12);
        // Distances run along the ray, so the depth is smaller towards the corners; even 0.5 must
        // stay beyond the near plane there.
        for (double dist : {0.5, 7.0, 300.0}) {
            Vector3 world = o + n * dist;
            ASSERT_FALSE(cam.is_position_behind(world));
            Vector2 back = cam.unproject_position(world);
            EXPECT_NEAR(back.x, px.x, 1e-6);
            EXPECT_NEAR(back.y, px.y, 1e-6);
        }
        Vector3 at_depth = cam.project_position(px, 4.0);
        // project_position takes a depth along forward, not a length along the ray, so a corner
        // pixel gives a point farther than 4 from the eye.
        EXPECT_NEAR(cam.forward().dot(at_depth - cam.transform.origin), 4.0, 1e-9);
    }
}

TEST(World3DCameraView, BehindCases) {
    Camera3DView cam = make_camera();
    Vector3 o = cam.transform.origin, f = cam.forward();
    EXPECT_FALSE(cam.is_position_behind(o + f * 1.0));
    EXPECT_TRUE(cam.is_position_behind(o - f * 1.0));
    // Beside the camera, and nearer than the near plane, also count as behind.
    EXPECT_TRUE(cam.is_position_behind(o + cam.transform.basis.get_column(0) * 5.0));
    EXPECT_TRUE(cam.is_position_behind(o + f * (cam.settings.near * 0.5)));
    // A point behind projects mirrored: it must not land where the front point would.
    Vector3 front = o + f * 3.0 + Vector3(0, 1, 0);
    Vector3 behind = o - f * 3.0 + Vector3(0, 1, 0);
    EXPECT_GT(cam.unproject_position(behind).distance_to(cam.unproject_position(front)), 10.0);
}

TEST(World3DCameraView, ZeroViewportStaysFinite) {
    Camera3DView cam = make_camera();
    // Dividing by this width or height would give infinity or NaN, in the pixel mapping and in the
    // aspect ratio alike.
    cam.viewport_size = {0, 0};
    EXPECT_TRUE(cam.unproject_position({1, 2, 3}).is_finite());
    EXPECT_TRUE(cam.project_ray_normal({5, 5}).is_finite());
}
