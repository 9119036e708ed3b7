#pragma once
// The pace of what moves while nobody touches the screen (a pulsing start point, a hand that
// shows the way, a crowd that wanders): it is drawn a few times a second, or at half the
// display's rate, not at every frame, so a still screen costs little. Between its turns it
// asks the tree for a step, not a frame.
namespace engine {
class SceneTree;
}

namespace pelko::ui {

class FramePace {
  public:
    /// Frames a second a hint is drawn at: a slow bob and pulse, each drawn frame costing
    /// the copy of a whole window on a software rasteriser that swaps whole frames.
    static constexpr double HINT_RATE = 6.0;
    /// Frames a second a hand that shows the way is drawn at: the eye follows it along the
    /// letter, so it moves more than twice as often as a hint pulses.
    static constexpr double DEMONSTRATION_RATE = 15.0;
    /// Frames a second a crowd that never stops is drawn at, left alone: steps of two to
    /// four pixels for an animal walking its route. On a software rasteriser every pixel
    /// drawn again is paid for, and a window that swaps whole frames is also copied whole.
    static constexpr double CROWD_RATE = 20.0;

    explicit FramePace(double rate = HINT_RATE) : period_(1.0 / rate), since_(period_) {}

    /// Counts `delta` seconds; true when the next frame is due. Otherwise asks `tree` (when
    /// given) to step again when it will be.
    bool tick(engine::SceneTree* tree, double delta);
    /// The next tick draws (what moves appeared or moved for another reason).
    void restart() { since_ = period_; }

  private:
    double period_;
    double since_;
};

}  // namespace pelko::ui
