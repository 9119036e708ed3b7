/*
 * Exercises the string helpers, the math and colour functions, the seeded random generator, the
 * replaceable clock and the log capture. These parts are mostly independent of each other and are
 * checked with small inputs whose results can be worked out by hand. The string cases concentrate
 * on accents and damaged UTF-8, the math cases on crossed bounds and shapes without length.
 */
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/strings.h"

using namespace engine;

TEST(Strings, TrimRemovesUnicodeBlanks) {
    EXPECT_EQ(trim("  poisson \t\n"), "poisson");
    // The literal is split because a hex escape takes in all hex digits that follow, and the "c"
    // of "cle" is one. The bytes are a no-break space, which trimming must remove whole.
    EXPECT_EQ(trim("\xc2\xa0"
                   "cle\xc2\xa0"),
              "cle");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim(" \t "), "");
    EXPECT_EQ(trim("a b"), "a b");
}

TEST(Strings, CaseFoldingForFrenchAndAlbanian) {
    EXPECT_EQ(to_lower("ÉTÉ Ça Ë Œuvre"), "été ça ë œuvre");
    EXPECT_EQ(to_upper("éèêëàçùôîœ"), "ÉÈÊËÀÇÙÔÎŒ");
    // The capital lies outside the Latin-1 range that holds the small letter, so a fixed offset
    // between the cases would not find it.
    EXPECT_EQ(to_upper("ÿ"), "Ÿ");
}

TEST(Strings, FoldAccents) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"Véhicules à colorier", "Vehicules a colorier"},
        {"Çka është", "Cka eshte"},
        {"cœur Æsop straße", "coeur AEsop strasse"},
        {"e\xcc\x81t\xc3\xa9", "ete"},  // combining acute dropped too
        {"plain", "plain"},
    };
    // Folding can lengthen the text in letters: a ligature or a sharp s becomes two.
    for (auto c : cases) EXPECT_EQ(fold_accents(c.in), c.out) << c.in;
}

TEST(Strings, SnakeCase) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"YogurtHoney", "yogurt_honey"},
        {"yogurt_honey", "yogurt_honey"},
        {"aquarium", "aquarium"},
        {"Shadow Game", "shadow_game"},
        {"HTTPServer", "http_server"},
        {"  spaced  out ", "spaced_out"},
        {"camelCase", "camel_case"},
        {"", ""},
        // Digits stay in their word; a hyphen separates.
        {"item2Box", "item2_box"},
        {"level10", "level10"},
        {"ours-brun", "ours_brun"},
        {"3D", "3_d"},
    };
    // In "HTTPServer" the run of capitals breaks before its last letter, since a small letter
    // follows it, which gives "http" and "server". Repeated and outer blanks leave no empty words.
    for (auto c : cases) EXPECT_EQ(to_snake_case(c.in), c.out) << c.in;
}

TEST(Strings, NfcCompositionOfDecomposedNames) {
    // A plain "e" followed by a combining acute is two code points and becomes one.
    EXPECT_EQ(nfc_compose("Ve\xcc\x81hicules"), "Véhicules");
    // Split for the same reason as in the trim test: the "a" after the escape would be read as a
    // hex digit.
    EXPECT_EQ(nfc_compose("c\xcc\xa7"
                          "a e\xcc\x88"),
              "ça ë");
    EXPECT_EQ(nfc_compose("x\xcc\x81"), "x\xcc\x81") << "no precomposed form: unchanged";
}

TEST(Strings, Utf8DecodingNeverReadsPastTheEnd) {
    // Counts code points, not bytes: the two characters take 2 and 3 bytes.
    EXPECT_EQ(utf8_length("é✦"), 2u);
    EXPECT_FALSE(utf8_valid("\xe2\x9c"));
    // The sequence lacks its third byte. Each of the two bytes present turns into one replacement
    // character.
    EXPECT_EQ(utf8_decode("\xe2\x9c"), std::u32string(2, U'\xFFFD'));
    EXPECT_FALSE(utf8_valid("\xed\xa0\x80")) << "surrogates are not UTF-8";
    EXPECT_FALSE(utf8_valid("\xc0\xaf")) << "overlong form";
}

TEST(Math, ClampSafeToleratesCrossedBounds) {
    EXPECT_EQ(clamp_safe(5, 0, 10), 5);
    EXPECT_EQ(clamp_safe(-1, 0, 10), 0);
    // With the bounds crossed the result is the first one, 10. std::clamp has undefined behaviour
    // for such bounds.
    EXPECT_EQ(clamp_safe(5, 10, 0), 10);
    EXPECT_EQ(clamp_safe(2.0, 1.0, 1.5), 1.5);
}

TEST(Math, DistanceToSegment) {
    // The points are chosen for easy lengths: from (-3, 4) the nearest point is the start, giving
    // 5 by the 3-4-5 triangle, and (13, -4) mirrors that at the other end.
    struct Case {
        Vector2 p, a, b;
        double expected;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3.0},                  // beside the middle
        {{-3, 4}, {0, 0}, {10, 0}, 5.0},                 // before the start: to a
        {{13, -4}, {0, 0}, {10, 0}, 5.0},                // past the end: to b
        {{7, 0}, {0, 0}, {10, 0}, 0.0},                  // on it
        {{3, 4}, {1, 1}, {1, 1}, std::hypot(2.0, 3.0)},  // a point: to a
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_NEAR(distance_to_segment(c.p, c.a, c.b), c.expected, 1e-12);
    }
    // Shorter than the degenerate length: measured to a, not to the nearest point.
    EXPECT_DOUBLE_EQ(distance_to_segment({1, 1}, {0, 0}, {0.01, 0}, 1e-3), std::sqrt(2.0));
}

TEST(Math, ColorHtmlAndHsv) {
    Color c;
    EXPECT_TRUE(Color::from_html("#ff8000", c));
    EXPECT_EQ(c.r8(), 255);
    // Hexadecimal 80 is 128, and it must survive the conversion to a fraction and back.
    EXPECT_EQ(c.g8(), 128);
    EXPECT_EQ(c.b8(), 0);
    // Five digits match no colour form, and the next text has the right length but no hex digits.
    EXPECT_FALSE(Color::from_html("#12345", c));
    EXPECT_FALSE(Color::from_html("zzzzzz", c));
    Color h = Color::from_hsv(c.h(), c.s(), c.v());
    EXPECT_TRUE(h.is_equal_approx(c));
    // Lightening covers half of the remaining way to white: 0.5 + (1 - 0.5) * 0.5 = 0.75.
    EXPECT_EQ(Color(0.5, 0.5, 0.5).lightened(0.5).r, 0.75);
}

TEST(Math, EasingEndsAtTheEndpoints) {
    for (auto t : {TransitionType::Linear, TransitionType::Sine, TransitionType::Quad,
                   TransitionType::Cubic, TransitionType::Back, TransitionType::Elastic,
                   TransitionType::Bounce, TransitionType::Expo, TransitionType::Circ}) {
        for (auto e : {EaseType::In, EaseType::Out, EaseType::InOut, EaseType::OutIn}) {
            EXPECT_NEAR(ease(0.0, t, e), 0.0, 1e-3);
            EXPECT_NEAR(ease(1.0, t, e), 1.0, 1e-3);
        }
    }
    // Easing in squares the time, 0.5 * 0.5 = 0.25, and easing out mirrors it, 1 - 0.25 = 0.75.
    EXPECT_NEAR(ease(0.5, TransitionType::Quad, EaseType::In), 0.25, 1e-12);
    EXPECT_NEAR(ease(0.5, TransitionType::Quad, EaseType::Out), 0.75, 1e-12);
}

TEST(Random, SeededSequencesRepeatAndRangesHold) {
    Random a(42), b(42);
    // Two generators with one seed must agree on the whole sequence, not just on the first number.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.randi(), b.randi());
    Random r(7);
    bool seen_lo = false, seen_hi = false;
    for (int i = 0; i < 2000; ++i) {
        // Crossed bounds are taken as 2 to 5 with both ends included. With four possible values,
        // 2000 draws all but guarantee that each end turns up.
        int64_t v = r.randi_range(5, 2);  // crossed bounds
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        seen_lo |= v == 2;
        seen_hi |= v == 5;
        double f = r.randf();
        ASSERT_GE(f, 0.0);
        ASSERT_LT(f, 1.0);
    }
    EXPECT_TRUE(seen_lo && seen_hi);
}

TEST(Clock, ManualClockStepsAndScopesRestore) {
    ManualClock m(1000.0);
    {
        ScopedClock scope(m);
        m.advance(1.5);
        EXPECT_DOUBLE_EQ(engine::clock().unix_time(), 1001.5);
        // The ticks count only the time advanced, 1.5 seconds, and not the starting time of 1000.
        EXPECT_EQ(engine::clock().ticks_msec(), 1500u);
    }
    // The scope has ended. The manual clock would still say 1001.5, far below this bound.
    EXPECT_GT(engine::clock().unix_time(), 1.6e9) << "system clock is back";
}

TEST(Log, CaptureSeesExactLines) {
    LogCapture cap;
    log_error("NavigationContext: scene introuvable: x");
    log_warning("w");
    EXPECT_TRUE(cap.contains(LogLevel::Error, "scene introuvable: x"));
    // The text was logged, but as an error, so a search at another level must not find it.
    EXPECT_FALSE(cap.contains(LogLevel::Warning, "scene introuvable"));
    EXPECT_EQ(cap.count(LogLevel::Warning), 1u);
}
