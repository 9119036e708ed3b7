#pragma once
// One-shot waits on game time, for the memory game's coroutines. A wait started from inside a
// step counts from that step's due time, so one long advance plays a whole chain exactly.
#include <cstdint>
#include <functional>
#include <vector>

namespace pelko::fun_dictaphone {

class StepTimer {
  public:
    /// Runs `step` `seconds` from now (at least 0).
    void wait(double seconds, std::function<void()> step);
    /// Moves time on and runs every step that falls due, in due order.
    void advance(double seconds);
    /// Game time in seconds.
    double now() const { return now_; }
    /// Steps still waiting.
    size_t pending() const { return steps_.size(); }

  private:
    struct Step {
        double due;
        uint64_t order;
        std::function<void()> run;
    };
    std::vector<Step> steps_;
    double now_ = 0.0;
    uint64_t next_order_ = 0;
};

}  // namespace pelko::fun_dictaphone
