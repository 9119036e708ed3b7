#pragma once
// Pieces of the start-up shared by the executable and the screenshot checks: the four
// services under the root and the drawing of one frame of the viewport.
#include "engine/core/math.h"

namespace engine {
class SceneTree;
class Viewport;
class Renderer2D;
}  // namespace engine

namespace pelko {

/// Background behind everything (a warm cream, seen only while a screen has no backdrop).
inline constexpr engine::Color APP_CLEAR_COLOR{1.0, 0.93, 0.82, 1.0};

/// Adds PelkoLocalization, NavigationContext (changing scenes through `tree`), MusicManager
/// and DayCycleManager under the root.
void create_pelko_services(engine::SceneTree& tree);

/// One frame of the viewport on a drawable of `drawable` pixels, scaled when the drawable has
/// more pixels than the view (high-DPI screens).
void draw_viewport_frame(engine::Viewport& viewport, engine::Renderer2D& renderer,
                         engine::Vector2 drawable);

}  // namespace pelko
