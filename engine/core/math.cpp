/*
 * Provides the numeric helpers behind angles, rectangles, colours and easing curves. The angle
 * functions and from_hsv() build on fposmod(), whose result takes the sign of the divisor. Colours
 * are held as doubles and become bytes only through to8(), which the text and packed forms share.
 * ease() clamps its input and derives every ease type from the single "in" curve that ease_in()
 * gives.
 */
#include "engine/core/math.h"

#include <cstdio>
#include <limits>

namespace engine {

int64_t to_int_saturated(double v, int64_t fallback) {
    // NaN fails both comparisons below, and casting it to an integer is undefined, so it must
    // leave first.
    if (std::isnan(v)) return fallback;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double lim = 9223372036854775808.0;
    if (v >= lim) return std::numeric_limits<int64_t>::max();
    if (v <= -lim) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(v));
}

double fposmod(double x, double y) {
    if (y == 0.0 || !std::isfinite(x) || !std::isfinite(y)) return 0.0;
    double r = std::fmod(x, y);
    // fmod takes the sign of x; adding y moves the result to y's side: fposmod(-1, 3) goes from -1
    // to 2.
    if ((r < 0.0 && y > 0.0) || (r > 0.0 && y < 0.0)) r += y;
    return r;
}

int64_t posmod(int64_t x, int64_t y) {
    if (y == 0) return 0;
    int64_t r = x % y;
    if ((r < 0 && y > 0) || (r > 0 && y < 0)) r += y;
    return r;
}

double wrap_angle(double a) {
    double r = fposmod(a + PI, TAU) - PI;
    // The range is -PI exclusive to PI inclusive, so a half turn has one form. An input that is
    // not finite also ends here, as PI.
    return r == -PI ? PI : r;
}

double lerp_angle(double from, double to, double t) {
    double diff = fposmod(to - from, TAU);
    // Gives the shorter way round, with its sign. In degrees, a diff of 270 gives 540 mod 360 -
    // 270 = -90. The returned angle is not wrapped: from 350 to 10 ends at 370.
    double dist = fposmod(2.0 * diff, TAU) - diff;
    return from + dist * t;
}

Rect2 Rect2::intersection(const Rect2& o) const {
    // Without this test, rectangles that lie apart would give a negative size.
    if (!intersects(o)) return {};
    Vector2 p = position.max(o.position);
    Vector2 e = end().min(o.end());
    return {p, e - p};
}

// An empty rectangle still counts: its position stretches the result.
Rect2 Rect2::merge(const Rect2& o) const {
    Vector2 p = position.min(o.position);
    Vector2 e = end().max(o.end());
    return {p, e - p};
}

Rect2 Rect2::expand(Vector2 p) const {
    Vector2 b = position.min(p);
    Vector2 e = end().max(p);
    return {b, e - b};
}

// A negative width moves the left edge: x 10 with width -3 becomes x 7 with width 3.
Rect2 Rect2::abs() const {
    return {Vector2(position.x + std::min(size.x, 0.0), position.y + std::min(size.y, 0.0)),
            size.abs()};
}

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
uint8_t to8(double v) {
    // Rounds to the nearest step: 0.5 becomes 127.5, then 128.
    return uint8_t(std::lround(clamp_safe(v, 0.0, 1.0) * 255.0));
}
}  // namespace

bool Color::from_html(std::string_view text, Color& out) {
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    int d[8];
    for (size_t i = 0; i < text.size(); ++i) {
        // Checked before the write, as d holds eight digits. out is left unchanged on every
        // failure.
        if (i >= 8) return false;
        d[i] = hex_digit(text[i]);
        if (d[i] < 0) return false;
    }
    switch (text.size()) {
        case 3:
            // Multiplying by 17 doubles a hex digit: a is 10, and 170 is aa.
            out = from_rgba8(d[0] * 17, d[1] * 17, d[2] * 17);
            return true;
        case 4:
            out = from_rgba8(d[0] * 17, d[1] * 17, d[2] * 17, d[3] * 17);
            return true;
        case 6:
            out = from_rgba8(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
            return true;
        case 8:
            out =
                from_rgba8(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5], d[6] * 16 + d[7]);
            return true;
        default:
            return false;
    }
}

Color Color::html(std::string_view text) {
    return html(text, Color());
}

Color Color::html(std::string_view text, Color fallback) {
    Color c;
    return from_html(text, c) ? c : fallback;
}

Color Color::from_hsv(double h, double s, double v, double a) {
    h = fposmod(h, 1.0) * 6.0;
    int i = int(std::floor(h));
    double f = h - i;
    double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    // A tiny negative hue can round up to a full turn in fposmod, making i 6; the remainder brings
    // it back to red. For hue 0.25, h is 1.5, so i is 1 and f 0.5.
    switch (i % 6) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

double Color::h() const {
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double d = mx - mn;
    // Greys have no hue, and the divisions below would be by zero.
    if (d == 0.0) return 0.0;
    double h;
    if (mx == r)
        h = (g - b) / d;
    else if (mx == g)
        h = 2.0 + (b - r) / d;
    else
        h = 4.0 + (r - g) / d;
    h /= 6.0;
    // Hues between magenta and red come out negative: (1, 0, 0.5) gives -0.5 / 6, which becomes
    // about 0.917.
    return h < 0.0 ? h + 1.0 : h;
}

double Color::s() const {
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    return mx == 0.0 ? 0.0 : (mx - mn) / mx;
}

double Color::v() const {
    return std::max({r, g, b});
}

Color Color::blend(const Color& over) const {
    double sa = 1.0 - over.a;
    // The colour below shows only through what over leaves uncovered. Channels are weighted by
    // alpha and then divided by oa, so the result is not premultiplied; a zero oa must return
    // first.
    double oa = a * sa + over.a;
    if (oa == 0.0) return {0, 0, 0, 0};
    return {(r * a * sa + over.r * over.a) / oa, (g * a * sa + over.g * over.a) / oa,
            (b * a * sa + over.b * over.a) / oa, oa};
}

Color Color::clamped() const {
    return {clamp_safe(r, 0.0, 1.0), clamp_safe(g, 0.0, 1.0), clamp_safe(b, 0.0, 1.0),
            clamp_safe(a, 0.0, 1.0)};
}

uint8_t Color::r8() const {
    return to8(r);
}
uint8_t Color::g8() const {
    return to8(g);
}
uint8_t Color::b8() const {
    return to8(b);
}
uint8_t Color::a8() const {
    return to8(a);
}

uint32_t Color::to_rgba32() const {
    return (uint32_t(r8()) << 24) | (uint32_t(g8()) << 16) | (uint32_t(b8()) << 8) | a8();
}

std::string Color::to_html(bool with_alpha) const {
    char buf[16];
    // Alpha is dropped when it rounds to 255, even if asked for: 0.999 gives six digits.
    if (with_alpha && a8() != 255)
        std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", r8(), g8(), b8(), a8());
    else
        std::snprintf(buf, sizeof buf, "%02x%02x%02x", r8(), g8(), b8());
    return buf;
}

namespace {
double ease_in(double t, TransitionType trans) {
    switch (trans) {
        case TransitionType::Linear:
            return t;
        case TransitionType::Sine:
            return 1.0 - std::cos(t * PI / 2.0);
        case TransitionType::Quad:
            return t * t;
        case TransitionType::Cubic:
            return t * t * t;
        case TransitionType::Quart:
            return t * t * t * t;
        case TransitionType::Quint:
            return t * t * t * t * t;
        case TransitionType::Expo:
            // The power alone would start at 2^-10, about 0.001, instead of 0.
            return t == 0.0 ? 0.0 : std::pow(2.0, 10.0 * (t - 1.0));
        case TransitionType::Circ:
            return 1.0 - std::sqrt(std::max(0.0, 1.0 - t * t));
        case TransitionType::Back: {
            const double s = 1.70158;
            // Dips below zero before rising: t = 0.5 gives about -0.088.
            return t * t * ((s + 1.0) * t - s);
        }
        case TransitionType::Elastic: {
            // At 0 the formula would leave about -0.0005, so both ends are returned exactly.
            if (t == 0.0 || t == 1.0) return t;
            double p = 0.3, s = p / 4.0;
            double u = t - 1.0;
            return -(std::pow(2.0, 10.0 * u) * std::sin((u - s) * TAU / p));
        }
        case TransitionType::Bounce: {
            // Four arcs that meet at 1: 7.5625 is 2.75 squared, so the first reaches 1 at x = 1 /
            // 2.75, and the second starts there at 0.25 + 0.75.
            auto out = [](double x) {
                if (x < 1.0 / 2.75) return 7.5625 * x * x;
                if (x < 2.0 / 2.75) {
                    x -= 1.5 / 2.75;
                    return 7.5625 * x * x + 0.75;
                }
                if (x < 2.5 / 2.75) {
                    x -= 2.25 / 2.75;
                    return 7.5625 * x * x + 0.9375;
                }
                x -= 2.625 / 2.75;
                return 7.5625 * x * x + 0.984375;
            };
            return 1.0 - out(1.0 - t);
        }
        case TransitionType::Spring: {
            // Spring is defined on the out side; mirror it for "in".
            double u = 1.0 - t;
            double o = (std::sin(u * PI * (0.2 + 2.5 * u * u * u)) * std::pow(1.0 - u, 2.2) + u) *
                       (1.0 + (1.2 * (1.0 - u)));
            return 1.0 - o;
        }
    }
    return t;
}
}  // namespace

double ease(double t, TransitionType trans, EaseType type) {
    t = clamp_safe(t, 0.0, 1.0);
    switch (type) {
        case EaseType::In:
            return ease_in(t, trans);
        case EaseType::Out:
            return 1.0 - ease_in(1.0 - t, trans);
        case EaseType::InOut:
            // Each half runs the curve at double speed and half height. With Quad, 0.25 gives
            // 0.125 and 0.75 gives 0.875.
            return t < 0.5 ? ease_in(t * 2.0, trans) * 0.5
                           : 0.5 + (1.0 - ease_in(2.0 - t * 2.0, trans)) * 0.5;
        case EaseType::OutIn:
            return t < 0.5 ? (1.0 - ease_in(1.0 - t * 2.0, trans)) * 0.5
                           : 0.5 + ease_in(t * 2.0 - 1.0, trans) * 0.5;
    }
    return t;
}

double ease_curve(double x, double c) {
    x = clamp_safe(x, 0.0, 1.0);
    if (c > 0.0) {
        // Between 0 and 1 the curve starts fast: c = 0.5 maps 0.5 to 0.75, while c = 2 maps it to
        // 0.25.
        if (c < 1.0) return 1.0 - std::pow(1.0 - x, 1.0 / c);
        return std::pow(x, c);
    }
    if (c < 0.0) {
        // A negative c eases both ends, mirrored about the middle: c = -2 maps 0.25 to 0.125.
        if (x < 0.5) return std::pow(x * 2.0, -c) * 0.5;
        return (1.0 - std::pow(1.0 - (x - 0.5) * 2.0, -c)) * 0.5 + 0.5;
    }
    return 0.0;
}

double smoothstep(double from, double to, double x) {
    // Nearly equal edges become a hard step, which avoids dividing by almost zero. With from above
    // to, the curve falls as x grows.
    if (is_equal_approx(from, to)) return x < from ? 0.0 : 1.0;
    double s = clamp_safe((x - from) / (to - from), 0.0, 1.0);
    return s * s * (3.0 - 2.0 * s);
}

double distance_to_segment(Vector2 p, Vector2 a, Vector2 b, double degenerate_length_squared) {
    const Vector2 ab = b - a;
    const double len2 = ab.length_squared();
    // A segment this short counts as the point a, which also keeps len2 from being a zero divisor.
    if (len2 <= degenerate_length_squared) return p.distance_to(a);
    // Clamping keeps the nearest point on the segment: from (0,0) to (10,0), p = (13,4) gives 1.3,
    // held at 1, so the distance is 5.
    const double t = std::clamp((p - a).dot(ab) / len2, 0.0, 1.0);
    return p.distance_to(a + ab * t);
}

}  // namespace engine
