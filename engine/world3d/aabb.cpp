/*
 * Box tests and box building on a corner plus a size. The builders rest on one another:
 * transformed calls expand for each corner, and expand merges with a box of zero size at the
 * point.
 */
#include "engine/world3d/aabb.h"

namespace engine {

bool AABB::has_point(Vector3 p) const {
    Vector3 e = get_end();
    return p.x >= position.x && p.y >= position.y && p.z >= position.z && p.x <= e.x &&
           p.y <= e.y && p.z <= e.z;
}

// Strict comparisons: boxes that merely share a face, such as 0..1 and 1..2 on x, do not
// intersect, though has_point accepts that face for both.
bool AABB::intersects(const AABB& o) const {
    Vector3 e = get_end(), oe = o.get_end();
    return position.x < oe.x && o.position.x < e.x && position.y < oe.y && o.position.y < e.y &&
           position.z < oe.z && o.position.z < e.z;
}

AABB AABB::merge(const AABB& o) const {
    Vector3 lo(std::min(position.x, o.position.x), std::min(position.y, o.position.y),
               std::min(position.z, o.position.z));
    Vector3 e = get_end(), oe = o.get_end();
    Vector3 hi(std::max(e.x, oe.x), std::max(e.y, oe.y), std::max(e.z, oe.z));
    return {lo, hi - lo};
}

AABB AABB::expand(Vector3 p) const {
    return merge(AABB(p, {}));
}

AABB AABB::grow(double by) const {
    Vector3 d(by, by, by);
    return {position - d, size + d * 2.0};
}

AABB AABB::transformed(const Transform3D& t) const {
    AABB r(t.xform(position), {});
    for (int i = 1; i < 8; ++i) r = r.expand(t.xform(get_corner(i)));
    return r;
}

// Narrows the range t0..t1 of the segment axis by axis; an empty range is a miss. On x, going from
// -1 to 3 through 0..1 leaves 0.25..0.5. A start inside the box keeps t0 at 0, so the hit is the
// start itself.
bool AABB::intersects_segment(Vector3 from, Vector3 to, Vector3* hit) const {
    double t0 = 0.0, t1 = 1.0;
    Vector3 d = to - from, e = get_end();
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: division is impossible, and the start alone decides.
        if (std::fabs(d[i]) < 1e-300) {
            if (from[i] < position[i] || from[i] > e[i]) return false;
            continue;
        }
        double a = (position[i] - from[i]) / d[i];
        double b = (e[i] - from[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (hit) *hit = from + d * t0;
    return true;
}

}  // namespace engine
