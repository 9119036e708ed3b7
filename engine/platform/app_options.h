#pragma once
// The command line of the pelko executable.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct AppOptions {
    /// --version: print the version and leave.
    bool show_version = false;
    /// --help: print the usage and leave.
    bool show_help = false;
    /// --headless: no window; the tree runs on its own (tests, CI).
    bool headless = false;
    /// --scene PATH: the first scene, as an extension-less resource path.
    std::string scene = "scenes/app/TitleScreen";
    /// --frames N: frames to step before leaving; -1 runs until the tree asks to quit.
    int64_t frames = -1;
    /// --demo and --screenshot FILE belong to the render demo, which reads them itself.
    bool demo = false;
    std::string screenshot;
    /// False when the command line could not be used (see `errors`).
    bool ok = true;
    /// One French line per problem, prefixed "pelko: ".
    std::vector<std::string> errors;
};

/// Reads `--opt value` and `--opt=value` forms. Unknown options are ignored with a warning
/// (some systems add their own); a missing or bad value is an error.
AppOptions parse_app_options(const std::vector<std::string>& args);
AppOptions parse_app_options(int argc, char** argv);

/// The usage text printed by --help.
const char* app_usage();

}  // namespace engine
