/*
 * Builds shape descriptions and checks their dimensions. Each factory sets the kind and the fields
 * that kind uses, without checking them; is_valid reads just those fields, so a bad size is
 * accepted at construction and shows up only there.
 */
#include "engine/world3d/collision_shape3d.h"

namespace engine {
namespace {
// NaN fails the comparison and infinity the second test.
bool positive(double v) {
    return v > 0.0 && std::isfinite(v);
}
}  // namespace

CollisionShape3D CollisionShape3D::box(Vector3 size) {
    CollisionShape3D s;
    s.kind = Kind::Box;
    s.size = size;
    return s;
}

CollisionShape3D CollisionShape3D::sphere(double radius) {
    CollisionShape3D s;
    s.kind = Kind::Sphere;
    s.radius = radius;
    return s;
}

CollisionShape3D CollisionShape3D::capsule(double radius, double height) {
    CollisionShape3D s;
    s.kind = Kind::Capsule;
    s.radius = radius;
    s.height = height;
    return s;
}

CollisionShape3D CollisionShape3D::cylinder(double radius, double height) {
    CollisionShape3D s;
    s.kind = Kind::Cylinder;
    s.radius = radius;
    s.height = height;
    return s;
}

// Takes the points by value and moves them in, so a caller that passes a temporary avoids a copy.
CollisionShape3D CollisionShape3D::triangle_mesh(std::vector<Vector3> triangles) {
    CollisionShape3D s;
    s.kind = Kind::TriangleMesh;
    s.triangles = std::move(triangles);
    return s;
}

bool CollisionShape3D::is_valid() const {
    switch (kind) {
        case Kind::Box:
            return positive(size.x) && positive(size.y) && positive(size.z);
        case Kind::Sphere:
            return positive(radius);
        case Kind::Capsule:
        case Kind::Cylinder:
            return positive(radius) && positive(height);
        case Kind::TriangleMesh:
            // An empty list, or one too short for a single triangle, is refused before the points
            // are examined.
            if (triangles.size() < 3) return false;
            for (const Vector3& p : triangles)
                if (!p.is_finite()) return false;
            return true;
    }
    return false;
}

}  // namespace engine
