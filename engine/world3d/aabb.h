#pragma once
// Axis-aligned box: bounds of meshes and shapes, and the navigation bake's extent.
#include "engine/core/transform3d.h"

namespace engine {

struct AABB {
    Vector3 position;
    /// Never negative once built by the helpers below.
    Vector3 size;

    constexpr AABB() = default;
    constexpr AABB(Vector3 p, Vector3 s) : position(p), size(s) {}

    Vector3 get_end() const { return position + size; }
    Vector3 get_center() const { return position + size * 0.5; }
    double get_volume() const { return size.x * size.y * size.z; }
    /// Corner `i` of eight (0 the position; bits 1, 2 and 4 add the size along x, y and z).
    Vector3 get_corner(int i) const {
        return position + Vector3(i & 1 ? size.x : 0.0, i & 2 ? size.y : 0.0, i & 4 ? size.z : 0.0);
    }
    /// Inclusive on every face.
    bool has_point(Vector3 p) const;
    /// True when the boxes overlap with a positive volume.
    bool intersects(const AABB& o) const;
    /// Smallest box holding both.
    AABB merge(const AABB& o) const;
    /// Grown to hold the point.
    AABB expand(Vector3 p) const;
    AABB grow(double by) const;
    /// Bounds of this box after a transform (all eight corners).
    AABB transformed(const Transform3D& t) const;
    /// Segment test: entry point of from..to into the box, when there is one.
    bool intersects_segment(Vector3 from, Vector3 to, Vector3* hit = nullptr) const;
    bool operator==(const AABB&) const = default;
};

}  // namespace engine
