#pragma once
// 3x3 matrix for rotation and scale. Its columns are the local x, y and z axes in parent space.
#include "engine/core/math.h"
#include "engine/core/quaternion.h"

namespace engine {

struct Basis {
    /// Rows of the matrix; column i (`get_column(i)`) is the i-th local axis.
    Vector3 rows[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    constexpr Basis() = default;
    constexpr Basis(Vector3 r0, Vector3 r1, Vector3 r2) : rows{r0, r1, r2} {}
    /// Rotation of `angle` radians about `axis` (identity for a zero axis).
    Basis(Vector3 axis, double angle);
    explicit Basis(const Quaternion& q);
    /// Builds from three axis columns.
    static Basis from_columns(Vector3 x, Vector3 y, Vector3 z);
    static Basis from_scale(Vector3 s);
    /// Euler angles in radians, applied in Y, X, Z order (yaw, then pitch, then roll).
    static Basis from_euler(Vector3 euler);
    /// Rotation whose -Z axis points along `forward` with `up` as close as possible to +Y.
    /// A zero forward, or one parallel to up, falls back to a valid frame.
    static Basis looking_at(Vector3 forward, Vector3 up = {0, 1, 0});

    Vector3 get_column(int i) const { return {rows[0][i], rows[1][i], rows[2][i]}; }
    void set_column(int i, Vector3 v) {
        rows[0][i] = v.x;
        rows[1][i] = v.y;
        rows[2][i] = v.z;
    }
    Basis operator*(const Basis& o) const;
    bool operator==(const Basis& o) const {
        return rows[0] == o.rows[0] && rows[1] == o.rows[1] && rows[2] == o.rows[2];
    }
    Vector3 xform(Vector3 v) const { return {rows[0].dot(v), rows[1].dot(v), rows[2].dot(v)}; }
    /// Transposed product: the inverse transform for a pure rotation.
    Vector3 xform_inv(Vector3 v) const;
    double determinant() const;
    Basis transposed() const;
    /// General inverse; a singular matrix gives identity (callers never divide by zero).
    Basis inverse() const;
    /// Gram-Schmidt: keeps the x axis direction and removes scale and shear.
    Basis orthonormalized() const;
    /// Rotated about a parent-space axis.
    Basis rotated(Vector3 axis, double angle) const { return Basis(axis, angle) * *this; }
    /// Scaled in parent space.
    Basis scaled(Vector3 s) const;
    /// Scaled along its own axes (each column times the matching factor).
    Basis scaled_local(Vector3 s) const;
    /// Length of each axis column.
    Vector3 get_scale() const;
    /// Euler angles (Y, X, Z order, radians) of the rotation part.
    Vector3 get_euler() const;
    /// Rotation part as a quaternion (the scale is removed first).
    Quaternion get_rotation_quaternion() const;
    /// Rotation and scale interpolated separately (rotation by slerp).
    Basis slerp(const Basis& to, double t) const;
    bool is_equal_approx(const Basis& o) const {
        return rows[0].is_equal_approx(o.rows[0]) && rows[1].is_equal_approx(o.rows[1]) &&
               rows[2].is_equal_approx(o.rows[2]);
    }
};

}  // namespace engine
