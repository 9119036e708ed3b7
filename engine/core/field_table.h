#pragma once
// FieldTable<T>: one table of {key, &T::member, rule} rows that reads a Dictionary into a plain
// struct, writes it back, and applies one scene value by key. Data files, save sections and
// scene tuning values are all hand-editable, so every read shares the same four warnings
// (missing key, wrong type, NaN, out of range) and leaves the member's default in place when
// the value cannot be used.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/variant.h"

namespace engine {

/// What a row accepts besides its type. Numbers outside [min, max] are clamped, or refused with
/// `keep_outside`; infinities count as outside the default range so they never reach a member.
struct FieldRule {
    double min = -std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::max();
    /// Out-of-range numbers leave the member as it was instead of being clamped.
    bool keep_when_outside = false;
    /// A missing key is expected (no warning).
    bool optional = false;
    /// A text member also takes a number, as its decimal text (ids written as numbers).
    bool numbers_as_text = false;

    static FieldRule any() { return {}; }
    static FieldRule range(double lo, double hi) { return FieldRule{lo, hi}; }
    static FieldRule at_least(double lo) { return range(lo, std::numeric_limits<double>::max()); }
    FieldRule keep_outside() const {
        FieldRule r = *this;
        r.keep_when_outside = true;
        return r;
    }
    static FieldRule text() {
        FieldRule r;
        r.numbers_as_text = true;
        return r;
    }
    FieldRule optional_key() const {
        FieldRule r = *this;
        r.optional = true;
        return r;
    }
};

/// What one read found; the member keeps its previous value for every problem counted here.
struct FieldReport {
    int missing = 0;
    int wrong_type = 0;
    int not_a_number = 0;
    /// Numbers clamped or refused by the row's range.
    int out_of_range = 0;
    bool clean() const { return missing + wrong_type + not_a_number + out_of_range == 0; }
};

enum class FieldLog { Warn, Quiet };

namespace field_detail {

enum class Outcome { Taken, Missing, WrongType, NotANumber, OutOfRangeClamped, OutOfRangeKept };

/// Reads one value into a member of the given kind; the member is untouched unless taken or
/// clamped.
Outcome read_bool(const Variant* v, bool& out);
Outcome read_int(const Variant* v, const FieldRule& rule, int64_t& out);
Outcome read_real(const Variant* v, const FieldRule& rule, double& out);
Outcome read_string(const Variant* v, const FieldRule& rule, std::string& out);
Outcome read_vector2(const Variant* v, Vector2& out);
Outcome read_vector3(const Variant* v, Vector3& out);
Outcome read_color(const Variant* v, Color& out);
Outcome read_array(const Variant* v, Array& out);
Outcome read_dictionary(const Variant* v, Dictionary& out);
Outcome read_strings(const Variant* v, std::vector<std::string>& out);

/// Counts the outcome and logs its warning ("<component>: ..."), unless quiet.
void report(Outcome outcome, std::string_view component, std::string_view key, const Variant* value,
            const char* expected, const FieldRule& rule, FieldLog log, FieldReport& out);

Variant strings_value(const std::vector<std::string>& v);

}  // namespace field_detail

template <class T>
class FieldTable {
  public:
    /// One member of T under one key. Supported member types: bool, int, int64_t, double,
    /// std::string, Vector2, Vector3, Color, Array, Dictionary, std::vector<std::string>.
    class Row {
      public:
        template <class M>
        Row(std::string_view key, M T::*member, FieldRule rule = {})
            : key_(key), member_(member), rule_(rule) {
            static_assert(std::is_constructible_v<Member, M T::*>, "unsupported member type");
        }
        std::string_view key() const { return key_; }
        const FieldRule& rule() const { return rule_; }

      private:
        friend class FieldTable;
        using Member = std::variant<bool T::*, int T::*, int64_t T::*, double T::*,
                                    std::string T::*, Vector2 T::*, Vector3 T::*, Color T::*,
                                    Array T::*, Dictionary T::*, std::vector<std::string> T::*>;
        std::string_view key_;
        Member member_;
        FieldRule rule_;
    };

    /// `component` prefixes every warning ("AnimalDatabase", "MusicManager").
    FieldTable(std::string_view component, std::initializer_list<Row> rows)
        : component_(component), rows_(rows) {}

    /// Reads every row of the table from `data` into `out`.
    FieldReport read(const Dictionary& data, T& out, FieldLog log = FieldLog::Warn) const {
        FieldReport counts;
        for (const Row& row : rows_) read_row(row, data.find(row.key_), out, log, counts);
        return counts;
    }
    /// A T with its defaults, then read from `data`.
    T from(const Dictionary& data, FieldReport* report = nullptr,
           FieldLog log = FieldLog::Warn) const {
        T out{};
        FieldReport r = read(data, out, log);
        if (report) *report = r;
        return out;
    }

    /// Sets every row's key in `data` (table order for new keys; whole numbers as integers).
    void write(const T& in, Dictionary& data) const {
        for (const Row& row : rows_) data.set(row.key_, value_of(row, in));
    }
    Dictionary to_dictionary(const T& in) const {
        Dictionary d;
        write(in, d);
        return d;
    }

    /// One scene value by key, with the same rules as `read`. False when the key is not in the
    /// table (the caller passes it on to its base class); true when it is, taken or refused.
    bool apply(T& out, std::string_view key, const Variant& value,
               FieldLog log = FieldLog::Warn) const {
        const Row* row = find(key);
        if (!row) return false;
        FieldReport counts;
        read_row(*row, &value, out, log, counts);
        return true;
    }

    const Row* find(std::string_view key) const {
        for (const Row& row : rows_)
            if (row.key_ == key) return &row;
        return nullptr;
    }
    const std::vector<Row>& rows() const { return rows_; }
    std::string_view component() const { return component_; }

  private:
    void read_row(const Row& row, const Variant* v, T& out, FieldLog log,
                  FieldReport& counts) const {
        using namespace field_detail;
        const FieldRule& rule = row.rule_;
        std::visit(
            [&](auto member) {
                using M = std::remove_reference_t<decltype(out.*member)>;
                // No member is larger than its struct; skipping those alternatives keeps the
                // compiler from warning about accesses that cannot happen.
                if constexpr (sizeof(M) <= sizeof(T)) {
                    auto& field = out.*member;
                    Outcome o = Outcome::Taken;
                    const char* expected = "";
                    if constexpr (std::is_same_v<M, bool>) {
                        o = read_bool(v, field), expected = "booleen";
                    } else if constexpr (std::is_same_v<M, int>) {
                        int64_t wide = field;
                        FieldRule narrow = rule;
                        narrow.min = std::max<double>(rule.min, std::numeric_limits<int>::min());
                        narrow.max = std::min<double>(rule.max, std::numeric_limits<int>::max());
                        o = read_int(v, narrow, wide), expected = "nombre entier";
                        field = static_cast<int>(wide);
                    } else if constexpr (std::is_same_v<M, int64_t>) {
                        o = read_int(v, rule, field), expected = "nombre entier";
                    } else if constexpr (std::is_same_v<M, double>) {
                        o = read_real(v, rule, field), expected = "nombre";
                    } else if constexpr (std::is_same_v<M, std::string>) {
                        o = read_string(v, rule, field), expected = "texte";
                    } else if constexpr (std::is_same_v<M, Vector2>) {
                        o = read_vector2(v, field), expected = "Vector2";
                    } else if constexpr (std::is_same_v<M, Vector3>) {
                        o = read_vector3(v, field), expected = "Vector3";
                    } else if constexpr (std::is_same_v<M, Color>) {
                        o = read_color(v, field), expected = "couleur";
                    } else if constexpr (std::is_same_v<M, Array>) {
                        o = read_array(v, field), expected = "liste";
                    } else if constexpr (std::is_same_v<M, Dictionary>) {
                        o = read_dictionary(v, field), expected = "objet";
                    } else {
                        o = read_strings(v, field), expected = "liste de textes";
                    }
                    field_detail::report(o, component_, row.key_, v, expected, rule, log, counts);
                }
            },
            row.member_);
    }
    static Variant value_of(const Row& row, const T& in) {
        return std::visit(
            [&](auto member) -> Variant {
                using M = std::remove_cv_t<std::remove_reference_t<decltype(in.*member)>>;
                if constexpr (sizeof(M) > sizeof(T))
                    return Variant();
                else if constexpr (std::is_same_v<M, int> || std::is_same_v<M, int64_t>)
                    return Variant(static_cast<long long>(in.*member));
                else if constexpr (std::is_same_v<M, std::vector<std::string>>)
                    return field_detail::strings_value(in.*member);
                else
                    return Variant(in.*member);
            },
            row.member_);
    }

    std::string_view component_;
    std::vector<Row> rows_;
};

}  // namespace engine
