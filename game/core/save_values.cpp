/*
 * Turns loosely typed values into numbers, text and truth values, with a fallback or a limit where
 * a plain conversion or sum would go wrong.
 */
#include "game/core/save_values.h"

#include <cmath>
#include <limits>

#include "engine/core/math.h"

namespace pelko {

double real_number(const engine::Variant& v, double fallback) {
    if (!v.is_number()) return fallback;
    double d = v.as_real();
    if (std::isnan(d)) return fallback;
    constexpr double big = std::numeric_limits<double>::max();
    return engine::clamp_safe(d, -big, big);
}

std::string text_of(const engine::Variant& v) {
    if (v.is_string()) return v.string();
    if (v.is_nil()) return {};
    if (v.is_real()) {
        // The size limit below keeps the cast within the integer's range; larger reals, fractions
        // and infinities take the general text form.
        double d = v.as_real();
        // Whole reals read back from JSON print as integers ("3", not "3.0").
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
    }
    return v.to_debug_string();
}

bool lookup_truth(const engine::Variant& v) {
    if (v.is_bool()) return v.as_bool();
    if (v.is_number()) return v.as_real() != 0.0;
    return false;
}

int64_t saturating_add(int64_t a, int64_t b) {
    int64_t out = 0;
    // A sum overflows only when both operands have the same sign, so the sign of `b` alone picks
    // the limit.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

}  // namespace pelko
