// The counting game's figures: answer sets at the range edges, tile sides and figures on an
// 800 x 500 stage, levels, round times and the counting hands.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/minigames/counting/counting_rules.h"

namespace pelko::counting {
namespace {

using engine::Rect2;
using engine::Vector2;

TEST(CountingRules, AnswersStayInsideTheRangeAndHoldTheCount) {
    struct Case {
        int successes, count, first;
    } cases[] = {{0, 5, 3}, {5, 6, 6}, {15, 10, 8}, {15, 1, 1}, {0, 1, 1}};
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        const CountingLevel level = level_for_successes(c.successes);
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(first_answer(c.count, level, rng), c.first) << c.count;
    }
    // Inside the range, the count stands first, second or third.
    std::set<int> firsts;
    const CountingLevel level3 = level_for_successes(20);
    for (int k = 0; k < 200; ++k) firsts.insert(first_answer(5, level3, rng));
    EXPECT_EQ(firsts, (std::set<int>{3, 4, 5}));
    EXPECT_EQ(answers_from(3), (std::vector<int>{3, 4, 5}));
}

TEST(CountingRules, LevelsFollowNetRightAnswers) {
    struct Case {
        int successes, level, min, max;
    } cases[] = {{0, 1, 1, 5}, {4, 1, 1, 5}, {5, 2, 6, 10}, {14, 2, 6, 10}, {15, 3, 1, 10}};
    for (const Case& c : cases) {
        const CountingLevel l = level_for_successes(c.successes);
        EXPECT_EQ(l.level, c.level) << c.successes;
        EXPECT_EQ(l.min_number, c.min);
        EXPECT_EQ(l.max_number, c.max);
    }
}

TEST(CountingRules, RoundTimeGrowsWithTheAnimals) {
    EXPECT_NEAR(round_time_limit(1, 8.0, 1.2), 9.2, 1e-9);
    EXPECT_NEAR(round_time_limit(5, 8.0, 1.2), 14.0, 1e-9);
    EXPECT_NEAR(round_time_limit(10, 8.0, 1.2), 20.0, 1e-9);
}

TEST(CountingRules, TileSidesOnAnEightHundredByFiveHundredStage) {
    const Vector2 stage{800, 500};
    const std::pair<int, double> cases[] = {{1, 170.0}, {2, 180.0}, {3, 190.0}, {4, 190.0},
                                            {5, 165.1}, {6, 140.4}, {7, 121.8}, {10, 86.8}};
    for (auto [count, side] : cases) EXPECT_NEAR(tile_side(count, stage), side, 0.05) << count;
    // Clamps: a huge stage keeps one animal at 250 px, a tiny one keeps ten at 48 px.
    EXPECT_DOUBLE_EQ(tile_side(1, {4000, 4000}), 250.0);
    EXPECT_DOUBLE_EQ(tile_side(10, {100, 100}), 48.0);
}

TEST(CountingRules, FiguresAroundTheStageCentre) {
    const Vector2 stage{800, 500};
    const Vector2 c{400, 250};
    EXPECT_EQ(tile_positions(1, stage, 170.0), std::vector<Vector2>{c});
    const auto two = tile_positions(2, stage, 180.0);
    EXPECT_NEAR(two[0].x, 400 - 144.0, 1e-9);  // min(18 % of 800, 82 % of 180)
    EXPECT_NEAR(two[1].x, 400 + 144.0, 1e-9);

    // Three: a corner straight above the centre.
    const auto three = tile_positions(3, stage, 190.0);
    EXPECT_NEAR(three[0].x, c.x, 1e-9);
    EXPECT_LT(three[0].y, c.y);
    // Four: an upright square, its sides parallel to the screen's edges.
    const auto four = tile_positions(4, stage, 190.0);
    EXPECT_NEAR(four[0].x, four[1].x, 1e-9);
    EXPECT_NEAR(four[1].y, four[2].y, 1e-9);
    EXPECT_NEAR(four[2].x, four[3].x, 1e-9);
    EXPECT_NEAR(four[3].y, four[0].y, 1e-9);
    // Clockwise on screen: from the top-right corner down to the bottom-right one; from the top
    // corner of the triangle to its lower right.
    EXPECT_GT(four[0].x, c.x);
    EXPECT_LT(four[0].y, c.y);
    EXPECT_GT(four[1].y, four[0].y);
    EXPECT_GT(three[1].x, three[0].x);
    const double r = 0.42 * std::min(800.0 - 190.0, 500.0 - 190.0);
    for (const Vector2& p : four) EXPECT_NEAR((p - c).length(), r, 1e-9);
}

TEST(CountingRules, ThePictureCoversTheFrameCentredAndAHandKeepsOffTheBrim) {
    // A 1280x720 picture on an upright phone: scaled by 640/720, cut at both sides.
    const Rect2 r = covered_rect({1280, 720}, {360, 640}, {{0.5, 0.5}, {0.25, 0.1}});
    const double s = 640.0 / 720.0;
    EXPECT_NEAR(r.position.x, (360.0 - 1280.0 * s) / 2 + 640.0 * s, 1e-9);
    EXPECT_NEAR(r.position.y, 360.0 * s, 1e-9);
    EXPECT_NEAR(r.size.x, 320.0 * s, 1e-9);
    EXPECT_TRUE(covered_rect({0, 0}, {360, 640}, {{0, 0}, {1, 1}}).size == Vector2());
    // A brim across the lower corners: the hands go under it when there is room, else over it.
    const Rect2 low_brim{{0, 300}, {328, 40}}, high_brim{{0, 420}, {328, 40}};
    const HandsLayout over = hands_layout({328, 380}, low_brim);
    const HandsLayout under = hands_layout({328, 600}, high_brim);
    for (const Rect2& hand : {over.left_hand, over.right_hand}) {
        EXPECT_FALSE(hand.intersects(low_brim));
        EXPECT_GE(hand.position.y, 0.0);
    }
    for (const Rect2& hand : {under.left_hand, under.right_hand}) {
        EXPECT_FALSE(hand.intersects(high_brim));
        EXPECT_LE(hand.end().y, 600.0);
    }
    EXPECT_LE(over.left_hand.end().y, 300.0);
    EXPECT_LE(over.stage.end().y, over.left_hand.position.y);
    EXPECT_GE(under.left_hand.position.y, 460.0);
    // A low wide area (a phone held sideways) keeps the hands and digits inside its height.
    const HandsLayout low = hands_layout({768, 150});
    EXPECT_LE(low.left_hand.end().y, 150.0);
    EXPECT_LE(low.right_hand.end().y, 150.0);
    // A brim away from the hands leaves them where they were.
    EXPECT_TRUE(hands_layout({1000, 400}, Rect2({400, 300}, {200, 40})).left_hand ==
                hands_layout({1000, 400}).left_hand);
}

TEST(CountingRules, HandsFillTheLeftHandFirstAndFrameTheStage) {
    EXPECT_EQ(hand_split(7).left, 5);
    EXPECT_EQ(hand_split(7).right, 2);
    EXPECT_EQ(hand_split(3).right, 0);
    EXPECT_EQ(hand_split(12).right, 5);
    const HandsLayout l = hands_layout({1000, 400});
    EXPECT_DOUBLE_EQ(l.hand_width, 180.0);
    EXPECT_DOUBLE_EQ(l.hand_height, 228.0);
    EXPECT_DOUBLE_EQ(l.left_hand.position.x, 82.0);
    EXPECT_DOUBLE_EQ(l.right_hand.position.x, 1000.0 - 82.0 - 180.0);
    EXPECT_DOUBLE_EQ(l.stage.position.x, 180.0 + 82.0 + 12.0);
    EXPECT_DOUBLE_EQ(l.stage.end().x, 1000.0 - 274.0);
    // An upright area puts the hands under a stage of its whole width.
    const HandsLayout u = hands_layout({328, 380});
    EXPECT_DOUBLE_EQ(u.hand_width, 72.0);
    EXPECT_DOUBLE_EQ(u.stage.size.x, 328.0);
    EXPECT_LE(u.stage.end().y, u.left_hand.position.y);
    EXPECT_DOUBLE_EQ(u.left_hand.end().y, 380.0);
    EXPECT_LE(u.right_hand.end().x, 328.0);
    // A tiny area never pushes the hands off its edges.
    const HandsLayout n = hands_layout({60, 50});
    EXPECT_GE(n.right_hand.position.x, 0.0);
    EXPECT_GE(n.left_hand.position.y, 0.0);
    EXPECT_GE(n.stage.size.x, 0.0);
}

}  // namespace
}  // namespace pelko::counting
