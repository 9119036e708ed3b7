/*
 * Drives a LetterTraceChecker with made-up presses, drags and clock steps, then compares its
 * signals and state with worked-out numbers. A recorder connected to the checker's signals keeps
 * their order, and a fixture holds the two together, so a test acts on `c` and reads the outcome
 * from `rec`. Guided tracing is judged by numbered bubbles met in order, free tracing by grid
 * cells covered, and both can end in a hand demonstration. Time is handed in through update as
 * seconds, so nothing waits on a real clock. Fixture tests with literal coordinates rely on the
 * 1224 by 592 size given in SetUp.
 */
#include "game/minigames/letters/letter_trace_checker.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using engine::Vector2;
using pelko::letters::LetterTraceChecker;

namespace {

// Records every signal of a checker in order.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::pair<int, int>> hits;
    // The connected lambdas capture `this`, so a Recorder has to stay at the address where it was
    // built; a copy would leave the signals writing into the first one.
    explicit Recorder(LetterTraceChecker& c) {
        c.guide_point_hit.connect([this](int n, int t) {
            // A hit goes into both lists: `hits` holds the bubble's number, counted from 1, and
            // the total, while `events` keeps its place among the other signals.
            hits.push_back({n, t});
            events.push_back("hit");
        });
        c.trace_completed.connect([this] { events.push_back("completed"); });
        c.trace_failed.connect([this] { events.push_back("failed"); });
        c.tutorial_started.connect([this] { events.push_back("started"); });
        c.tutorial_finished.connect(
            [this](bool i) { events.push_back(i ? "finished_interrupted" : "finished"); });
    }
    int count(const std::string& e) const {
        return int(std::count(events.begin(), events.end(), e));
    }
};

struct LetterTraceFixture : ::testing::Test {
    LetterTraceChecker c;
    // Declared after `c` because its initializer connects to the checker, which must already be
    // constructed.
    Recorder rec{c};
    void SetUp() override {
        // The sizes and bubble positions depend on this size. The letter is left alone here, and
        // tests that name none work on the default A in guided mode.
        c.set_size({1224, 592});
        c.set_trace_enabled(true);
    }
    void show(const std::string& letter, bool guided) {
        c.set_letter(letter);
        c.set_guided_trace_mode(guided);
    }
    // Presses at the first point, drags along the polyline in `step` px moves, releases.
    void trace(const std::vector<Vector2>& line, double step = 5.0) {
        c.press(line.front());
        // A one-point stroke, such as a dot, skips this loop and becomes a plain press and
        // release.
        for (size_t i = 1; i < line.size(); ++i) {
            Vector2 a = line[i - 1], b = line[i];
            // Rounding up keeps each move at or below `step`: a 12 px segment with step 5 gives
            // ceil(2.4) = 3 moves of 4 px. The minimum of 1 still sends one drag when two
            // neighbouring points coincide.
            int n = std::max(1, int(std::ceil(a.distance_to(b) / step)));
            for (int k = 1; k <= n; ++k) c.drag(a + (b - a) * (double(k) / n));
        }
        c.release();
    }
    void trace_guide() {
        for (const auto& s : c.guide().guide_strokes) trace(s);
    }
};

}  // namespace

TEST_F(LetterTraceFixture, SizesFollowTheControl) {
    // At this size the lengths are shares of the 592 px height: 0.085 × 592 = 50.32 here, and 0.03
    // × 592 = 17.76 for the cell. The hit radius is 1.36 bubble radii, 68.4352.
    EXPECT_NEAR(c.guide_bubble_radius(), 50.32, 1e-9);
    EXPECT_NEAR(c.guide_hit_radius(), 68.4352, 1e-9);
    EXPECT_NEAR(c.trace_wrong_radius(), 68.08, 1e-9);
    EXPECT_NEAR(c.validation_radius(), 76.96, 1e-9);
    EXPECT_NEAR(c.cell_size(), 17.76, 1e-9);
    EXPECT_NEAR(c.target_radius(), 18.1152, 1e-9);
    EXPECT_NEAR(c.brush_radius(), 35.224, 1e-9);
    EXPECT_NEAR(c.trace_width(), 38.48, 1e-9);
    c.set_guided_trace_mode(false);
    // In free mode the drawn line is as wide as the brush that fills cells: 2 × 35.224 = 70.448.
    EXPECT_NEAR(c.trace_width(), 70.448, 1e-9);
    c.set_size({100, 100});  // clamped at the small end
    // The plain share would be 0.085 × 100 = 8.5, so the lower limit of 48 takes over; likewise
    // the cell would be 3 and is held at 14.
    EXPECT_EQ(c.guide_bubble_radius(), 48.0);
    EXPECT_EQ(c.cell_size(), 14.0);
}

TEST_F(LetterTraceFixture, GuidedLetterACompletesInOrder) {
    // Points are fractions of the control, for example 0.36 × 1224 = 440.64 and 0.8 × 592 = 473.6.
    // The third and fourth bubbles share the apex, so two numbers on one spot must still count
    // separately.
    const Vector2 expected[] = {{440.64, 473.6},  {526.32, 325.6}, {612, 118.4},
                                {612, 118.4},     {697.68, 325.6}, {783.36, 473.6},
                                {526.32, 319.68}, {697.68, 319.68}};
    const auto& bubbles = c.guide().guide_bubbles;
    ASSERT_EQ(bubbles.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(bubbles[i].hit_point.x, expected[i].x, 1e-9);
        EXPECT_NEAR(bubbles[i].hit_point.y, expected[i].y, 1e-9);
    }
    c.press(bubbles[0].hit_point);
    ASSERT_EQ(rec.hits.size(), 1u);
    EXPECT_EQ(rec.hits[0], std::make_pair(1, 8));
    c.release();
    // The guide starts on bubble 1 again, which is already popped. The total of eight hits below
    // shows that it isn't counted twice.
    trace_guide();
    ASSERT_EQ(rec.hits.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rec.hits[size_t(i)], std::make_pair(i + 1, 8));
    EXPECT_EQ(rec.count("completed"), 1);
    EXPECT_EQ(rec.events.back(), "completed");
    EXPECT_TRUE(c.validation_success());
    EXPECT_TRUE(c.trace_completion_emitted());
    EXPECT_EQ(c.sparkle_effects().size(), 8u);
    // One sparkle belongs to each hit, and its seed follows from its index: 31 × 3 + 7 = 100 for
    // the fourth.
    EXPECT_EQ(c.sparkle_effects()[3].seed, 31 * 3 + 7);
    // Completed: new strokes are ignored.
    size_t strokes = c.trace_strokes().size();
    c.press(bubbles[0].hit_point);
    EXPECT_EQ(c.trace_strokes().size(), strokes);
}

TEST_F(LetterTraceFixture, NonStartingBubbleNeedsTravelAndNotAFirstPoint) {
    const auto& b = c.guide().guide_bubbles;
    c.press(b[0].hit_point);
    c.release();
    ASSERT_EQ(rec.hits.size(), 1u);
    Vector2 b2 = b[1].hit_point;
    c.press(b2);  // a new stroke starting right on bubble 2
    EXPECT_EQ(rec.hits.size(), 1u);
    // The finger is still well inside the 68.4 px hit radius, but 10 px of travel is too little
    // for a hit.
    c.drag(b2 + Vector2{0, -10});
    EXPECT_EQ(rec.hits.size(), 1u);
    EXPECT_NEAR(c.distance_since_last_guide_hit(), 10.0, 1e-9);
    // Another 16 px brings the travel to 26, which is enough. The hit then sets the travel back to
    // zero for the next bubble.
    c.drag(b2 + Vector2{0, -26});
    ASSERT_EQ(rec.hits.size(), 2u);
    EXPECT_EQ(rec.hits[1].first, 2);
    EXPECT_EQ(c.distance_since_last_guide_hit(), 0.0);
}

TEST_F(LetterTraceFixture, SlowMovementCountsTravelFromTheStoredPoint) {
    Vector2 b1 = c.guide().guide_bubbles[0].hit_point;
    Vector2 dir = (c.guide().guide_bubbles[1].hit_point - b1).normalized();
    c.press(b1);
    ASSERT_EQ(c.trace_strokes()[0].size(), 1u);
    c.drag(b1 + dir * 3.0);
    // A move of 3 px is too short to be stored as a point, though it already counts as travel.
    EXPECT_EQ(c.trace_strokes()[0].size(), 1u);
    EXPECT_NEAR(c.distance_since_last_guide_hit(), 3.0, 1e-9);
    c.drag(b1 + dir * 6.0);
    EXPECT_EQ(c.trace_strokes()[0].size(), 2u);
    // The second move is measured from the stored point b1, not from the 3 px position, so it adds
    // 6 and the sum is 3 + 6 = 9.
    EXPECT_NEAR(c.distance_since_last_guide_hit(), 9.0, 1e-9);
}

TEST_F(LetterTraceFixture, GuidedStartNearPathOrBubbleOnly) {
    // About 230 px from bubble 1, beyond the start limit of 1.7 × 68.4352 = 116.3 px, so only its
    // closeness to the path can make this start acceptable.
    Vector2 on_bar{612, 319.68};  // far from bubble 1, on the cross bar
    c.press(on_bar);
    EXPECT_EQ(rec.count("failed"), 0);
    EXPECT_EQ(c.trace_strokes().size(), 1u);
    c.release();
    // 120 px from bubble 1 and 50 px beside the letter: accepted; 60 px beside: wrong.
    Vector2 b1 = c.guide().guide_bubbles[0].hit_point;
    Vector2 along = (c.guide().guide_bubbles[1].hit_point - b1).normalized();
    Vector2 beside{along.y, -along.x};  // away from the inside of the letter
    // Its distance from bubble 1 is √(125² + 45²) ≈ 132.9 px, past the 116.3 px limit. The path
    // limit is 0.74 × 68.08 ≈ 50.4 px, and the asserts confirm which side of both limits a point
    // lies on before the press is judged.
    Vector2 inside = b1 + along * 125.0 + beside * 45.0;
    ASSERT_GT(inside.distance_to(b1), 1.7 * c.guide_hit_radius());
    ASSERT_LT(c.distance_to_guide_path(inside), 0.74 * c.trace_wrong_radius());
    c.press(inside);
    EXPECT_EQ(rec.count("failed"), 0);
    c.release();
    Vector2 outside = b1 + along * 125.0 + beside * 60.0;
    ASSERT_GT(outside.distance_to(b1), 1.7 * c.guide_hit_radius());
    ASSERT_GT(c.distance_to_guide_path(outside), 0.74 * c.trace_wrong_radius());
    c.press(outside);
    EXPECT_EQ(rec.count("failed"), 1);
    // A wrong start clears the strokes accepted earlier as well, not just the new one.
    EXPECT_TRUE(c.trace_strokes().empty());
}

TEST_F(LetterTraceFixture, LeavingTheLetterStartsTheDemonstration) {
    Vector2 b1 = c.guide().guide_bubbles[0].hit_point;
    c.press(b1);
    c.drag(b1 + Vector2{0, -40});
    c.drag(b1 + Vector2{-200, -40});  // far off the letter in one move
    // The three events are the hit on bubble 1, then the failure, then the start of the
    // demonstration.
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[1], "failed");
    EXPECT_EQ(rec.events[2], "started");
    EXPECT_TRUE(c.trace_strokes().empty());
    EXPECT_TRUE(c.tutorial_active());
    EXPECT_TRUE(c.tutorial_show_no());
    EXPECT_TRUE(c.popped_guide_bubbles().empty());

    c.update(0.2);
    c.press(b1);  // too early during the refusal wave
    EXPECT_TRUE(c.tutorial_active());
    EXPECT_TRUE(c.trace_strokes().empty());
    c.play_wrong_tutorial();  // nothing while one runs
    EXPECT_EQ(rec.count("failed"), 1);
    // The refusal wave is now 0.3 s old. A press at 0.2 s was ignored, while from here on a press
    // ends the demonstration and begins a stroke at once.
    c.update(0.1);
    c.press(b1);
    EXPECT_FALSE(c.tutorial_active());
    EXPECT_EQ(rec.count("finished_interrupted"), 1);
    EXPECT_EQ(c.trace_strokes().size(), 1u);
    EXPECT_EQ(rec.hits.size(), 2u);  // bubble 1 again, from the new attempt
}

TEST_F(LetterTraceFixture, DemonstrationRunsItsFullLength) {
    c.play_wrong_tutorial();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"failed", "started"}));
    c.update(0.74);
    EXPECT_EQ(c.tutorial_trace_progress(), 0.0);
    // Tracing starts when the 0.74 s refusal wave is over, and 1.125 s later the hand is halfway.
    c.update(1.125);
    EXPECT_NEAR(c.tutorial_trace_progress(), 0.5, 1e-9);
    // The total is 0.74 + 1.125 + 1.4 = 3.265 s, just before the end; the next 0.01 s crosses it.
    c.update(1.4);
    EXPECT_TRUE(c.tutorial_active());
    c.update(0.01);
    EXPECT_FALSE(c.tutorial_active());
    EXPECT_EQ(rec.events.back(), "finished");
}

TEST_F(LetterTraceFixture, OperationsStopTheDemonstrationSilently) {
    c.play_wrong_tutorial();
    c.set_letter("B");
    EXPECT_FALSE(c.tutorial_active());
    c.play_wrong_tutorial();
    c.clear_trace();
    c.play_wrong_tutorial();
    c.set_guided_trace_mode(false);
    c.play_wrong_tutorial();
    c.play_success_melt_animation();
    EXPECT_FALSE(c.tutorial_active());
    EXPECT_EQ(rec.count("finished"), 0);
    EXPECT_EQ(rec.count("finished_interrupted"), 0);
    // Four starts prove that each call in between stopped the running demonstration, because
    // play_wrong_tutorial does nothing while one is active.
    EXPECT_EQ(rec.count("started"), 4);
}

TEST_F(LetterTraceFixture, IdleHints) {
    c.update(9.5);
    EXPECT_TRUE(rec.events.empty());
    // The first hint is due at 9.5 + 0.5 = 10 s. It comes without the refusal wave, so it ends
    // after about 2.53 s instead of 3.27 s.
    c.update(0.5);
    EXPECT_EQ(rec.events, std::vector<std::string>{"started"});
    EXPECT_FALSE(c.tutorial_show_no());
    c.update(2.52);
    EXPECT_TRUE(c.tutorial_active());
    c.update(0.02);
    EXPECT_EQ(rec.events.back(), "finished");
    // The idle time counts afresh after a demonstration, so another full 10 s must pass.
    c.update(9.5);
    EXPECT_EQ(rec.count("started"), 1);
    c.update(0.5);
    EXPECT_EQ(rec.count("started"), 2);
    c.update(3.0);  // finished

    // Once a stroke was begun without progress the delay is 6 s.
    Vector2 bar{612, 319.68};
    c.press(bar);
    c.release();
    c.update(5.5);
    EXPECT_EQ(rec.count("started"), 2);
    c.update(0.5);
    EXPECT_EQ(rec.count("started"), 3);
    EXPECT_EQ(rec.count("failed"), 0);

    // No idle time while disabled or hidden.
    c.update(3.0);
    c.set_trace_enabled(false);
    c.update(20.0);
    c.set_trace_enabled(true);
    // The second argument marks the control as hidden, so the 20 s don't count although tracing is
    // enabled again.
    c.update(20.0, false);
    EXPECT_EQ(rec.count("started"), 3);
}

TEST_F(LetterTraceFixture, ValidateChecksOrderAndRemainingBubbles) {
    const auto& g = c.guide().guide_strokes;
    // Each stroke drawn backwards: the guide points are not met in their order.
    for (const auto& s : g) trace(std::vector<Vector2>(s.rbegin(), s.rend()));
    // Drawing backwards stays on the letter, so no stroke is refused; only the order is wrong, and
    // the failed check leaves the drawing in place.
    EXPECT_EQ(rec.count("failed"), 0);
    size_t strokes = c.trace_strokes().size();
    ASSERT_EQ(strokes, 3u);
    EXPECT_FALSE(c.validate_trace());
    EXPECT_EQ(c.trace_strokes().size(), strokes);
    EXPECT_FALSE(c.validation_success());

    c.clear_trace();
    // The backward strokes may have left hits behind, and the later counts need an empty list.
    rec.hits.clear();
    trace_guide();
    ASSERT_EQ(rec.count("completed"), 1);
    // A resize resets the numbering and carries the strokes to the new size; the explicit
    // check then reaches every bubble again in order. The same size again changes nothing.
    c.set_size({1224, 592});
    EXPECT_EQ(c.next_guide_bubble_index(), 8);
    c.set_size({1020, 493});
    EXPECT_EQ(c.next_guide_bubble_index(), 0);
    EXPECT_FALSE(c.trace_strokes().empty());
    rec.hits.clear();
    EXPECT_TRUE(c.validate_trace());
    ASSERT_EQ(rec.hits.size(), 8u);
    EXPECT_EQ(rec.hits.front(), std::make_pair(1, 8));
    EXPECT_EQ(rec.hits.back(), std::make_pair(8, 8));
    EXPECT_EQ(rec.count("completed"), 2);
    // Checking a trace that has already succeeded returns true again without repeating hits or the
    // completion signal.
    EXPECT_TRUE(c.validate_trace());
    EXPECT_EQ(rec.hits.size(), 8u);
    EXPECT_EQ(rec.count("completed"), 2);
}

TEST_F(LetterTraceFixture, ValidateNeedsEnoughDrawing) {
    Vector2 b1 = c.guide().guide_bubbles[0].hit_point;
    c.press(b1);
    // Only √(5² + 8²) ≈ 9.4 px are drawn, all beside the first bubble.
    c.drag(b1 + Vector2{5, -8});
    EXPECT_FALSE(c.validate_trace());
}

TEST_F(LetterTraceFixture, FreeFillNeedsEightStoredPoints) {
    show("V", false);
    const auto& targets = c.free_fill_target_cells();
    ASSERT_FALSE(targets.empty());
    Vector2 a{0.34 * 1224, 0.2 * 592}, apex{0.5 * 1224, 0.8 * 592}, b{0.66 * 1224, 0.2 * 592};
    // The points lie about 135 px apart, nearly twice the 70.4 px brush width. All target cells
    // are covered all the same, so filling works along the whole segment between two points.
    std::vector<Vector2> seven = {a,    a + (apex - a) / 3.0,    a + (apex - a) * (2.0 / 3.0),
                                  apex, apex + (b - apex) / 3.0, apex + (b - apex) * (2.0 / 3.0),
                                  b};
    c.press(seven[0]);
    for (size_t i = 1; i < seven.size(); ++i) c.drag(seven[i]);
    EXPECT_EQ(c.trace_strokes()[0].size(), 7u);
    EXPECT_EQ(c.free_fill_cells().size(), targets.size());
    EXPECT_EQ(rec.count("completed"), 0);
    EXPECT_FALSE(c.validate_trace());
    // The move is √(4² + 8²) ≈ 8.9 px, long enough to be stored. The drag alone still doesn't
    // complete the letter; the explicit check does.
    c.drag(b + Vector2{-4, 8});  // stored as the eighth point
    EXPECT_EQ(rec.count("completed"), 0);
    EXPECT_TRUE(c.validate_trace());
    EXPECT_EQ(rec.count("completed"), 1);
}

TEST_F(LetterTraceFixture, FreeFillStartAwayFromTheLetterIsWrong) {
    show("V", false);
    c.press({20, 20});
    EXPECT_EQ(rec.events, (std::vector<std::string>{"failed", "started"}));
}

TEST_F(LetterTraceFixture, FreeFillDiaeresisNeedsBothDots) {
    show("Ë", false);
    const auto& g = c.guide().guide_strokes;
    ASSERT_EQ(g.size(), 6u);
    for (size_t i = 0; i < 5; ++i) trace(g[i]);  // bars and the left dot
    double share = double(c.free_fill_cells().size()) / double(c.free_fill_target_cells().size());
    // The share is already at least 0.9 with one dot missing, so the missing dot is what holds
    // completion back.
    EXPECT_GE(share, 0.9);
    EXPECT_LT(share, 1.0);
    EXPECT_EQ(rec.count("completed"), 0);
    EXPECT_FALSE(c.validate_trace());
    // A dot is one point, so the press by itself fills it and completes the letter without any
    // drag.
    c.press(g[5][0]);
    EXPECT_EQ(rec.count("completed"), 1);
}

TEST_F(LetterTraceFixture, FreeFillTracesEveryLetter) {
    for (const char* l : {"A", "B", "O", "Q", "Ç", "DH", "SH", "ZH"}) {
        // A completed letter ignores new strokes, so every pass depends on this call to reset the
        // checker.
        show(l, false);
        trace_guide();
        EXPECT_EQ(rec.count("completed"), 1) << l;
        EXPECT_EQ(rec.count("failed"), 0) << l;
        rec.events.clear();
    }
}

TEST_F(LetterTraceFixture, GuidedTracesEveryLetter) {
    for (const char* l : {"B", "E", "M", "Q", "Ç", "Ë", "GJ", "RR", "XH"}) {
        show(l, true);
        trace_guide();
        EXPECT_EQ(rec.count("completed"), 1) << l;
        EXPECT_EQ(int(rec.hits.size()), int(c.guide().guide_bubbles.size())) << l;
        // The recorder lives through the whole loop, so both lists are emptied to make the counts
        // apply to one letter.
        rec.events.clear();
        rec.hits.clear();
    }
}

TEST_F(LetterTraceFixture, ListenerMayClearFromWithinCompletion) {
    // Runs inside the drag that completes the letter. It clears the strokes while that call is
    // still in progress, and the rest of the trace still sends its drags and release afterwards.
    c.trace_completed.connect([this] {
        c.set_trace_enabled(false);
        c.play_success_melt_animation();
    });
    trace_guide();
    EXPECT_TRUE(c.success_melt_active());
    EXPECT_TRUE(c.trace_strokes().empty());
    // Eight sparkles come from the bubble hits and 28 more from the melt.
    EXPECT_EQ(c.sparkle_effects().size(), 8u + 28u);
    EXPECT_TRUE(c.trace_completion_emitted());
    c.update(0.72);
    EXPECT_FALSE(c.success_melt_active());
    c.update(20.0);  // completed: no idle hint
    EXPECT_EQ(rec.count("started"), 0);
}

TEST(LetterTraceChecker, GuidePathMeasures) {
    LetterTraceChecker c;
    c.set_size({1000, 1000});
    c.set_letter("L");  // stem 600 px down, then 280 px right
    EXPECT_NEAR(c.guide_total_length(), 880.0, 1e-6);
    // Half of 880 is 440 px, still on the stem: 200 + 440 = 640 down at x 380.
    Vector2 mid = c.guide_point_at_fraction(0.5);
    EXPECT_NEAR(mid.x, 380.0, 1e-6);
    EXPECT_NEAR(mid.y, 640.0, 1e-6);
    // Fractions above 1 stop at the last point, 380 + 280 = 660.
    Vector2 end = c.guide_point_at_fraction(2.0);
    EXPECT_NEAR(end.x, 660.0, 1e-6);
    auto samples = c.guide_sample_points(4);
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_NEAR(samples[0].y, 200.0, 1e-6);
    c.set_letter("Ë");  // dots add 0.6 trace width each
    double bars = 0.0;
    for (const auto& s : c.guide().guide_strokes)
        for (size_t i = 1; i < s.size(); ++i) bars += s[i - 1].distance_to(s[i]);
    // A dot is a single point and adds nothing to `bars`, so its share of the length has to be
    // added separately.
    EXPECT_NEAR(c.guide_total_length(), bars + 2 * 0.6 * c.trace_width(), 1e-9);
    // An offset of (3, 4) from the left dot is 5 px away, which shows that a one-point stroke
    // takes part in the distance search.
    EXPECT_NEAR(c.distance_to_guide_path(c.guide().guide_strokes[4][0] + Vector2{3, 4}), 5.0, 1e-9);
}

TEST(LetterTraceChecker, ZeroSizeNeverCompletesFreeFill) {
    LetterTraceChecker c;
    c.set_trace_enabled(true);
    c.set_guided_trace_mode(false);
    // No size was set, so there are no target cells. An empty target must not count as completely
    // filled.
    EXPECT_TRUE(c.free_fill_target_cells().empty());
    for (int i = 0; i < 20; ++i) {
        c.press({0, 0});
        c.drag({5.0 * i, 0});
    }
    EXPECT_FALSE(c.trace_completion_emitted());
    EXPECT_FALSE(c.validate_trace());
}
