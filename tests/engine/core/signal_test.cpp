/*
 * Connects handlers to signals and emits while receivers die, connections change or the signal
 * itself is destroyed. The cases pin down what an emit in progress must tolerate: a handler may
 * alter the list it is being called from. Receivers derive from Object, which lets a signal or a
 * WeakRef notice their death.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/signal.h"

using namespace engine;

namespace {
// Records each delivered value, so a test can check both how often it was called and with what.
struct Receiver : Object {
    std::vector<int> got;
    void on_value(int v) { got.push_back(v); }
};
}  // namespace

TEST(Signal, DeliversInConnectionOrder) {
    Signal<int> s;
    std::vector<std::string> order;
    s.connect([&](int v) { order.push_back(std::string("a").append(std::to_string(v))); });
    s.connect([&](int v) { order.push_back(std::string("b").append(std::to_string(v))); });
    s.emit(1);
    s.emit(2);
    EXPECT_EQ(order, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

TEST(Signal, DeadReceiverIsSkippedAndDropped) {
    Signal<int> s;
    auto r = std::make_unique<Receiver>();
    s.connect(r.get(), &Receiver::on_value);
    s.emit(1);
    EXPECT_EQ(r->got, std::vector<int>{1});
    r.reset();
    s.emit(2);  // must not touch the freed receiver (ASan would catch it)
    // The dead connection is removed, not merely passed over, so lists don't grow with receivers
    // that are gone.
    EXPECT_EQ(s.connection_count(), 0u);
}

TEST(Signal, HandlerMayFreeALaterReceiverDuringEmit) {
    Signal<int> s;
    auto second = std::make_unique<Receiver>();
    bool first_called = false;
    Receiver first;
    s.connect(&first, [&](int) {
        first_called = true;
        // Frees the receiver whose turn comes next in this same emit. Its connection must be
        // checked at the moment of the call, not once at the start.
        second.reset();
    });
    s.connect(second.get(), &Receiver::on_value);
    s.emit(5);
    EXPECT_TRUE(first_called);
    EXPECT_EQ(second, nullptr);
}

TEST(Signal, HandlerMayDisconnectItselfAndOthers) {
    Signal<> s;
    int a = 0, b = 0, c = 0;
    // Declared before the handlers because the first lambda captures both by reference, and they
    // are assigned only afterwards.
    Connection cb, ca;
    ca = s.connect([&] {
        ++a;
        // Disconnects the handler that is running, so its captures must stay usable for the line
        // after this one.
        ca.disconnect();
        cb.disconnect();
    });
    cb = s.connect([&] { ++b; });
    s.connect([&] { ++c; });
    s.emit();
    s.emit();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0) << "disconnected during the emit before its turn";
    EXPECT_EQ(c, 2);
}

TEST(Signal, HandlerConnectedDuringEmitRunsFromTheNextEmit) {
    Signal<> s;
    int late = 0;
    bool added = false;
    s.connect([&] {
        if (!added) {
            added = true;
            // Added once, thanks to the flag; otherwise each emit would connect another handler
            // and the count after the second emit would no longer show the rule.
            s.connect([&] { ++late; });
        }
    });
    s.emit();
    EXPECT_EQ(late, 0);
    s.emit();
    EXPECT_EQ(late, 1);
}

TEST(Signal, HandlerMayDestroyTheSignalsOwner) {
    struct Owner : Object {
        Signal<> changed;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    // Destroys the signal, and with it the connection that owns this lambda, while emit is still
    // on the stack. After the handler returns, emit can't read any member of the signal.
    owner->changed.connect([&] { owner.reset(); });
    owner->changed.connect([&] { ++after; });
    owner->changed.emit();  // no use of the dead owner after the first handler
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 0) << "the emit stops with its owner";
}

TEST(Signal, OneShotAndConnectOnceChecks) {
    Signal<int> s;
    Receiver r;
    // The connection is used up by the first delivery, so the 2 never arrives and the signal no
    // longer reports the receiver.
    s.connect(&r, &Receiver::on_value, ConnectOneShot);
    EXPECT_TRUE(s.is_connected_to(&r));
    s.emit(1);
    s.emit(2);
    EXPECT_EQ(r.got, std::vector<int>{1});
    EXPECT_FALSE(s.is_connected_to(&r));
}

TEST(Signal, ReentrantEmitOfTheSameSignal) {
    Signal<int> s;
    std::vector<int> seen;
    s.connect([&](int depth) {
        seen.push_back(depth);
        // Each call emits again from inside the handler until the depth reaches 3, so four emits
        // of one signal are nested at the deepest point.
        if (depth < 3) s.emit(depth + 1);
    });
    s.emit(0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
}

TEST(WeakRef, TellsWhetherTheObjectLives) {
    auto r = std::make_unique<Receiver>();
    WeakRef<Receiver> w(r.get());
    // Made from the derived reference and tracking the same object, so both become null when it
    // dies.
    WeakRef<Object> base = w;
    EXPECT_TRUE(w.valid());
    EXPECT_TRUE(base.get() == r.get());
    r.reset();
    EXPECT_FALSE(w.valid());
    EXPECT_TRUE(w.get() == nullptr);
    EXPECT_TRUE(base.get() == nullptr);
}
