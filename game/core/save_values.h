#pragma once
// Type-checked reads of values from the save file and data files. JSON gives every number as
// a real and a hand-edited file may hold anything, so every count goes through these (or
// Variant::as_int for whole numbers): no undefined behaviour on NaN, huge or negative values,
// and a fallback for other types.
#include <cstdint>
#include <string>

#include "engine/core/variant.h"

namespace pelko {

/// A number as a real; `fallback` for NaN and non-numbers; infinities saturate to the largest
/// finite reals so that they survive a JSON round trip.
double real_number(const engine::Variant& v, double fallback = 0.0);
/// The text form of a value: strings as they are, numbers in decimal, nil as "".
std::string text_of(const engine::Variant& v);
/// Truth of a lookup value: true, or a non-zero number.
bool lookup_truth(const engine::Variant& v);
/// Addition that saturates instead of overflowing.
int64_t saturating_add(int64_t a, int64_t b);
/// A whole number stored as an integer Variant, so it writes without a fraction.
inline engine::Variant whole(int64_t v) {
    return engine::Variant(static_cast<long long>(v));
}

}  // namespace pelko
