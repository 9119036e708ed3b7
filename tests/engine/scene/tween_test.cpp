/*
 * Steps tweens by chosen amounts of time and compares what reaches their setters, callbacks and
 * signals. A tween made by the owner node advances with tree.step while that node is in the tree;
 * it runs its items in order, and time left over from one goes to the next. Values are compared
 * exactly where steps such as 0.25 and 0.5 have an exact binary form. The last test also covers a
 * tween with no node and one stepped by hand.
 */
#include "engine/scene/tween.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"

using engine::Color;
using engine::EaseType;
using engine::Node;
using engine::SceneTree;
using engine::TransitionType;
using engine::Tween;
using engine::Vector2;

namespace {
constexpr double FRAME = 1.0 / 60.0;

// The tree is declared first because owner is made from it. owner is a plain pointer, invalid once
// a test frees the node.
struct TweenFixture : ::testing::Test {
    SceneTree tree;
    Node* owner = tree.get_root()->add_new_child<Node>("Owner");
    std::vector<double> values;
    std::function<void(double)> record = [this](double v) { values.push_back(v); };
};
}  // namespace

TEST_F(TweenFixture, LinearValuesAtChosenSteps) {
    auto tw = owner->create_tween();
    tw->tween_method(record, 10.0, 20.0, 1.0).set_trans(TransitionType::Linear);
    int finished = 0;
    tw->finished.connect([&] { ++finished; });
    for (int i = 0; i < 4; ++i) tree.step(0.25);
    // From 10 to 20 each quarter adds 2.5, and the first value comes after the first step: the
    // start value itself is not reported.
    EXPECT_EQ(values, (std::vector<double>{12.5, 15.0, 17.5, 20.0}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tw->is_valid());
    tree.step(0.25);
    EXPECT_EQ(values.size(), 4u);  // nothing after the end
}

TEST_F(TweenFixture, EndValueIsExactAfterSixtyFrames) {
    auto tw = owner->create_tween();
    tw->tween_method(record, 0.0, 1.0, 1.0);
    int finished_frame = -1;
    tw->finished.connect([&] { finished_frame = static_cast<int>(tree.get_frame()); });
    for (int i = 0; i < 61; ++i) tree.step(FRAME);
    // Sixty values and an exact 1.0 mean that rounding in the frame time neither adds a frame nor
    // leaves the end short; the 61st step would expose a late finish.
    ASSERT_EQ(values.size(), 60u);
    EXPECT_EQ(values.back(), 1.0);
    EXPECT_EQ(finished_frame, 59);  // counted from frame 0
}

TEST_F(TweenFixture, EasingApplies) {
    auto tw = owner->create_tween();
    tw->tween_method(record, 0.0, 100.0, 1.0)
        .set_trans(TransitionType::Quad)
        .set_ease(EaseType::In);
    tree.step(0.5);
    ASSERT_EQ(values.size(), 1u);
    // Halfway through, quadratic ease-in gives 0.5 squared, so 0.25 of 100.
    EXPECT_DOUBLE_EQ(values[0], 25.0);
}

TEST_F(TweenFixture, SequentialStepsCarryLeftoverTime) {
    auto tw = owner->create_tween();
    std::vector<std::string> order;
    tw->tween_interval(0.3);
    tw->tween_callback([&] { order.push_back("cb"); });
    tw->tween_method(record, 0.0, 1.0, 1.0);
    tree.step(0.5);  // 0.3 of waiting, the callback, then 0.2 of the method
    EXPECT_EQ(order, (std::vector<std::string>{"cb"}));
    ASSERT_EQ(values.size(), 1u);
    // 0.5 minus 0.3 is not exactly 0.2 in doubles, hence the tolerance.
    EXPECT_NEAR(values[0], 0.2, 1e-12);
}

TEST_F(TweenFixture, ParallelAndChain) {
    auto tw = owner->create_tween();
    std::vector<double> other;
    tw->tween_method(record, 0.0, 1.0, 1.0);
    // parallel() puts the next item in the step of the one before it; the callback added after
    // that opens a new step.
    tw->parallel().tween_method([&](double v) { other.push_back(v); }, 0.0, 2.0, 0.5);
    std::vector<std::string> marks;
    tw->tween_callback([&] { marks.push_back("after"); });
    tree.step(0.5);
    EXPECT_EQ(values.back(), 0.5);
    EXPECT_EQ(other.back(), 2.0);
    EXPECT_TRUE(marks.empty());  // waits for the longer of the two
    tree.step(0.5);
    EXPECT_EQ(values.back(), 1.0);
    EXPECT_EQ(other.size(), 1u);  // a finished tweener is not called again
    EXPECT_EQ(marks.size(), 1u);

    auto par = owner->create_tween();
    std::vector<std::string> seen;
    par->set_parallel(true);
    par->tween_callback([&] { seen.push_back("a"); });
    par->tween_callback([&] { seen.push_back("b"); });
    par->chain().tween_interval(0.5);
    par->tween_callback([&] { seen.push_back("c"); });  // joins the interval's step
    // The first two callbacks take no time, so the whole 0.1 reaches the interval, leaving 0.4 for
    // the next call.
    tree.step(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(par->is_valid());
    tree.step(0.4);
    EXPECT_FALSE(par->is_valid());
}

TEST_F(TweenFixture, TypedValues) {
    auto tw = owner->create_tween();
    Vector2 pos;
    Color tint;
    tw->tween_method([&](Vector2 v) { pos = v; }, Vector2(0, 0), Vector2(10, -10), 1.0);
    tw->parallel().tween_method([&](Color c) { tint = c; }, Color(0, 0, 0, 0), Color(1, 1, 1, 1),
                                1.0);
    tree.step(0.5);
    // Each component is interpolated on its own: halfway from 0 to 10 is 5, and from 0 to -10 is
    // -5.
    EXPECT_EQ(pos, Vector2(5, -5));
    EXPECT_EQ(tint, Color(0.5, 0.5, 0.5, 0.5));
}

TEST_F(TweenFixture, LoopsAndDelays) {
    auto tw = owner->create_tween();
    tw->set_loops(2);
    tw->tween_method(record, 0.0, 1.0, 0.5).set_delay(0.25);
    std::vector<int> loops;
    tw->loop_finished.connect([&](int n) { loops.push_back(n); });
    int finished = 0;
    tw->finished.connect([&] { ++finished; });
    tree.step(0.125);
    EXPECT_TRUE(values.empty());  // still in the delay
    tree.step(0.125);
    EXPECT_EQ(values, (std::vector<double>{0.0}));  // the start value as the delay ends
    // One loop is 0.25 of delay and 0.5 of motion. Two loops take 1.5: the two steps of 0.125
    // above and these five of 0.25.
    for (int i = 0; i < 5; ++i) tree.step(0.25);
    EXPECT_EQ(values, (std::vector<double>{0.0, 0.5, 1.0, 0.0, 0.5, 1.0}));
    // The end of the last loop is reported by finished alone.
    EXPECT_EQ(loops, (std::vector<int>{1}));
    EXPECT_EQ(finished, 1);
}

TEST_F(TweenFixture, EndlessLoopOfInstantItemsDoesNotHang) {
    auto tw = owner->create_tween();
    // Zero means no limit. With nothing that takes time, a step that kept looping until its time
    // ran out would not return.
    tw->set_loops(0);
    int calls = 0;
    tw->tween_callback([&] { ++calls; });
    tree.step(FRAME);
    tree.step(FRAME);
    EXPECT_EQ(calls, 2);  // once per frame
    EXPECT_TRUE(tw->is_running());
    tw->kill();
    tree.step(FRAME);
    EXPECT_EQ(calls, 2);
}

TEST_F(TweenFixture, KillAndPause) {
    auto tw = owner->create_tween();
    tw->tween_method(record, 0.0, 1.0, 1.0);
    tw->finished.connect([] { ADD_FAILURE() << "a killed tween finished"; });
    tree.step(0.25);
    tw->pause();
    EXPECT_FALSE(tw->is_running());
    tree.step(0.25);
    EXPECT_EQ(values.size(), 1u);
    tw->play();
    tree.step(0.25);
    // The two running steps of 0.25 count and the paused one does not.
    EXPECT_EQ(values.back(), 0.5);
    tw->kill();
    EXPECT_FALSE(tw->is_running());
    tree.step(0.25);
    EXPECT_EQ(values.size(), 2u);
}

TEST_F(TweenFixture, BoundTweenDiesWithItsNode) {
    auto tw = owner->create_tween();
    tw->tween_method(record, 0.0, 1.0, 1.0);
    tree.step(0.25);
    owner->queue_free();
    tree.step(0.25);  // the node is freed at the end of this frame, after the tween step
    const size_t before = values.size();
    tree.step(0.25);
    EXPECT_EQ(values.size(), before);
    EXPECT_FALSE(tw->is_valid());
}

TEST_F(TweenFixture, BoundTweenPausesOutsideTheTree) {
    auto tw = owner->create_tween();
    tw->tween_method(record, 0.0, 1.0, 1.0);
    // The returned pointer owns the node while it is outside the tree, so the tween is suspended,
    // not ended.
    auto detached = tree.get_root()->remove_child(owner);
    tree.step(0.25);
    EXPECT_TRUE(values.empty());
    tree.get_root()->add_child(std::move(detached));
    tree.step(0.25);
    EXPECT_EQ(values, (std::vector<double>{0.25}));
}

TEST_F(TweenFixture, SetterThatFreesTheNodeStopsTheTween) {
    auto tw = owner->create_tween();
    int later = 0;
    // Destroys the bound node from inside the tween's own step. The next callback is instant too
    // and would run in the same step if the tween did not notice that its node is gone.
    tw->tween_callback([&] { tree.get_root()->remove_child(owner).reset(); });
    tw->tween_callback([&] { ++later; });
    tree.step(FRAME);
    EXPECT_EQ(later, 0);
    EXPECT_FALSE(tw->is_valid());
}

TEST(Tween, EmptyOrTreelessTweens) {
    SceneTree tree;
    auto empty = tree.create_tween();
    tree.step(FRAME);
    EXPECT_FALSE(empty->is_valid());

    Tween manual;  // stepped by hand, no tree involved
    double v = -1;
    manual.tween_method([&](double x) { v = x; }, 0.0, 4.0, 2.0);
    // custom_step answers whether the tween still has work: true at 1.0 of 2.0 seconds, false on
    // the step that ends it.
    EXPECT_TRUE(manual.custom_step(1.0));
    EXPECT_EQ(v, 2.0);
    EXPECT_FALSE(manual.custom_step(1.0));
    EXPECT_EQ(v, 4.0);
    EXPECT_DOUBLE_EQ(manual.get_total_elapsed_time(), 2.0);
}
