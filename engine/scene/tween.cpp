/*
 * Runs tweens as a list of steps, where the items of one step run together and the steps run in
 * turn. The builder methods fill that list, and `custom_step` then spends each frame's scaled time
 * on it. Every item reports the time it did not need, so one long frame can finish several steps
 * or loops without losing time between them. Killing, or losing the bound node, sets `dead_`,
 * which is rechecked after each item and signal because user code runs there.
 */
#include "engine/scene/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"

namespace engine {

namespace {
// Frame times like 1/60 do not add up exactly; within this margin an item counts as done, so
// that 60 frames of 1/60 s finish a one-second tween on the 60th frame with the exact end value.
constexpr double TIME_EPSILON = 1e-9;

// Zero, negative and non-finite durations become 0, so the item finishes in its first step once
// any delay is over.
double sane_duration(double d) {
    return std::isfinite(d) && d > 0.0 ? d : 0.0;
}
}  // namespace

// Called whenever the item's step begins, so each loop replays it from zero.
void Tweener::start() {
    elapsed_ = 0.0;
    finished_ = false;
}

// Returns true while running, with `delta` used up; on finishing, `delta` holds the unused time.
// With delay 0.2 and duration 0.5, a single step of 1.0 applies the end value and leaves 0.3. An
// item already finished leaves `delta` untouched.
bool MethodTweener::step(double& delta) {
    if (finished_) return false;
    elapsed_ += delta;
    if (elapsed_ < delay_ - TIME_EPSILON) {
        delta = 0.0;
        return true;
    }
    const double run = elapsed_ - delay_;
    const bool done = run >= duration_ - TIME_EPSILON;
    // Pinned to 1 when done, so an overshoot is never eased past the end, and a zero duration
    // never divides.
    const double t = done || duration_ <= 0.0 ? 1.0 : run / duration_;
    if (apply_) apply_(ease(t, trans_, ease_));
    if (!done) {
        delta = 0.0;
        return true;
    }
    delta = std::max(0.0, run - duration_);
    finished_ = true;
    return false;
}

bool Tweener::advance_until(double& delta, double end) {
    elapsed_ += delta;
    if (elapsed_ < end - TIME_EPSILON) {
        delta = 0.0;
        return true;
    }
    delta = std::max(0.0, elapsed_ - end);
    finished_ = true;
    return false;
}

bool CallbackTweener::step(double& delta) {
    if (finished_) return false;
    if (advance_until(delta, delay_)) return true;
    if (fn_) {
        auto fn = fn_;  // the callback may drop the tween that holds it
        fn();
    }
    return false;
}

bool IntervalTweener::step(double& delta) {
    if (finished_) return false;
    return advance_until(delta, duration_);
}

// The endpoints and the current default transition and easing are captured here; later `set_trans`
// or `set_ease` calls affect only items added afterwards.
template <class T>
MethodTweener& Tween::add_method(std::function<void(T)> setter, T from, T to, double duration) {
    auto apply = [setter = std::move(setter), from, to](double e) {
        if (setter) setter(from + (to - from) * e);
    };
    auto tw = std::make_unique<MethodTweener>(std::move(apply), sane_duration(duration),
                                              default_trans_, default_ease_);
    // Taken before the move; the item stays at the same heap address, so the reference holds as
    // long as the tween keeps the item.
    MethodTweener& ref = *tw;
    append(std::move(tw));
    return ref;
}

MethodTweener& Tween::tween_method(std::function<void(double)> setter, double from, double to,
                                   double duration) {
    return add_method<double>(std::move(setter), from, to, duration);
}
MethodTweener& Tween::tween_method(std::function<void(Vector2)> setter, Vector2 from, Vector2 to,
                                   double duration) {
    return add_method<Vector2>(std::move(setter), from, to, duration);
}
MethodTweener& Tween::tween_method(std::function<void(Vector3)> setter, Vector3 from, Vector3 to,
                                   double duration) {
    return add_method<Vector3>(std::move(setter), from, to, duration);
}
MethodTweener& Tween::tween_method(std::function<void(Color)> setter, Color from, Color to,
                                   double duration) {
    return add_method<Color>(std::move(setter), from, to, duration);
}

CallbackTweener& Tween::tween_callback(std::function<void()> fn) {
    auto tw = std::make_unique<CallbackTweener>(std::move(fn));
    CallbackTweener& ref = *tw;
    append(std::move(tw));
    return ref;
}

IntervalTweener& Tween::tween_interval(double seconds) {
    auto tw = std::make_unique<IntervalTweener>(sane_duration(seconds));
    IntervalTweener& ref = *tw;
    append(std::move(tw));
    return ref;
}

void Tween::append(std::unique_ptr<Tweener> tweener) {
    // `parallel()` counts for one item only: A, `parallel()`, B, C gives the steps {A, B} and {C}.
    // The first item always opens a step.
    const bool join = (parallel_mode_ || next_parallel_) && !steps_.empty();
    next_parallel_ = false;
    if (join) {
        steps_.back().push_back(std::move(tweener));
    } else {
        steps_.emplace_back();
        steps_.back().push_back(std::move(tweener));
    }
}

Tween& Tween::parallel() {
    next_parallel_ = true;
    return *this;
}

Tween& Tween::chain() {
    next_parallel_ = false;
    // A fresh step even in parallel mode: mark by adding an empty step.
    if (parallel_mode_ && !steps_.empty() && !steps_.back().empty()) steps_.emplace_back();
    return *this;
}

Tween& Tween::set_parallel(bool parallel) {
    parallel_mode_ = parallel;
    return *this;
}

Tween& Tween::set_loops(int loops) {
    // 0 means endless, and negative counts are turned into it.
    loops_ = std::max(0, loops);
    return *this;
}

Tween& Tween::set_trans(TransitionType t) {
    default_trans_ = t;
    return *this;
}

Tween& Tween::set_ease(EaseType e) {
    default_ease_ = e;
    return *this;
}

Tween& Tween::set_speed_scale(double scale) {
    // Zero is accepted and stops time for the tween; negative or non-finite scales fall back to 1.
    speed_ = std::isfinite(scale) && scale >= 0.0 ? scale : 1.0;
    return *this;
}

Tween& Tween::bind_node(Node* node) {
    // Kept apart from the weak reference so that a node that was freed differs from one that was
    // never bound.
    bound_ = node != nullptr;
    bound_node_ = WeakRef<Node>(node);
    return *this;
}

// Only sets the flag, so items can call it while the steps are being walked; `finished` is not
// emitted.
void Tween::kill() {
    dead_ = true;
}

void Tween::start_step() {
    if (current_ < steps_.size())
        for (auto& t : steps_[current_]) t->start();
}

// Returns false once the tween is over. While paused, or while the bound node is outside the tree,
// it returns true and uses no time.
bool Tween::custom_step(double delta) {
    if (dead_) return false;
    if (bound_ && !bound_node_) {
        dead_ = true;
        return false;
    }
    if (paused_) return true;
    if (bound_ && !bound_node_->is_inside_tree()) return true;
    if (!started_) {
        // An empty step comes from a chain() with nothing after it.
        std::erase_if(steps_, [](const auto& s) { return s.empty(); });
        if (steps_.empty()) {
            dead_ = true;
            return false;
        }
        started_ = true;
        current_ = 0;
        loops_done_ = 0;
        start_step();
    }
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    double rem = delta * speed_;
    total_time_ += rem;
    double loop_start_rem = rem;
    bool consumed_in_loop = false;
    while (!dead_) {
        bool active = false;
        // The step lasts as long as its slowest item, hence the minimum: items of 0.2 and 0.5
        // given 0.6 leave 0.4 and 0.1, and 0.1 goes on to the next step.
        double left = rem;
        for (size_t i = 0; i < steps_[current_].size(); ++i) {
            double d = rem;
            // The call stands left of `||` so that every item advances even when an earlier one is
            // still active.
            active = steps_[current_][i]->step(d) || active;
            left = std::min(left, d);
            // A setter or callback may have freed the bound node or killed the tween.
            if (dead_ || (bound_ && !bound_node_)) {
                dead_ = true;
                return false;
            }
        }
        if (left < rem) consumed_in_loop = true;
        rem = left;
        if (active) break;
        const int finished_step = static_cast<int>(current_);
        ++current_;
        step_finished.emit(finished_step);
        if (dead_) return false;
        if (current_ < steps_.size()) {
            start_step();
            continue;
        }
        ++loops_done_;
        if (loops_ != 0 && loops_done_ >= loops_) {
            // Set before emitting, so listeners already find the tween ended.
            dead_ = true;
            finished.emit();
            return false;
        }
        loop_finished.emit(loops_done_);
        if (dead_) return false;
        current_ = 0;
        start_step();
        // An endless loop of zero-length items would spin forever: go on next frame.
        if (!consumed_in_loop && rem >= loop_start_rem) break;
        // Progress is measured afresh per loop: a 0.25 s loop given 1.0 s completes four times in
        // this call.
        loop_start_rem = rem;
        consumed_in_loop = false;
    }
    return !dead_;
}

}  // namespace engine
