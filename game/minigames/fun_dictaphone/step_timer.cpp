#include "game/minigames/fun_dictaphone/step_timer.h"

#include <algorithm>
#include <cmath>

namespace pelko::fun_dictaphone {

void StepTimer::wait(double seconds, std::function<void()> step) {
    const double delay = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    steps_.push_back({now_ + delay, next_order_++, std::move(step)});
}

void StepTimer::advance(double seconds) {
    const double target = now_ + (std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0);
    for (;;) {
        auto next =
            std::min_element(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
        // A hair of slack so that sums of waits land on the frame they were meant for.
        if (next == steps_.end() || next->due > target + 1e-9) break;
        Step step = std::move(*next);
        steps_.erase(next);
        now_ = std::max(now_, step.due);
        step.run();
    }
    now_ = target;
}

}  // namespace pelko::fun_dictaphone
