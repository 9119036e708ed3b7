#pragma once
// Start-up and main loop of an application on the engine: the command line, the one-copy lock
// on the user folder, the window that fits its screen (or none), the mixer, the scene tree with
// its viewport, input and the loop. The application hands in its identity and a few hooks.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/app_options.h"

namespace engine {

class SceneTree;
class Viewport;
class Renderer2D;

struct AppHooks {
    /// Adds the application's services under the root, before the first scene.
    std::function<void(SceneTree&)> create_services;
    /// Opens the first scene (the path exists); null changes to it plainly.
    std::function<void(SceneTree&, const std::string& path)> open_first_scene;
    /// Draws one frame of the viewport on a drawable of that many pixels.
    std::function<void(Viewport&, Renderer2D&, Vector2 drawable)> draw_frame;
    /// True while the frame must be stepped and drawn again without an event (a 3D world
    /// moving under the interface); null never asks.
    std::function<bool(SceneTree&)> keeps_moving;
    /// Seconds within which the frame must be stepped again without an event, when nothing
    /// needs drawing yet (a slow change waiting its turn); negative or null for no such wish.
    std::function<double(SceneTree&)> step_again_in;
    /// Frees the application's own GL objects while the context still exists.
    std::function<void()> release_gl;
    /// Pictures the first scene draws in a window of about that size: decoded in the
    /// background while the window opens, and let go after the first frame. Null asks for none.
    std::function<std::vector<std::string>(const std::string& scene, Vector2 window_size)>
        first_pictures;
    /// Runs the renderer demo for --demo; null refuses the option.
    std::function<int(const AppLoopSettings&)> run_demo;
};

/// The remembered window size in the user folder.
inline constexpr const char* WINDOW_STATE_PATH = "user://window.json";
/// Written first, then renamed over the remembered size; removed at start when a run left it.
inline constexpr const char* WINDOW_STATE_TEMP_PATH = "user://window.json.tmp";
/// Remembers a window size (one big enough for the game) in WINDOW_STATE_PATH: written beside,
/// synced and renamed over, so the file in place is always whole; a warning when it failed.
void write_window_state(const std::string& prefix, Vector2 size);
/// The file the one-copy lock is taken on, in the user folder.
inline constexpr const char* INSTANCE_LOCK_PATH = "user://instance.lock";

/// Runs the application; gives the process exit code: 2 for a bad command line, 1 when no
/// window can open without --headless or another copy holds the user folder.
int run_app(const AppIdentity& app, const AppHooks& hooks, int argc, char** argv);

/// The scene paths --scene accepts: every ".scene" file of the resource folder, without the
/// extension, folder by folder in name order.
std::vector<std::string> list_scene_paths();

/// The loop settings a command line asks for: --frames (1..100000 when given) and
/// --screenshot (made absolute against the current folder; one frame when no count is given).
AppLoopSettings loop_settings_for(const AppOptions& options);

}  // namespace engine
