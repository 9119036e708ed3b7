#pragma once
// PortalPrompt: the world's floating action button. One large button with a caption and an
// optional icon that pops in when shown, fades out when hidden and sends `pressed` when the
// child taps it. The world map asks it to show or hide once per frame; only a changed caption,
// the icon and the position take effect on a repeated show.
#include <memory>
#include <string>

#include "engine/gui/control.h"
#include "engine/gui/controls.h"

namespace engine {
class Tween;
}

namespace pelko {

enum class PromptState { Hidden, PoppingIn, Shown, FadingOut };

class PortalPrompt : public engine::Control {
  public:
    static constexpr engine::Vector2 DEFAULT_SIZE{250, 68};
    /// Widest the icon beside the caption may be (pixels); it keeps its proportions.
    static constexpr int ICON_MAX_WIDTH = 42;
    static constexpr double POP_UP_SECONDS = 0.06;
    static constexpr double POP_DOWN_SECONDS = 0.08;
    static constexpr double FADE_SECONDS = 0.1;

    PortalPrompt();

    /// Shows the caption (blank gives the text of `common.enter`, "Entrer") and icon centred
    /// on `screen_position`.
    void show_prompt(const std::string& label, engine::Vector2 screen_position,
                     std::shared_ptr<const engine::Texture> icon = nullptr);
    void hide_prompt();
    /// Centres the widget on the point (whole pixels).
    void update_screen_position(engine::Vector2 screen_position);
    /// The widget's size: at least 250 x 68.
    engine::Vector2 prompt_size() const;
    /// The rectangle the widget would cover centred on the point.
    engine::Rect2 prompt_rect_at(engine::Vector2 screen_position) const;

    PromptState state() const { return state_; }
    const std::string& current_label() const { return current_label_; }
    /// The button, or null when the scene has none.
    engine::Button* button() const;

    engine::Signal<> pressed;

  protected:
    void _ready() override;

  private:
    void stop_tween();
    void set_look(double alpha, double scale);

    PromptState state_ = PromptState::Hidden;
    std::string current_label_;
    std::shared_ptr<engine::Tween> tween_;
};

}  // namespace pelko
