#pragma once
// Collision volumes as plain data; the physics world turns them into its own shapes.
#include <vector>

#include "engine/core/transform3d.h"

namespace engine {

struct Shape3D {
    enum class Kind {
        Box,           ///< `size` is the full size on each axis
        Sphere,        ///< `radius`
        Capsule,       ///< `radius`, `height` is the full height along y, ends included
        Cylinder,      ///< `radius`, `height` along y
        TriangleMesh,  ///< `triangles`, static bodies only (ground, props)
    };
    Kind kind = Kind::Box;
    /// Box: full size along each axis (units).
    Vector3 size{1, 1, 1};
    /// Sphere, capsule and cylinder radius (units).
    double radius = 0.5;
    /// Capsule and cylinder full height (units).
    double height = 2.0;
    /// Triangle mesh: positions, three per triangle, in the body's local space.
    std::vector<Vector3> triangles;

    static Shape3D box(Vector3 size);
    static Shape3D sphere(double radius);
    static Shape3D capsule(double radius, double height);
    static Shape3D cylinder(double radius, double height);
    static Shape3D triangle_mesh(std::vector<Vector3> triangles);
    /// False for sizes that are not positive and finite, or a mesh without a whole triangle.
    bool is_valid() const;
    /// Surface as triangles (three positions each) after a transform: what the navigation
    /// bake takes from the static bodies. Empty for an invalid shape.
    std::vector<Vector3> to_triangles(const Transform3D& t = {}) const;
    /// True for the shapes a character or a sweep can use (all but the triangle mesh).
    bool is_convex() const { return kind != Kind::TriangleMesh; }
};

}  // namespace engine
