/*
 * Builds 4x4 matrices for camera projections and placements, then composes, applies and inverts
 * them in double precision. The builders start from the identity that a new Projection holds and
 * write just the entries they need to set. Storage is by column, m[c][r], while inverse works on a
 * transposed copy. No state is shared: the methods return new values, and to_floats narrows to
 * float as a last step.
 */
#include "engine/world3d/projection.h"

namespace engine {

Projection Projection::perspective(double fov_y_degrees, double aspect, double z_near,
                                   double z_far) {
    Projection p;
    // Degenerate settings would divide by zero; keep them in a usable range instead.
    double fov = clamp_safe(fov_y_degrees, 1e-3, 179.0);
    // The negated test also catches NaN, which fails every ordering comparison.
    if (!(aspect > 0.0) || !std::isfinite(aspect)) aspect = 1.0;
    if (!(z_near > 0.0)) z_near = 1e-3;
    if (!(z_far > z_near)) z_far = z_near + 1.0;
    double f = 1.0 / std::tan(deg_to_rad(fov) * 0.5);
    p.m[0][0] = f / aspect;
    p.m[1][1] = f;
    // With near 1 and far 3 this entry is -2 and m[3][2] is -3, so z = -1 gives -1 / 1 = -1 and z
    // = -3 gives 3 / 3 = 1.
    p.m[2][2] = (z_far + z_near) / (z_near - z_far);
    p.m[2][3] = -1.0;
    p.m[3][2] = 2.0 * z_far * z_near / (z_near - z_far);
    // Clears the identity's 1, so that w is exactly -z, the depth in front of the camera that
    // xform divides by.
    p.m[3][3] = 0.0;
    return p;
}

Projection Projection::orthogonal(double height, double aspect, double z_near, double z_far) {
    Projection p;
    if (!(height > 0.0)) height = 1.0;
    if (!(aspect > 0.0) || !std::isfinite(aspect)) aspect = 1.0;
    if (!(z_far > z_near)) z_far = z_near + 1.0;
    double h = height * 0.5, w = h * aspect;
    p.m[0][0] = 1.0 / w;
    p.m[1][1] = 1.0 / h;
    p.m[2][2] = -2.0 / (z_far - z_near);
    p.m[3][2] = -(z_far + z_near) / (z_far - z_near);
    return p;
}

Projection Projection::from_transform(const Transform3D& t) {
    Projection p;
    for (int c = 0; c < 3; ++c) {
        Vector3 col = t.basis.get_column(c);
        p.m[c][0] = col.x;
        p.m[c][1] = col.y;
        p.m[c][2] = col.z;
    }
    p.m[3][0] = t.origin.x;
    p.m[3][1] = t.origin.y;
    p.m[3][2] = t.origin.z;
    return p;
}

// The right operand applies first: column c of the result is this matrix times column c of `o`.
Projection Projection::operator*(const Projection& o) const {
    Projection r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += m[k][row] * o.m[c][k];
            r.m[c][row] = s;
        }
    return r;
}

Vector4 Projection::xform4(Vector4 v) const {
    double in[4] = {v.x, v.y, v.z, v.w};
    double out[4] = {0, 0, 0, 0};
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) out[row] += m[c][row] * in[c];
    return {out[0], out[1], out[2], out[3]};
}

Vector3 Projection::xform(Vector3 v) const {
    Vector4 r = xform4({v.x, v.y, v.z, 1.0});
    if (r.w == 0.0) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Projection Projection::inverse() const {
    // Gauss-Jordan with partial pivoting on a row-major copy.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c][r];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // A NaN pivot fails this test too; the empty braces yield the identity through the member
        // defaults.
        if (!(std::fabs(a[pivot][col]) > 1e-300)) return {};
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[col][c], a[pivot][c]);
        double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            // Copied first, because the loop below overwrites a[r][col] on its way along the row.
            double f = a[r][col];
            if (f == 0.0) continue;
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    Projection p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) p.m[c][r] = a[r][c + 4];
    return p;
}

std::array<float, 16> Projection::to_floats() const {
    std::array<float, 16> f{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) f[c * 4 + r] = static_cast<float>(m[c][r]);
    return f;
}

}  // namespace engine
