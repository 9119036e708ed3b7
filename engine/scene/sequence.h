#pragma once
// Sequences: C++20 coroutines on the main loop for demonstrations, fades and reloads.
//
//   Sequence play_demo(Node* self, RunToken run) {
//       hand->show();                               // runs at once, inside the call
//       co_await wait_seconds(self, 0.5, run);
//       co_await wait_tween(self, self->create_tween()...);
//   }
//
// Every wait names an owner node and optionally a run token. The sequence goes on only while
// the owner is alive, inside its tree, not queued for deletion, and the token is current;
// otherwise it is dropped at that wait (its locals are destroyed, nothing after it runs).
// Waits resume in the tree's sequence phase (after tweens). Write sequences as functions
// taking their inputs by value: a capturing lambda coroutine outlives its captures.
#include <coroutine>
#include <functional>
#include <memory>

#include "engine/core/signal.h"
#include "engine/scene/node.h"
#include "engine/scene/run_counter.h"

namespace engine {

class Tween;

/// What the caller can see of a running sequence.
struct SequenceState {
    bool finished = false;
    bool cancelled = false;
};

/// The handle returned by a sequence function; dropping it does not stop the sequence.
class Sequence {
  public:
    struct promise_type {
        std::shared_ptr<SequenceState> state = std::make_shared<SequenceState>();
        ~promise_type() {
            if (!state->finished) state->cancelled = true;
        }
        Sequence get_return_object() { return Sequence(state); }
        // The first step runs at once, inside the call.
        std::suspend_never initial_suspend() noexcept { return {}; }
        // The frame frees itself at the end; no one has to hold it.
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() { state->finished = true; }
        void unhandled_exception();
    };

    Sequence() = default;
    /// Ran to its end.
    bool is_finished() const { return state_ && state_->finished; }
    /// Dropped at a wait (owner gone or run superseded).
    bool is_cancelled() const { return state_ && state_->cancelled; }
    bool is_done() const { return is_finished() || is_cancelled(); }

  private:
    explicit Sequence(std::shared_ptr<SequenceState> s) : state_(std::move(s)) {}
    std::shared_ptr<SequenceState> state_;
};

/// The awaitable behind every wait: an owner, a run token and a readiness test that the tree
/// polls once per frame with the frame time.
class SequenceWait {
  public:
    using Ready = std::function<bool(double delta)>;
    SequenceWait(Node* owner, RunToken token, Ready ready)
        : owner_(owner), token_(std::move(token)), ready_(std::move(ready)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}

  private:
    WeakRef<Node> owner_;
    RunToken token_;
    Ready ready_;
};

/// Resumes after `seconds` of frame time.
SequenceWait wait_seconds(Node* owner, double seconds, RunToken token = {});
/// Resumes in the next frame.
SequenceWait next_frame(Node* owner, RunToken token = {});
/// Resumes once `pred` is true (tested once per frame).
SequenceWait wait_until(Node* owner, std::function<bool()> pred, RunToken token = {});
/// Resumes once the tween has finished or was killed (a killed tween would otherwise hang
/// the sequence until its owner leaves).
SequenceWait wait_tween(Node* owner, std::shared_ptr<Tween> tween, RunToken token = {});

/// Resumes after the next emission of `signal`. The signal must outlive the wait or the
/// owner must leave first.
template <class... Args>
SequenceWait wait_signal(Node* owner, Signal<Args...>& signal, RunToken token = {}) {
    struct Watch {
        Connection connection;
        bool fired = false;
        ~Watch() { connection.disconnect(); }
    };
    auto watch = std::make_shared<Watch>();
    std::weak_ptr<Watch> weak = watch;
    watch->connection = signal.connect(
        [weak](Args...) {
            if (auto w = weak.lock()) w->fired = true;
        },
        ConnectOneShot);
    return SequenceWait(owner, std::move(token), [watch](double) { return watch->fired; });
}

}  // namespace engine
