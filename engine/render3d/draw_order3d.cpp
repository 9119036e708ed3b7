/*
 * Culls and sorts a scene's instances, picks its lights and finds the window rectangle whose
 * details need full resolution. World boxes come first; build_draw_order tests them against the
 * clip planes, narrows merged meshes to the index runs in view and sorts what is left. sharp_area
 * reads that order with the same boxes, and crop_to_area turns its rectangle into a projection.
 * Boxes match instances by index, so the instance list must not change between these steps.
 */
#include "engine/render3d/draw_order3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine {

namespace {

// How far in front of the camera a box's farthest corner lies: sorted by it, the ground and
// other wide surfaces come after what stands on them, whose pixels then hide theirs.
double farthest_depth(const AABB& box, Vector3 forward, Vector3 eye) {
    double far = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < 8; ++i) far = std::max(far, forward.dot(box.get_corner(i) - eye));
    return far;
}

}  // namespace

// Compares in clip space, before any division by w, so corners behind the eye need no special
// case. A corner with w = 2 and x = -3 is left of the view, since -3 < -2. All 8 corners must fail
// the same plane, so a box just past a corner of the view may be kept though nothing of it shows.
bool box_outside_view(const AABB& world_box, const Projection& view_proj) {
    int out_left = 0, out_right = 0, out_bottom = 0, out_top = 0, out_near = 0, out_far = 0;
    for (int i = 0; i < 8; ++i) {
        const Vector3 c = world_box.get_corner(i);
        Vector4 p = view_proj.xform4({c.x, c.y, c.z, 1.0});
        out_left += p.x < -p.w;
        out_right += p.x > p.w;
        out_bottom += p.y < -p.w;
        out_top += p.y > p.w;
        out_near += p.z < -p.w;
        out_far += p.z > p.w;
    }
    return out_left == 8 || out_right == 8 || out_bottom == 8 || out_top == 8 || out_near == 8 ||
           out_far == 8;
}

std::vector<IndexRange3D> visible_parts(const std::vector<StaticBatchPart3D>& parts,
                                        const Projection& view_proj, bool& none_visible) {
    std::vector<IndexRange3D> out;
    bool all = true;
    for (const StaticBatchPart3D& p : parts) {
        if (p.index_count == 0) continue;
        if (box_outside_view(p.bounds, view_proj)) {
            all = false;
            continue;
        }
        // Only the last run can grow, so parts join when listed in index order. Parts {0, 300},
        // {300, 200}, {500, 100} and {600, 90} with the third out of view give {0, 500} and {600,
        // 90}.
        if (!out.empty() && out.back().first + out.back().count == p.first_index)
            out.back().count += p.index_count;
        else
            out.push_back({p.first_index, p.index_count});
    }
    // Taken before the clear: an empty list afterwards stands for the whole mesh, and only this
    // flag tells that from nothing in view.
    none_visible = out.empty();
    if (all) out.clear();
    return out;
}

bool keep_parts_in_view(const RenderInstance3D& inst, const Projection& view_proj,
                        DrawItem3D& item) {
    if (!inst.parts || inst.parts->empty()) return true;
    bool none_visible = false;
    item.ranges = visible_parts(*inst.parts, view_proj, none_visible);
    return !none_visible;
}

std::vector<AABB> instance_world_bounds(const RenderWorld3D& world) {
    std::vector<AABB> out(world.instances.size());
    std::unordered_map<const MeshData*, AABB> local;
    for (size_t i = 0; i < world.instances.size(); ++i) {
        const RenderInstance3D& inst = world.instances[i];
        if (!inst.mesh) continue;
        if (inst.mesh_bounds) {
            out[i] = inst.mesh_bounds->transformed(inst.transform);
            continue;
        }
        auto [it, fresh] = local.try_emplace(inst.mesh.get());
        if (fresh) it->second = inst.mesh->get_aabb();
        out[i] = it->second.transformed(inst.transform);
    }
    return out;
}

std::vector<DrawItem3D> build_draw_order(const RenderWorld3D& world, const Camera3DView& camera) {
    return build_draw_order(world, camera, instance_world_bounds(world));
}

std::vector<DrawItem3D> build_draw_order(const RenderWorld3D& world, const Camera3DView& camera,
                                         const std::vector<AABB>& bounds) {
    std::vector<DrawItem3D> opaque, blended;
    Projection view_proj = camera.get_projection() * Projection::from_transform(camera.get_view());
    Vector3 forward = camera.forward();
    for (size_t i = 0; i < world.instances.size(); ++i) {
        const RenderInstance3D& inst = world.instances[i];
        if (!inst.visible || !inst.mesh || inst.mesh->indices.empty() ||
            (!inst.mesh_bounds && !inst.mesh->is_valid()))
            continue;
        const AABB& box = bounds[i];
        if (box_outside_view(box, view_proj)) continue;
        DrawItem3D item;
        item.instance = i;
        item.transparent = inst.material && inst.material->is_transparent();
        item.view_depth = item.transparent ? forward.dot(box.get_center() - camera.transform.origin)
                                           : farthest_depth(box, forward, camera.transform.origin);
        // A merged mesh's whole box can reach into the view while none of its parts does.
        if (!keep_parts_in_view(inst, view_proj, item)) continue;
        (item.transparent ? blended : opaque).push_back(item);
    }
    // Stable sorts keep the scene's order between equal depths, so frames do not flicker.
    std::stable_sort(opaque.begin(), opaque.end(), [](const DrawItem3D& a, const DrawItem3D& b) {
        return a.view_depth < b.view_depth;
    });
    std::stable_sort(blended.begin(), blended.end(), [](const DrawItem3D& a, const DrawItem3D& b) {
        return a.view_depth > b.view_depth;
    });
    opaque.insert(opaque.end(), blended.begin(), blended.end());
    return opaque;
}

PixelArea3D sharp_area(const RenderWorld3D& world, const std::vector<AABB>& bounds,
                       const std::vector<DrawItem3D>& order, const Projection& view_proj, int width,
                       int height) {
    // Inverted infinite bounds: with no sharp item in the order they stay so, and the test after
    // the loop returns an empty area.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const DrawItem3D& item : order) {
        if (!world.instances[item.instance].keep_sharp) continue;
        const AABB& box = bounds[item.instance];
        for (int i = 0; i < 8; ++i) {
            const Vector3 c = box.get_corner(i);
            const Vector4 p = view_proj.xform4({c.x, c.y, c.z, 1.0});
            // A corner behind the eye projects mirrored: no bounds to trust.
            if (!(p.w > 1e-6)) return {};
            // At width 1280 a projected x of 0.5 lands on pixel 960. y is not flipped, so it
            // counts up from the bottom as PixelArea3D does.
            const double px = (p.x / p.w * 0.5 + 0.5) * width,
                         py = (p.y / p.w * 0.5 + 0.5) * height;
            x0 = std::min(x0, px);
            x1 = std::max(x1, px);
            y0 = std::min(y0, py);
            y1 = std::max(y1, py);
        }
    }
    if (!(x1 >= x0) || !(y1 >= y0)) return {};
    // Clamped before the conversion: a corner close to the eye can project far past the int range,
    // where the cast is undefined.
    const auto pixel = [](double v, int lo, int hi) {
        return int(clamp_safe(v, double(lo), double(hi)));
    };
    const int ax0 = pixel(std::floor(x0) - SHARP_MARGIN, 0, width);
    const int ay0 = pixel(std::floor(y0) - SHARP_MARGIN, 0, height);
    // Limited below by ax0, so the width cannot turn negative. Bounds from 100.4 to 110.2 give 98
    // and 113, 15 pixels wide.
    const int ax1 = pixel(std::ceil(x1) + SHARP_MARGIN, ax0, width);
    const int ay1 = pixel(std::ceil(y1) + SHARP_MARGIN, ay0, height);
    const PixelArea3D area{ax0, ay0, ax1 - ax0, ay1 - ay0};
    if (area.empty() ||
        double(area.width) * area.height > SHARP_MAX_SHARE * double(width) * double(height))
        return {};
    return area;
}

Projection crop_to_area(const Projection& view_proj, const PixelArea3D& area, int width,
                        int height) {
    // Clip x' = x * W/w + (W - 2 x0 - w)/w times clip w, likewise for y: the area's edges
    // land on the target's.
    Projection crop;
    // Needs a non-empty area, as its sides are divisors. For 320 pixels at x = 0 of a 1280 window
    // the scale is 4 and the offset 3: the area's edges, at -1 and -0.5 in the view, go to -4 + 3
    // = -1 and -2 + 3 = 1.
    crop.m[0][0] = double(width) / area.width;
    crop.m[3][0] = double(width - 2 * area.x - area.width) / area.width;
    crop.m[1][1] = double(height) / area.height;
    crop.m[3][1] = double(height - 2 * area.y - area.height) / area.height;
    return crop * view_proj;
}

std::vector<size_t> pick_lights(const RenderWorld3D& world, const Camera3DView& camera) {
    std::vector<size_t> directional, point;
    for (size_t i = 0; i < world.lights.size(); ++i) {
        const LightData3D& l = world.lights[i];
        // Written as a negated comparison so that a NaN energy is rejected too.
        if (!l.visible || !(l.energy > 0.0) || !std::isfinite(l.energy)) continue;
        (l.type == LightType::Directional ? directional : point).push_back(i);
    }
    Vector3 eye = camera.transform.origin;
    std::stable_sort(point.begin(), point.end(), [&](size_t a, size_t b) {
        return world.lights[a].transform.origin.distance_squared_to(eye) <
               world.lights[b].transform.origin.distance_squared_to(eye);
    });
    directional.insert(directional.end(), point.begin(), point.end());
    // Cut from the end, so directional lights win: with 2 of them and 10 point lights, the 6
    // nearest point lights stay. The renderer uploads this whole list into shader arrays of 8.
    if (directional.size() > size_t(MAX_LIGHTS_3D)) directional.resize(MAX_LIGHTS_3D);
    return directional;
}

}  // namespace engine
