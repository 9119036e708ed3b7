#pragma once
// Start-up of the game: the window (or none), the mixer, the scene tree with its viewport and
// the four services under the root, the first screen and the main loop.
namespace pelko {

/// Runs the game with the process's command line; gives the exit code.
int run_pelko_app(int argc, char** argv);

}  // namespace pelko
