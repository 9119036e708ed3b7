#pragma once
// Curve2D: a chain of cubic Bézier segments through points with in/out handles, baked into a
// polyline for length and distance queries. Path2D holds one in a scene.
#include <memory>
#include <vector>

#include "engine/canvas/node2d.h"

namespace engine {

class Curve2D {
  public:
    /// Appends a point; `in`/`out` are handle offsets relative to it.
    void add_point(Vector2 position, Vector2 in = {}, Vector2 out = {});
    void clear_points();
    int get_point_count() const { return int(points_.size()); }
    Vector2 get_point_position(int i) const;
    void set_point_position(int i, Vector2 p);
    void set_point_in(int i, Vector2 in);
    void set_point_out(int i, Vector2 out);
    /// Spacing of baked points along the curve (pixels, at least 0.01).
    void set_bake_interval(double d);
    double get_bake_interval() const { return bake_interval_; }

    /// Length of the baked polyline.
    double get_baked_length() const;
    /// The point at `distance` along the curve (clamped to the ends, or wrapped with `loop`).
    Vector2 sample_baked(double distance, bool loop = false) const;
    /// Distance along the curve of the baked point closest to `point`.
    double get_closest_offset(Vector2 point) const;
    const std::vector<Vector2>& get_baked_points() const;

  private:
    struct Point {
        Vector2 pos, in, out;
    };
    void bake() const;
    std::vector<Point> points_;
    double bake_interval_ = 5.0;
    mutable bool dirty_ = true;
    mutable std::vector<Vector2> baked_;
    mutable std::vector<double> dist_;
};

class Path2D : public Node2D {
  public:
    Path2D() : curve_(std::make_shared<Curve2D>()) {}
    explicit Path2D(std::string name)
        : Node2D(std::move(name)), curve_(std::make_shared<Curve2D>()) {}
    const std::shared_ptr<Curve2D>& get_curve() const { return curve_; }
    void set_curve(std::shared_ptr<Curve2D> c) {
        curve_ = c ? std::move(c) : std::make_shared<Curve2D>();
    }
    /// Scene files give "points": [[x, y], …] or [{"position": [x, y], "in": …, "out": …}, …].
    bool set_value(const std::string& key, const Variant& value) override;

  private:
    std::shared_ptr<Curve2D> curve_;
};

}  // namespace engine
