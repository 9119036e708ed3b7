#pragma once
// A 2D affine transform: two basis columns and an origin, applied as M * p + origin.
#include <cmath>

#include "engine/core/math.h"

namespace engine {

struct Transform2D {
    /// Image of the unit x axis.
    Vector2 x{1.0, 0.0};
    /// Image of the unit y axis (y grows downward on screen).
    Vector2 y{0.0, 1.0};
    /// Translation.
    Vector2 origin;

    constexpr Transform2D() = default;
    constexpr Transform2D(Vector2 x_, Vector2 y_, Vector2 origin_)
        : x(x_), y(y_), origin(origin_) {}
    /// Rotation (radians), then translation.
    Transform2D(double rotation, Vector2 position) {
        double c = std::cos(rotation), s = std::sin(rotation);
        x = {c, s};
        y = {-s, c};
        origin = position;
    }
    /// Scale, then rotation (radians), then translation.
    static Transform2D from_components(Vector2 position, double rotation, Vector2 scale) {
        Transform2D t(rotation, position);
        t.x *= scale.x;
        t.y *= scale.y;
        return t;
    }
    static constexpr Transform2D translation(Vector2 offset) { return {{1, 0}, {0, 1}, offset}; }
    static constexpr Transform2D scaling(Vector2 s) { return {{s.x, 0}, {0, s.y}, {}}; }

    /// Applies the whole transform to a point.
    constexpr Vector2 xform(Vector2 p) const {
        return {x.x * p.x + y.x * p.y + origin.x, x.y * p.x + y.y * p.y + origin.y};
    }
    /// Applies only the basis (directions, sizes).
    constexpr Vector2 basis_xform(Vector2 v) const {
        return {x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y};
    }
    /// Composition: (a * b).xform(p) == a.xform(b.xform(p)).
    constexpr Transform2D operator*(const Transform2D& o) const {
        return {basis_xform(o.x), basis_xform(o.y), xform(o.origin)};
    }
    Transform2D& operator*=(const Transform2D& o) { return *this = *this * o; }
    constexpr bool operator==(const Transform2D&) const = default;

    constexpr double determinant() const { return x.x * y.y - x.y * y.x; }
    /// Inverse of any invertible transform; a singular one gives the identity (never NaN).
    Transform2D affine_inverse() const {
        double det = determinant();
        if (det == 0.0 || !std::isfinite(det)) return {};
        double inv = 1.0 / det;
        Transform2D r({y.y * inv, -x.y * inv}, {-y.x * inv, x.x * inv}, {});
        r.origin = -r.basis_xform(origin);
        return r;
    }
    /// Applies the inverse to a point (screen position to local position).
    Vector2 xform_inv(Vector2 p) const { return affine_inverse().xform(p); }

    double get_rotation() const { return std::atan2(x.y, x.x); }
    /// Lengths of the basis columns; the y one is negative for a mirrored transform.
    Vector2 get_scale() const {
        double sy = y.length();
        return {x.length(), determinant() < 0.0 ? -sy : sy};
    }
    constexpr Vector2 get_origin() const { return origin; }

    /// This transform followed by a translation in parent space.
    constexpr Transform2D translated(Vector2 offset) const { return {x, y, origin + offset}; }
    /// A translation in local space followed by this transform.
    constexpr Transform2D translated_local(Vector2 offset) const { return {x, y, xform(offset)}; }
    /// This transform followed by a rotation about the parent origin.
    Transform2D rotated(double angle) const { return Transform2D(angle, {}) * *this; }
    /// This transform followed by a scale about the parent origin.
    Transform2D scaled(Vector2 s) const { return scaling(s) * *this; }
    /// A scale in local space followed by this transform.
    Transform2D scaled_local(Vector2 s) const { return *this * scaling(s); }
    /// Rectangle containing the transformed rectangle.
    Rect2 xform_rect(const Rect2& r) const {
        Vector2 a = xform(r.position), b = xform(r.position + Vector2(r.size.x, 0)),
                c = xform(r.end()), d = xform(r.position + Vector2(0, r.size.y));
        Vector2 lo = a.min(b).min(c.min(d)), hi = a.max(b).max(c.max(d));
        return {lo, hi - lo};
    }
    bool is_equal_approx(const Transform2D& o) const {
        return x.is_equal_approx(o.x) && y.is_equal_approx(o.y) && origin.is_equal_approx(o.origin);
    }
};

}  // namespace engine
