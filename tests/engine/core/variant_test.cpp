/*
 * Checks the rules a dynamic value follows when it is compared, converted, copied and read as a
 * type it does not hold. Each test builds its own values, so the tests share no state. Typed reads
 * take a fallback for values they cannot convert, and the later tests lean on the comparison and
 * read rules that the earlier ones check. Containers hold further values, so equality and copying
 * are tested through nested dictionaries and arrays as well as on plain numbers.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/variant.h"

using namespace engine;

// Equality compares numbers across int and real, while strict_equals also wants the same stored
// type. A string or nil does not equal a number or a bool that looks like it.
TEST(Variant, IntAndRealAreDistinctTypesButEqualByValue) {
    Variant i(1), r(1.0);
    EXPECT_TRUE(i.is_int());
    EXPECT_TRUE(r.is_real());
    EXPECT_EQ(i, r);
    EXPECT_FALSE(i.strict_equals(r));
    EXPECT_TRUE(i.strict_equals(Variant(int64_t(1))));
    EXPECT_NE(Variant(1), Variant(1.5));
    EXPECT_NE(Variant(1), Variant("1"));
    EXPECT_NE(Variant(), Variant(false));
}

// The fraction is dropped towards zero, so -2.9 gives -2 and not -3. Out of range input clamps:
// the last case is 2^63, one more than INT64_MAX, where a plain C++ cast would be undefined.
TEST(Variant, RealToIntTruncatesAndSaturates) {
    struct Case {
        double in;
        int64_t out;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {0.0, 0},
                 {1e300, INT64_MAX},
                 {-1e300, INT64_MIN},
                 {HUGE_VAL, INT64_MAX},
                 {9.2233720368547758e18, INT64_MAX}};
    for (auto c : cases) EXPECT_EQ(Variant(c.in).as_int(), c.out) << c.in;
    // NaN has no nearest integer, so the caller's fallback comes back instead of a clamped limit.
    EXPECT_EQ(Variant(std::nan("")).as_int(-7), -7);
    EXPECT_EQ(Variant("3").as_int(-1), -1) << "strings are not numbers";
}

TEST(Variant, CopiesAreDeep) {
    Dictionary inner;
    inner.set("n", 1);
    Variant a(Dictionary{{"inner", Variant(inner)}, {"list", Variant(Array{Variant(1)})}});
    Variant b = a;
    // Both writes go through the copy, one level down. Had b shared its inner containers with a, a
    // would now read 2 for n and hold two list items.
    b.dictionary_mut()["inner"].dictionary_mut().set("n", 2);
    b.dictionary_mut()["list"].array_mut().push_back(Variant(2));
    EXPECT_EQ(a.dictionary().get("inner").dictionary().get("n").as_int(), 1);
    EXPECT_EQ(a.dictionary().get("list").array().size(), 1u);
    EXPECT_NE(a, b);
}

TEST(Variant, DictionaryEqualityIgnoresOrderButNotContent) {
    Dictionary x{{"a", Variant(1)}, {"b", Variant(Array{Variant("z")})}};
    Dictionary y{{"b", Variant(Array{Variant("z")})}, {"a", Variant(1.0)}};
    // Members compare by the same loose rule as plain values, so 1 and 1.0 under "a" still match.
    EXPECT_EQ(x, y);
    y.set("c", Variant());
    EXPECT_NE(x, y) << "an extra nil member still counts";
    Array p{Variant(1), Variant(2)}, q{Variant(2), Variant(1)};
    EXPECT_FALSE(arrays_equal(p, q)) << "arrays keep their order";
}

TEST(Variant, DictionaryKeepsInsertionOrderThroughEraseAndGrowth) {
    Dictionary d;
    for (int i = 0; i < 100; ++i) d.set(std::string("k").append(std::to_string(i)), i);
    EXPECT_TRUE(d.erase("k50"));
    EXPECT_FALSE(d.erase("k50"));
    d.set("k0", "again");  // replacing keeps the position
    auto keys = d.keys();
    ASSERT_EQ(keys.size(), 99u);
    EXPECT_EQ(keys[0], "k0");
    // With k50 gone, its successor moves up one place: index 50 now holds k51 and 99 keys remain.
    EXPECT_EQ(keys[50], "k51");
    EXPECT_EQ(d.get("k0").as_string(), "again");
    EXPECT_EQ(d.get("k99").as_int(), 99);
    EXPECT_FALSE(d.has("k50"));
    EXPECT_EQ(d.get("missing", Variant(5)).as_int(), 5);
}

TEST(Variant, TypedReadsFallBackOnOtherTypes) {
    Variant s("texte");
    EXPECT_EQ(s.as_real(2.5), 2.5);
    EXPECT_EQ(s.as_bool(true), true);
    // Reading a container out of a string gives an empty one, so chained reads need no type check
    // first.
    EXPECT_TRUE(s.array().empty());
    EXPECT_TRUE(s.dictionary().empty());
    EXPECT_EQ(Variant(3).as_string("x"), "x");
    EXPECT_EQ(Variant(Vector2(1, 2)).as_vector2(), Vector2(1, 2));
    // Scene files write vectors as [x, y]; anything else keeps the fallback.
    EXPECT_EQ(Variant(Array{Variant(3), Variant(4.5)}).as_vector2(), Vector2(3, 4.5));
    EXPECT_EQ(Variant(Array{Variant(3)}).as_vector2(Vector2(9, 9)), Vector2(9, 9));
    EXPECT_EQ(Variant(Array{Variant("3"), Variant(4)}).as_vector2(Vector2(9, 9)), Vector2(9, 9));
    EXPECT_EQ(Variant(Array{Variant(std::numeric_limits<double>::infinity()), Variant(4)})
                  .as_vector2(Vector2(9, 9)),
              Vector2(9, 9));
    // Asking for a mutable array replaces the stored 7 with an empty array, ready for push_back.
    Variant v(7);
    v.array_mut().push_back(Variant(1));
    EXPECT_TRUE(v.is_array());
}

TEST(Variant, Truthiness) {
    EXPECT_FALSE(Variant().truthy());
    EXPECT_FALSE(Variant(0).truthy());
    EXPECT_FALSE(Variant(0.0).truthy());
    EXPECT_FALSE(Variant("").truthy());
    EXPECT_FALSE(Variant(Array{}).truthy());
    EXPECT_TRUE(Variant(" ").truthy());
    EXPECT_TRUE(Variant(-1).truthy());
    // Size decides for containers: one member makes a dictionary true, even when that member is
    // nil.
    EXPECT_TRUE(Variant(Dictionary{{"a", Variant()}}).truthy());
}
