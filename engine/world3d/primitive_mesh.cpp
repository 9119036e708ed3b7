/*
 * Builds vertex and index lists for simple solids and flat shapes from a few sizes and counts.
 * Sizes and counts pass through the clamping helpers first. Round solids other than the torus
 * describe their outline as a top-to-bottom profile that add_lathe turns around y, and the
 * cylinder then adds its discs with add_cap. Boxes, planes and quads are assembled from add_face,
 * while the torus fills its own grid. The shared helpers append to the mesh they are given and
 * offset their indices by the vertices already there, so several parts can share one mesh.
 */
#include "engine/world3d/primitive_mesh.h"

namespace engine {
namespace {

/// One ring of a surface of revolution: radius, height, the outward normal in the
/// (radial, up) plane and the v texture coordinate.
struct ProfilePoint {
    // Exactly 0 marks a pole or tip, where add_lathe leaves out the collapsing triangles; even a
    // tiny positive value counts as an open ring.
    double radius;
    double y;
    Vector2 normal;
    double v;
};

double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}
// The finite test comes first because infinity would pass through max unchanged; -2, NaN and
// infinity all become 0.
double non_negative(double v) {
    return std::max(0.0, finite_or(v, 0.0));
}
// The upper bound of 1024 keeps the vertex count well inside 32-bit indices: a sphere at both
// limits has 1025 x 1025 vertices, about a million.
int segments_at_least(int v, int lo) {
    return clamp_safe(v, lo, 1024);
}

// Profile top to bottom, turned around y. Rows share no vertices with caps so that the
// edge stays sharp.
void add_lathe(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    // One more vertex than segments: the last column lies on the first but carries u = 1 instead
    // of 0, so the texture does not run backwards across the closing strip.
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            double u = double(j) / segments;
            double a = u * TAU;
            // The angle starts at +z and turns towards +x. Together with a profile running
            // downwards, this makes {a, b, a + 1} counter-clockwise seen from outside; a profile
            // listed bottom to top would turn the surface inside out.
            double sx = std::sin(a), cz = std::cos(a);
            m.positions.emplace_back(p.radius * sx, p.y, p.radius * cz);
            m.normals.push_back(Vector3(p.normal.x * sx, p.normal.y, p.normal.x * cz).normalized());
            m.uvs.emplace_back(u, p.v);
        }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int j = 0; j < segments; ++j) {
            uint32_t a = base + uint32_t(i) * row + uint32_t(j);
            uint32_t b = a + row;  // next ring down
            // Skip triangles that collapse at a pole or a cone tip.
            if (profile[i].radius > 0.0) m.indices.insert(m.indices.end(), {a, b, a + 1});
            if (profile[i + 1].radius > 0.0) m.indices.insert(m.indices.end(), {a + 1, b, b + 1});
        }
    }
}

// Fan around a centre vertex. The rim uses the same angles as add_lathe, so pass the same segment
// count or the disc will not meet the side. A radius of 0, as at a cone tip, adds nothing.
void add_cap(MeshData& m, double radius, double y, bool top, int segments) {
    if (!(radius > 0.0)) return;
    uint32_t centre = static_cast<uint32_t>(m.positions.size());
    Vector3 n(0, top ? 1.0 : -1.0, 0);
    m.positions.emplace_back(0, y, 0);
    m.normals.push_back(n);
    m.uvs.emplace_back(0.5, 0.5);
    for (int j = 0; j <= segments; ++j) {
        double a = double(j) / segments * TAU;
        double sx = std::sin(a), cz = std::cos(a);
        m.positions.emplace_back(radius * sx, y, radius * cz);
        m.normals.push_back(n);
        m.uvs.emplace_back(0.5 + 0.5 * sx, 0.5 - 0.5 * cz);
    }
    for (int j = 0; j < segments; ++j) {
        uint32_t p = centre + 1 + uint32_t(j);
        // Rim points run counter-clockwise seen from above, so the bottom disc swaps two indices
        // to face down.
        if (top)
            m.indices.insert(m.indices.end(), {centre, p, p + 1});
        else
            m.indices.insert(m.indices.end(), {centre, p + 1, p});
    }
}

// Quad with corners c -+ u -+ v whose front faces along u x v.
void add_face(MeshData& m, Vector3 c, Vector3 u, Vector3 v, int cuts_u = 0, int cuts_v = 0) {
    Vector3 n = u.cross(v).normalized();
    uint32_t base = static_cast<uint32_t>(m.positions.size());
    // Cuts are extra lines between the edges: 1 and 0 give 2 x 1 cells, hence 6 vertices and 4
    // triangles.
    int nu = cuts_u + 1, nv = cuts_v + 1;
    for (int j = 0; j <= nv; ++j) {
        for (int i = 0; i <= nu; ++i) {
            double fu = double(i) / nu, fv = double(j) / nv;
            m.positions.push_back(c + u * (fu * 2.0 - 1.0) + v * (fv * 2.0 - 1.0));
            m.normals.push_back(n);
            m.uvs.emplace_back(fu, 1.0 - fv);
        }
    }
    uint32_t row = uint32_t(nu + 1);
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            uint32_t a = base + uint32_t(j) * row + uint32_t(i);
            m.indices.insert(m.indices.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
        }
    }
}

}  // namespace

MeshData make_box_mesh(const BoxMeshSettings& s) {
    // Half sizes, since add_face reaches one full u and v either side of its centre. Each u x v
    // must point the same way as the face's centre offset; swapping the two turns that face
    // inward. Corners are repeated per face, 24 vertices in all, to keep the edges sharp.
    Vector3 h(non_negative(s.size.x) * 0.5, non_negative(s.size.y) * 0.5,
              non_negative(s.size.z) * 0.5);
    MeshData m;
    add_face(m, {h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0});   // +x
    add_face(m, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});   // -x
    add_face(m, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z});   // +y
    add_face(m, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});   // -y
    add_face(m, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});    // +z
    add_face(m, {0, 0, -h.z}, {-h.x, 0, 0}, {0, h.y, 0});  // -z
    return m;
}

MeshData make_sphere_mesh(const SphereMeshSettings& s) {
    double r = non_negative(s.radius), hh = non_negative(s.height) * 0.5;
    int rings = segments_at_least(s.rings, 2);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        double v = double(i) / rings;
        double a = v * PI;
        // sin(PI) in floating point is a tiny positive number, which would pass add_lathe's radius
        // test and leave sliver triangles at the pole. The top needs no such care because sin(0)
        // is exactly 0.
        double sa = i == rings ? 0.0 : std::sin(a);  // exact zero at the bottom pole
        // Normal of a spheroid: the gradient of (x/r)^2 + (y/h)^2.
        Vector2 n(r > 0 ? sa / r : 0.0, hh > 0 ? std::cos(a) / hh : 0.0);
        profile.push_back({r * sa, hh * std::cos(a), n.normalized(), v});
    }
    MeshData m;
    add_lathe(m, profile, segments_at_least(s.radial_segments, 3));
    return m;
}

MeshData make_cylinder_mesh(const CylinderMeshSettings& s) {
    double rt = non_negative(s.top_radius), rb = non_negative(s.bottom_radius);
    double h = non_negative(s.height), hh = h * 0.5;
    int segments = segments_at_least(s.radial_segments, 3);
    int rings = segments_at_least(s.rings, 1);
    // The side's normal leans outward by the taper.
    Vector2 n = Vector2(h, rt - rb).normalized();
    if (n.length_squared() == 0.0) n = {1, 0};
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        double v = double(i) / rings;
        // Radius and height both change linearly with v: radii 0 and 1 with height 2 give radius
        // 0.5 at y = 0 when v = 0.5.
        profile.push_back({rt + (rb - rt) * v, hh - h * v, n, v});
    }
    MeshData m;
    add_lathe(m, profile, segments);
    if (s.cap_top) add_cap(m, rt, hh, true, segments);
    if (s.cap_bottom) add_cap(m, rb, -hh, false, segments);
    return m;
}

MeshData make_capsule_mesh(const CapsuleMeshSettings& s) {
    double r = non_negative(s.radius);
    // Raising the height to the diameter keeps half_tube from going negative, which would push the
    // two hemispheres through each other.
    double h = std::max(non_negative(s.height), r * 2.0);
    double half_tube = h * 0.5 - r;
    int rings = segments_at_least(s.rings, 1);
    std::vector<ProfilePoint> profile;
    // v runs along the whole outline so that a texture wraps without a seam at the tube.
    double outline = PI * r + 2.0 * half_tube;
    auto v_at = [&](double length) { return outline > 0 ? length / outline : 0.0; };
    for (int i = 0; i <= rings; ++i) {
        double a = double(i) / rings * PI * 0.5;
        profile.push_back({r * std::sin(a),
                           half_tube + r * std::cos(a),
                           {std::sin(a), std::cos(a)},
                           v_at(a * r)});
    }
    // The equator is added a second time at the tube's lower end; the strip add_lathe makes
    // between the two equal rings is the tube itself.
    for (int i = 0; i <= rings; ++i) {
        double a = PI * 0.5 + double(i) / rings * PI * 0.5;
        double sa = i == rings ? 0.0 : std::sin(a);
        profile.push_back({r * sa,
                           -half_tube + r * std::cos(a),
                           {sa, std::cos(a)},
                           v_at(a * r + 2.0 * half_tube)});
    }
    MeshData m;
    add_lathe(m, profile, segments_at_least(s.radial_segments, 3));
    return m;
}

MeshData make_plane_mesh(const PlaneMeshSettings& s) {
    MeshData m;
    // u along +x and v along -z make the front face +y.
    add_face(m, {}, {non_negative(s.size.x) * 0.5, 0, 0}, {0, 0, -non_negative(s.size.y) * 0.5},
             clamp_safe(s.subdivide_width, 0, 1024), clamp_safe(s.subdivide_depth, 0, 1024));
    return m;
}

MeshData make_torus_mesh(const TorusMeshSettings& s) {
    double inner = non_negative(s.inner_radius), outer = non_negative(s.outer_radius);
    // Swapped radii are accepted, which keeps the tube radius from being negative.
    if (inner > outer) std::swap(inner, outer);
    // Radii 0.5 and 1 give a centre circle of 0.75 and a tube of 0.25, so b = 0 lands on the outer
    // edge and b = PI on the inner one.
    double major = (inner + outer) * 0.5, minor = (outer - inner) * 0.5;
    int rings = segments_at_least(s.rings, 3), tube = segments_at_least(s.ring_segments, 3);
    MeshData m;
    for (int i = 0; i <= rings; ++i) {
        double u = double(i) / rings, a = u * TAU;
        Vector3 out(std::sin(a), 0, std::cos(a));
        for (int j = 0; j <= tube; ++j) {
            double v = double(j) / tube, b = v * TAU;
            Vector3 n = out * std::cos(b) + Vector3(0, std::sin(b), 0);
            m.positions.push_back(out * major + n * minor);
            m.normals.push_back(n);
            m.uvs.emplace_back(u, v);
        }
    }
    // Indices start at 0 because the mesh holds nothing else. Here b is the next step around the y
    // axis and a + 1 the next around the tube, an order that keeps the fronts outside.
    uint32_t row = uint32_t(tube + 1);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < tube; ++j) {
            uint32_t a = uint32_t(i) * row + uint32_t(j), b = a + row;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    return m;
}

MeshData make_quad_mesh(const QuadMeshSettings& s) {
    MeshData m;
    add_face(m, {}, {non_negative(s.size.x) * 0.5, 0, 0}, {0, non_negative(s.size.y) * 0.5, 0});
    return m;
}

}  // namespace engine
