#pragma once
// The world's interface makers: flat panel and button looks, plain and icon buttons, labels.
// The day banner and the bag are built from them.
#include <memory>
#include <string>
#include <string_view>

#include "engine/gui/controls.h"
#include "engine/gui/theme.h"

namespace pelko::world_ui {

/// Light cream of panels, brown of their borders, dark brown of texts.
inline constexpr engine::Color PANEL_FILL{1.0, 0.96, 0.86, 0.97};
inline constexpr engine::Color PANEL_BORDER{0.55, 0.36, 0.2, 1.0};
inline constexpr engine::Color TEXT{0.27, 0.17, 0.1, 1.0};

/// Flat fill, 2 px border, corner radius 8.
std::shared_ptr<engine::StyleBoxFlat> panel_box(const engine::Color& fill,
                                                const engine::Color& border);
/// The panel look with a 1 px border, or 3 px for the pressed look.
std::shared_ptr<engine::StyleBoxFlat> button_box(const engine::Color& fill,
                                                 const engine::Color& border, bool pressed);
/// A button of at least 96 x 42 px, font size 15, that never takes the focus.
engine::Button* make_button(engine::Node& parent, std::string_view name, std::string caption,
                            const engine::Color& colour);
/// A captionless button of at least 54 x 42 px carrying an `IconArt` of `kind`.
engine::Button* make_icon_button(engine::Node& parent, std::string_view name, std::string_view kind,
                                 std::string tooltip, const engine::Color& colour);
/// Puts a control at a screen rectangle (anchored at the top left).
void place(engine::Control* control, const engine::Rect2& rect);
/// A label centred vertically that wraps at word boundaries.
engine::Label* make_label(engine::Node& parent, std::string_view name, std::string text,
                          int font_size, const engine::Color& colour);

}  // namespace pelko::world_ui
