/*
 * Stores one of ten kinds of value in a std::variant and provides the insertion-ordered,
 * string-keyed dictionary that such a value can hold. The active alternative's index doubles as
 * the type tag, so Type and Storage must list their kinds in the same order. Typed reads check
 * that tag and give a fallback on a mismatch, while equality and debug text recurse through nested
 * containers. Dictionary keeps its entries in a vector and adds a hash index of positions once it
 * is large; whatever shifts or replaces entries must drop or replace that index too.
 */
#include "engine/core/variant.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace engine {

namespace {
// A function-local static lives until program exit, so array() can return a reference even when
// there is no array to refer to.
const Array& empty_array() {
    static const Array a;
    return a;
}
const Dictionary& empty_dictionary() {
    static const Dictionary d;
    return d;
}
const std::string& empty_string() {
    static const std::string s;
    return s;
}
// With 23 entries a lookup still scans the vector; from 24 on it goes through the hash index.
constexpr size_t kIndexThreshold = 24;
// Hashing a view lets lookups avoid building a std::string, and stored keys hash alike because
// they pass through the same function.
size_t key_hash(std::string_view k) {
    return std::hash<std::string_view>{}(k);
}
}  // namespace

Variant::Variant() = default;
Variant::Variant(std::nullptr_t) {}
Variant::Variant(bool v) : v_(v) {}
Variant::Variant(int v) : v_(int64_t(v)) {}
Variant::Variant(unsigned v) : v_(int64_t(v)) {}
Variant::Variant(long v) : v_(int64_t(v)) {}
Variant::Variant(long long v) : v_(int64_t(v)) {}
Variant::Variant(unsigned long v) : v_(int64_t(v)) {}
Variant::Variant(unsigned long long v) : v_(int64_t(v)) {}
Variant::Variant(double v) : v_(v) {}
Variant::Variant(float v) : v_(double(v)) {}
// Without this overload a string literal would pick the bool constructor, since pointer to bool is
// a built-in conversion. A null pointer becomes an empty string because std::string can't be built
// from null.
Variant::Variant(const char* v) : v_(std::string(v ? v : "")) {}
Variant::Variant(std::string v) : v_(std::move(v)) {}
Variant::Variant(std::string_view v) : v_(std::string(v)) {}
Variant::Variant(Vector2 v) : v_(v) {}
Variant::Variant(Vector3 v) : v_(v) {}
Variant::Variant(Color v) : v_(v) {}
Variant::Variant(Array v) : v_(detail::Box<Array>(std::move(v))) {}
Variant::Variant(Dictionary v) : v_(detail::Box<Dictionary>(std::move(v))) {}
Variant::Variant(const Variant&) = default;
Variant::Variant(Variant&&) noexcept = default;
Variant& Variant::operator=(const Variant&) = default;
Variant& Variant::operator=(Variant&&) noexcept = default;
Variant::~Variant() = default;

const char* Variant::type_name(Type t) {
    switch (t) {
        case Type::Nil:
            return "Nil";
        case Type::Bool:
            return "bool";
        case Type::Int:
            return "int";
        case Type::Real:
            return "float";
        case Type::String:
            return "String";
        case Type::Vector2:
            return "Vector2";
        case Type::Vector3:
            return "Vector3";
        case Type::Color:
            return "Color";
        case Type::Array:
            return "Array";
        case Type::Dictionary:
            return "Dictionary";
    }
    return "?";
}

bool Variant::as_bool(bool fallback) const {
    return is_bool() ? std::get<bool>(v_) : fallback;
}

// A bool doesn't count as a number: as_int() on true gives the fallback, not 1.
int64_t Variant::as_int(int64_t fallback) const {
    if (is_int()) return std::get<int64_t>(v_);
    if (is_real()) return to_int_saturated(std::get<double>(v_), fallback);
    return fallback;
}

double Variant::as_real(double fallback) const {
    if (is_real()) return std::get<double>(v_);
    // Integers beyond 2^53 in magnitude may be rounded here, as a double has 53 bits of precision.
    if (is_int()) return double(std::get<int64_t>(v_));
    return fallback;
}

std::string Variant::as_string(std::string_view fallback) const {
    return is_string() ? std::get<std::string>(v_) : std::string(fallback);
}

Vector2 Variant::as_vector2(Vector2 fallback) const {
    if (is_vector2()) return std::get<Vector2>(v_);
    // Scene and data files write a vector as [x, y].
    if (is_array()) {
        const Array& a = array();
        // Exactly two numeric elements are required: [3, 4.5] reads as (3, 4.5), whereas [1, 2, 3]
        // and ["1", 2] give the fallback. The finite check applies to this array form only; a
        // stored Vector2 is returned as it is.
        if (a.size() == 2 && a[0].is_number() && a[1].is_number()) {
            const Vector2 v(a[0].as_real(), a[1].as_real());
            if (v.is_finite()) return v;
        }
    }
    return fallback;
}

Vector3 Variant::as_vector3(Vector3 fallback) const {
    return is_vector3() ? std::get<Vector3>(v_) : fallback;
}

Color Variant::as_color(Color fallback) const {
    return is_color() ? std::get<Color>(v_) : fallback;
}

bool Variant::truthy() const {
    switch (type()) {
        case Type::Nil:
            return false;
        case Type::Bool:
            return std::get<bool>(v_);
        case Type::Int:
            return std::get<int64_t>(v_) != 0;
        case Type::Real:
            // NaN is truthy, as it differs from 0.0, while -0.0 compares equal to it and is false.
            return std::get<double>(v_) != 0.0;
        case Type::String:
            return !std::get<std::string>(v_).empty();
        case Type::Vector2:
            return std::get<Vector2>(v_) != Vector2();
        case Type::Vector3:
            return std::get<Vector3>(v_) != Vector3();
        case Type::Color:
            // The false colour has a fourth component of 1, so one with all four components at 0
            // counts as true.
            return std::get<Color>(v_) != Color(0, 0, 0, 1);
        case Type::Array:
            return !array().empty();
        case Type::Dictionary:
            return !dictionary().empty();
    }
    return false;
}

// The reference points into this value's own box, so it must not be kept past an assignment that
// replaces the value.
const Array& Variant::array() const {
    return is_array() ? std::get<detail::Box<Array>>(v_).get() : empty_array();
}

const Dictionary& Variant::dictionary() const {
    return is_dictionary() ? std::get<detail::Box<Dictionary>>(v_).get() : empty_dictionary();
}

Array& Variant::array_mut() {
    if (!is_array()) v_ = detail::Box<Array>();
    return std::get<detail::Box<Array>>(v_).get();
}

Dictionary& Variant::dictionary_mut() {
    if (!is_dictionary()) v_ = detail::Box<Dictionary>();
    return std::get<detail::Box<Dictionary>>(v_).get();
}

const std::string& Variant::string() const {
    return is_string() ? std::get<std::string>(v_) : empty_string();
}

namespace {
// Declared ahead because the array and dictionary comparisons call it and it calls them. Strict is
// passed down through each level, so [[1]] and [[1.0]] are equal loosely but differ strictly.
template <bool Strict>
bool variant_equal(const Variant& a, const Variant& b);

template <bool Strict>
bool array_equal_impl(const Array& a, const Array& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!variant_equal<Strict>(a[i], b[i])) return false;
    return true;
}

template <bool Strict>
bool dict_equal_impl(const Dictionary& a, const Dictionary& b) {
    if (a.size() != b.size()) return false;
    // Looking up just a's keys in b is enough: keys are unique, so with equal sizes no key of b
    // can be left over. Order plays no part, hence {a: 1, b: 2} equals {b: 2, a: 1}.
    for (const auto& [k, v] : a) {
        const Variant* o = b.find(k);
        if (!o || !variant_equal<Strict>(v, *o)) return false;
    }
    return true;
}

template <bool Strict>
bool variant_equal(const Variant& a, const Variant& b) {
    using T = Variant::Type;
    if (!Strict && a.is_number() && b.is_number()) {
        // Two integers are compared without going through double, which keeps large neighbours
        // apart. A mixed pair does go through it, so the integer 9007199254740993 equals the real
        // 9007199254740992.0 after rounding.
        if (a.is_int() && b.is_int()) return a.as_int() == b.as_int();
        return a.as_real() == b.as_real();
    }
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case T::Nil:
            return true;
        case T::Bool:
            return a.as_bool() == b.as_bool();
        case T::Int:
            return a.as_int() == b.as_int();
        // NaN is unequal to itself, so a value holding one, even deep in a container, doesn't
        // equal its own copy.
        case T::Real:
            return a.as_real() == b.as_real();
        case T::String:
            return a.string() == b.string();
        case T::Vector2:
            return a.as_vector2() == b.as_vector2();
        case T::Vector3:
            return a.as_vector3() == b.as_vector3();
        case T::Color:
            return a.as_color() == b.as_color();
        case T::Array:
            return array_equal_impl<Strict>(a.array(), b.array());
        case T::Dictionary:
            return dict_equal_impl<Strict>(a.dictionary(), b.dictionary());
    }
    return false;
}

std::string real_text(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", d);
    // Shortest text that reads back to the same value.
    for (int prec = 1; prec <= 17; ++prec) {
        char t[64];
        std::snprintf(t, sizeof t, "%.*g", prec, d);
        if (std::strtod(t, nullptr) == d) return t;
    }
    return buf;
}
}  // namespace

// Appends piece by piece: GCC 12 warns falsely (-Wrestrict) on literal + string chains.
static std::string tuple_text(std::initializer_list<double> xs) {
    std::string s = "(";
    bool first = true;
    for (double x : xs) {
        if (!first) s += ", ";
        first = false;
        s += real_text(x);
    }
    s += ")";
    return s;
}

bool Variant::operator==(const Variant& o) const {
    return variant_equal<false>(*this, o);
}
bool Variant::strict_equals(const Variant& o) const {
    return variant_equal<true>(*this, o);
}
bool arrays_equal(const Array& a, const Array& b) {
    return array_equal_impl<false>(a, b);
}

std::string Variant::to_debug_string() const {
    switch (type()) {
        case Type::Nil:
            return "<null>";
        case Type::Bool:
            return as_bool() ? "true" : "false";
        case Type::Int:
            return std::to_string(as_int());
        case Type::Real:
            return real_text(as_real());
        case Type::String:
            return string();
        case Type::Vector2: {
            auto v = as_vector2();
            return tuple_text({v.x, v.y});
        }
        case Type::Vector3: {
            auto v = as_vector3();
            return tuple_text({v.x, v.y, v.z});
        }
        case Type::Color: {
            auto c = as_color();
            return tuple_text({c.r, c.g, c.b, c.a});
        }
        case Type::Array: {
            std::string s = "[";
            bool first = true;
            for (const auto& e : array()) {
                if (!first) s += ", ";
                first = false;
                // Strings are quoted only inside containers: the value x alone prints as x, but in
                // an array as ["x"]. Quotes within the text aren't escaped, so the output is meant
                // for reading, not parsing back.
                s += e.is_string() ? "\"" + e.string() + "\"" : e.to_debug_string();
            }
            return s + "]";
        }
        case Type::Dictionary: {
            std::string s = "{";
            bool first = true;
            for (const auto& [k, e] : dictionary()) {
                if (!first) s += ", ";
                first = false;
                s += "\"" + k +
                     "\": " + (e.is_string() ? "\"" + e.string() + "\"" : e.to_debug_string());
            }
            return s + "}";
        }
    }
    return {};
}

// ---- Dictionary ----

Dictionary::Dictionary(std::initializer_list<Entry> init) {
    // Going through set() keeps keys unique. For a repeated key the last value wins at the first
    // position: {a: 1, b: 2, a: 3} becomes {a: 3, b: 2}.
    for (const auto& e : init) set(e.first, e.second);
}
// The index isn't copied; the new dictionary builds its own at its first lookup with enough
// entries.
Dictionary::Dictionary(const Dictionary& o) : items_(o.items_) {}
Dictionary::Dictionary(Dictionary&& o) noexcept
    : items_(std::move(o.items_)), hash_index_(std::move(o.hash_index_)) {}
Dictionary& Dictionary::operator=(const Dictionary& o) {
    if (this != &o) {
        items_ = o.items_;
        // The old index describes the replaced entries and would send lookups to wrong positions.
        hash_index_.reset();
    }
    return *this;
}
Dictionary& Dictionary::operator=(Dictionary&& o) noexcept {
    items_ = std::move(o.items_);
    // The index can move along with the entries because it stores positions rather than pointers,
    // and those stay the same.
    hash_index_ = std::move(o.hash_index_);
    return *this;
}
Dictionary::~Dictionary() = default;

// Maps each key's hash to its position in items_. A multimap is needed because different keys may
// share a hash. It runs from const lookups and writes a mutable member, so threads sharing one
// large dictionary must lock even for reading.
void Dictionary::rebuild_index() const {
    hash_index_ = std::make_unique<std::unordered_multimap<size_t, size_t>>();
    hash_index_->reserve(items_.size() * 2);
    for (size_t i = 0; i < items_.size(); ++i) hash_index_->emplace(key_hash(items_[i].first), i);
}

ptrdiff_t Dictionary::index_of(std::string_view key) const {
    if (items_.size() < kIndexThreshold) {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].first == key) return ptrdiff_t(i);
        return -1;
    }
    if (!hash_index_) rebuild_index();
    auto [b, e] = hash_index_->equal_range(key_hash(key));
    // Equal hashes only nominate candidates; comparing the stored key decides.
    for (auto it = b; it != e; ++it)
        if (items_[it->second].first == key) return ptrdiff_t(it->second);
    return -1;
}

const Variant* Dictionary::find(std::string_view key) const {
    ptrdiff_t i = index_of(key);
    return i < 0 ? nullptr : &items_[size_t(i)].second;
}

Variant* Dictionary::find(std::string_view key) {
    ptrdiff_t i = index_of(key);
    return i < 0 ? nullptr : &items_[size_t(i)].second;
}

Variant Dictionary::get(std::string_view key, const Variant& fallback) const {
    const Variant* v = find(key);
    return v ? *v : fallback;
}

// The returned reference lasts until the next insertion or removal, as the vector may reallocate
// or shift its entries.
Variant& Dictionary::operator[](std::string_view key) {
    ptrdiff_t i = index_of(key);
    if (i >= 0) return items_[size_t(i)].second;
    items_.emplace_back(std::string(key), Variant());
    // An existing index is extended, since appending leaves earlier positions alone. If there is
    // none, building waits for a lookup: inserting the 24th key still scans 23 entries, and the
    // next lookup creates the index.
    if (hash_index_) hash_index_->emplace(key_hash(key), items_.size() - 1);
    return items_.back().second;
}

// Taking the value by copy detaches it from the dictionary before an insertion can move the
// entries, so passing a value stored in this same dictionary works.
void Dictionary::set(std::string_view key, Variant value) {
    (*this)[key] = std::move(value);
}

bool Dictionary::erase(std::string_view key) {
    ptrdiff_t i = index_of(key);
    if (i < 0) return false;
    items_.erase(items_.begin() + i);
    // Each entry after the erased one has moved down by one, making the stored positions stale.
    // The next lookup rebuilds them if the dictionary is still large enough.
    hash_index_.reset();
    return true;
}

void Dictionary::clear() {
    items_.clear();
    hash_index_.reset();
}

// Follows insertion order, as values() does, so element i of one belongs to element i of the other
// while the dictionary is unchanged.
std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> k;
    k.reserve(items_.size());
    for (const auto& e : items_) k.push_back(e.first);
    return k;
}

Array Dictionary::values() const {
    Array v;
    v.reserve(items_.size());
    for (const auto& e : items_) v.push_back(e.second);
    return v;
}

bool Dictionary::operator==(const Dictionary& o) const {
    return dict_equal_impl<false>(*this, o);
}
bool Dictionary::strict_equals(const Dictionary& o) const {
    return dict_equal_impl<true>(*this, o);
}

}  // namespace engine
