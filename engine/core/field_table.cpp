/*
 * Turns loosely typed values into typed struct members and reports what went wrong. The read
 * functions take a pointer that is null when the key is absent, check the type, then NaN and range
 * where these apply, and write the output only once the value is accepted or clamped. Their
 * Outcome goes to report, which counts problems in the caller's FieldReport and may log one
 * warning line. Nothing here keeps state between calls.
 */
#include "engine/core/field_table.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine::field_detail {

namespace {

// Whole values below 1e15 print as integers, so 42.0 becomes "42"; the rest, such as 2.5, use the
// Variant debug text. The finite and magnitude tests come before the cast because converting an
// infinity or a huge double to long long is undefined.
std::string number_text(double d) {
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return std::to_string(static_cast<long long>(d));
    return Variant(d).to_debug_string();
}

/// Array of `n` finite numbers, as scene files write vectors and colours.
bool numbers_of(const Variant& v, size_t n_min, size_t n_max, double* out) {
    if (!v.is_array()) return false;
    const Array& a = v.array();
    if (a.size() < n_min || a.size() > n_max) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Entries before the bad one have already been written by the time this fails, so callers
        // pass a local buffer and copy it to the member only on true. A NaN or infinite entry
        // therefore surfaces as WrongType, not NotANumber.
        if (!a[i].is_number() || !std::isfinite(a[i].as_real())) return false;
        out[i] = a[i].as_real();
    }
    return true;
}

}  // namespace

Outcome read_bool(const Variant* v, bool& out) {
    if (!v) return Outcome::Missing;
    if (!v->is_bool()) return Outcome::WrongType;
    out = v->as_bool();
    return Outcome::Taken;
}

// For an int member the table passes a 64-bit copy and a rule narrowed to the int limits, which is
// what lets the result be cast back without overflow.
Outcome read_int(const Variant* v, const FieldRule& rule, int64_t& out) {
    if (!v) return Outcome::Missing;
    if (!v->is_number()) return Outcome::WrongType;
    // NaN must be caught before the range test: it compares false with both bounds and would
    // otherwise fall through to the clamp.
    if (v->is_real() && std::isnan(v->as_real())) return Outcome::NotANumber;
    const double as_real = v->as_real();
    const int64_t value = v->as_int();
    if (as_real >= rule.min && as_real <= rule.max) {
        out = value;
        return Outcome::Taken;
    }
    if (rule.keep_when_outside) return Outcome::OutOfRangeKept;
    // Fractional limits round inward so the clamped integer still obeys them. With limits 0.5 and
    // 3.5, lo is 1 and hi is 3, so an incoming 9 is stored as 3 and a 0 as 1.
    const int64_t lo = to_int_saturated(std::ceil(rule.min));
    const int64_t hi = to_int_saturated(std::floor(rule.max));
    out = clamp_safe(value, lo, hi);
    return Outcome::OutOfRangeClamped;
}

Outcome read_real(const Variant* v, const FieldRule& rule, double& out) {
    if (!v) return Outcome::Missing;
    if (!v->is_number()) return Outcome::WrongType;
    const double d = v->as_real();
    if (std::isnan(d)) return Outcome::NotANumber;
    if (d >= rule.min && d <= rule.max) {
        out = d;
        return Outcome::Taken;
    }
    if (rule.keep_when_outside) return Outcome::OutOfRangeKept;
    out = clamp_safe(d, rule.min, rule.max);
    return Outcome::OutOfRangeClamped;
}

Outcome read_string(const Variant* v, const FieldRule& rule, std::string& out) {
    if (!v) return Outcome::Missing;
    // Integers are formatted directly and not through number_text, which takes a double and would
    // round ids above 2^53.
    if (rule.numbers_as_text && v->is_int()) {
        out = std::to_string(v->as_int());
        return Outcome::Taken;
    }
    if (rule.numbers_as_text && v->is_real()) {
        out = number_text(v->as_real());
        return Outcome::Taken;
    }
    if (!v->is_string()) return Outcome::WrongType;
    out = v->string();
    return Outcome::Taken;
}

Outcome read_vector2(const Variant* v, Vector2& out) {
    if (!v) return Outcome::Missing;
    if (v->is_vector2()) {
        const Vector2 p = v->as_vector2();
        if (std::isnan(p.x) || std::isnan(p.y)) return Outcome::NotANumber;
        out = p;
        return Outcome::Taken;
    }
    double n[2];
    if (!numbers_of(*v, 2, 2, n)) return Outcome::WrongType;
    out = Vector2(n[0], n[1]);
    return Outcome::Taken;
}

Outcome read_vector3(const Variant* v, Vector3& out) {
    if (!v) return Outcome::Missing;
    if (v->is_vector3()) {
        const Vector3 p = v->as_vector3();
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return Outcome::NotANumber;
        out = p;
        return Outcome::Taken;
    }
    double n[3];
    if (!numbers_of(*v, 3, 3, n)) return Outcome::WrongType;
    out = Vector3(n[0], n[1], n[2]);
    return Outcome::Taken;
}

Outcome read_color(const Variant* v, Color& out) {
    if (!v) return Outcome::Missing;
    if (v->is_color()) {
        out = v->as_color();
        return Outcome::Taken;
    }
    // Alpha starts at 1 and survives a three-number array, so [1, 0.5, 0] gives an opaque colour;
    // a fourth number replaces it.
    double n[4] = {0, 0, 0, 1};
    if (!numbers_of(*v, 3, 4, n)) return Outcome::WrongType;
    out = Color(n[0], n[1], n[2], n[3]);
    return Outcome::Taken;
}

Outcome read_array(const Variant* v, Array& out) {
    if (!v) return Outcome::Missing;
    if (!v->is_array()) return Outcome::WrongType;
    out = v->array();
    return Outcome::Taken;
}

Outcome read_dictionary(const Variant* v, Dictionary& out) {
    if (!v) return Outcome::Missing;
    if (!v->is_dictionary()) return Outcome::WrongType;
    out = v->dictionary();
    return Outcome::Taken;
}

Outcome read_strings(const Variant* v, std::vector<std::string>& out) {
    if (!v) return Outcome::Missing;
    if (!v->is_array()) return Outcome::WrongType;
    // Collected aside and moved over at the end, so one non-string element refuses the whole list
    // and leaves the member's previous contents intact.
    std::vector<std::string> texts;
    texts.reserve(v->array().size());
    for (const Variant& e : v->array()) {
        if (!e.is_string()) return Outcome::WrongType;
        texts.push_back(e.string());
    }
    out = std::move(texts);
    return Outcome::Taken;
}

// Counting happens before the log setting is looked at, so a quiet read still returns full counts.
// Taken values and absent optional keys return early, neither counted nor logged.
void report(Outcome outcome, std::string_view component, std::string_view key, const Variant* value,
            const char* expected, const FieldRule& rule, FieldLog log, FieldReport& out) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on literal + string temporaries.
    std::string line(component);
    line += ": ";
    auto quoted_key = [&] {
        line += '"';
        line += key;
        line += '"';
    };
    switch (outcome) {
        case Outcome::Taken:
            return;
        case Outcome::Missing:
            if (rule.optional) return;
            ++out.missing;
            line += "cle manquante ";
            quoted_key();
            break;
        case Outcome::WrongType:
            ++out.wrong_type;
            line += "type incorrect pour ";
            quoted_key();
            line += " (attendu ";
            line += expected;
            line += ", recu ";
            // Dereferencing value is valid here and in the range case because the readers return
            // Missing for a null pointer before they can produce another outcome.
            line += Variant::type_name(value->type());
            line += "), valeur ignoree";
            break;
        case Outcome::NotANumber:
            ++out.not_a_number;
            line += "valeur NaN pour ";
            quoted_key();
            line += ", ignoree";
            break;
        case Outcome::OutOfRangeClamped:
        case Outcome::OutOfRangeKept:
            ++out.out_of_range;
            line += "valeur hors limites pour ";
            quoted_key();
            line += " (";
            line += value->to_debug_string();
            line += ", limites ";
            line += number_text(rule.min);
            line += " a ";
            line += number_text(rule.max);
            line +=
                outcome == Outcome::OutOfRangeKept ? "), ignoree" : "), ramenee dans les limites";
            break;
    }
    if (log == FieldLog::Warn) log_warning(line);
}

// Writing counterpart of read_strings: an empty vector becomes an empty array, which reads back as
// an empty list.
Variant strings_value(const std::vector<std::string>& v) {
    Array a;
    a.reserve(v.size());
    for (const std::string& s : v) a.emplace_back(s);
    return Variant(std::move(a));
}

}  // namespace engine::field_detail
