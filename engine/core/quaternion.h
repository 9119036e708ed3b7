#pragma once
// Unit quaternion for rotations: smooth interpolation without gimbal problems.
#include "engine/core/math.h"

namespace engine {

struct Quaternion {
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
    constexpr Quaternion() = default;
    constexpr Quaternion(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    /// Rotation of `angle` radians about `axis` (normalised here; a zero axis gives identity).
    Quaternion(Vector3 axis, double angle);

    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    constexpr Quaternion operator*(double s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Quaternion operator+(const Quaternion& q) const {
        return {x + q.x, y + q.y, z + q.z, w + q.w};
    }
    constexpr Quaternion operator-() const { return {-x, -y, -z, -w}; }
    constexpr bool operator==(const Quaternion&) const = default;

    constexpr double dot(const Quaternion& q) const {
        return x * q.x + y * q.y + z * q.z + w * q.w;
    }
    double length() const { return std::sqrt(dot(*this)); }
    /// Identity when the length is zero or not finite.
    Quaternion normalized() const;
    /// Conjugate; the inverse for a unit quaternion.
    constexpr Quaternion inverse() const { return {-x, -y, -z, w}; }
    /// Rotates a vector (assumes a unit quaternion).
    Vector3 xform(Vector3 v) const;
    /// Spherical interpolation along the shorter arc.
    Quaternion slerp(const Quaternion& to, double t) const;
    /// Angle in radians between two orientations.
    double angle_to(const Quaternion& to) const;
    bool is_equal_approx(const Quaternion& q) const {
        return engine::is_equal_approx(x, q.x) && engine::is_equal_approx(y, q.y) &&
               engine::is_equal_approx(z, q.z) && engine::is_equal_approx(w, q.w);
    }
};

}  // namespace engine
