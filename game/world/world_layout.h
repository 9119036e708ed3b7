#pragma once
// Where the world's interface goes on a screen of any size: the day banner, the dialogue panel,
// the bag bar and window, the stick and the talk button, and a floating prompt moved off the
// bag. Plain functions of the screen size, so that every size can be checked without a window.
#include <optional>

#include "engine/core/math.h"

namespace pelko {

/// The banner's width on a screen `width` px wide (it spans 18 to 76 px below the top).
double day_banner_width(double width);
/// The banner's rectangle; its height grows downward when its text needs it.
engine::Rect2 day_banner_rect(engine::Vector2 screen);

/// The dialogue panel's rectangle, centred near the bottom; always on screen.
engine::Rect2 dialogue_panel_rect(engine::Vector2 screen);

/// Card sizes of the bag window.
inline constexpr double BAG_CARD_WIDTH = 150.0;
inline constexpr double BAG_CARD_HEIGHT = 168.0;
inline constexpr double BAG_GRID_GAP = 14.0;
/// The window's inner margins left and right.
inline constexpr double BAG_WINDOW_SIDE_MARGIN = 18.0;
/// Distance the bar and the window keep from the screen's edges.
inline constexpr double BAG_SCREEN_MARGIN = 14.0;

struct BagLayout {
    /// The bar along the bottom edge (76 px tall).
    engine::Rect2 bar;
    /// The centred window, capped to the screen less its margins.
    engine::Rect2 window;
    /// Card columns of the window's grid: five from 1180 px, four below, fewer (never under
    /// two) when they would not fit.
    int columns = 4;
    /// Card width: 150 px, narrower only when two columns would not fit.
    double card_width = BAG_CARD_WIDTH;
};
BagLayout compute_bag_layout(engine::Vector2 screen);

struct TouchControlsLayout {
    /// False on a screen of no size: nothing is placed.
    bool valid = false;
    /// The stick's square and its drawing sizes.
    engine::Rect2 stick;
    double radius = 0.0;
    double knob_radius = 0.0;
    double deadzone = 0.0;
    /// The talk button at its real size (its 260 x 90 minimum included).
    engine::Rect2 talk_button;
};
/// The talk button's minimum size, which wins over the layout's smaller one.
inline constexpr engine::Vector2 TALK_BUTTON_MIN_SIZE{260, 90};
/// Lays out the stick and the talk button above the bag bar (`bar_top`, when shown).
TouchControlsLayout compute_touch_layout(engine::Vector2 screen, std::optional<double> bar_top);

/// What a floating prompt keeps clear of.
struct PromptAvoid {
    engine::Rect2 rect;
    bool active = false;
};
/// The rectangle to avoid: the open bag window grown by 12 px, else the shown bar grown by 10.
PromptAvoid prompt_avoid_rect(std::optional<engine::Rect2> open_window,
                              std::optional<engine::Rect2> shown_bar);
/// The point a prompt of `size` is centred on: `point` clamped into the screen less `margin`
/// and moved off `avoid` (above it, then, for the interaction prompt, to its right, then to the
/// top margin).
engine::Vector2 place_prompt(engine::Vector2 point, engine::Vector2 size, engine::Vector2 screen,
                             double margin, const PromptAvoid& avoid, bool may_move_right);

/// The stick's deflection for a pointer `offset` from its centre: the knob offset (at most
/// `radius` long) and the direction (zero inside `deadzone`).
struct StickDeflection {
    engine::Vector2 knob;
    engine::Vector2 direction;
};
StickDeflection stick_deflection(engine::Vector2 offset, double radius, double deadzone);

/// The steering direction of a pointer at `pointer` on a screen of `screen`: zero within
/// `deadzone` px of the centre, else the unit vector toward it (y up).
engine::Vector2 screen_centre_direction(engine::Vector2 pointer, engine::Vector2 screen,
                                        double deadzone);

}  // namespace pelko
