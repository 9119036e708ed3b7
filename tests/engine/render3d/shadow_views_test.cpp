#include <gtest/gtest.h>

#include <cmath>

#include "engine/render3d/draw_order3d.h"
#include "engine/render3d/shadow_views3d.h"
#include "engine/world3d/primitive_mesh.h"

using namespace engine;

namespace {

// Where a lookup along `r` reads a cube map: the face and its (s, t), by the GL rules.
struct CubeLookup {
    int face;
    double s, t;
};
CubeLookup cube_lookup(Vector3 r) {
    double ax = std::fabs(r.x), ay = std::fabs(r.y), az = std::fabs(r.z);
    double sc, tc, ma;
    int face;
    if (ax >= ay && ax >= az) {
        face = r.x > 0 ? 0 : 1;
        sc = r.x > 0 ? -r.z : r.z;
        tc = -r.y;
        ma = ax;
    } else if (ay >= az) {
        face = r.y > 0 ? 2 : 3;
        sc = r.x;
        tc = r.y > 0 ? r.z : -r.z;
        ma = ay;
    } else {
        face = r.z > 0 ? 4 : 5;
        sc = r.z > 0 ? r.x : -r.x;
        tc = -r.y;
        ma = az;
    }
    return {face, (sc / ma + 1) * 0.5, (tc / ma + 1) * 0.5};
}

RenderInstance3D box_at(Vector3 at) {
    RenderInstance3D inst;
    inst.mesh = std::make_shared<const MeshData>(make_box_mesh({}));
    inst.transform = Transform3D::from_origin(at);
    return inst;
}

}  // namespace

// Each face draws what a lookup in its direction reads back at the same place: a face turned
// or mirrored would put every shadow of that side somewhere else.
TEST(ShadowViews, CubeFacesDrawWhereLookupsRead) {
    LightData3D lamp;
    lamp.type = LightType::Point;
    lamp.range = 30;
    lamp.transform.origin = {2, -1, 5};
    PointShadowViews v = point_shadow_views(lamp);
    EXPECT_GT(v.z_near, 0.0);
    EXPECT_DOUBLE_EQ(v.z_far, 30.0);
    const Vector3 dirs[] = {{4, 1, -2}, {-4, 2, 1},  {1, 5, -2},   {-2, -6, 1},
                            {1, 2, 7},  {-2, 1, -5}, {3, -2.5, 1}, {0.5, 0.3, -0.2}};
    for (Vector3 d : dirs) {
        CubeLookup want = cube_lookup(d);
        Vector4 clip = v.view_proj[size_t(want.face)].xform4(
            {v.origin.x + d.x, v.origin.y + d.y, v.origin.z + d.z, 1.0});
        ASSERT_GT(clip.w, 0.0);
        EXPECT_NEAR((clip.x / clip.w + 1) * 0.5, want.s, 1e-9) << want.face;
        EXPECT_NEAR((clip.y / clip.w + 1) * 0.5, want.t, 1e-9) << want.face;
        // Depth grows with the distance along the face's axis.
        double z = clip.z / clip.w;
        EXPECT_GT(z, -1.0);
        EXPECT_LT(z, 1.0);
    }
}

TEST(ShadowViews, WhichLightsAndMeshesTakePart) {
    RenderWorld3D w;
    LightData3D sun, lamp, far_lamp;
    sun.shadow_enabled = true;
    lamp.type = far_lamp.type = LightType::Point;
    lamp.shadow_enabled = far_lamp.shadow_enabled = true;
    w.lights = {sun, lamp, far_lamp};
    // Lights come in pick_lights order: the first point light there is the nearest.
    EXPECT_EQ(pick_shadow_point_light(w, {0, 2, 1}), 2);
    EXPECT_EQ(pick_shadow_sun(w, {2, 1, 0}), 0);
    w.lights[2].shadow_enabled = false;
    w.lights[1].range = 0;  // reaches nothing: no map
    EXPECT_EQ(pick_shadow_point_light(w, {0, 2, 1}), -1);
    w.lights[0].shadow_enabled = false;
    EXPECT_EQ(pick_shadow_sun(w, {0, 1, 2}), -1);

    w.instances = {box_at({0, 0, 3}), box_at({0, 0, -3}), box_at({3, 0, 0}), box_at({0, 0, 4}),
                   box_at({0, 0, 5})};
    w.instances[3].cast_shadow = false;
    auto glass = std::make_shared<Material3D>();
    glass->transparency = Transparency::Alpha;
    w.instances[4].material = glass;
    lamp.range = 20;
    PointShadowViews v = point_shadow_views(lamp);
    // The +Z face sees the box in front and neither the flagged nor the blended one.
    EXPECT_EQ(shadow_casters(w, instance_world_bounds(w), v.view_proj[4]), std::vector<size_t>{0});
    EXPECT_EQ(shadow_casters(w, instance_world_bounds(w), v.view_proj[0]), std::vector<size_t>{2});
    w.instances[2].visible = false;
    EXPECT_TRUE(shadow_casters(w, instance_world_bounds(w), v.view_proj[0]).empty());
}

// The sun's map holds the camera's near view and every caster up toward the sun, and steps
// by whole map pixels when the camera slides.
TEST(ShadowViews, SunViewCoversTheNearViewAndSnapsToPixels) {
    RenderWorld3D w;
    w.instances = {box_at({0, 30, -10})};  // high above: must still cast into the view
    LightData3D sun;
    sun.transform = Transform3D::from_origin({}).looking_at({0.3, -1, -0.2});
    Camera3DView cam;
    cam.viewport_size = {640, 400};
    cam.transform = Transform3D::from_origin({0, 3, 6}).looking_at({0, 0, 0});
    SunShadowView v = sun_shadow_view(w, instance_world_bounds(w), sun, cam, 1024, 40);
    EXPECT_GT(v.texel, 0.0);
    auto inside = [&](Vector3 p) {
        Vector4 c = v.view_proj.xform4({p.x, p.y, p.z, 1});
        return std::fabs(c.x) <= 1 && std::fabs(c.y) <= 1 && std::fabs(c.z) <= 1;
    };
    EXPECT_TRUE(inside({0, 0, 0}));
    EXPECT_TRUE(inside(cam.project_position({0, 0}, 39)));
    EXPECT_TRUE(inside(cam.project_position({640, 400}, 1)));
    EXPECT_TRUE(inside({0, 30.5, -10}));
    EXPECT_FALSE(inside({0, 0, 200}));

    // A small slide of the camera moves the map's grid by whole pixels only.
    Camera3DView moved = cam;
    moved.transform.origin += Vector3(0.013, 0, 0.007);
    SunShadowView v2 = sun_shadow_view(w, instance_world_bounds(w), sun, moved, 1024, 40);
    ASSERT_NEAR(v2.texel, v.texel, 1e-9);
    Vector4 a = v.view_proj.xform4({0, 0, 0, 1}), b = v2.view_proj.xform4({0, 0, 0, 1});
    double px = (a.x - b.x) * 512, py = (a.y - b.y) * 512;
    EXPECT_NEAR(px, std::round(px), 1e-6);
    EXPECT_NEAR(py, std::round(py), 1e-6);
}

TEST(CubeShadowFaceSize, NearestPowerOfTwoToTheShorterSide) {
    const std::pair<Vector2, int> cases[] = {
        {{1280, 720}, 512}, {{1920, 1080}, 512}, {{360, 640}, 256},   {{800, 1280}, 512},
        {{200, 180}, 128},  {{0, 0}, 128},       {{8000, 8000}, 512},
    };
    for (const auto& [viewport, size] : cases) {
        SCOPED_TRACE(std::to_string(viewport.x) + "x" + std::to_string(viewport.y));
        EXPECT_EQ(point_shadow_face_size(viewport), size);
    }
}

namespace {

// A lamp at the origin reaching 20 units, a ball 10 units away and one out of its reach.
struct CubeScene {
    RenderWorld3D world;
    LightData3D lamp;

    CubeScene() {
        auto ball = std::make_shared<const MeshData>(make_sphere_mesh({}));
        for (Vector3 at : {Vector3(10, 0, 0), Vector3(50, 0, 0)}) {
            RenderInstance3D inst;
            inst.mesh = ball;
            inst.transform = Transform3D::from_origin(at);
            world.instances.push_back(inst);
        }
        lamp.type = LightType::Point;
        lamp.range = 20;
        lamp.shadow_enabled = true;
    }
    CubeShadowSnapshot snapshot(int size = 256) const {
        return cube_shadow_snapshot(world, instance_world_bounds(world), point_shadow_views(lamp),
                                    size);
    }
};

}  // namespace

TEST(CubeShadowSnapshot, OutdatedOnlyByChangesTheMapWouldShow) {
    // One map pixel at the near ball is about 0.04 units.
    struct Case {
        const char* name;
        void (*change)(CubeScene&);
        int size;
        bool outdated;
    };
    const Case cases[] = {
        {"nothing", [](CubeScene&) {}, 256, false},
        {"drift under half a pixel",
         [](CubeScene& s) { s.world.instances[0].transform.origin.x += 0.005; }, 256, false},
        {"move of a pixel", [](CubeScene& s) { s.world.instances[0].transform.origin.y += 0.05; },
         256, true},
        {"slow spin",
         [](CubeScene& s) {
             s.world.instances[0].transform.basis =
                 s.world.instances[0].transform.basis.rotated({0, 1, 0}, 0.002);
         },
         256, false},
        {"spin",
         [](CubeScene& s) {
             s.world.instances[0].transform.basis =
                 s.world.instances[0].transform.basis.rotated({0, 1, 0}, 0.3);
         },
         256, true},
        {"grows",
         [](CubeScene& s) {
             s.world.instances[0].transform.basis = Basis::from_scale({1.2, 1.2, 1.2});
         },
         256, true},
        {"far ball moves", [](CubeScene& s) { s.world.instances[1].transform.origin.x += 5; }, 256,
         false},
        {"far ball comes near",
         [](CubeScene& s) {
             s.world.instances[1].transform.origin = {0, 0, 15};
         },
         256, true},
        {"stops casting", [](CubeScene& s) { s.world.instances[0].cast_shadow = false; }, 256,
         true},
        {"another mesh",
         [](CubeScene& s) {
             s.world.instances[0].mesh = std::make_shared<const MeshData>(make_sphere_mesh({}));
         },
         256, true},
        {"lamp moves", [](CubeScene& s) { s.lamp.transform.origin.x += 0.01; }, 256, true},
        {"lamp reaches further", [](CubeScene& s) { s.lamp.range = 25; }, 256, true},
        {"larger faces", [](CubeScene&) {}, 512, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CubeScene scene;
        const CubeShadowSnapshot drawn = scene.snapshot();
        ASSERT_EQ(drawn.casters.size(), 1u);
        c.change(scene);
        EXPECT_EQ(cube_shadow_outdated(drawn, scene.snapshot(c.size)), c.outdated);
    }
}

TEST(CubeShadowSnapshot, SmallStepsAddUpAgainstTheDrawnMap) {
    CubeScene scene;
    const CubeShadowSnapshot drawn = scene.snapshot();
    int steps = 0;
    while (steps < 100 && !cube_shadow_outdated(drawn, scene.snapshot())) {
        CubeShadowSnapshot before = scene.snapshot();
        scene.world.instances[0].transform.origin.z += 0.004;
        // Each step alone is far too small to show.
        EXPECT_FALSE(cube_shadow_outdated(before, scene.snapshot()));
        ++steps;
    }
    EXPECT_GT(steps, 2);
    EXPECT_LT(steps, 10);
}

TEST(CubeShadowSnapshot, ADeadMeshIsNeverTakenForTheSame) {
    CubeShadowSnapshot drawn;
    {
        CubeScene gone;
        drawn = gone.snapshot();
    }
    // The new ball may well sit at the old one's address.
    CubeScene next;
    EXPECT_TRUE(cube_shadow_outdated(drawn, next.snapshot()));
}
