#pragma once
// The settings panel's adaptive layout as plain arithmetic, checked without a window.
#include "engine/core/math.h"

namespace pelko {

/// Tuning of the settings panel layout (pixels).
struct SettingsPanelLayoutSettings {
    /// Room kept free around the panel, both sides together.
    double screen_room = 16.0;
    double width_share = 0.86, min_width = 300.0, max_width = 680.0;
    double height_share = 0.88, min_height = 320.0, max_height = 620.0;
    /// Below this panel height the layout is compact.
    double compact_below = 500.0;
    /// Text width below which the new-game question goes above its two buttons.
    double stacked_confirm_below = 460.0;
};

/// The outcome of one layout pass, before the content's own minimum size is taken in.
struct SettingsPanelLayout {
    engine::Vector2 available;
    engine::Vector2 panel_size;
    bool compact = false;
    double margin_side = 24.0, margin_vertical = 22.0;
    double scroll_min_height = 140.0;
    /// Test, stop and close stay on one row at every width: the close button alone on a
    /// second row reads as a separate, stray control.
    int action_columns = 3;
    /// Room kept at the right of the scrolled content for the scroll bar.
    double scroll_bar_room = 8.0;
    double confirm_min_width = 132.0, cancel_min_width = 112.0;
    /// Width given to the wrapping texts.
    double text_width = 0.0;
    double license_min_height = 230.0;
};

/// `view` is the viewport's size; `window` the window's, taken when positive and smaller.
SettingsPanelLayout compute_settings_panel_layout(engine::Vector2 view, engine::Vector2 window,
                                                  const SettingsPanelLayoutSettings& s = {});

/// Final size and top-left corner from the layout and the content's minimum size.
engine::Rect2 place_settings_panel(const SettingsPanelLayout& layout, engine::Vector2 view,
                                   engine::Vector2 content_minimum);

}  // namespace pelko
