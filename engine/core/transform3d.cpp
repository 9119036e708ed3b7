/*
 * Derives new placements (inverses, aiming, turning, blending) from a basis and an origin,
 * returning each as a fresh value and leaving the operand unchanged.
 */
#include "engine/core/transform3d.h"

namespace engine {

Transform3D Transform3D::inverse() const {
    Basis b = basis.transposed();
    // Solving v = B * p + o for p gives B⁻¹ * v + B⁻¹ * (-o), hence the negated origin goes
    // through the inverted basis.
    return {b, b.xform(-origin)};
}

Transform3D Transform3D::affine_inverse() const {
    Basis b = basis.inverse();
    return {b, b.xform(-origin)};
}

Transform3D Transform3D::looking_at(Vector3 target, Vector3 up) const {
    Vector3 forward = target - origin;
    // The length is squared, so this catches distances under 1e-9, which give no usable direction.
    if (forward.length_squared() < 1e-18) return *this;
    return {Basis::looking_at(forward, up), origin};
}

Transform3D Transform3D::rotated(Vector3 axis, double angle) const {
    Basis r(axis, angle);
    return {r * basis, r.xform(origin)};
}

Transform3D Transform3D::rotated_local(Vector3 axis, double angle) const {
    return {basis * Basis(axis, angle), origin};
}

Transform3D Transform3D::interpolate_with(const Transform3D& to, double t) const {
    return {basis.slerp(to.basis, t), origin.lerp(to.origin, t)};
}

}  // namespace engine
