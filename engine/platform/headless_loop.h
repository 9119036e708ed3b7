#pragma once
// The main loop without a window: steps the scene tree at a fixed frame time.
#include <cstdint>

#include "engine/scene/scene_tree.h"

namespace engine {

/// Steps `tree` `frames` times by `frame_delta` seconds as fast as it can, stopping early
/// when the tree asks to quit. With `frames` < 0 it runs paced to real time until the tree
/// asks to quit. Gives the tree's exit code.
int run_headless_loop(SceneTree& tree, int64_t frames, double frame_delta = 1.0 / 60.0);

}  // namespace engine
