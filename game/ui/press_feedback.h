#pragma once
// PressFeedback: the answer every card and button of the home screen gives to a finger, even
// when the tap opens nothing: the button squeezes a little and springs back, and a soft click
// plays on the interface's own bus (so turning the music down does not hide it). It lives as a
// child of its button, which owns it; it finds the button again as its parent.
#include <memory>

#include "engine/audio/audio_stream_player.h"
#include "engine/gui/controls.h"
#include "engine/scene/node.h"

namespace pelko {

class PressFeedback : public engine::Node {
  public:
    /// Bus of the interface sounds; made on first use, sending to "Master".
    static constexpr const char* BUS = "UI";
    static constexpr const char* CLICK_PATH = "sounds/ui/tap.wav";

    PressFeedback();

    /// Gives the button its feedback once (a second call returns the same node).
    static PressFeedback* attach(engine::Button& button);

    /// Length of the squeeze and spring back (seconds), and the smallest scale reached.
    double bounce_seconds = 0.22;
    double squeeze = 0.93;
    double click_volume_db = -4.0;

    /// Starts the bounce and the click (the button's press calls it).
    void press();
    /// True while the bounce runs.
    bool is_bouncing() const { return elapsed_ >= 0.0; }
    /// The scale at a share of the bounce, 0 to 1: down to `squeeze`, then back with a little
    /// overshoot, ending at exactly 1.
    double scale_at(double share) const;
    const engine::AudioStreamPlayer& click_player() const { return player_; }

  protected:
    void _process(double delta) override;
    void _exit_tree() override;

  private:
    engine::Button* button() const;
    void set_button_scale(double s);
    engine::AudioStreamPlayer player_;
    double elapsed_ = -1.0;
};

}  // namespace pelko
