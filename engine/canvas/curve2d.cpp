/*
 * Turns control points into a polyline with a running length per vertex and answers length,
 * sampling and nearest-offset queries from it. Edits only raise the dirty flag; the next query
 * calls bake, which rebuilds baked_ and dist_ together, so both have the same size. The const
 * queries write these caches, so sharing one curve between threads needs outside locking.
 */
#include "engine/canvas/curve2d.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Curve2D::add_point(Vector2 position, Vector2 in, Vector2 out) {
    points_.push_back({position, in, out});
    dirty_ = true;
}
void Curve2D::clear_points() {
    points_.clear();
    dirty_ = true;
}
Vector2 Curve2D::get_point_position(int i) const {
    return i >= 0 && i < int(points_.size()) ? points_[size_t(i)].pos : Vector2();
}
void Curve2D::set_point_position(int i, Vector2 p) {
    if (i < 0 || i >= int(points_.size())) return;
    points_[size_t(i)].pos = p;
    dirty_ = true;
}
void Curve2D::set_point_in(int i, Vector2 in) {
    if (i < 0 || i >= int(points_.size())) return;
    points_[size_t(i)].in = in;
    dirty_ = true;
}
void Curve2D::set_point_out(int i, Vector2 out) {
    if (i < 0 || i >= int(points_.size())) return;
    points_[size_t(i)].out = out;
    dirty_ = true;
}
void Curve2D::set_bake_interval(double d) {
    // The lower bound keeps bake finite: with an interval of 0 its inner loop would never use up a
    // step.
    bake_interval_ = std::isfinite(d) ? std::max(0.01, d) : 5.0;
    dirty_ = true;
}

namespace {
Vector2 bezier(Vector2 a, Vector2 b, Vector2 c, Vector2 d, double t) {
    double u = 1.0 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}
}  // namespace

void Curve2D::bake() const {
    if (!dirty_) return;
    dirty_ = false;
    baked_.clear();
    dist_.clear();
    if (points_.empty()) return;
    baked_.push_back(points_[0].pos);
    dist_.push_back(0.0);
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const Point& p0 = points_[i];
        const Point& p1 = points_[i + 1];
        // Handles are offsets from their own point. The first point's in and the last point's out
        // belong to no segment and have no effect.
        Vector2 a = p0.pos, b = p0.pos + p0.out, c = p1.pos + p1.in, d = p1.pos;
        // Fine sampling, then resample at the bake interval along the arc length.
        constexpr int kFine = 64;
        Vector2 prev = a;
        // Length walked since the last emitted vertex; it restarts at 0 because each segment
        // begins on a vertex.
        double carried = 0.0;
        for (int s = 1; s <= kFine; ++s) {
            Vector2 q = bezier(a, b, c, d, double(s) / kFine);
            double seg = prev.distance_to(q);
            // One fine step may emit several vertices. With interval 5, carried 3 and seg 4, t is
            // (5 - 3) / 4 = 0.5: a vertex lands halfway, seg becomes 2 and carried 0, and the
            // remaining 2 is carried on.
            while (carried + seg >= bake_interval_ && seg > 0.0) {
                double t = (bake_interval_ - carried) / seg;
                prev = prev.lerp(q, t);
                seg = prev.distance_to(q);
                carried = 0.0;
                // Adds the straight distance between vertices, not the finer length walked, so
                // that dist_ measures the polyline that sample_baked interpolates.
                dist_.push_back(dist_.back() + baked_.back().distance_to(prev));
                baked_.push_back(prev);
            }
            carried += seg;
            prev = q;
        }
        // Closes the segment exactly on its end point, so the last gap may be shorter than the
        // interval. The test avoids a duplicate vertex when the end was just emitted.
        if (baked_.back() != d) {
            dist_.push_back(dist_.back() + baked_.back().distance_to(d));
            baked_.push_back(d);
        }
    }
}

double Curve2D::get_baked_length() const {
    bake();
    return dist_.empty() ? 0.0 : dist_.back();
}

const std::vector<Vector2>& Curve2D::get_baked_points() const {
    bake();
    return baked_;
}

Vector2 Curve2D::sample_baked(double distance, bool loop) const {
    bake();
    if (baked_.empty()) return {};
    if (baked_.size() == 1) return baked_[0];
    double len = dist_.back();
    if (!std::isfinite(distance)) distance = 0.0;
    distance = loop && len > 0.0 ? fposmod(distance, len) : clamp_safe(distance, 0.0, len);
    auto it = std::upper_bound(dist_.begin(), dist_.end(), distance);
    // Finds the vertex after the wanted distance; the clamp keeps i - 1 valid and covers the very
    // end. With dist_ 0, 5, 10, 12, distance 7 gives i = 2 and t = 0.4, while 12 runs past the
    // end, is pulled back to i = 3 and gets t = 1.
    size_t i = size_t(std::clamp<ptrdiff_t>(it - dist_.begin(), 1, ptrdiff_t(dist_.size() - 1)));
    double span = dist_[i] - dist_[i - 1];
    double t = span > 0.0 ? (distance - dist_[i - 1]) / span : 0.0;
    return baked_[i - 1].lerp(baked_[i], t);
}

// Projects the point onto each polyline segment, so the result can fall between vertices. On a tie
// the earliest offset wins.
double Curve2D::get_closest_offset(Vector2 point) const {
    bake();
    if (baked_.size() < 2) return 0.0;
    double best = 1e300, best_off = 0.0;
    for (size_t i = 1; i < baked_.size(); ++i) {
        Vector2 a = baked_[i - 1], b = baked_[i];
        Vector2 ab = b - a;
        double l2 = ab.length_squared();
        double t = l2 > 0.0 ? clamp_safe((point - a).dot(ab) / l2, 0.0, 1.0) : 0.0;
        double d = point.distance_squared_to(a + ab * t);
        if (d < best) {
            best = d;
            best_off = dist_[i - 1] + (dist_[i] - dist_[i - 1]) * t;
        }
    }
    return best_off;
}

bool Path2D::set_value(const std::string& key, const Variant& v) {
    if (key != "points") return Node2D::set_value(key, v);
    // Edits the held curve in place, so whoever shares it through get_curve sees the new points
    // too.
    curve_->clear_points();
    auto vec = [](const Variant& x) {
        if (x.is_vector2()) return x.as_vector2();
        const Array& a = x.array();
        return a.size() >= 2 ? Vector2(a[0].as_real(), a[1].as_real()) : Vector2();
    };
    for (const Variant& p : v.array()) {
        if (p.is_dictionary()) {
            const Dictionary& d = p.dictionary();
            curve_->add_point(vec(d.get("position")), vec(d.get("in")), vec(d.get("out")));
        } else {
            curve_->add_point(vec(p));
        }
    }
    return true;
}

}  // namespace engine
