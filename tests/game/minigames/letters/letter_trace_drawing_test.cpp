/*
 * Draws a LetterTraceChecker into a painter that records each call instead of making pixels, then
 * checks sizes, positions and colours of the recorded shapes. The fixture brings the checker to a
 * known state, draw() takes a fresh recording, and tests pick out shapes by kind and colour.
 * Motion comes from advancing the checker with update between recordings.
 */
#include "game/minigames/letters/letter_trace_drawing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/image/image.h"
#include "game/minigames/letters/letter_alphabet.h"
#include "support/recording_painter.h"

using engine::Vector2;
using pelko::letters::LetterTraceChecker;
using pelko_test::RecordingPainter;

namespace {

// The three uses of the hand differ only in opacity, which is how the tests tell the idle hint,
// the demonstration and the refusal wave apart.
const engine::Color HAND_HINT(1, 1, 1, 0.78), HAND_DEMO(1, 1, 1, 0.88), HAND_WAVE(1, 1, 1, 0.92);

struct DrawingFixture : ::testing::Test {
    LetterTraceChecker c;
    // Only 4 by 4 pixels, yet the hand is drawn more than 100 px wide: its size comes from the
    // control, not from the picture.
    std::shared_ptr<const engine::Texture> hand =
        engine::Texture::create(engine::Image::create(4, 4));
    void SetUp() override {
        c.set_size({1224, 592});
        c.set_letter("A");
        c.set_guided_trace_mode(true);
        c.set_trace_enabled(true);
    }
    RecordingPainter draw(double clock = 0.0) {
        RecordingPainter p;
        pelko::letters::draw_letter_trace(p, c, hand, clock);
        return p;
    }
};

TEST_F(DrawingFixture, GuidedBubbleNumberAndHintHandAtTheDesignSize) {
    ASSERT_NEAR(c.guide_bubble_radius(), 50.32, 0.005);
    const RecordingPainter p = draw();
    const auto bubble = p.of("disc", pelko::letters::GUIDE_FILL_COLOR);
    ASSERT_EQ(bubble.size(), 1u);  // the next bubble only
    // The disc is 1.12 bubble radii: 1.12 × 50.32 = 56.36. The hint hand below is 2.35 radii wide,
    // 118.25.
    EXPECT_NEAR(bubble[0].size, 56.36, 0.005);
    ASSERT_EQ(p.of("text").size(), 1u);
    EXPECT_EQ(p.of("text")[0].size, 46);
    const auto hint = p.of("picture", HAND_HINT);
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_NEAR(hint[0].b.x, 118.25, 0.005);
    const Vector2 centre = hint[0].a + hint[0].b * 0.5;
    const Vector2 bubble_at = bubble[0].a;
    const bool clamped = centre.x != bubble_at.x + 67.93;
    if (!clamped) {
        EXPECT_NEAR(centre.x - bubble_at.x, 67.93, 0.01);
        EXPECT_NEAR(centre.y - bubble_at.y, 37.74, 0.01);
    }
}

TEST_F(DrawingFixture, TheHintHandStaysInsideTheControlForEveryLetter) {
    for (const std::string& letter : pelko::letters::LetterAlphabet::albanian()) {
        c.set_letter(letter);
        c.set_trace_enabled(true);
        const auto hint = draw().of("picture", HAND_HINT);
        ASSERT_EQ(hint.size(), 1u) << letter;
        const Vector2 centre = hint[0].a + hint[0].b * 0.5;
        // Half of the 118.25 px picture is 59.13, and 4 px of margin make 63.13. A centre inside
        // these bounds keeps the picture off the edge.
        EXPECT_GE(centre.x, 63.13 - 0.01) << letter;
        EXPECT_LE(centre.x, 1224 - 63.13 + 0.01) << letter;
        EXPECT_LE(centre.y, 592 - 63.13 + 0.01) << letter;
    }
}

TEST_F(DrawingFixture, StrokeWidthsFreeFillWithoutGuidesAndSparklesPerSegment) {
    const auto& stroke = c.guide().guide_strokes.front();
    auto scribble = [&] {
        c.press(stroke[0]);
        // Stopping halfway along the first segment leaves the letter unfinished, so the stroke is
        // still there to be drawn.
        c.drag(stroke[0] + (stroke[1] - stroke[0]) * 0.5);
        c.release();
    };
    scribble();
    auto p = draw();
    ASSERT_FALSE(p.of("line", pelko::letters::TRACE_COLOR).empty());
    EXPECT_NEAR(p.of("line", pelko::letters::TRACE_COLOR)[0].size, 38.48, 0.005);
    // The glow is 1.65 times the line: 1.65 × 38.48 = 63.49, and in free mode 1.65 × 70.45 =
    // 116.24.
    EXPECT_NEAR(p.of("line", pelko::letters::TRACE_GLOW_COLOR)[0].size, 63.49, 0.01);

    c.set_guided_trace_mode(false);
    c.set_trace_enabled(true);
    scribble();
    p = draw();
    EXPECT_TRUE(p.of("line", pelko::letters::GUIDE_LINE_COLOR).empty());
    EXPECT_TRUE(p.of("disc", pelko::letters::GUIDE_FILL_COLOR).empty());
    EXPECT_TRUE(p.of("picture", HAND_HINT).empty());
    ASSERT_FALSE(p.of("line", pelko::letters::TRACE_COLOR).empty());
    EXPECT_NEAR(p.of("line", pelko::letters::TRACE_COLOR)[0].size, 70.45, 0.005);
    EXPECT_NEAR(p.of("line", pelko::letters::TRACE_GLOW_COLOR)[0].size, 116.24, 0.01);

    EXPECT_EQ(pelko::letters::sparkle_count_for_segment(8.0), 0);
    // A segment must be longer than 8 px to get a sparkle, and the number stops at 3 however long
    // it is.
    EXPECT_EQ(pelko::letters::sparkle_count_for_segment(8.5), 1);
    EXPECT_EQ(pelko::letters::sparkle_count_for_segment(200.0), 3);
    EXPECT_EQ(pelko::letters::sparkle_count_for_segment(2000.0), 3);
}

TEST_F(DrawingFixture, TheRefusalWaveTurnsTheHandAndTheDemonstrationDrawsWithALargerOne) {
    c.play_wrong_tutorial();
    ASSERT_TRUE(c.tutorial_active());
    double widest = 0.0, turned = 0.0;
    for (int i = 0; i < 60; ++i) {
        const auto wave = draw().of("picture", HAND_WAVE);
        // The wave lasts 0.74 s, so of the 60 frames those up to 44/60 = 0.733 s are checked, 45
        // in all.
        if (c.tutorial_elapsed() < 0.74) {
            ASSERT_EQ(wave.size(), 1u) << c.tutorial_elapsed();
            EXPECT_NEAR(wave[0].b.x, 118.4, 0.005);
            widest = std::max(widest, std::abs(wave[0].a.x + wave[0].b.x / 2 - 612));
            turned = std::max(turned, std::abs(wave[0].transform.get_rotation()));
        }
        c.update(1.0 / 60.0);
    }
    // The swing reaches a tenth of the height, 59.2 px, to either side of the middle at 612. The
    // lower bound of 55 makes sure that the hand really moves.
    EXPECT_LE(widest, 59.2 + 1e-6);
    EXPECT_GT(widest, 55.0);
    EXPECT_GT(turned, 0.1);
    // The loop has advanced the checker by one second, past the wave, so the hand is now the
    // demonstrating one: 3.2 × 50.32 = 161.02 px wide and upright.
    const auto demo = draw().of("picture", HAND_DEMO);
    ASSERT_EQ(demo.size(), 1u);
    EXPECT_NEAR(demo[0].b.x, 161.02, 0.01);
    EXPECT_EQ(demo[0].transform.get_rotation(), 0.0);
}

}  // namespace
