#include "engine/render3d/shadow_views3d.h"

#include <algorithm>
#include <cmath>

#include "engine/render3d/draw_order3d.h"

namespace engine {
namespace {

// The cube map's face order with the up direction each face is drawn with, so that a face's
// pixels land where a lookup along that direction reads them.
struct Face {
    Vector3 forward, up;
};
constexpr std::array<Face, 6> CUBE_FACES{{
    {{1, 0, 0}, {0, -1, 0}},
    {{-1, 0, 0}, {0, -1, 0}},
    {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}},
    {{0, 0, 1}, {0, -1, 0}},
    {{0, 0, -1}, {0, -1, 0}},
}};

bool usable_range(double range) {
    return range > 0.0 && std::isfinite(range);
}

double distance_to_box(const AABB& box, Vector3 p) {
    const Vector3 end = box.get_end();
    const Vector3 q(clamp_safe(p.x, box.position.x, end.x), clamp_safe(p.y, box.position.y, end.y),
                    clamp_safe(p.z, box.position.z, end.z));
    return (q - p).length();
}

bool same_mesh(const std::weak_ptr<const MeshData>& a, const std::weak_ptr<const MeshData>& b) {
    // Compared by owner, so that a new mesh at a dead one's address is not taken for it.
    return !a.owner_before(b) && !b.owner_before(a);
}

// How far a caster's vertices may have gone since `drawn`: the origin's move plus what the
// change of basis does to a point at the caster's reach.
double largest_move(const CubeShadowSnapshot::Caster& drawn,
                    const CubeShadowSnapshot::Caster& now) {
    const Basis& b0 = drawn.transform.basis;
    if (!(std::abs(b0.determinant()) > 1e-12)) return HUGE_VAL;
    const Basis change = now.transform.basis * b0.inverse();
    double frobenius = 0.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double d = change.rows[r][c] - (r == c ? 1.0 : 0.0);
            frobenius += d * d;
        }
    const double moved = (now.transform.origin - drawn.transform.origin).length() +
                         std::sqrt(frobenius) * drawn.reach;
    return std::isfinite(moved) ? moved : HUGE_VAL;
}

}  // namespace

bool casts_shadow(const RenderInstance3D& inst) {
    if (!inst.visible || !inst.cast_shadow || !inst.mesh || inst.mesh->indices.empty())
        return false;
    if (inst.material && inst.material->is_transparent()) return false;
    return inst.mesh->is_valid();
}

int pick_shadow_point_light(const RenderWorld3D& world, const std::vector<size_t>& picked) {
    for (size_t i : picked) {
        const LightData3D& l = world.lights[i];
        if (l.type == LightType::Point && l.shadow_enabled && usable_range(l.range)) return int(i);
    }
    return -1;
}

int pick_shadow_sun(const RenderWorld3D& world, const std::vector<size_t>& picked) {
    for (size_t i : picked) {
        const LightData3D& l = world.lights[i];
        if (l.type == LightType::Directional && l.shadow_enabled) return int(i);
    }
    return -1;
}

PointShadowViews point_shadow_views(const LightData3D& light) {
    PointShadowViews v;
    v.origin = light.transform.origin;
    v.z_far = usable_range(light.range) ? light.range : 1.0;
    // A near plane far from the light keeps depth precise over a wide reach; casters closer
    // than it to the light are rare (the light sits inside a lamp or a sun that casts none).
    v.z_near = clamp_safe(v.z_far * 0.001, 0.01, 0.5);
    const Projection proj = Projection::perspective(90.0, 1.0, v.z_near, v.z_far);
    for (size_t i = 0; i < CUBE_FACES.size(); ++i) {
        const Face& f = CUBE_FACES[i];
        Transform3D eye = Transform3D::from_origin(v.origin).looking_at(v.origin + f.forward, f.up);
        v.view_proj[i] = proj * Projection::from_transform(eye.affine_inverse());
    }
    return v;
}

int point_shadow_face_size(Vector2 viewport) {
    const double side = std::min(viewport.x, viewport.y);
    int size = POINT_SHADOW_MIN_SIZE;
    // Up to the next power of two while that one is nearer to the shorter side.
    while (size < POINT_SHADOW_SIZE && std::abs(size * 2 - side) < std::abs(size - side)) size *= 2;
    return size;
}

CubeShadowSnapshot cube_shadow_snapshot(const RenderWorld3D& world, const std::vector<AABB>& bounds,
                                        const PointShadowViews& views, int size) {
    CubeShadowSnapshot s;
    s.light = views.origin;
    s.z_near = views.z_near;
    s.z_far = views.z_far;
    s.size = size;
    for (size_t i = 0; i < world.instances.size(); ++i) {
        const RenderInstance3D& inst = world.instances[i];
        if (!casts_shadow(inst) || !(distance_to_box(bounds[i], views.origin) < views.z_far))
            continue;
        CubeShadowSnapshot::Caster c;
        c.mesh = inst.mesh;
        c.transform = inst.transform;
        for (int k = 0; k < 8; ++k)
            c.reach = std::max(c.reach, (bounds[i].get_corner(k) - inst.transform.origin).length());
        s.casters.push_back(std::move(c));
    }
    return s;
}

bool cube_shadow_outdated(const CubeShadowSnapshot& drawn, const CubeShadowSnapshot& now) {
    if (drawn.size != now.size || drawn.z_near != now.z_near || drawn.z_far != now.z_far ||
        drawn.light != now.light || drawn.casters.size() != now.casters.size())
        return true;
    for (size_t i = 0; i < now.casters.size(); ++i) {
        const CubeShadowSnapshot::Caster &a = drawn.casters[i], &b = now.casters[i];
        if (!same_mesh(a.mesh, b.mesh) || a.mesh.expired()) return true;
        // A face pixel is 2z/size wide at depth z along its axis, and z is at least the
        // distance over the square root of three.
        const double distance =
            std::max((a.transform.origin - drawn.light).length() - a.reach, drawn.z_near);
        const double texel = 2.0 * distance / (std::sqrt(3.0) * double(drawn.size));
        if (!(largest_move(a, b) < 0.5 * texel)) return true;
    }
    return false;
}

SunShadowView sun_shadow_view(const RenderWorld3D& world, const std::vector<AABB>& bounds,
                              const LightData3D& sun, const Camera3DView& camera, int map_size,
                              double distance) {
    const double near = std::max(camera.settings.near, 0.01);
    const double reach = std::max(near + 0.1, std::min(distance, camera.settings.far));
    const Vector2 s = camera.viewport_size;
    std::array<Vector3, 8> corners;
    for (int i = 0; i < 8; ++i)
        corners[size_t(i)] =
            camera.project_position({i & 1 ? s.x : 0.0, i & 2 ? s.y : 0.0}, i & 4 ? reach : near);
    Vector3 centre;
    for (const Vector3& c : corners) centre += c / 8.0;
    double radius = 0.1;
    for (const Vector3& c : corners) radius = std::max(radius, centre.distance_to(c));

    Vector3 dir = sun.direction();
    if (!(dir.length_squared() > 0.5)) dir = {0, -1, 0};
    const Vector3 up = std::fabs(dir.y) > 0.99 ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Basis axes = Transform3D::from_origin({}).looking_at(dir, up).basis;
    const Vector3 ax = axes.get_column(0), ay = axes.get_column(1);
    SunShadowView v;
    v.texel = 2.0 * radius / std::max(map_size, 1);
    const double cx = ax.dot(centre), cy = ay.dot(centre);
    centre += ax * (std::round(cx / v.texel) * v.texel - cx) +
              ay * (std::round(cy / v.texel) * v.texel - cy);

    // Back toward the light far enough for every caster that could throw shade into the sphere.
    double back = radius;
    for (size_t k = 0; k < world.instances.size(); ++k) {
        if (!casts_shadow(world.instances[k])) continue;
        const AABB& box = bounds[k];
        for (int i = 0; i < 8; ++i) {
            const Vector3 p = box.get_corner(i);
            back = std::max(back, (centre - p).dot(dir));
        }
    }
    back = std::min(back, radius + 500.0) + 1.0;
    Transform3D eye = Transform3D::from_origin(centre - dir * back).looking_at(centre, up);
    v.view_proj = Projection::orthogonal(2.0 * radius, 1.0, 0.0, back + radius) *
                  Projection::from_transform(eye.affine_inverse());
    return v;
}

std::vector<size_t> shadow_casters(const RenderWorld3D& world, const std::vector<AABB>& bounds,
                                   const Projection& view_proj) {
    std::vector<size_t> out;
    for (size_t i = 0; i < world.instances.size(); ++i) {
        if (!casts_shadow(world.instances[i])) continue;
        if (box_outside_view(bounds[i], view_proj)) continue;
        out.push_back(i);
    }
    return out;
}

}  // namespace engine
