#pragma once
// Whole-pixel rectangle for image operations (the double-based Rect2 is for layout).
#include <algorithm>
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

/// Axis-aligned rectangle of whole pixels; half-open on the right and bottom.
struct Rect2i {
    int x = 0;  ///< Left edge (pixels).
    int y = 0;  ///< Top edge (pixels).
    int w = 0;  ///< Width (pixels); zero or negative means empty.
    int h = 0;  ///< Height (pixels); zero or negative means empty.

    constexpr Rect2i() = default;
    constexpr Rect2i(int x_, int y_, int w_, int h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr bool operator==(const Rect2i&) const = default;

    constexpr bool has_area() const { return w > 0 && h > 0; }
    /// Right and bottom edges in 64 bits so that huge rectangles never overflow.
    constexpr int64_t end_x() const { return int64_t(x) + w; }
    constexpr int64_t end_y() const { return int64_t(y) + h; }
    constexpr bool has_point(int px, int py) const {
        return px >= x && py >= y && px < end_x() && py < end_y();
    }
    /// The common part of both rectangles, or the empty rectangle.
    constexpr Rect2i intersection(const Rect2i& o) const {
        if (!has_area() || !o.has_area()) return {};
        int64_t l = std::max<int64_t>(x, o.x), t = std::max<int64_t>(y, o.y);
        int64_t r = std::min(end_x(), o.end_x()), b = std::min(end_y(), o.end_y());
        if (r <= l || b <= t) return {};
        return {int(l), int(t), int(r - l), int(b - t)};
    }
    /// The smallest rectangle holding both; an empty side is ignored.
    constexpr Rect2i merge(const Rect2i& o) const {
        if (!has_area()) return o;
        if (!o.has_area()) return *this;
        int64_t l = std::min<int64_t>(x, o.x), t = std::min<int64_t>(y, o.y);
        int64_t r = std::max(end_x(), o.end_x()), b = std::max(end_y(), o.end_y());
        return {int(l), int(t), int(r - l), int(b - t)};
    }
    Rect2 to_rect2() const { return Rect2(x, y, w, h); }
};

}  // namespace engine
