/*
 * Checks the decisions made around drawing a 3D frame: which instances are drawn and in what
 * order, which lights are kept, which parts of the overlay are blended and which part of the view
 * is drawn sharp. The tests build small worlds by hand, pass them with a shared camera to the
 * functions under test and compare the results with positions worked out from the numbers. One
 * test runs a Renderer3D without a GL context, where each call must be harmless.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render3d/draw_order3d.h"
#include "engine/render3d/renderer3d.h"
#include "engine/world3d/primitive_mesh.h"

using namespace engine;

namespace {

// Only the viewport is set. The tests rely on the default transform, which puts the eye at the
// origin, so a point at z = -5 has a view depth of 5.
Camera3DView camera_at_origin_looking_down_minus_z() {
    Camera3DView cam;
    cam.viewport_size = {640, 480};
    return cam;
}

std::shared_ptr<const Material3D> glass(double alpha) {
    auto m = std::make_shared<Material3D>();
    m->albedo_color = Color(1, 1, 1, alpha);
    m->transparency = Transparency::Alpha;
    return m;
}

}  // namespace

TEST(World3DDrawOrder, OpaqueNearFirstThenBlendedFarFirstAndCulled) {
    auto cube = std::make_shared<const MeshData>(make_box_mesh({}));
    RenderWorld3D w;
    auto add = [&](const char* name, Vector3 at, std::shared_ptr<const Material3D> mat,
                   bool visible = true) {
        RenderInstance3D inst;
        inst.mesh = cube;
        inst.material = std::move(mat);
        inst.transform = Transform3D::from_origin(at);
        inst.visible = visible;
        inst.name = name;
        w.instances.push_back(inst);
    };
    // Instances go in out of depth order, so the expected list cannot come from insertion order
    // alone.
    add("far_opaque", {0, 0, -20}, nullptr);
    add("near_glass", {0.5, 0, -4}, glass(0.5));
    add("near_opaque", {0, 0, -5}, nullptr);
    add("far_glass", {-0.5, 0, -12}, glass(0.3));
    add("behind", {0, 0, 10}, nullptr);
    add("hidden", {0, 0, -6}, nullptr, false);
    add("off_to_the_side", {200, 0, -5}, nullptr);
    add("beyond_far_plane", {0, 0, -5000}, nullptr);
    // An entry without a mesh is skipped but keeps its place in w.instances, so the indices in the
    // draw items still point at the right instance.
    w.instances.push_back(RenderInstance3D{});  // no mesh at all
    // The ground under them all, reaching 50 units ahead: drawn after what stands on it.
    RenderInstance3D ground;
    // The plane reaches z = -50, so its farthest corner is deeper than far_opaque's at 20.5 and it
    // sorts last among the opaque items.
    ground.mesh = std::make_shared<const MeshData>(make_plane_mesh({{100, 100}}));
    ground.transform = Transform3D::from_origin({0, -1, 0});
    ground.name = "ground";
    w.instances.push_back(ground);
    std::vector<DrawItem3D> order = build_draw_order(w, camera_at_origin_looking_down_minus_z());
    std::vector<std::string> names;
    for (const DrawItem3D& d : order) names.push_back(w.instances[d.instance].name);
    EXPECT_EQ(names, (std::vector<std::string>{"near_opaque", "far_opaque", "ground", "far_glass",
                                               "near_glass"}));
    // Items 2 and 3 are where the opaque group ends and the blended one begins.
    EXPECT_FALSE(order[2].transparent);
    EXPECT_TRUE(order[3].transparent);
    // An opaque box by its farthest corner, a blended one by its centre.
    EXPECT_NEAR(order[0].view_depth, 5.5, 1e-9);
    // far_glass is centred at z = -12; measured by its far corner it would give 12.5.
    EXPECT_NEAR(order[3].view_depth, 12.0, 1e-9);
}

TEST(World3DDrawOrder, BoxStraddlingTheCameraIsKept) {
    // The ground under the camera reaches behind it; it must still be drawn.
    RenderWorld3D w;
    RenderInstance3D ground;
    // The plane spans z from -50 to 50, so its bounds have corners on both sides of the eye.
    ground.mesh = std::make_shared<const MeshData>(make_plane_mesh({{100, 100}}));
    ground.transform = Transform3D::from_origin({0, -1, 0});
    w.instances.push_back(ground);
    EXPECT_EQ(build_draw_order(w, camera_at_origin_looking_down_minus_z()).size(), 1u);
}

TEST(World3DDrawOrder, LightsVisibleDirectionalFirstNearestPointsCapped) {
    RenderWorld3D w;
    for (int i = 0; i < 12; ++i) {
        LightData3D p;
        p.type = LightType::Point;
        // Light i is i + 1 units away, so a higher index means a farther light.
        p.transform.origin = {0, 0, -double(i + 1)};
        w.lights.push_back(p);
    }
    LightData3D sun;
    sun.type = LightType::Directional;
    w.lights.push_back(sun);  // index 12
    w.lights[0].visible = false;
    // A light without energy takes up no place, just like a hidden one.
    w.lights[1].energy = 0.0;
    std::vector<size_t> picked = pick_lights(w, camera_at_origin_looking_down_minus_z());
    ASSERT_EQ(picked.size(), size_t(MAX_LIGHTS_3D));
    EXPECT_EQ(picked[0], 12u);
    EXPECT_EQ(picked[1], 2u);  // nearest lit point light
    // The sun and the points 2 to 8 fill the eight places; 9, 10 and 11, the farthest, are
    // dropped.
    EXPECT_EQ(picked.back(), 8u);
}

TEST(World3DRenderer, WithoutAContextRefusesAndDrawsNothing) {
    // Must exist before init_gl runs, or the error line would not be captured.
    LogCapture logs;
    Renderer3D r;
    EXPECT_FALSE(r.init_gl());
    EXPECT_FALSE(r.has_gl());
    EXPECT_TRUE(logs.contains(LogLevel::Error, "Renderer3D: aucun contexte OpenGL 3 actif"));
    RenderWorld3D w;
    RenderInstance3D inst;
    inst.mesh = std::make_shared<const MeshData>(make_box_mesh({}));
    // The box is in plain view, so zero draw calls can only come from the missing context, not
    // from culling.
    inst.transform = Transform3D::from_origin({0, 0, -5});
    w.instances.push_back(inst);
    // After a failed init_gl the whole frame sequence, shutdown included, must still be callable
    // in its usual order.
    r.render(w, camera_at_origin_looking_down_minus_z(), {640, 480});
    r.begin_overlay();
    r.end_overlay();
    r.present();
    EXPECT_EQ(r.stats().draw_calls, 0u);
    r.shutdown_gl();
}

TEST(OverlayAreas, DisjointAreasHoldingEveryPanel) {
    // `areas` is the number of rectangles expected once `drawn` has been merged.
    struct Case {
        const char* name;
        std::vector<ClipRect> drawn;
        size_t areas;
    };
    std::vector<ClipRect> scattered;
    // Neighbours lie at least 80 pixels apart, too far to join by closeness, so only the cap on
    // the number of areas can merge them.
    for (int i = 0; i < 12; ++i) scattered.push_back({i * 100, (i % 3) * 200, 20, 20});
    // In the chain, the third rectangle spans x from 40 to 210 and so touches both 0 to 50 and 200
    // to 250. In the grown case, the third stretches the first down to y = 105, into the one
    // starting at 100. One pass over the input is not enough for such cases: a merged area has to
    // be compared with the others again.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"empty ones", {{5, 5, 0, 10}, {5, 5, 10, 0}}, 0},
        {"two far panels", {{0, 0, 100, 50}, {1000, 600, 200, 100}}, 2},
        {"overlapping", {{0, 0, 100, 50}, {50, 20, 100, 50}}, 1},
        {"a few pixels apart", {{0, 0, 100, 50}, {104, 0, 100, 50}}, 1},
        // The third joins the first two only once they are one.
        {"a chain", {{0, 0, 50, 50}, {200, 0, 50, 50}, {40, 0, 170, 10}}, 1},
        {"a grown area reaching another", {{0, 0, 10, 10}, {0, 100, 10, 10}, {0, 0, 10, 105}}, 1},
        {"more than the most", scattered, MAX_OVERLAY_AREAS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ClipRect> out = overlay_areas(c.drawn);
        EXPECT_EQ(out.size(), c.areas);
        // Where two areas overlapped, a half-transparent overlay would be blended twice.
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = i + 1; j < out.size(); ++j)
                EXPECT_TRUE(out[i].intersection(out[j]).is_empty()) << i << " " << j;
        for (const ClipRect& r : c.drawn) {
            if (r.is_empty()) continue;
            bool held = false;
            // The intersection equals r only if r lies wholly inside a; a panel split between two
            // areas does not count.
            for (const ClipRect& a : out) held = held || a.intersection(r) == r;
            EXPECT_TRUE(held) << r.x << "," << r.y;
        }
    }
}

namespace {

// A window pixel (GL's, from the bottom left) that `view_proj` sends `p` to.
Vector2 window_pixel(const Projection& view_proj, Vector3 p, int width, int height) {
    // The visible range is -1 to 1 on each axis, so an x of 0.5 in a 640 pixel wide window lands
    // at 480.
    const Vector3 ndc = view_proj.xform(p);
    return {(ndc.x * 0.5 + 0.5) * width, (ndc.y * 0.5 + 0.5) * height};
}

}  // namespace

TEST(World3DSharpArea, CoversOnlyTheSharpDetailsInFrontAndNotTooMuch) {
    const Camera3DView cam = camera_at_origin_looking_down_minus_z();
    const int w = int(cam.viewport_size.x), h = int(cam.viewport_size.y);
    // The rightmost factor applies first: world to view, then view to clip space.
    const Projection view_proj = cam.get_projection() * Projection::from_transform(cam.get_view());
    auto cube = std::make_shared<const MeshData>(make_box_mesh({{0.1, 0.1, 0.1}}));
    // Builds a world of equal cubes, each flagged sharp or not, and returns its sharp area. The
    // bounds are computed once and serve both the draw order and sharp_area.
    auto area_of = [&](std::vector<std::pair<Vector3, bool>> placed) {
        RenderWorld3D world;
        for (const auto& [at, sharp] : placed) {
            RenderInstance3D inst;
            inst.mesh = cube;
            inst.transform = Transform3D::from_origin(at);
            inst.keep_sharp = sharp;
            world.instances.push_back(inst);
        }
        const std::vector<AABB> bounds = instance_world_bounds(world);
        return sharp_area(world, bounds, build_draw_order(world, cam, bounds), view_proj, w, h);
    };

    // Two small details: one area round both, a few pixels wider, nothing of the plain cube.
    const Vector3 left{-0.4, 0.1, -5}, right{0.3, -0.1, -5};
    const PixelArea3D both = area_of({{left, true}, {right, true}, {{1.5, 1, -5}, false}});
    ASSERT_FALSE(both.empty());
    // The cubes are 0.1 wide, so corners lie 0.05 from the centre. The faces nearer the eye (+0.05
    // in z) are used because perspective spreads them farthest outwards.
    for (Vector3 corner : {left + Vector3(-0.05, -0.05, 0.05), right + Vector3(0.05, 0.05, 0.05)}) {
        const Vector2 px = window_pixel(view_proj, corner, w, h);
        // The area must leave SHARP_MARGIN pixels around the details; the 1 allows for rounding to
        // whole pixels.
        EXPECT_GE(px.x, both.x + SHARP_MARGIN - 1);
        EXPECT_LE(px.x, both.x + both.width - SHARP_MARGIN + 1);
        EXPECT_GE(px.y, both.y + SHARP_MARGIN - 1);
        EXPECT_LE(px.y, both.y + both.height - SHARP_MARGIN + 1);
    }
    const Vector2 plain = window_pixel(view_proj, {1.5, 1, -5}, w, h);
    EXPECT_GT(plain.x, both.x + both.width);

    // Nothing sharp; a sharp box round the eye (its corners behind it project mirrored); one
    // so near that it fills the view; one out of view: no area.
    EXPECT_TRUE(area_of({{left, false}}).empty());
    EXPECT_TRUE(area_of({{{0, 0, 0}, true}}).empty());
    EXPECT_TRUE(area_of({{{0, 0, -0.12}, true}}).empty());
    EXPECT_TRUE(area_of({{{0, 0, 10}, true}}).empty());
    // Across the window's right edge the area stops there.
    const PixelArea3D edge = area_of({{{5.0 / view_proj.m[0][0], 0, -5}, true}});
    // An x of 5 / m[0][0] at depth 5 projects to exactly 1, the right edge, so half of the cube
    // hangs outside the window.
    ASSERT_FALSE(edge.empty());
    EXPECT_EQ(edge.x + edge.width, w);
}

TEST(World3DSharpArea, TheCroppedViewPutsEachPointOnTheSamePixel) {
    const Camera3DView cam = camera_at_origin_looking_down_minus_z();
    const int w = 640, h = 480;
    const Projection view_proj = cam.get_projection() * Projection::from_transform(cam.get_view());
    const PixelArea3D area{300, 100, 48, 32};
    // The crop makes the area fill the whole clip range, so a target of 48 by 32 pixels shows just
    // that part of the window.
    const Projection crop = crop_to_area(view_proj, area, w, h);
    // The first point lands on window pixel (320, 240), which is (20, 140) counted from the area's
    // corner. That is outside its 32 rows, so the mapping is checked beyond the area as well.
    for (Vector3 p : {Vector3(0, 0, -5), Vector3(-0.2, -0.9, -4), Vector3(0.05, -1.6, -8)}) {
        const Vector2 in_window = window_pixel(view_proj, p, w, h);
        const Vector2 in_area = window_pixel(crop, p, area.width, area.height);
        // Only a shift is allowed: any change of scale would break the match between the two
        // views.
        EXPECT_NEAR(in_area.x, in_window.x - area.x, 1e-6);
        EXPECT_NEAR(in_area.y, in_window.y - area.y, 1e-6);
    }
}
