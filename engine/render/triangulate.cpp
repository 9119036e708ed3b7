#include "engine/render/triangulate.h"

#include <cmath>

namespace engine {

double polygon_signed_area(std::span<const Vector2> points) {
    double a = 0.0;
    for (size_t i = 0, n = points.size(); i < n; ++i) a += points[i].cross(points[(i + 1) % n]);
    return a * 0.5;
}

namespace {

// Orientation of c relative to a->b, as seen with the polygon's winding: > 0 is a left turn
// for a positively wound polygon.
double turn(Vector2 a, Vector2 b, Vector2 c) {
    return (b - a).cross(c - b);
}

bool inside_triangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c, double sign) {
    // Points on an edge count as inside, so an ear never touches another vertex.
    double d1 = (b - a).cross(p - a) * sign, d2 = (c - b).cross(p - b) * sign,
           d3 = (a - c).cross(p - c) * sign;
    return d1 >= 0.0 && d2 >= 0.0 && d3 >= 0.0;
}

// Exact-enough sameness: a relative test would merge distinct points far from the origin.
bool same(Vector2 a, Vector2 b) {
    return (a - b).length_squared() <= 1e-24;
}

}  // namespace

std::vector<uint32_t> triangulate_polygon(std::span<const Vector2> points) {
    std::vector<uint32_t> out;
    // Working ring of indices without repeats (including last == first) or non-finite points.
    std::vector<uint32_t> ring;
    ring.reserve(points.size());
    for (uint32_t i = 0; i < points.size(); ++i) {
        if (!points[i].is_finite()) continue;
        if (!ring.empty() && same(points[ring.back()], points[i])) continue;
        ring.push_back(i);
    }
    while (ring.size() > 1 && same(points[ring.front()], points[ring.back()])) ring.pop_back();
    if (ring.size() < 3) return out;

    double area = 0.0;
    for (size_t i = 0; i < ring.size(); ++i)
        area += points[ring[i]].cross(points[ring[(i + 1) % ring.size()]]);
    if (std::fabs(area) < 1e-12) return out;
    const double sign = area > 0.0 ? 1.0 : -1.0;

    out.reserve((ring.size() - 2) * 3);
    size_t guard = 0;
    size_t i = 0;
    while (ring.size() > 3) {
        size_t n = ring.size();
        size_t ip = (i + n - 1) % n, in = (i + 1) % n;
        Vector2 a = points[ring[ip]], b = points[ring[i]], c = points[ring[in]];
        double t = turn(a, b, c) * sign;
        // Collinear relative to the two edges' lengths, so the test holds at any scale.
        const double eps = 1e-12 * (b - a).length() * (c - b).length();
        if (std::fabs(t) <= eps) {
            // Collinear middle point adds nothing: drop it.
            ring.erase(ring.begin() + long(i));
            if (i >= ring.size()) i = 0;
            guard = 0;
            continue;
        }
        bool ear = t > 0.0;
        if (ear) {
            for (size_t k = 0; k < n && ear; ++k) {
                if (k == ip || k == i || k == in) continue;
                Vector2 p = points[ring[k]];
                if (same(p, a) || same(p, b) || same(p, c)) continue;
                if (inside_triangle(p, a, b, c, sign)) ear = false;
            }
        }
        if (ear) {
            out.push_back(ring[ip]);
            out.push_back(ring[i]);
            out.push_back(ring[in]);
            ring.erase(ring.begin() + long(i));
            if (i >= ring.size()) i = 0;
            guard = 0;
            continue;
        }
        i = (i + 1) % n;
        // A full turn without an ear means the outline crosses itself: stop rather than loop.
        if (++guard > n) break;
    }
    if (ring.size() == 3) {
        Vector2 a = points[ring[0]], b = points[ring[1]], c = points[ring[2]];
        const double eps = 1e-12 * (b - a).length() * (c - b).length();
        if (std::fabs(turn(a, b, c)) > eps && turn(a, b, c) * sign > 0.0) {
            out.push_back(ring[0]);
            out.push_back(ring[1]);
            out.push_back(ring[2]);
        }
    }
    return out;
}

}  // namespace engine
