#pragma once
// Pieces of the start-up shared by the executable and the screenshot checks: the four
// services under the root and the drawing of one frame of the viewport.
#include "engine/core/math.h"

namespace engine {
class SceneTree;
class Viewport;
class Renderer2D;
class Renderer3D;
class Camera3D;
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
                         engine::Vector2 drawable, engine::Color clear = APP_CLEAR_COLOR);

/// The camera the current scene's 3D world is seen through, or null for a 2D screen.
engine::Camera3D* current_world_camera(const engine::SceneTree& tree);

/// One frame of the game window: the current scene's 3D world through its camera (kept at the
/// viewport's size, which the floating prompts project through), then the interface layers
/// over it. A 2D screen, or a machine whose 3D renderer cannot start, gets the viewport alone;
/// the first such frame frees the 3D renderer's targets, which the next world makes again.
/// `world_changed` false keeps the 3D view drawn last (same size): only the interface moved.
void draw_app_frame(engine::SceneTree& tree, engine::Viewport& viewport,
                    engine::Renderer2D& renderer, engine::Renderer3D& renderer3d,
                    engine::Vector2 drawable, bool world_changed = true);

}  // namespace pelko
