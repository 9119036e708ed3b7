#pragma once
// Placement in 3D: a basis (rotation and scale) and an origin. Maps local points to parent space.
#include "engine/core/basis.h"

namespace engine {

struct Transform3D {
    Basis basis;
    Vector3 origin;

    constexpr Transform3D() = default;
    constexpr Transform3D(const Basis& b, Vector3 o) : basis(b), origin(o) {}
    /// Pure translation.
    static Transform3D from_origin(Vector3 o) { return {Basis(), o}; }

    Vector3 xform(Vector3 v) const { return basis.xform(v) + origin; }
    /// Inverse mapping for an orthonormal basis (rotation only); use affine_inverse otherwise.
    Vector3 xform_inv(Vector3 v) const { return basis.xform_inv(v - origin); }
    Transform3D operator*(const Transform3D& o) const { return {basis * o.basis, xform(o.origin)}; }
    bool operator==(const Transform3D& o) const { return basis == o.basis && origin == o.origin; }

    /// Fast inverse of a rotation-and-translation transform (transposed basis).
    Transform3D inverse() const;
    /// Inverse of any invertible transform (scale and shear included).
    Transform3D affine_inverse() const;
    /// Same origin, -Z turned toward `target` (nothing changes when target equals origin).
    Transform3D looking_at(Vector3 target, Vector3 up = {0, 1, 0}) const;
    /// Rotated about a parent-space axis through the parent's origin.
    Transform3D rotated(Vector3 axis, double angle) const;
    /// Rotated about a local axis, keeping the origin.
    Transform3D rotated_local(Vector3 axis, double angle) const;
    /// Moved by an offset in parent space.
    Transform3D translated(Vector3 offset) const { return {basis, origin + offset}; }
    /// Moved by an offset along the local axes.
    Transform3D translated_local(Vector3 offset) const {
        return {basis, origin + basis.xform(offset)};
    }
    Transform3D scaled(Vector3 s) const { return {basis.scaled(s), origin * s}; }
    Transform3D orthonormalized() const { return {basis.orthonormalized(), origin}; }
    /// Rotation by slerp, scale and origin linearly.
    Transform3D interpolate_with(const Transform3D& to, double t) const;
    bool is_equal_approx(const Transform3D& o) const {
        return basis.is_equal_approx(o.basis) && origin.is_equal_approx(o.origin);
    }
};

}  // namespace engine
