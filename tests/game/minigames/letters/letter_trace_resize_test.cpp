#include <gtest/gtest.h>

#include "game/minigames/letters/letter_trace_checker.h"

using engine::Vector2;
using pelko::letters::LetterTraceChecker;

namespace {

// Fills part of "A" at one size, then resizes: the strokes follow, and the covered cells are
// those of the new grid only.
TEST(LetterTraceResize, StrokesFollowTheNewSizeAndTheFillIsCountedAgain) {
    LetterTraceChecker c;
    c.set_size({600, 300});
    c.set_letter("A");
    c.set_guided_trace_mode(false);
    c.set_trace_enabled(true);
    const auto& stroke = c.guide().guide_strokes.front();
    c.press(stroke.front());
    for (const Vector2& p : stroke) c.drag(p);
    c.release();
    const auto before = c.trace_strokes();
    const size_t covered = c.free_fill_cells().size();
    ASSERT_GT(covered, 0u);
    ASSERT_FALSE(c.trace_completion_emitted());

    c.set_size({1200, 600});
    ASSERT_EQ(c.trace_strokes().size(), before.size());
    EXPECT_NEAR(c.trace_strokes()[0].back().x, before[0].back().x * 2, 1e-9);
    EXPECT_NEAR(c.trace_strokes()[0].back().y, before[0].back().y * 2, 1e-9);
    for (const auto& cell : c.free_fill_cells())
        EXPECT_TRUE(c.free_fill_target_cells().count(cell)) << cell.first << "," << cell.second;
    EXPECT_GT(c.free_fill_cells().size(), 0u);

    // The same size again changes nothing.
    const auto cells = c.free_fill_cells();
    const auto strokes = c.trace_strokes();
    c.set_size({1200, 600});
    EXPECT_EQ(c.free_fill_cells(), cells);
    EXPECT_EQ(c.trace_strokes(), strokes);
}

}  // namespace
