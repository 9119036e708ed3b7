#pragma once
// Tween: animates values through setter functions over the tree's frame time. Steps run one
// after another; tweeners added with parallel() join the step before them.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace engine {

class Node;

/// One animated item of a tween step.
class Tweener {
  public:
    virtual ~Tweener() = default;
    /// Rewinds to the start (each loop).
    virtual void start();
    /// Advances by `delta` seconds; on return `delta` holds the time left over once done.
    /// True while still running.
    virtual bool step(double& delta) = 0;

  protected:
    /// Adds `delta` and tells whether `end` seconds are still ahead; once reached, marks the
    /// item finished and leaves the time beyond `end` in `delta`.
    bool advance_until(double& delta, double end);

    double elapsed_ = 0.0;
    double delay_ = 0.0;
    bool finished_ = false;
};

/// Calls a setter with values eased from `from` to `to`.
class MethodTweener : public Tweener {
  public:
    /// Receives the eased fraction 0..1 and applies the value.
    using Apply = std::function<void(double)>;
    MethodTweener(Apply apply, double duration, TransitionType trans, EaseType ease)
        : apply_(std::move(apply)), duration_(duration), trans_(trans), ease_(ease) {}

    MethodTweener& set_trans(TransitionType t) {
        trans_ = t;
        return *this;
    }
    MethodTweener& set_ease(EaseType e) {
        ease_ = e;
        return *this;
    }
    /// Seconds to wait before the value starts moving.
    MethodTweener& set_delay(double seconds) {
        delay_ = seconds;
        return *this;
    }

    bool step(double& delta) override;

  private:
    Apply apply_;
    double duration_;
    TransitionType trans_;
    EaseType ease_;
};

/// Calls a function once.
class CallbackTweener : public Tweener {
  public:
    explicit CallbackTweener(std::function<void()> fn) : fn_(std::move(fn)) {}
    CallbackTweener& set_delay(double seconds) {
        delay_ = seconds;
        return *this;
    }
    bool step(double& delta) override;

  private:
    std::function<void()> fn_;
};

/// Waits.
class IntervalTweener : public Tweener {
  public:
    explicit IntervalTweener(double seconds) : duration_(seconds) {}
    bool step(double& delta) override;

  private:
    double duration_;
};

class Tween : public Object {
  public:
    Tween() = default;

    /// Eased values from `from` to `to` over `duration` seconds, handed to `setter`.
    MethodTweener& tween_method(std::function<void(double)> setter, double from, double to,
                                double duration);
    MethodTweener& tween_method(std::function<void(Vector2)> setter, Vector2 from, Vector2 to,
                                double duration);
    MethodTweener& tween_method(std::function<void(Vector3)> setter, Vector3 from, Vector3 to,
                                double duration);
    MethodTweener& tween_method(std::function<void(Color)> setter, Color from, Color to,
                                double duration);
    CallbackTweener& tween_callback(std::function<void()> fn);
    IntervalTweener& tween_interval(double seconds);

    /// The next tweener runs together with the previous one.
    Tween& parallel();
    /// The next tweener starts a new step (undoes parallel mode for one tweener).
    Tween& chain();
    /// With true, every tweener added from now on joins the current step.
    Tween& set_parallel(bool parallel = true);
    /// Plays the steps `loops` times; 0 repeats until killed.
    Tween& set_loops(int loops = 0);
    /// Defaults for tweeners added afterwards.
    Tween& set_trans(TransitionType t);
    Tween& set_ease(EaseType e);
    /// Time multiplier (1 = real time).
    Tween& set_speed_scale(double scale);
    /// Ties the tween to `node`: it pauses while the node is outside the tree and dies with it.
    Tween& bind_node(Node* node);

    /// Stops for good; `finished` is not emitted.
    void kill();
    void pause() { paused_ = true; }
    void play() { paused_ = false; }
    /// Neither finished, killed nor paused.
    bool is_running() const { return !dead_ && !paused_; }
    /// Not finished and not killed.
    bool is_valid() const { return !dead_; }
    /// Seconds of (scaled) time run so far.
    double get_total_elapsed_time() const { return total_time_; }

    /// Advances by `delta` seconds; false once the tween is finished or killed.
    bool custom_step(double delta);

    /// After the last step of the last loop.
    Signal<> finished;
    /// After each loop but the last (with the number of loops done).
    Signal<int> loop_finished;
    /// After each step (with its index).
    Signal<int> step_finished;

  private:
    template <class T>
    MethodTweener& add_method(std::function<void(T)> setter, T from, T to, double duration);
    void append(std::unique_ptr<Tweener> tweener);
    void start_step();

    std::vector<std::vector<std::unique_ptr<Tweener>>> steps_;
    size_t current_ = 0;
    int loops_ = 1;
    int loops_done_ = 0;
    bool parallel_mode_ = false;
    bool next_parallel_ = false;
    bool started_ = false;
    bool dead_ = false;
    bool paused_ = false;
    bool bound_ = false;
    WeakRef<Node> bound_node_;
    double speed_ = 1.0;
    double total_time_ = 0.0;
    TransitionType default_trans_ = TransitionType::Linear;
    EaseType default_ease_ = EaseType::InOut;
};

}  // namespace engine
