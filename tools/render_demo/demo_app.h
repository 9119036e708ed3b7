#pragma once
// A small program around the render demo: a still window (for the idle-CPU measurement) or
// N frames written as PNG (--screenshot FILE --frames N).
#include "engine/platform/app_loop.h"

namespace engine {

/// Runs it with the loop settings of the command line; returns the exit code.
int run_render_demo(const AppLoopSettings& loop_settings);

}  // namespace engine
