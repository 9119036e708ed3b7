#pragma once
// Turns a scene's 3D nodes into what the renderer draws: visible mesh instances and lights
// with their world placements, the world's environment, and the camera in use.
#include "engine/render3d/render_world3d.h"
#include "engine/scene/node.h"

namespace engine {

class Camera3D;

/// Clears `out` and fills it from the subtree of `root` (the environment comes from the
/// nearest world root, else the default one).
void gather_render_world(const Node* root, RenderWorld3D& out);
/// The first camera marked current in tree order, else the first camera; null without one.
Camera3D* find_current_camera(const Node* root);

}  // namespace engine
