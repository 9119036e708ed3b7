/*
 * Builds, applies and blends rotations, with degenerate axes and lengths falling back to the
 * identity.
 */
#include "engine/core/quaternion.h"

namespace engine {

Quaternion::Quaternion(Vector3 axis, double angle) {
    double len = axis.length();
    // The negated test also catches NaN; returning early leaves the member defaults, the identity.
    if (!(len > 0.0) || !std::isfinite(len) || !std::isfinite(angle)) return;
    double s = std::sin(angle * 0.5) / len;
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = std::cos(angle * 0.5);
}

Quaternion Quaternion::normalized() const {
    double len = length();
    if (!(len > 0.0) || !std::isfinite(len)) return {};
    return *this * (1.0 / len);
}

Vector3 Quaternion::xform(Vector3 v) const {
    Vector3 u(x, y, z);
    Vector3 t = u.cross(v) * 2.0;
    return v + t * w + u.cross(t);
}

Quaternion Quaternion::slerp(const Quaternion& to, double t) const {
    Quaternion target = to;
    double c = dot(to);
    // q and -q are the same rotation, so flipping one changes only the path.
    if (c < 0.0) {  // take the shorter arc
        c = -c;
        target = -to;
    }
    double a, b;
    if (1.0 - c > 1e-6) {
        double omega = std::acos(clamp_safe(c, -1.0, 1.0));
        double s = std::sin(omega);
        a = std::sin((1.0 - t) * omega) / s;
        b = std::sin(t * omega) / s;
    } else {  // nearly equal: linear blend avoids dividing by a tiny sine
        a = 1.0 - t;
        b = t;
    }
    return (*this * a + target * b).normalized();
}

double Quaternion::angle_to(const Quaternion& to) const {
    double d = dot(to);
    // With half-angle cosine d, 2d² - 1 is the full-angle cosine; squaring ignores sign, and
    // clamping keeps rounding errors inside acos's domain.
    return std::acos(clamp_safe(d * d * 2.0 - 1.0, -1.0, 1.0));
}

}  // namespace engine
