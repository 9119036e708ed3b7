/*
 * Checks coroutines that belong to a node and pause on time, frames, tweens, signals or
 * conditions. A sequence runs at once up to its first wait and is then resumed from the tree's
 * steps. It is dropped at a wait when its node leaves the tree or its run token goes stale, and
 * its locals are destroyed then. The tests log the frame number at each step and count destroyed
 * locals to tell finished from cancelled.
 */
#include "engine/scene/sequence.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"

using engine::Node;
using engine::RunCounter;
using engine::RunToken;
using engine::SceneTree;
using engine::Sequence;
using engine::Signal;

namespace {
constexpr double FRAME = 1.0 / 60.0;

using Steps = std::vector<std::string>;

// Counts how many sequence frames were torn down with their locals.
struct Guard {
    // Points outside the coroutine, because the count has to be readable after the coroutine's own
    // locals are gone.
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

// The arguments are plain pointers kept in the coroutine while it is paused, so what they point to
// has to outlive it.
Sequence timed(Node* self, Steps* steps, SceneTree* tree, int* destroyed, RunToken run = {}) {
    // Destroyed when the body ends or when the sequence is dropped at a wait, so either way the
    // count rises by one.
    Guard guard{destroyed};
    steps->push_back("start@" + std::to_string(tree->get_frame()));
    co_await engine::wait_seconds(self, 0.5, run);
    steps->push_back("half@" + std::to_string(tree->get_frame()));
    co_await engine::next_frame(self, run);
    steps->push_back("next@" + std::to_string(tree->get_frame()));
}

struct SequenceFixture : ::testing::Test {
    SceneTree tree;
    // Owned by the tree; the fixture only borrows it.
    Node* owner = tree.get_root()->add_new_child<Node>("Owner");
    Steps steps;
    int destroyed = 0;
    void run_frames(int n) {
        for (int i = 0; i < n; ++i) tree.step(FRAME);
    }
};
}  // namespace

TEST_F(SequenceFixture, FirstStepAtOnceThenTimedWaits) {
    Sequence seq = timed(owner, &steps, &tree, &destroyed);
    EXPECT_EQ(steps, (Steps{"start@0"}));  // before any frame
    run_frames(29);
    EXPECT_EQ(steps.size(), 1u);
    run_frames(1);
    // The frame number goes up at the end of a step, so the 30th step, which completes 0.5 s,
    // still reads 29.
    EXPECT_EQ(steps, (Steps{"start@0", "half@29"}));
    run_frames(1);
    EXPECT_EQ(steps, (Steps{"start@0", "half@29", "next@30"}));
    EXPECT_TRUE(seq.is_finished());
    EXPECT_FALSE(seq.is_cancelled());
    // The finished sequence has already released its locals, although seq still exists.
    EXPECT_EQ(destroyed, 1);
}

// Each start() makes the token handed out before it stale, so at most one run of this counter goes
// on.
TEST_F(SequenceFixture, NewerRunCancelsOlder) {
    RunCounter runs;
    Sequence first = timed(owner, &steps, &tree, &destroyed, runs.start());
    run_frames(10);
    Sequence second = timed(owner, &steps, &tree, &destroyed, runs.start());
    run_frames(10);
    // first has waited 20 of its 30 frames here, so it is dropped without its timer having to run
    // out.
    EXPECT_TRUE(first.is_cancelled());  // dropped at its wait, locals destroyed
    EXPECT_EQ(destroyed, 1);
    run_frames(30);
    EXPECT_TRUE(second.is_finished());
    // second began at frame 10, so its half-second mark falls in frame 39 and the next step in
    // frame 40.
    EXPECT_EQ(steps, (Steps{"start@0", "start@10", "half@39", "next@40"}));

    Sequence third = timed(owner, &steps, &tree, &destroyed, runs.start());
    // Makes the current token stale without starting a new run.
    runs.cancel();
    run_frames(40);
    EXPECT_TRUE(third.is_cancelled());
    // One for each of the three runs, whether finished or cancelled.
    EXPECT_EQ(destroyed, 3);
}

TEST_F(SequenceFixture, LeavingTheTreeEndsTheSequence) {
    Sequence detached_seq = timed(owner, &steps, &tree, &destroyed);
    // Keeping the returned pointer keeps the node alive, so it is leaving the tree that ends the
    // sequence, not the node's death.
    auto detached = tree.get_root()->remove_child(owner);
    run_frames(40);
    EXPECT_TRUE(detached_seq.is_cancelled());
    EXPECT_EQ(steps.size(), 1u);

    Node* other = tree.get_root()->add_new_child<Node>("Other");
    Sequence freed_seq = timed(other, &steps, &tree, &destroyed);
    other->queue_free();
    run_frames(40);
    EXPECT_TRUE(freed_seq.is_cancelled());
    EXPECT_EQ(destroyed, 2);

    // An owner outside any tree drops the sequence at its first wait.
    Sequence outside = timed(detached.get(), &steps, &tree, &destroyed);
    // No step is needed: the body runs to its first wait during the call and is dropped there.
    EXPECT_TRUE(outside.is_cancelled());
    EXPECT_EQ(destroyed, 3);
}

namespace {
Sequence fade(Node* self, Steps* steps, SceneTree* tree) {
    auto tw = self->create_tween();
    tw->tween_interval(0.25);
    co_await engine::wait_tween(self, tw);
    steps->push_back("faded@" + std::to_string(tree->get_frame()));
}

// The signal's value is not used. sig is a pointer, so the signal has to live as long as the wait
// does.
Sequence on_signal(Node* self, Signal<int>* sig, Steps* steps) {
    co_await engine::wait_signal(self, *sig);
    steps->push_back("signal");
    co_await engine::wait_until(self, [self] { return self->has_meta("go"); });
    steps->push_back("until");
}
}  // namespace

TEST_F(SequenceFixture, WaitsOnTweensSignalsAndConditions) {
    Sequence f = fade(owner, &steps, &tree);
    run_frames(15);  // 0.25 s: the tween ends in the 15th frame, the sequence goes on then
    EXPECT_EQ(steps, (Steps{"faded@14"}));

    steps.clear();
    Signal<int> sig;
    Sequence s = on_signal(owner, &sig, &steps);
    run_frames(3);
    EXPECT_TRUE(steps.empty());
    // The wait holds exactly one connection and gives it up at the first emit, so a later emit
    // cannot resume the sequence again.
    EXPECT_EQ(sig.connection_count(), 1u);
    sig.emit(4);
    EXPECT_EQ(sig.connection_count(), 0u);
    run_frames(1);
    EXPECT_EQ(steps, (Steps{"signal"}));
    run_frames(3);
    // The condition is looked at again while the tree steps, so setting the value takes effect in
    // the next frame.
    owner->set_meta("go", true);
    run_frames(1);
    EXPECT_EQ(steps, (Steps{"signal", "until"}));
    EXPECT_TRUE(s.is_finished());
}

TEST(Sequence, TreeTeardownDropsSuspendedSequences) {
    int destroyed = 0;
    Steps steps;
    // Declared outside the inner scope so that it can be questioned after the tree is gone.
    Sequence seq;
    {
        SceneTree tree;
        Node* owner = tree.get_root()->add_new_child<Node>("Owner");
        seq = timed(owner, &steps, &tree, &destroyed);
        tree.step(FRAME);
    }
    EXPECT_EQ(destroyed, 1);  // no frame leaks (the sanitizer build checks the memory)
    EXPECT_TRUE(seq.is_cancelled());
}

TEST(RunCounter, TokensGoStale) {
    // A token without a counter stays current, which is why timed() can be called without one and
    // is then not cancelled by any run.
    RunToken free_token;
    EXPECT_TRUE(free_token.is_current());
    RunToken first;
    {
        RunCounter c;
        EXPECT_EQ(c.current(), 0u);
        first = c.start();
        EXPECT_TRUE(first.is_current());
        RunToken second = c.start();
        EXPECT_FALSE(first.is_current());
        EXPECT_TRUE(second.is_current());
        EXPECT_EQ(second.number(), 2u);
        EXPECT_TRUE(c.token().is_current());
        // Keeps the newest token past the scope, so the last check shows that it goes stale
        // because the counter died and not because a newer run began.
        first = second;
    }
    EXPECT_FALSE(first.is_current());  // the counter is gone with its owner
}
