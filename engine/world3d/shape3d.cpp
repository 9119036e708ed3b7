#include "engine/world3d/shape3d.h"

namespace engine {
namespace {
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

}  // namespace engine
