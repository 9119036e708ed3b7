// The letters screen in a real window at three sizes, written to <build>/screenshots for a
// person to look at: "A" half filled, "A" guided with its bubble and hand, a demonstration
// half way, the reward card, and "DH" in Albanian.
#include <gtest/gtest.h>

#include "tests/game/app/shot_fixture.h"
#include "tests/game/minigames/letters/letters_game_fixture.h"

namespace {

using engine::Vector2;
using pelko::letters::LettersGame;
using pelko::letters::LettersGameProbe;
using pelko_test::Shot;
using pelko_test::size_tag;

// Drags along the first `share` of the guide's strokes (by count of points).
void trace_share(LettersGame& g, double share) {
    // Counts guide points over all strokes, then spends that budget one segment at a time. A
    // stroke's first point is pressed without being charged: for strokes of 10 and 6 points, a
    // share of 0.75 gives 12, the first stroke uses 9 and the second gets the last 3.
    auto& c = g.canvas()->checker();
    const auto strokes = c.guide().guide_strokes;
    size_t total = 0;
    for (const auto& s : strokes) total += s.size();
    size_t left = size_t(double(total) * share);
    for (const auto& s : strokes) {
        if (left == 0) break;
        c.press(s.front());
        for (size_t i = 1; i < s.size() && left > 0; ++i, --left) {
            // Six small steps per segment imitate a moving finger; the sixth lands exactly on the
            // next guide point.
            for (int k = 1; k <= 6; ++k) c.drag(s[i - 1] + (s[i] - s[i - 1]) * (k / 6.0));
        }
        // Lifts the finger even when the budget ran out inside the stroke, so the pictures show a
        // trace at rest.
        c.release();
    }
}

struct LettersShots : pelko_test::ScreenshotTest, ::testing::WithParamInterface<Vector2> {};

TEST_P(LettersShots, FillGuideDemonstrationRewardAndAlbanian) {
    const Vector2 size = GetParam();
    if (pelko_test::skipped_in_quick_run(size, Vector2(1280, 720)))
        GTEST_SKIP() << "quick run: one size";
    const std::string tag = size_tag(size);
    {
        // The enclosing block destroys this Shot before the one with "sq" is built, so the two
        // never exist together.
        Shot shot(size, "");
        ASSERT_TRUE(shot.ok());
        auto* g = dynamic_cast<LettersGame*>(shot.open(pelko::scene_paths::LETTERS));
        ASSERT_TRUE(g);
        trace_share(*g, 0.5);
        shot.frames(2);
        const engine::Image half =
            shot.capture("screenshots/letters_A_half_filled_" + tag + ".png");
        ASSERT_GT(half.width(), 0);

        LettersGameProbe::set_level(*g, 2);
        trace_share(*g, 0.2);
        shot.frames(2);
        shot.capture("screenshots/letters_A_guided_" + tag + ".png");

        g->canvas()->play_wrong_tutorial();
        // 60 × 1.84 is cut to 110 frames, which must end while the demonstration still runs, as
        // the next check demands.
        shot.frames(int(60 * (0.74 + 1.1)));
        EXPECT_TRUE(g->canvas()->checker().tutorial_active());
        shot.capture("screenshots/letters_demonstration_" + tag + ".png");

        // Emitting the signal by hand brings the card up without tracing the whole letter.
        g->canvas()->checker().trace_completed.emit();
        shot.frames(40);
        EXPECT_TRUE(g->reward_visible());
        shot.capture("screenshots/letters_reward_" + tag + ".png");
    }
    Shot shot(size, "sq");
    auto* g = dynamic_cast<LettersGame*>(shot.open(pelko::scene_paths::LETTERS));
    ASSERT_TRUE(g);
    LettersGameProbe::show(*g, "DH");
    EXPECT_EQ(g->current_letter(), "DH");
    trace_share(*g, 0.3);
    shot.frames(2);
    shot.capture("screenshots/letters_DH_sq_" + tag + ".png");
}

// size_tag also names the cases, so its result must be unique per size and keep to the characters
// GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Sizes, LettersShots,
                         ::testing::Values(Vector2(1280, 720), Vector2(800, 1280),
                                           Vector2(360, 640), Vector2(640, 360), Vector2(800, 360)),
                         [](const auto& info) { return size_tag(info.param); });

}  // namespace
