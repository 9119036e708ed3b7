#pragma once
// 4x4 matrix for the camera's projection: view space to clip space, with its inverse.
#include <array>

#include "engine/core/transform3d.h"

namespace engine {

/// Four components, for clip-space values before the perspective divide.
struct Vector4 {
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
};

struct Projection {
    /// Columns; m[c][r] is row r of column c (the layout OpenGL takes).
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    /// Right-handed perspective looking down -Z; depth maps to -1..1 between near and far.
    /// `fov_y_degrees` is the full vertical angle.
    static Projection perspective(double fov_y_degrees, double aspect, double z_near, double z_far);
    /// Orthographic box of the given height centred on the view axis.
    static Projection orthogonal(double height, double aspect, double z_near, double z_far);
    /// Embeds an affine transform.
    static Projection from_transform(const Transform3D& t);

    Projection operator*(const Projection& o) const;
    Vector4 xform4(Vector4 v) const;
    /// Point through the matrix with the perspective divide (w of 0 gives the undivided point).
    Vector3 xform(Vector3 v) const;
    /// General inverse; a singular matrix gives identity.
    Projection inverse() const;
    /// Column-major floats for a GL uniform.
    std::array<float, 16> to_floats() const;
};

}  // namespace engine
