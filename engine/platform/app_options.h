#pragma once
// The command line every application on the engine shares: one table of options that both the
// parser and the usage text are made from, so that the two cannot drift apart.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// What the application tells the engine about itself.
struct AppIdentity {
    /// Command name, also the prefix of its log lines ("pelko").
    std::string command;
    /// Window title and the start-up log line's name ("Pelko").
    std::string title;
    std::string version;
    /// The first scene when --scene is not given, as an extension-less resource path.
    std::string default_scene;
    /// Window icon, a picture in the resource folder ("" for none).
    std::string icon_path;
    /// The screens a user opens with --scene, in the order --list-scenes prints them; empty
    /// lists every scene file.
    std::vector<std::string> user_scenes;
};

struct AppOptions {
    /// --version: print the version and leave.
    bool show_version = false;
    /// --help: print the usage and leave.
    bool show_help = false;
    /// --list-scenes: print the scene paths that --scene accepts and leave.
    bool list_scenes = false;
    /// --all, with --list-scenes: every scene file, parts of screens included.
    bool all_scenes = false;
    /// --headless: no window; the tree runs on its own (tests, CI).
    bool headless = false;
    /// --fullscreen: open covering the whole screen.
    bool fullscreen = false;
    /// --demo: the renderer's still demo picture instead of the game.
    bool demo = false;
    /// --scene PATH: the first scene, as an extension-less resource path ("" = the default).
    std::string scene;
    /// --frames N: frames to step before leaving; -1 runs until the tree asks to quit.
    int64_t frames = -1;
    /// --screenshot FILE: the last drawn frame as PNG (a relative path is in the current
    /// folder).
    std::string screenshot;
    /// --window-size WxH in screen units; 0 x 0 lets the window fit the screen.
    int window_width = 0;
    int window_height = 0;
    /// False when the command line could not be used (see `errors`).
    bool ok = true;
    /// One French line per problem, prefixed by the command's name.
    std::vector<std::string> errors;
};

/// The smallest window accepted in screen units, by its short and long side, so that a phone
/// fits held upright (360x480 and up) and sideways (640x360, 800x360) alike.
inline constexpr int MIN_WINDOW_SHORT_SIDE = 360;
inline constexpr int MIN_WINDOW_LONG_SIDE = 480;
inline constexpr int MAX_WINDOW_SIDE = 16384;

/// True for a size the screens are laid out for: its short side at least 360, its long side at
/// least 480, neither above 16384.
bool window_size_accepted(int64_t width, int64_t height);

/// Reads `--opt value` and `--opt=value` forms. Any argument that is not an option of the table,
/// and a missing or bad value, is an error. `scene` gets the identity's default when absent.
AppOptions parse_app_options(const std::vector<std::string>& args, const AppIdentity& app);
AppOptions parse_app_options(int argc, char** argv, const AppIdentity& app);

/// The usage text: every option of the table with its help line.
std::string app_usage(const AppIdentity& app);

}  // namespace engine
