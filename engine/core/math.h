/*
 * Defines small value types and scalar helpers whose functions depend only on their arguments, so
 * calls need no set order and share no state. The scalar helpers come first because the structs
 * call them: Vector2::clamp goes through clamp_safe, and the approximate comparisons go through
 * the free is_equal_approx. Rect2 is in turn built from two Vector2 values. Short operations are
 * defined inline, many of them constexpr, while longer ones are only declared here. Operator ==
 * compares components exactly, so results of arithmetic are better compared with is_equal_approx
 * where a type offers it.
 */
#pragma once
// Small value types shared by every layer: vectors, rectangles, colours and scalar helpers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

constexpr double PI = 3.14159265358979323846;
// One full turn in radians; Random::randfn scales a uniform draw by it to get a random angle.
constexpr double TAU = 2.0 * PI;

/// Clamp that tolerates crossed bounds (lo > hi gives lo), unlike std::clamp which is UB there.
template <class T>
constexpr T clamp_safe(T v, T lo, T hi) {
    // Crossed bounds must be caught first, since the test below would give hi for a large v. A NaN
    // v passes through unchanged, because both comparisons with it are false.
    if (hi < lo) return lo;
    return v < lo ? lo : (hi < v ? hi : v);
}

template <class T>
constexpr T lerp(T a, T b, double t) {
    // t is not clamped, so lerp(10.0, 20.0, 1.5) extrapolates to 25. With a whole-number T the
    // cast drops the fraction: lerp(0, 5, 0.5) computes 2.5 and gives 2.
    return static_cast<T>(a + (b - a) * t);
}

inline bool is_equal_approx(double a, double b, double eps = 1e-5) {
    // Needed for equal infinities: their difference is NaN, which would fail the test below.
    if (a == b) return true;
    // The tolerance is absolute for magnitudes up to 1 and relative above. For 1000 and 1000.005
    // it is about 0.01, so they match, while 1 and 1.005 do not.
    double tol = eps * std::max(1.0, std::max(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) < tol;
}

/// A finite real converted to a whole number, truncated toward zero and saturated to the
/// int64 range; NaN gives `fallback`. Every count read from JSON goes through this.
int64_t to_int_saturated(double v, int64_t fallback = 0);

/// Degrees and radians.
constexpr double deg_to_rad(double d) {
    return d * PI / 180.0;
}
constexpr double rad_to_deg(double r) {
    return r * 180.0 / PI;
}

/// Moves `from` toward `to` by at most `delta`.
inline double move_toward(double from, double to, double delta) {
    // Returning `to` itself when it is within reach avoids overshoot and rounding residue, so
    // callers can test for arrival with ==. From 0 toward 10 by 3 gives 3; from 9 it gives 10.
    return std::fabs(to - from) <= delta ? to : from + (to > from ? delta : -delta);
}

/// Wraps an angle into (-PI, PI].
double wrap_angle(double a);
double lerp_angle(double from, double to, double t);
/// Fractional part that stays positive (fposmod).
double fposmod(double x, double y);
int64_t posmod(int64_t x, int64_t y);

struct Vector2 {
    double x = 0.0, y = 0.0;
    constexpr Vector2() = default;
    // Not explicit, so the operators below can return a braced pair.
    constexpr Vector2(double x_, double y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(Vector2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2 operator/(Vector2 o) const { return {x / o.x, y / o.y}; }
    constexpr Vector2 operator*(double s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(double s) const { return {x / s, y / s}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // s is a copy, so `v *= v.x` scales both components by the old x even though x is overwritten
    // first.
    Vector2& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(double s) {
        x /= s;
        y /= s;
        return *this;
    }
    constexpr bool operator==(const Vector2&) const = default;

    double length() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough for comparing lengths as long as the limit is squared
    // too.
    constexpr double length_squared() const { return x * x + y * y; }
    Vector2 normalized() const {
        double l = length();
        // A zero vector stays zero instead of dividing by zero, and a NaN length also fails the
        // test and gives zero. (3, 4) has length 5 and becomes (0.6, 0.8).
        return l > 0.0 ? Vector2{x / l, y / l} : Vector2{};
    }
    constexpr double dot(Vector2 o) const { return x * o.x + y * o.y; }
    // The z component of the 3D cross product. Its sign tells on which side of this vector `o`
    // lies: (1, 0) with (0, 1) gives 1, and swapping them gives -1.
    constexpr double cross(Vector2 o) const { return x * o.y - y * o.x; }
    double distance_to(Vector2 o) const { return (*this - o).length(); }
    constexpr double distance_squared_to(Vector2 o) const { return (*this - o).length_squared(); }
    // Measured from the +x axis toward +y, so (0, 1) gives PI/2. A zero vector gives an angle of
    // zero or PI depending on the signs of its zeros, not an error.
    double angle() const { return std::atan2(y, x); }
    double angle_to_point(Vector2 o) const { return (o - *this).angle(); }
    // Turns from +x toward +y for a positive angle, matching angle() and from_angle(): (1, 0)
    // rotated by PI/2 gives (0, 1) up to rounding.
    Vector2 rotated(double a) const {
        double c = std::cos(a), s = std::sin(a);
        return {x * c - y * s, x * s + y * c};
    }
    Vector2 lerp(Vector2 to, double t) const { return *this + (to - *this) * t; }
    Vector2 abs() const { return {std::fabs(x), std::fabs(y)}; }
    Vector2 floor() const { return {std::floor(x), std::floor(y)}; }
    Vector2 round() const { return {std::round(x), std::round(y)}; }
    Vector2 min(Vector2 o) const { return {std::min(x, o.x), std::min(y, o.y)}; }
    Vector2 max(Vector2 o) const { return {std::max(x, o.x), std::max(y, o.y)}; }
    // Each axis is clamped on its own, and an axis with crossed bounds takes its lo value through
    // clamp_safe.
    Vector2 clamp(Vector2 lo, Vector2 hi) const {
        return {clamp_safe(x, lo.x, hi.x), clamp_safe(y, lo.y, hi.y)};
    }
    Vector2 limit_length(double len) const {
        double l = length();
        // Only shortens, never lengthens: (6, 8) has length 10, so a limit of 5 scales it by 0.5
        // to (3, 4). The l > 0.0 test matters for a negative len, where a zero vector would
        // otherwise divide by zero.
        return l > len && l > 0.0 ? *this * (len / l) : *this;
    }
    Vector2 move_toward(Vector2 to, double delta) const {
        Vector2 d = to - *this;
        double l = d.length();
        // Lands exactly on the target when it is within delta. The 1e-12 test also snaps tiny gaps
        // when delta is zero, so the division never sees a near-zero length.
        return l <= delta || l < 1e-12 ? to : *this + d / l * delta;
    }
    static Vector2 from_angle(double a) { return {std::cos(a), std::sin(a)}; }
    bool is_equal_approx(Vector2 o) const {
        // The engine:: prefix is required, because inside the struct the member of the same name
        // hides the free function.
        return engine::is_equal_approx(x, o.x) && engine::is_equal_approx(y, o.y);
    }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
};
// Lets the scalar stand on the left; the member operators only cover it on the right.
inline constexpr Vector2 operator*(double s, Vector2 v) {
    return v * s;
}

/// Distance from `p` to the nearest point of the segment a–b; to `a` when the segment's
/// squared length is at most `degenerate_length_squared`.
double distance_to_segment(Vector2 p, Vector2 a, Vector2 b,
                           double degenerate_length_squared = 1e-12);

struct Vector3 {
    double x = 0.0, y = 0.0, z = 0.0;
    constexpr Vector3() = default;
    constexpr Vector3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(Vector3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(double s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3& operator+=(Vector3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(Vector3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(double s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vector3&) const = default;
    // There is no range check: 0 is x, 1 is y, and every other index reaches z.
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    double length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr double length_squared() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        double l = length();
        return l > 0.0 ? Vector3{x / l, y / l, z / l} : Vector3{};
    }
    constexpr double dot(Vector3 o) const { return x * o.x + y * o.y + z * o.z; }
    // Perpendicular to both inputs, and the order matters: x axis cross y axis gives the z axis,
    // and the reverse gives its negative. Quaternion::xform depends on this order.
    constexpr Vector3 cross(Vector3 o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double distance_to(Vector3 o) const { return (*this - o).length(); }
    constexpr double distance_squared_to(Vector3 o) const { return (*this - o).length_squared(); }
    Vector3 lerp(Vector3 to, double t) const { return *this + (to - *this) * t; }
    Vector3 limit_length(double len) const {
        double l = length();
        // Same rule as the 2D version: the direction is kept and a vector already within the limit
        // is returned untouched.
        return l > len && l > 0.0 ? *this * (len / l) : *this;
    }
    Vector3 move_toward(Vector3 to, double delta) const {
        Vector3 d = to - *this;
        double l = d.length();
        return l <= delta || l < 1e-12 ? to : *this + d / l * delta;
    }
    bool is_equal_approx(Vector3 o) const {
        return engine::is_equal_approx(x, o.x) && engine::is_equal_approx(y, o.y) &&
               engine::is_equal_approx(z, o.z);
    }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};
inline constexpr Vector3 operator*(double s, Vector3 v) {
    return v * s;
}

// An axis-aligned rectangle stored as a corner and a size. The constructors do not normalise, so a
// negative size is possible, and the point and overlap tests below read position as the smaller
// corner.
struct Rect2 {
    Vector2 position;
    Vector2 size;
    constexpr Rect2() = default;
    constexpr Rect2(Vector2 p, Vector2 s) : position(p), size(s) {}
    constexpr Rect2(double x, double y, double w, double h) : position(x, y), size(w, h) {}
    constexpr bool operator==(const Rect2&) const = default;

    constexpr Vector2 end() const { return position + size; }
    constexpr Vector2 center() const { return position + size * 0.5; }
    constexpr double area() const { return size.x * size.y; }
    // Tests each side rather than the product, since two negative sides multiply to a positive
    // area: size (-2, -3) has area 6 but fails here.
    constexpr bool has_area() const { return size.x > 0.0 && size.y > 0.0; }
    /// Half-open: the right and bottom edges are outside.
    constexpr bool has_point(Vector2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    constexpr bool intersects(const Rect2& o) const {
        // Strict comparisons mean that rectangles sharing only an edge do not intersect: x ranges
        // 0..10 and 10..15 fail because 10 < 10 is false. This agrees with the half-open
        // has_point.
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    constexpr bool encloses(const Rect2& o) const {
        // Edges may touch here, so a rectangle encloses itself.
        return o.position.x >= position.x && o.position.y >= position.y &&
               o.position.x + o.size.x <= position.x + size.x &&
               o.position.y + o.size.y <= position.y + size.y;
    }
    Rect2 intersection(const Rect2& o) const;
    Rect2 merge(const Rect2& o) const;
    // The size grows by twice `by` because the corner has already moved out by one `by`: position
    // 10 and size 4 grown by 1 become 9 and 6, so the far edge goes from 14 to 15. A negative
    // value shrinks, and past half the size it makes the size negative.
    Rect2 grow(double by) const { return {position - Vector2(by, by), size + Vector2(by, by) * 2}; }
    Rect2 expand(Vector2 p) const;
    Rect2 abs() const;
};

/// RGBA colour with components in 0..1 (values outside are allowed, as for HDR tints).
struct Color {
    // Alpha starts at 1, so a default colour is opaque black, unlike transparent().
    double r = 0.0, g = 0.0, b = 0.0, a = 1.0;
    constexpr Color() = default;
    constexpr Color(double r_, double g_, double b_, double a_ = 1.0)
        : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;

    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Alpha is scaled as well, so multiplying by 0.5 also halves the opacity; darkened() changes
    // brightness alone.
    constexpr Color operator*(double s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }

    /// From 0..255 components.
    static constexpr Color from_rgba8(int r, int g, int b, int a = 255) {
        // Nothing is clamped: 255 maps to exactly 1.0, and larger input gives a component above 1.
        return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
    }
    /// "#rgb", "#rrggbb", "#rrggbbaa" (the '#' is optional); false on anything else.
    static bool from_html(std::string_view text, Color& out);
    /// Parses like from_html, else gives `fallback`.
    static Color html(std::string_view text);
    static Color html(std::string_view text, Color fallback);
    static Color from_hsv(double h, double s, double v, double a = 1.0);

    double h() const;
    double s() const;
    double v() const;
    /// Same as the engine's lightened/darkened: mixes toward white or black by `amount`.
    constexpr Color lightened(double amount) const {
        // Moves each channel by a share of its distance to 1 and keeps alpha: 0.5 lightened by 0.2
        // becomes 0.6, and an amount of 1 gives white.
        return {r + (1.0 - r) * amount, g + (1.0 - g) * amount, b + (1.0 - b) * amount, a};
    }
    constexpr Color darkened(double amount) const {
        return {r * (1.0 - amount), g * (1.0 - amount), b * (1.0 - amount), a};
    }
    constexpr Color lerp(const Color& to, double t) const {
        // Alpha is blended with the colour channels and t is not clamped. The channels are not
        // weighted by alpha, so halfway from transparent() to white() is a half-opaque grey.
        return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
    }
    constexpr Color with_alpha(double alpha) const { return {r, g, b, alpha}; }
    /// Source-over blend of `over` on this colour.
    Color blend(const Color& over) const;
    Color clamped() const;
    /// Luminance (Rec. 709 weights), used for contrast decisions.
    constexpr double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
    /// 0..255 components, rounded and clamped.
    uint8_t r8() const;
    uint8_t g8() const;
    uint8_t b8() const;
    uint8_t a8() const;
    uint32_t to_rgba32() const;
    static constexpr Color from_rgba32(uint32_t c) {
        // Red sits in the top byte and alpha in the lowest, so 0xFF000080 is full red with alpha
        // 128/255, about 0.5. Each byte is masked, which keeps the results within 0..1.
        return from_rgba8(int((c >> 24) & 255), int((c >> 16) & 255), int((c >> 8) & 255),
                          int(c & 255));
    }
    /// "rrggbb" or "rrggbbaa" (without '#') when alpha is below 1.
    std::string to_html(bool with_alpha = true) const;
    bool is_equal_approx(const Color& o) const {
        return engine::is_equal_approx(r, o.r) && engine::is_equal_approx(g, o.g) &&
               engine::is_equal_approx(b, o.b) && engine::is_equal_approx(a, o.a);
    }

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color transparent() { return {0, 0, 0, 0}; }
};

/// Easing, as used by tweens: t in 0..1 to eased 0..1.
enum class TransitionType {
    Linear,
    Sine,
    Quint,
    Quart,
    Quad,
    Expo,
    Elastic,
    Cubic,
    Circ,
    Bounce,
    Back,
    Spring
};
enum class EaseType { In, Out, InOut, OutIn };
double ease(double t, TransitionType trans, EaseType ease);
/// The engine's ease(x, curve): curve > 0 ease in/out exponent, < 0 in-out, 0 gives 0.
double ease_curve(double x, double curve);
double smoothstep(double from, double to, double x);

}  // namespace engine
