#include "game/ui/hold_button.h"

#include <algorithm>

namespace pelko {

HoldButton::HoldButton(std::string name) : engine::Button(std::move(name)) {
    // `fired_` is only cleared at the next frame, so a completed hold is still known here.
    button_up.connect(this, [this] {
        if (!fired_) let_go_early.emit();
    });
}

void HoldButton::_process(double delta) {
    const double before = progress_;
    if (!is_held() || is_disabled()) {
        // Letting go starts again from nothing; the next hold must be a full one.
        progress_ = 0.0;
        fired_ = false;
    } else if (!fired_) {
        progress_ = std::min(1.0, progress_ + std::max(0.0, delta) / std::max(0.05, hold_seconds));
        if (progress_ >= 1.0) {
            fired_ = true;
            held_through.emit();
        }
    }
    if (progress_ != before) queue_redraw();
}

void HoldButton::_draw() {
    engine::Button::_draw();
    if (progress_ <= 0.0) return;
    const engine::Vector2 size = get_size();
    draw_rect({{0, 0}, {size.x * progress_, size.y}}, fill_color, true);
}

}  // namespace pelko
