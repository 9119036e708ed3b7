/*
 * Describes collision volumes as a kind plus the few fields that kind uses, checks them and turns
 * them into triangles. The builders store their arguments unchecked and leave the other fields at
 * their defaults. Validity is judged later by is_valid, which to_triangles calls before it builds
 * anything.
 */
#include "engine/world3d/shape3d.h"

#include "engine/world3d/primitive_mesh.h"

namespace engine {
namespace {
// Infinity passes the first test and NaN fails it, so both tests are needed.
bool positive(double v) {
    return v > 0.0 && std::isfinite(v);
}
}  // namespace

Shape3D Shape3D::box(Vector3 size) {
    Shape3D s;
    s.kind = Kind::Box;
    s.size = size;
    return s;
}

Shape3D Shape3D::sphere(double radius) {
    Shape3D s;
    s.kind = Kind::Sphere;
    s.radius = radius;
    return s;
}

Shape3D Shape3D::capsule(double radius, double height) {
    Shape3D s;
    s.kind = Kind::Capsule;
    s.radius = radius;
    s.height = height;
    return s;
}

Shape3D Shape3D::cylinder(double radius, double height) {
    Shape3D s;
    s.kind = Kind::Cylinder;
    s.radius = radius;
    s.height = height;
    return s;
}

Shape3D Shape3D::triangle_mesh(std::vector<Vector3> triangles) {
    Shape3D s;
    s.kind = Kind::TriangleMesh;
    s.triangles = std::move(triangles);
    return s;
}

// Looks just at the fields the kind uses: a sphere with a height of -1 is still valid.
bool Shape3D::is_valid() const {
    switch (kind) {
        case Kind::Box:
            return positive(size.x) && positive(size.y) && positive(size.z);
        case Kind::Sphere:
            return positive(radius);
        case Kind::Capsule:
        case Kind::Cylinder:
            return positive(radius) && positive(height);
        case Kind::TriangleMesh:
            if (triangles.size() < 3) return false;
            for (const Vector3& p : triangles)
                if (!p.is_finite()) return false;
            return true;
    }
    return false;
}

std::vector<Vector3> Shape3D::to_triangles(const Transform3D& t) const {
    if (!is_valid()) return {};
    // Coarse tessellation is enough: the bake works on a grid of a quarter unit.
    switch (kind) {
        case Kind::Box:
            return make_box_mesh({size}).triangle_soup(t);
        case Kind::Sphere:
            // The diameter comes from `radius`, since a sphere leaves `height` at its default.
            return make_sphere_mesh({radius, radius * 2, 12, 6}).triangle_soup(t);
        case Kind::Capsule:
            return make_capsule_mesh({radius, height, 12, 3}).triangle_soup(t);
        case Kind::Cylinder:
            return make_cylinder_mesh({radius, radius, height, 12, 1}).triangle_soup(t);
        case Kind::TriangleMesh: {
            std::vector<Vector3> out;
            out.reserve(triangles.size());
            // Stops before an incomplete triangle: 7 positions give i = 0 and 3, and the seventh
            // is dropped. Adding to i avoids the unsigned wrap that size() - 2 could bring.
            for (size_t i = 0; i + 2 < triangles.size(); i += 3)
                for (size_t k = 0; k < 3; ++k) out.push_back(t.xform(triangles[i + k]));
            return out;
        }
    }
    return {};
}

}  // namespace engine
