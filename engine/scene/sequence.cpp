/*
 * Parks coroutines between frames. Each wait function wraps a readiness test in a SequenceWait;
 * awaiting it moves owner, token and test into a ResumeWaiter, which the tree then polls. From
 * there the waiter owns the coroutine frame and either resumes it or destroys it.
 */
#include "engine/scene/sequence.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"

namespace engine {

namespace {

constexpr double TIME_EPSILON = 1e-9;

bool may_continue(const WeakRef<Node>& owner, const RunToken& token) {
    Node* o = owner.get();
    return o && o->is_inside_tree() && !o->is_queued_for_deletion() && token.is_current();
}

// Holds a suspended sequence for the tree; destroying it drops the sequence.
class ResumeWaiter : public SceneWaiter {
  public:
    ResumeWaiter(std::coroutine_handle<> h, WeakRef<Node> owner, RunToken token,
                 SequenceWait::Ready ready)
        : handle_(h),
          owner_(std::move(owner)),
          token_(std::move(token)),
          ready_(std::move(ready)) {}
    // The handle is still set only if the sequence was never resumed; destroying its frame runs
    // the promise destructor, which marks the state cancelled.
    ~ResumeWaiter() override {
        if (handle_) handle_.destroy();
    }
    ResumeWaiter(const ResumeWaiter&) = delete;
    ResumeWaiter& operator=(const ResumeWaiter&) = delete;

    bool poll(double delta) override {
        // Tested before readiness, so a predicate never runs for a lost owner; returning true lets
        // the tree destroy this waiter and the frame with it.
        if (!may_continue(owner_, token_)) return true;
        if (ready_ && !ready_(delta)) return false;
        // Cleared before resuming because the coroutine may run to its end and free its own frame,
        // which the destructor must not destroy again.
        std::exchange(handle_, nullptr).resume();
        return true;
    }

  private:
    std::coroutine_handle<> handle_;
    WeakRef<Node> owner_;
    RunToken token_;
    SequenceWait::Ready ready_;
};

}  // namespace

void Sequence::promise_type::unhandled_exception() {
    log_error("Sequence: exception non geree, sequence arretee");
    state->cancelled = true;
}

void SequenceWait::await_suspend(std::coroutine_handle<> handle) {
    if (!may_continue(owner_, token_)) {
        // Destroying the frame here is allowed: nothing of this awaiter is touched after it.
        handle.destroy();
        return;
    }
    // Must precede the move of `owner_` below.
    SceneTree* tree = owner_.get()->get_tree();
    tree->add_waiter(std::make_unique<ResumeWaiter>(handle, std::move(owner_), std::move(token_),
                                                    std::move(ready_)));
}

SequenceWait wait_seconds(Node* owner, double seconds, RunToken token) {
    // A bad duration becomes 0 and ends at the first poll. Otherwise 0.5 s at 0.2 s per frame ends
    // on the third poll; the overshoot is not carried over.
    if (!std::isfinite(seconds) || seconds < 0.0) seconds = 0.0;
    return SequenceWait(owner, std::move(token), [left = seconds](double delta) mutable {
        left -= delta;
        return left <= TIME_EPSILON;
    });
}

// Awaited inside frame 7 the target is 8; after 7 completed steps it is 7, the index of the coming
// one.
SequenceWait next_frame(Node* owner, RunToken token) {
    SceneTree* tree = owner ? owner->get_tree() : nullptr;
    // Inside a step "next frame" is the following step; between steps it is the coming one.
    const uint64_t target = tree ? tree->get_frame() + (tree->is_stepping() ? 1 : 0) : 0;
    return SequenceWait(owner, std::move(token),
                        [tree, target](double) { return !tree || tree->get_frame() >= target; });
}

// An empty predicate counts as true.
SequenceWait wait_until(Node* owner, std::function<bool()> pred, RunToken token) {
    return SequenceWait(owner, std::move(token),
                        [pred = std::move(pred)](double) { return !pred || pred(); });
}

SequenceWait wait_tween(Node* owner, std::shared_ptr<Tween> tween, RunToken token) {
    return SequenceWait(owner, std::move(token), [tween = std::move(tween)](double) {
        return !tween || !tween->is_valid();
    });
}

}  // namespace engine
