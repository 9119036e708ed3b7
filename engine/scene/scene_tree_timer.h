#pragma once
// One-shot timer made by SceneTree::create_timer; counts down with the tree's frame time.
#include "engine/core/object.h"
#include "engine/core/signal.h"

namespace engine {

class SceneTreeTimer : public Object {
  public:
    explicit SceneTreeTimer(double seconds) : time_left_(seconds) {}

    /// Emitted once, in the frame where the time runs out.
    Signal<> timeout;

    /// Seconds before `timeout`; 0 once fired.
    double get_time_left() const { return time_left_; }
    void set_time_left(double seconds) { time_left_ = seconds; }
    /// True after `timeout` was emitted (or the timer was cancelled).
    bool is_done() const { return done_; }
    /// Drops the timer without emitting `timeout`.
    void cancel() { done_ = true; }

  private:
    friend class SceneTree;
    double time_left_;
    bool done_ = false;
};

}  // namespace engine
