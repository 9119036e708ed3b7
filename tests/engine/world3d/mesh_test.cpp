/*
 * Checks generated triangle meshes for what rendering and physics need: valid indices, unit
 * normals, outward winding and exact bounds. A table pairs each shape with its expected size and
 * runs it through one shared checker, while the torus has a further test because it is not convex.
 * The remaining tests cover settings out of range, and appending meshes under a transform before
 * turning them into a plain triangle list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/world3d/primitive_mesh.h"

using namespace engine;

namespace {

struct MeshCase {
    std::string name;
    std::function<MeshData()> make;
    /// Closed convex solids: every normal must also point away from the centre.
    bool convex_closed;
    // Full extent along each axis, so a radius of 0.18 counts as 0.36.
    Vector3 expected_size;
};

// Every triangle's winding must agree with its vertex normals, so that back-face culling
// and lighting see the same front.
void check_consistent(const MeshData& m, const MeshCase& c) {
    // Validity comes first because the loops below use the indices unchecked. A failed ASSERT
    // leaves this function alone, so the caller goes on to the next shape.
    ASSERT_TRUE(m.is_valid()) << c.name;
    ASSERT_GT(m.triangle_count(), 0u) << c.name;
    for (const Vector3& n : m.normals) EXPECT_NEAR(n.length(), 1.0, 1e-9) << c.name;
    size_t checked = 0;
    for (size_t t = 0; t < m.triangle_count(); ++t) {
        Vector3 a = m.positions[m.indices[t * 3]], b = m.positions[m.indices[t * 3 + 1]],
                d = m.positions[m.indices[t * 3 + 2]];
        // The cross product follows the winding order, and its length is twice the triangle's
        // area.
        Vector3 face = (b - a).cross(d - a);
        // A triangle collapsed to a line or a point has no direction to compare.
        if (face.length() < 1e-12) continue;
        ++checked;
        Vector3 avg = m.normals[m.indices[t * 3]] + m.normals[m.indices[t * 3 + 1]] +
                      m.normals[m.indices[t * 3 + 2]];
        EXPECT_GT(face.dot(avg), 0.0) << c.name << " triangle " << t;
        if (c.convex_closed) {
            // The vector from the origin to the triangle's centre serves as the outward direction,
            // which works because these solids are built around the origin.
            Vector3 centre = (a + b + d) / 3.0;
            EXPECT_GT(face.dot(centre), 0.0) << c.name << " triangle " << t << " faces inward";
        }
    }
    // Without this a mesh made mostly of collapsed triangles would pass with hardly any winding
    // compared.
    EXPECT_GT(checked, m.triangle_count() / 2) << c.name;
    AABB box = m.get_aabb();
    EXPECT_NEAR(box.size.x, c.expected_size.x, 1e-6) << c.name;
    EXPECT_NEAR(box.size.y, c.expected_size.y, 1e-6) << c.name;
    EXPECT_NEAR(box.size.z, c.expected_size.z, 1e-6) << c.name;
}

}  // namespace

TEST(World3DPrimitiveMesh, WindingNormalsAndBounds) {
    const MeshCase cases[] = {
        {"box",
         [] {
             return make_box_mesh({{2, 1, 0.5}});
         },
         true,
         {2, 1, 0.5}},
        {"sphere", [] { return make_sphere_mesh({}); }, true, {1, 1, 1}},
        // A squashed sphere like the collectibles' leaves.
        {"spheroid",
         [] {
             return make_sphere_mesh({0.18, 0.08, 16, 8});
         },
         true,
         {0.36, 0.08, 0.36}},
        {"cylinder", [] { return make_cylinder_mesh({}); }, true, {1, 2, 1}},
        {"tapered",
         [] {
             // The wider end sets the bounds: a bottom radius of 0.16 gives 0.32 across.
             return make_cylinder_mesh({0.04, 0.16, 0.56, 12, 3});
         },
         true,
         {0.32, 0.56, 0.32}},
        {"cone",
         [] {
             // A top radius of zero closes the cylinder to a point, where side triangles can lose
             // their area.
             return make_cylinder_mesh({0.0, 1.0, 2.0, 16, 1});
         },
         true,
         {2, 2, 2}},
        {"capsule",
         [] {
             return make_capsule_mesh({0.4, 1.8, 16, 4});
         },
         true,
         {0.8, 1.8, 0.8}},
        {"plane",
         [] {
             // A flat sheet has no inside, so the outward check is off and its height is 0.
             return make_plane_mesh({{4, 3}, 2, 1});
         },
         false,
         {4, 0, 3}},
        {"quad",
         [] {
             return make_quad_mesh({{2, 1}});
         },
         false,
         {2, 1, 0}},
        // The torus is not convex; its own test checks the tube normals.
        {"torus",
         [] {
             // The outer radius gives 2 * 1.5 = 3 across, and the tube is 1.5 - 1.0 = 0.5 thick.
             return make_torus_mesh({1.0, 1.5, 24, 12});
         },
         false,
         {3, 0.5, 3}},
    };
    for (const MeshCase& c : cases) check_consistent(c.make(), c);
}

TEST(World3DPrimitiveMesh, TorusNormalsPointAwayFromTheTubeCentre) {
    MeshData m = make_torus_mesh({2.0, 3.0, 16, 8});
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vector3 p = m.positions[i];
        // The tube's centre line has radius (2 + 3) / 2 = 2.5 and the tube itself (3 - 2) / 2 =
        // 0.5. The nearest point on that line is the vertex flattened to y = 0 and stretched to
        // 2.5.
        Vector3 radial = Vector3(p.x, 0, p.z).normalized() * 2.5;
        EXPECT_NEAR((p - radial).length(), 0.5, 1e-9);
        EXPECT_GT((p - radial).dot(m.normals[i]), 0.0);
    }
}

TEST(World3DPrimitiveMesh, BadSettingsGiveSmallValidMeshes) {
    EXPECT_TRUE(make_sphere_mesh({-1.0, NAN, -5, 0}).is_valid());
    EXPECT_EQ(make_sphere_mesh({1.0, 2.0, 0, 0}).triangle_count(), 3u * 2u);  // 3 x 2 minimum
    EXPECT_TRUE(make_cylinder_mesh({1, 1, 1, 100000, 1}).is_valid());
    // Inner and outer radius given the wrong way round still make the same ring.
    EXPECT_EQ(make_torus_mesh({2, 1, 8, 4}).get_aabb(), make_torus_mesh({1, 2, 8, 4}).get_aabb());
    MeshData capsule = make_capsule_mesh({1.0, 0.5, 8, 2});  // height below 2r grows to 2r
    EXPECT_NEAR(capsule.get_aabb().size.y, 2.0, 1e-9);
}

TEST(World3DMeshData, AppendMovesMirrorsAndSoupsTriangles) {
    MeshData quad = make_quad_mesh({});
    MeshData m;
    m.append(quad, Transform3D::from_origin({0, 0, 5}));
    // A scale of -1 on one axis reverses the winding, so append has to swap the index order to
    // keep the front side.
    m.append(quad, Transform3D(Basis::from_scale({-1, 1, 1}), {}));
    ASSERT_TRUE(m.is_valid());
    EXPECT_EQ(m.triangle_count(), 4u);
    // The mirrored copy keeps its front toward +z: winding matches the normal.
    for (size_t t = 2; t < 4; ++t) {
        Vector3 a = m.positions[m.indices[t * 3]], b = m.positions[m.indices[t * 3 + 1]],
                c = m.positions[m.indices[t * 3 + 2]];
        EXPECT_GT((b - a).cross(c - a).dot(m.normals[m.indices[t * 3]]), 0.0);
    }
    std::vector<Vector3> soup = m.triangle_soup(Transform3D::from_origin({0, 1, 0}));
    // Four triangles of three corners each, with no sharing of vertices.
    ASSERT_EQ(soup.size(), 12u);
    EXPECT_NEAR(soup[0].z, 5.0, 1e-12);
    EXPECT_NEAR(soup[0].y, 0.5, 1e-12);  // quad corner at y -0.5, moved up by 1
    MeshData broken = quad;
    // The extra index points past the vertices and also leaves the count no longer a multiple of
    // three.
    broken.indices.push_back(99);
    EXPECT_FALSE(broken.is_valid());
    EXPECT_TRUE(broken.triangle_soup().empty());
}
