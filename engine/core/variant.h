#pragma once
// Variant: the dynamic value of the save file, data files and scene values.
// Value semantics throughout: copying a Variant deep-copies its arrays and dictionaries.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Variant;
class Dictionary;
using Array = std::vector<Variant>;

namespace detail {
/// Owning pointer that copies its pointee; lets Variant hold the recursive containers.
template <class T>
class Box {
  public:
    Box() : p_(std::make_unique<T>()) {}
    explicit Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
    Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
    Box(Box&& o) noexcept : p_(std::move(o.p_)) {}
    Box& operator=(const Box& o) {
        if (this != &o) p_ = std::make_unique<T>(*o.p_);
        return *this;
    }
    Box& operator=(Box&& o) noexcept {
        p_ = std::move(o.p_);
        return *this;
    }
    ~Box() = default;
    T& get() { return *p_; }
    const T& get() const { return *p_; }

  private:
    std::unique_ptr<T> p_;
};
}  // namespace detail

class Variant {
  public:
    enum class Type { Nil, Bool, Int, Real, String, Vector2, Vector3, Color, Array, Dictionary };

    Variant();
    Variant(std::nullptr_t);
    Variant(bool v);
    Variant(int v);
    Variant(unsigned v);
    Variant(long v);
    Variant(long long v);
    Variant(unsigned long v);
    Variant(unsigned long long v);
    Variant(double v);
    Variant(float v);
    Variant(const char* v);
    Variant(std::string v);
    Variant(std::string_view v);
    Variant(Vector2 v);
    Variant(Vector3 v);
    Variant(Color v);
    Variant(Array v);
    Variant(Dictionary v);
    Variant(const Variant&);
    Variant(Variant&&) noexcept;
    Variant& operator=(const Variant&);
    Variant& operator=(Variant&&) noexcept;
    ~Variant();

    Type type() const { return static_cast<Type>(v_.index()); }
    static const char* type_name(Type t);

    bool is_nil() const { return type() == Type::Nil; }
    bool is_bool() const { return type() == Type::Bool; }
    bool is_int() const { return type() == Type::Int; }
    bool is_real() const { return type() == Type::Real; }
    /// Int or Real.
    bool is_number() const { return is_int() || is_real(); }
    bool is_string() const { return type() == Type::String; }
    bool is_vector2() const { return type() == Type::Vector2; }
    bool is_vector3() const { return type() == Type::Vector3; }
    bool is_color() const { return type() == Type::Color; }
    bool is_array() const { return type() == Type::Array; }
    bool is_dictionary() const { return type() == Type::Dictionary; }

    /// Typed reads with a fallback for any other type; numbers are not parsed from strings.
    bool as_bool(bool fallback = false) const;
    /// Int as is; Real truncated toward zero and saturated (NaN gives the fallback).
    int64_t as_int(int64_t fallback = 0) const;
    /// Int or Real as a real.
    double as_real(double fallback = 0.0) const;
    std::string as_string(std::string_view fallback = {}) const;
    /// A Vector2, or an array of two finite numbers [x, y] (as scene files write it).
    Vector2 as_vector2(Vector2 fallback = {}) const;
    Vector3 as_vector3(Vector3 fallback = {}) const;
    Color as_color(Color fallback = {}) const;

    /// Truthiness as the engine's bool conversion: nil, false, 0, 0.0, "" and empty
    /// containers are false.
    bool truthy() const;

    /// Access to the containers; the const forms give a shared empty one for other types.
    const Array& array() const;
    const Dictionary& dictionary() const;
    /// Mutable access; turns the value into an empty container first when it is another type.
    Array& array_mut();
    Dictionary& dictionary_mut();
    const std::string& string() const;

    /// Deep equality. Int and Real compare by value (1 == 1.0), dictionaries regardless of
    /// member order; use `strict_equals` when the type must match too.
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }
    /// Deep equality that also requires the same types everywhere (1 != 1.0).
    bool strict_equals(const Variant& o) const;

    /// Human-readable form for logs ("(1, 2)", "[1, 2]", "{a: 1}").
    std::string to_debug_string() const;

  private:
    using Storage = std::variant<std::monostate, bool, int64_t, double, std::string, Vector2,
                                 Vector3, Color, detail::Box<Array>, detail::Box<Dictionary>>;
    Storage v_;
};

/// String-keyed dictionary that keeps insertion order; lookups are hashed once it grows.
class Dictionary {
  public:
    using Entry = std::pair<std::string, Variant>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> init);
    Dictionary(const Dictionary&);
    Dictionary(Dictionary&&) noexcept;
    Dictionary& operator=(const Dictionary&);
    Dictionary& operator=(Dictionary&&) noexcept;
    ~Dictionary();

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool has(std::string_view key) const { return find(key) != nullptr; }
    /// Pointer to the value, or null; valid until the next change of the dictionary.
    const Variant* find(std::string_view key) const;
    Variant* find(std::string_view key);
    /// The value, or `fallback` when absent.
    Variant get(std::string_view key, const Variant& fallback = Variant()) const;
    /// Inserts nil at the end when absent.
    Variant& operator[](std::string_view key);
    void set(std::string_view key, Variant value);
    /// True when the key was there.
    bool erase(std::string_view key);
    void clear();
    std::vector<std::string> keys() const;
    Array values() const;

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }

    /// Order-insensitive deep equality (numbers by value).
    bool operator==(const Dictionary& o) const;
    bool operator!=(const Dictionary& o) const { return !(*this == o); }
    bool strict_equals(const Dictionary& o) const;

  private:
    ptrdiff_t index_of(std::string_view key) const;
    void rebuild_index() const;

    std::vector<Entry> items_;
    // Built only for larger dictionaries; small ones search linearly.
    mutable std::unique_ptr<std::unordered_multimap<size_t, size_t>> hash_index_;
};

/// Deep equality of arrays, element by element (numbers by value).
bool arrays_equal(const Array& a, const Array& b);

}  // namespace engine
