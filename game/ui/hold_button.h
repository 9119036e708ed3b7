#pragma once
// HoldButton: a button that acts only after being held down for a while, filling from the
// left as it is held. For actions a child must not trigger by tapping about (wiping the save):
// a tap, or a double tap, lets go long before the fill completes.
#include "engine/gui/controls.h"

namespace pelko {

class HoldButton : public engine::Button {
  public:
    explicit HoldButton(std::string name = "HoldButton");

    /// Seconds the button must be held.
    double hold_seconds = 1.0;
    /// The fill drawn over the button while it is held.
    engine::Color fill_color{0.85, 0.3, 0.22, 0.45};

    /// Share of the hold done, 0 to 1.
    double hold_progress() const { return progress_; }

    /// Emitted once per hold, when the hold completes while the button is still held.
    engine::Signal<> held_through;
    /// Emitted when a press ends before the hold completed (a tap included).
    engine::Signal<> let_go_early;

  protected:
    void _process(double delta) override;
    void _draw() override;

  private:
    double progress_ = 0.0;
    bool fired_ = false;
};

}  // namespace pelko
