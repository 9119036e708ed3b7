/*
 * Computes every rectangle from the screen size alone, in pixels with y growing downward, and
 * keeps no state. Sizes are a share of the screen clamped between a floor and a ceiling, then
 * capped again by the room there is, because a floor alone can exceed a small screen. The touch
 * controls depend on the bag bar's top, and prompts on the bag's rectangles, so the bag has to be
 * laid out first.
 */
#include "game/world/world_layout.h"

#include <algorithm>
#include <cmath>

namespace pelko {

using engine::clamp_safe;
using engine::Rect2;
using engine::Vector2;

// At 360 px the share of 259.2 is raised to 300, which fits. At 280 px the second term, 252, wins
// over the 300 floor.
double day_banner_width(double width) {
    return std::min(clamp_safe(0.72 * width, 300.0, 620.0), std::max(width - 28.0, 240.0));
}

Rect2 day_banner_rect(Vector2 screen) {
    const double w = day_banner_width(screen.x);
    return Rect2((screen.x - w) / 2.0, 18.0, w, 58.0);
}

Rect2 dialogue_panel_rect(Vector2 screen) {
    const double W = std::max(screen.x, 0.0), H = std::max(screen.y, 0.0);
    const double m = clamp_safe(0.08 * W, 24.0, 90.0);
    const double usable = std::max(240.0, W - 2.0 * m);
    // The 240 px floors would push a panel off a smaller screen; there it takes the screen.
    const double width = std::min({clamp_safe(0.76 * W, 560.0, 900.0), usable, W});
    const double height =
        std::min({clamp_safe(0.45 * H, 300.0, 430.0), std::max(240.0, H - 140.0), H});
    const double bottom_gap = clamp_safe(0.12 * H, 72.0, 116.0);
    const double left = (W - width) / 2.0;
    // On a 720 px high screen the height is 324 and the gap 86.4, so the top is 309.6. On a 200 px
    // one the height is 200 and the outer minimum pulls the top from 24 to 0.
    const double top = std::min(std::max(24.0, H - height - bottom_gap), H - height);
    return Rect2(left, top, width, height);
}

BagLayout compute_bag_layout(Vector2 screen) {
    BagLayout out;
    const double W = std::max(screen.x, 0.0), H = std::max(screen.y, 0.0);
    const double bar_w = std::min(clamp_safe(0.76 * W, 520.0, 900.0), std::max(W - 28.0, 300.0));
    out.bar = Rect2(BAG_SCREEN_MARGIN, H - 88.0, bar_w, 76.0);
    // Capped to the visible area: a 560 px floor would put the close button off a phone.
    const double room_w = std::max(W - 2.0 * BAG_SCREEN_MARGIN, 0.0);
    const double room_h = std::max(H - 2.0 * BAG_SCREEN_MARGIN, 0.0);
    const double win_w = std::min(clamp_safe(0.74 * W, 560.0, 920.0), room_w);
    const double win_h = std::min(clamp_safe(0.68 * H, 420.0, 660.0), room_h);
    out.window = Rect2((W - win_w) / 2.0, (H - win_h) / 2.0, win_w, win_h);
    const double inner = win_w - 2.0 * BAG_WINDOW_SIDE_MARGIN;
    const int most = W >= 1180.0 ? 5 : 4;
    // Columns need one gap fewer than cards, so one gap is added before dividing. A 1280 px screen
    // gives a 920 px window, 884 inside, and 898 / 164 makes 5 columns.
    const int fit = int(std::floor((inner + BAG_GRID_GAP) / (BAG_CARD_WIDTH + BAG_GRID_GAP)));
    out.columns = clamp_safe(fit, 2, most);
    // It matters when the floor of two columns exceeds the fit: a 320 px screen leaves 256 inside,
    // so each card gets (256 - 14) / 2 = 121 px.
    const double two_wide = (inner - BAG_GRID_GAP * (out.columns - 1)) / out.columns;
    out.card_width = std::max(std::min(BAG_CARD_WIDTH, two_wide), 1.0);
    return out;
}

TouchControlsLayout compute_touch_layout(Vector2 screen, std::optional<double> bar_top) {
    TouchControlsLayout out;
    const double W = screen.x, H = screen.y;
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(W > 0.0) || !(H > 0.0)) return out;
    out.valid = true;
    double bottom = H - 22.0;
    if (bar_top) bottom = std::min(bottom, *bar_top - 12.0);
    const double side = clamp_safe(std::min(W, H) * 0.26, 172.0, 236.0);
    out.stick = Rect2(22.0, std::max(22.0, bottom - side), side, side);
    out.radius = 0.4 * side;
    out.knob_radius = 0.145 * side;
    out.deadzone = 0.075 * side;
    const double w = clamp_safe(0.3 * W, 220.0, 300.0);
    const Vector2 size(std::max(w, TALK_BUTTON_MIN_SIZE.x), TALK_BUTTON_MIN_SIZE.y);
    // The button's real height is 90 px: placed with it, its bottom stays above the bar.
    Rect2 talk((W - w) / 2.0, std::max(22.0, bottom - size.y), size.x, size.y);
    // On a narrow screen the centred button would sit on the stick: it goes above it.
    if (talk.intersects(out.stick))
        talk.position.y = std::max(22.0, out.stick.position.y - 12.0 - size.y);
    out.talk_button = talk;
    return out;
}

PromptAvoid prompt_avoid_rect(std::optional<Rect2> open_window, std::optional<Rect2> shown_bar) {
    if (open_window) return {open_window->grow(12.0), true};
    if (shown_bar) return {shown_bar->grow(10.0), true};
    return {};
}

Vector2 place_prompt(Vector2 point, Vector2 size, Vector2 screen, double margin,
                     const PromptAvoid& avoid, bool may_move_right) {
    // The inner maximum keeps the upper bound from falling below the lower one when the prompt is
    // larger than the screen; the corner then sits at the margin.
    auto clamp_corner = [&](Vector2 t) {
        return Vector2(clamp_safe(t.x, margin, std::max(margin, screen.x - size.x - margin)),
                       clamp_safe(t.y, margin, std::max(margin, screen.y - size.y - margin)));
    };
    Vector2 t = clamp_corner(point - size * 0.5);
    auto overlaps = [&] { return avoid.active && Rect2(t, size).intersects(avoid.rect); };
    if (overlaps()) {
        t.y = avoid.rect.position.y - size.y - margin;
        t = clamp_corner(t);
        // Clamping can push the prompt back onto the avoided rectangle when there is no room above
        // it, hence the new test after each move.
        if (may_move_right && overlaps()) {
            t.x = avoid.rect.end().x + margin;
            t = clamp_corner(t);
        }
        if (overlaps()) {
            t.y = margin;
            t = clamp_corner(t);
        }
    }
    return t + size * 0.5;
}

// Screen y grows downward while direction y means forward, so y is negated: offset (0, -40) with
// radius 80 and deadzone 15 gives direction (0, 0.5). A zero radius leaves the direction at zero
// instead of dividing by it.
StickDeflection stick_deflection(Vector2 offset, double radius, double deadzone) {
    StickDeflection out;
    out.knob = offset.length() > radius ? offset.normalized() * radius : offset;
    if (out.knob.length() >= deadzone && radius > 0.0)
        out.direction = Vector2(out.knob.x / radius, -out.knob.y / radius);
    return out;
}

Vector2 screen_centre_direction(Vector2 pointer, Vector2 screen, double deadzone) {
    const Vector2 offset = pointer - screen * 0.5;
    if (offset.length() < deadzone) return {};
    return Vector2(offset.x, -offset.y).normalized();
}

}  // namespace pelko
