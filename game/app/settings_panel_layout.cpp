/*
 * Works out the settings panel's size and spacing from the viewport, then its final rectangle once
 * the content's minimum size is known. The second step reads `available` and `panel_size` from the
 * first, so the two run in that order.
 */
#include "game/app/settings_panel_layout.h"

#include <algorithm>

namespace pelko {

using engine::clamp_safe;

SettingsPanelLayout compute_settings_panel_layout(engine::Vector2 view, engine::Vector2 window,
                                                  const SettingsPanelLayoutSettings& s) {
    double w = view.x, h = view.y;
    if (window.x > 0.0 && window.x < w) w = window.x;
    if (window.y > 0.0 && window.y < h) h = window.y;
    SettingsPanelLayout out;
    out.available = {std::max(1.0, w - s.screen_room), std::max(1.0, h - s.screen_room)};
    // The share is clamped first and the room on screen wins last, even over the minimum: a 480 by
    // 320 view gives 412.8 by 304, since the height's minimum of 320 exceeds 320 - 16.
    out.panel_size = {
        std::min(clamp_safe(s.width_share * w, s.min_width, s.max_width), out.available.x),
        std::min(clamp_safe(s.height_share * h, s.min_height, s.max_height), out.available.y)};
    out.compact = out.panel_size.y < s.compact_below;
    if (out.compact) {
        out.margin_side = 16.0;
        out.margin_vertical = 12.0;
        out.scroll_min_height = 40.0;
        out.confirm_min_width = 104.0;
        out.cancel_min_width = 96.0;
        out.license_min_height = 150.0;
    }
    out.text_width = std::max(1.0, out.panel_size.x - 2.0 * out.margin_side - out.scroll_bar_room);
    return out;
}

engine::Rect2 place_settings_panel(const SettingsPanelLayout& layout, engine::Vector2 view,
                                   engine::Vector2 content_minimum) {
    // Content can enlarge the panel but not beyond `available`; whatever does not fit is left to
    // scrolling.
    const engine::Vector2 size{
        std::min(std::max(layout.panel_size.x, content_minimum.x), layout.available.x),
        std::min(std::max(layout.panel_size.y, content_minimum.y), layout.available.y)};
    const engine::Vector2 pos{std::max(0.0, (view.x - size.x) / 2.0),
                              std::max(0.0, (view.y - size.y) / 2.0)};
    return {pos, size};
}

}  // namespace pelko
