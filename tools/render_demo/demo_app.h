#pragma once
// A small program around the render demo: a still window (for the idle-CPU measurement) or
// N frames written as PNG (--screenshot FILE --frames N).
namespace engine {

/// True when the command line asks for the demo ("--demo"), or for a screenshot while no
/// game screen exists yet.
bool wants_render_demo(int argc, const char* const* argv);
/// Runs it; returns the exit code.
int run_render_demo(int argc, const char* const* argv);

}  // namespace engine
