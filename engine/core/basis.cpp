/*
 * Builds 3x3 matrices from axes, angles, quaternions and scales, and takes them apart again.
 * Reading out Euler angles or a quaternion first goes through orthonormalized, so scale and shear
 * do not disturb the angles. Slerp splits both ends into a quaternion and a scale, blends each and
 * joins them with scaled_local. The sign conventions of get_scale and get_rotation_quaternion must
 * stay matched for that to work.
 */
#include "engine/core/basis.h"

namespace engine {

Basis::Basis(Vector3 axis, double angle) : Basis(Quaternion(axis, angle)) {}

Basis::Basis(const Quaternion& q) {
    double d = q.dot(q);
    // Written as a negated test so that NaN is caught too; the default rows then leave the
    // identity.
    if (!(d > 0.0)) return;
    // Dividing by the squared length lets q have any nonzero length. For (0, 0, 2, 2), d is 8 and
    // s is 0.25, so wz and zz are both 1 and the first row is (0, -1, 0): a quarter turn about z.
    double s = 2.0 / d;
    double xs = q.x * s, ys = q.y * s, zs = q.z * s;
    double wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
    double xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
    double yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
    rows[0] = {1.0 - (yy + zz), xy - wz, xz + wy};
    rows[1] = {xy + wz, 1.0 - (xx + zz), yz - wx};
    rows[2] = {xz - wy, yz + wx, 1.0 - (xx + yy)};
}

Basis Basis::from_columns(Vector3 x, Vector3 y, Vector3 z) {
    Basis b;
    b.set_column(0, x);
    b.set_column(1, y);
    b.set_column(2, z);
    return b;
}

Basis Basis::from_scale(Vector3 s) {
    return {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}};
}

Basis Basis::from_euler(Vector3 e) {
    // On a vector the rightmost factor acts first: roll, then pitch, then yaw, each about a parent
    // axis. get_euler depends on this order.
    return Basis({0, 1, 0}, e.y) * Basis({1, 0, 0}, e.x) * Basis({0, 0, 1}, e.z);
}

Basis Basis::looking_at(Vector3 forward, Vector3 up) {
    Vector3 z = -forward.normalized();
    if (z.length_squared() == 0.0) return {};
    Vector3 u = up.normalized();
    Vector3 x = u.cross(z);
    // A zero up also lands here. The substitute axis is one that z is not close to, so the cross
    // product cannot vanish.
    if (x.length_squared() < 1e-12) {
        // Looking straight along up: any right axis perpendicular to z will do.
        x = (std::fabs(z.x) < 0.9 ? Vector3(1, 0, 0) : Vector3(0, 0, 1)).cross(z);
    }
    x = x.normalized();
    // Recomputed from z and x, so the given up need not be perpendicular to forward.
    Vector3 y = z.cross(x).normalized();
    return from_columns(x, y, z);
}

Basis Basis::operator*(const Basis& o) const {
    Basis r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.rows[i][j] =
                rows[i][0] * o.rows[0][j] + rows[i][1] * o.rows[1][j] + rows[i][2] * o.rows[2][j];
    return r;
}

// Takes the dot product with each column, without building the transpose. It undoes xform only for
// orthonormal columns; with a uniform scale of 2 the round trip returns four times the vector.
Vector3 Basis::xform_inv(Vector3 v) const {
    return {rows[0].x * v.x + rows[1].x * v.y + rows[2].x * v.z,
            rows[0].y * v.x + rows[1].y * v.y + rows[2].y * v.z,
            rows[0].z * v.x + rows[1].z * v.y + rows[2].z * v.z};
}

double Basis::determinant() const {
    return rows[0].dot(rows[1].cross(rows[2]));
}

Basis Basis::transposed() const {
    return from_columns(rows[0], rows[1], rows[2]);
}

Basis Basis::inverse() const {
    double det = determinant();
    // The negated comparison rejects NaN as well. The limit is tiny so that very small scales
    // still invert: 1e-50 on each axis has a determinant of 1e-150.
    if (!(std::fabs(det) > 1e-300) || !std::isfinite(det)) return {};
    // Adjugate: the rows of the inverse are the cross products of the columns.
    Vector3 c0 = get_column(0), c1 = get_column(1), c2 = get_column(2);
    Basis r(c1.cross(c2) / det, c2.cross(c0) / det, c0.cross(c1) / det);
    return r;
}

Basis Basis::orthonormalized() const {
    Vector3 x = get_column(0), y = get_column(1), z = get_column(2);
    x = x.normalized();
    // Removes the part of y that lies along x before normalizing. z below is treated the same way
    // instead of being built by a cross product, so a mirrored basis stays mirrored.
    y = (y - x * x.dot(y)).normalized();
    z = (z - x * x.dot(z) - y * y.dot(z)).normalized();
    return from_columns(x, y, z);
}

Basis Basis::scaled(Vector3 s) const {
    Basis r = *this;
    // Scaling rows multiplies from the left, in parent space; scaled_local scales columns, which
    // multiplies from the right.
    r.rows[0] *= s.x;
    r.rows[1] *= s.y;
    r.rows[2] *= s.z;
    return r;
}

Basis Basis::scaled_local(Vector3 s) const {
    Basis r = *this;
    r.set_column(0, get_column(0) * s.x);
    r.set_column(1, get_column(1) * s.y);
    r.set_column(2, get_column(2) * s.z);
    return r;
}

Vector3 Basis::get_scale() const {
    // A mirrored basis reports all three factors negative, whichever axis was flipped: scale (-1,
    // 1, 1) reads back as (-1, -1, -1). get_rotation_quaternion negates all axes to match, so the
    // two together restore the basis.
    double sign = determinant() < 0.0 ? -1.0 : 1.0;
    return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length()) * sign;
}

Vector3 Basis::get_euler() const {
    Basis m = orthonormalized();
    // Inverse of from_euler (Y * X * Z): m = Ry Rx Rz.
    double sx = -m.rows[1].z;
    Vector3 e;
    // The second row is (cos x sin z, cos x cos z, -sin x). Near sin x = 1 or -1 the cosine
    // vanishes, and both atan2 calls would work on values close to zero.
    if (sx < 1.0 - 1e-7 && sx > -1.0 + 1e-7) {
        e.x = std::asin(sx);
        e.y = std::atan2(m.rows[0].z, m.rows[2].z);
        e.z = std::atan2(m.rows[1].x, m.rows[1].y);
    } else {  // pitch at +-90 degrees: roll folds into yaw
        e.x = sx > 0 ? PI / 2 : -PI / 2;
        e.y = std::atan2(-m.rows[2].x, m.rows[0].x);
        e.z = 0.0;
    }
    return e;
}

Quaternion Basis::get_rotation_quaternion() const {
    Basis m = orthonormalized();
    // A quaternion cannot hold a reflection, so a mirrored basis is negated into a proper rotation
    // first.
    if (m.determinant() < 0.0) m = m.scaled({-1, -1, -1});
    double trace = m.rows[0].x + m.rows[1].y + m.rows[2].z;
    Quaternion q;
    // Each branch solves first for a component known to be large, so s stays away from zero. The
    // identity has trace 3, s = 4 and w = 1. A half turn about x has trace -1, which would make s
    // zero here; the next branch gives s = 4 and x = 1.
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m.rows[2].y - m.rows[1].z) / s, (m.rows[0].z - m.rows[2].x) / s,
             (m.rows[1].x - m.rows[0].y) / s, 0.25 * s};
    } else if (m.rows[0].x > m.rows[1].y && m.rows[0].x > m.rows[2].z) {
        double s = std::sqrt(1.0 + m.rows[0].x - m.rows[1].y - m.rows[2].z) * 2.0;
        q = {0.25 * s, (m.rows[0].y + m.rows[1].x) / s, (m.rows[0].z + m.rows[2].x) / s,
             (m.rows[2].y - m.rows[1].z) / s};
    } else if (m.rows[1].y > m.rows[2].z) {
        double s = std::sqrt(1.0 + m.rows[1].y - m.rows[0].x - m.rows[2].z) * 2.0;
        q = {(m.rows[0].y + m.rows[1].x) / s, 0.25 * s, (m.rows[1].z + m.rows[2].y) / s,
             (m.rows[0].z - m.rows[2].x) / s};
    } else {
        double s = std::sqrt(1.0 + m.rows[2].z - m.rows[0].x - m.rows[1].y) * 2.0;
        q = {(m.rows[0].z + m.rows[2].x) / s, (m.rows[1].z + m.rows[2].y) / s, 0.25 * s,
             (m.rows[1].x - m.rows[0].y) / s};
    }
    return q.normalized();
}

// Shear is not carried over, since only rotation and scale are taken from the two ends.
Basis Basis::slerp(const Basis& to, double t) const {
    Quaternion q = get_rotation_quaternion().slerp(to.get_rotation_quaternion(), t);
    Vector3 s = get_scale().lerp(to.get_scale(), t);
    return Basis(q).scaled_local(s);
}

}  // namespace engine
