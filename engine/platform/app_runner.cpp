/*
 * Carries an application from its command line to its exit code. It answers the options that only
 * print, takes the lock on the user folder, opens the window, starts the audio, then builds a
 * scene tree and hands it to the headless loop or to AppLoop. What is particular to a game comes
 * in through the identity and the hooks, many of which may be left empty. The window's size links
 * one run to the next: it is saved on the way out and read back when no size is asked for. The
 * order of setup and teardown matters, since the tree must end before the audio and the GL
 * resources before the renderer.
 */
#include "engine/platform/app_runner.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "engine/audio/audio_server.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/image/image_codec.h"
#include "engine/input/sdl_input.h"
#include "engine/io/file_system.h"
#include "engine/platform/headless_loop.h"
#include "engine/platform/instance_lock.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

// An empty path stays empty, which loop_settings_for reads as no screenshot. If the current folder
// cannot be read, the relative path is returned unchanged.
std::string absolute_path(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return path;
    return path_join(buf, path);
}

// Walks the resource folder depth first, adding to out in the order list_dir gives. Paths are kept
// relative to the root, so the top call passes an empty folder and gets no leading slash.
void collect_scenes(const std::string& folder, std::vector<std::string>& out) {
    for (const DirEntry& e : files().list_dir("res://" + folder)) {
        const std::string rel = folder.empty() ? e.name : folder + "/" + e.name;
        if (e.is_dir) {
            collect_scenes(rel, out);
        } else if (path_extension(e.name) == "scene") {
            // Six is the length of ".scene": "ui/menu.scene" becomes "ui/menu", the form that
            // --scene takes.
            out.push_back(rel.substr(0, rel.size() - 6));
        }
    }
}

// What stands where the lock file belongs, for the line that asks to remove it.
std::string lock_obstacle(const std::string& path) {
    // lstat looks at the link itself, where stat would follow it and describe its target.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "inutilisable";
    if (S_ISLNK(st.st_mode)) return "un lien symbolique";
    if (S_ISDIR(st.st_mode)) return "un dossier";
    return "un fichier inutilisable";
}

// The size the window had when the last run ended; nothing when absent or unusable.
bool read_window_state(const std::string& prefix, int& w, int& h) {
    auto text = files().read_text(WINDOW_STATE_PATH);
    if (!text) return false;
    JsonParseResult parsed = json_parse(*text);
    // Broken JSON, a root that is not a dictionary and a missing key all end up as -1, which the
    // size test below refuses, so one check covers every case. w and h are touched only on
    // success.
    const int64_t rw = parsed.ok && parsed.value.is_dictionary()
                           ? parsed.value.dictionary().get("width").as_int(-1)
                           : -1;
    const int64_t rh = parsed.ok && parsed.value.is_dictionary()
                           ? parsed.value.dictionary().get("height").as_int(-1)
                           : -1;
    if (!window_size_accepted(rw, rh)) {
        log_warning(prefix + ": taille de fenetre retenue illisible, ignoree: " +
                    files().resolve(WINDOW_STATE_PATH));
        return false;
    }
    w = int(rw);
    h = int(rh);
    return true;
}

void report(const std::string& prefix, const SceneTree& tree) {
    Node* scene = tree.get_current_scene();
    log_info(prefix + ": " + std::to_string(tree.get_frame()) +
             " images, scene: " + (scene ? scene->get_path() : std::string("aucune")));
}

// Leaving the current scene before the process ends lets screens save.
void close_current_scene(SceneTree& tree) {
    if (Node* scene = tree.get_current_scene()) tree.get_root()->remove_child(scene);
}

// A missing scene is only a warning and leaves the tree without a current scene, a case the
// callers allow for. The hook, when set, replaces the plain scene change entirely.
void open_first_scene(const std::string& prefix, const AppHooks& hooks, SceneTree& tree,
                      const std::string& path) {
    if (!ResourceLoader::exists(path)) {
        // The run goes on, visibly empty.
        log_warning(prefix + ": scene introuvable: " + path + ", racine vide");
        return;
    }
    if (hooks.open_first_scene) {
        hooks.open_first_scene(tree, path);
    } else {
        tree.change_scene_to_file(path);
    }
}

}  // namespace

void write_window_state(const std::string& prefix, Vector2 size) {
    // A size under the accepted minimum is dropped without a word, and the file of an earlier run
    // stays in place.
    if (!window_size_accepted(int64_t(size.x), int64_t(size.y))) return;
    Dictionary d;
    d.set("width", int64_t(size.x));
    d.set("height", int64_t(size.y));
    // The text goes to a temporary file that is then renamed over the real one, so an interruption
    // leaves the old size readable. The chain below stops at the first step that fails, which
    // skips the rename; a temporary file left behind is removed by run_app at the next start.
    const std::string tmp = WINDOW_STATE_TEMP_PATH;
    auto w = files().open_write(tmp);
    // On the storage before the rename, as every file the game writes.
    if (!w || !w->write(json_write(Variant(d)) + "\n") || !w->flush() || !w->sync() ||
        !w->close() || !files().rename(tmp, WINDOW_STATE_PATH))
        log_warning(prefix +
                    ": taille de fenetre non retenue: " + files().resolve(WINDOW_STATE_PATH));
}

std::vector<std::string> list_scene_paths() {
    std::vector<std::string> out;
    collect_scenes("", out);
    return out;
}

AppLoopSettings loop_settings_for(const AppOptions& options) {
    AppLoopSettings s;
    // An absent --frames is -1 and leaves s.frames at 0, which AppLoop takes as run until quit. A
    // given 0 is therefore raised to 1, and 250000 is lowered to 100000.
    if (options.frames >= 0) s.frames = int(clamp_safe<int64_t>(options.frames, 1, 100000));
    s.screenshot_path = absolute_path(options.screenshot);
    // AppLoop writes the picture only when its frame count is reached, so a screenshot without
    // --frames needs a count of one.
    if (!s.screenshot_path.empty() && s.frames <= 0) s.frames = 1;
    return s;
}

int run_app(const AppIdentity& app, const AppHooks& hooks, int argc, char** argv) {
    // Taken before any other work, so that the time reported for the first picture covers the
    // whole start.
    const Clock::time_point started = Clock::now();
    set_process_memory_policy();
    const std::string& prefix = app.command;
    AppOptions options = parse_app_options(argc, argv, app);
    // Treated like a bad option, so it ends in the same branch below, with the usage text and code
    // 2.
    if (options.demo && !hooks.run_demo) {
        options.ok = false;
        options.errors.push_back(prefix + ": --demo indisponible");
    }
    // Errors come before --help and --version: a line holding --help and an unknown option prints
    // the usage on stderr and returns 2. The answers further down use stdout and return before the
    // lock is taken, so they work while another copy is running.
    if (!options.ok) {
        for (const auto& line : options.errors) log_error(line);
        std::fputs(app_usage(app).c_str(), stderr);
        return 2;
    }
    if (options.show_help) {
        std::fputs(app_usage(app).c_str(), stdout);
        return 0;
    }
    if (options.show_version) {
        std::printf("%s %s\n", prefix.c_str(), app.version.c_str());
        return 0;
    }
    if (options.list_scenes) {
        // The identity's own list is filtered by what exists, whereas paths found by walking the
        // folder need no such test. The two branches of the conditional yield a temporary vector,
        // which the range-for keeps alive for the loop.
        const bool all = options.all_scenes || app.user_scenes.empty();
        for (const std::string& path : all ? list_scene_paths() : app.user_scenes)
            if (all || ResourceLoader::exists(path)) std::printf("%s\n", path.c_str());
        return 0;
    }
    const AppLoopSettings loop_settings = loop_settings_for(options);
    if (options.demo) return hooks.run_demo(loop_settings);
    log_info(app.title + " " + app.version);

    // Declared ahead of the window and the tree, so it is destroyed after them and the writes made
    // while the scene closes still happen during its lifetime.
    InstanceLock lock;
    files().make_dirs("user://");
    const std::string lock_path = files().resolve(INSTANCE_LOCK_PATH);
    // A lock held by another copy or an obstacle in its place ends the run with code 1. A folder
    // that cannot be written to does not, and the run goes on without the lock.
    switch (lock.acquire(lock_path)) {
        case InstanceLock::Result::Acquired:
            break;
        case InstanceLock::Result::HeldElsewhere:
            log_error(prefix + ": une autre partie est deja ouverte sur ce dossier utilisateur (" +
                      files().resolve("user://") + "); fermez-la avant d'en lancer une autre");
            return 1;
        case InstanceLock::Result::FolderUnwritable:
            // A read-only user folder: nothing can be saved there, and saving says so itself.
            log_warning(prefix + ": verrou du dossier utilisateur impossible: " + lock_path);
            break;
        case InstanceLock::Result::Failed:
            // Something in place of the lock file would let two copies share one save.
            log_error(prefix + ": verrou du dossier utilisateur impossible: " + lock_path +
                      " est " + lock_obstacle(lock_path) + "; supprimez-le, puis relancez");
            return 1;
    }

    // A run stopped in the middle of remembering its size (or a full disk) leaves this.
    if (files().exists(WINDOW_STATE_TEMP_PATH) && files().remove(WINDOW_STATE_TEMP_PATH))
        log_info(prefix + ": fichier temporaire d'une ecriture interrompue retire: " +
                 WINDOW_STATE_TEMP_PATH);

    // Background scene loads decode the scene's pictures and sounds on the worker.
    ResourceLoader::install_preloaders();

    WindowSettings ws;
    ws.title = app.title;
    ws.headless = options.headless;
    ws.fullscreen = options.fullscreen;
    ws.min_short_side = MIN_WINDOW_SHORT_SIDE;
    ws.min_long_side = MIN_WINDOW_LONG_SIDE;
    // Testing the width is enough, since the parser sets both sides or neither. A size given on
    // the command line wins over the remembered one, which is then not even read.
    if (options.window_width > 0) {
        ws.width = options.window_width;
        ws.height = options.window_height;
        // A size asked for is fitted to the screen like a remembered one; a screenshot keeps
        // it, since its picture is wanted at that size, and only starts on the screen.
        ws.fit_to_display = options.screenshot.empty();
        ws.place_on_display = true;
    } else if (!options.headless) {
        // The result can be ignored: when nothing usable was stored, ws keeps its default size.
        read_window_state(prefix, ws.width, ws.height);
        ws.fit_to_display = true;
    }
    // Decoded on the loader's worker while the window and the GL driver start.
    std::vector<std::string> prefetched;
    if (hooks.first_pictures)
        ws.on_display_ready = [&](Vector2 size) {
            // Only paths whose load request was accepted are noted, so each cancel later answers a
            // request made here.
            for (const std::string& path : hooks.first_pictures(options.scene, size))
                if (ResourceLoader::exists(path) && ResourceLoader::load_threaded_request(path))
                    prefetched.push_back(path);
        };
    // The scene holds what it uses by then; a picture it did not want goes.
    auto let_go_of_prefetched = [&prefetched] {
        // Runs at the first drawn frame and again after the loop. Clearing the list makes the
        // second call do nothing, and that second call serves a run that quits before any scene
        // was drawn.
        for (const std::string& path : prefetched) ResourceLoader::load_threaded_cancel(path);
        prefetched.clear();
    };
    Window window;
    if (!window.open(ws)) {
        let_go_of_prefetched();
        log_error(prefix + ": aucun affichage disponible (DISPLAY=" +
                  (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") +
                  "); lancez avec --headless pour tourner sans fenetre");
        return 1;
    }
    if (!ws.headless) {
        if (!app.icon_path.empty() && ResourceLoader::exists(app.icon_path))
            window.set_icon(load_image(app.icon_path));
        const Vector2 at = window.get_position(), size = window.get_window_size(),
                      area = window.get_usable_display_size();
        char line[160];
        std::snprintf(line, sizeof line, ": fenetre %dx%d en (%d, %d), zone utile %dx%d%s",
                      int(size.x), int(size.y), int(at.x), int(at.y), int(area.x), int(area.y),
                      window.is_fullscreen() ? ", plein ecran" : "");
        log_info(prefix + line);
    }
    AudioServer::init(ws.headless ? AudioServer::Mode::Manual : AudioServer::Mode::Device);

    int code = 0;
    {
        // This block ends the tree and its viewport before AudioServer::shutdown() below. The
        // viewport refers to the tree, and being declared second it is destroyed first.
        SceneTree tree;
        Viewport viewport(tree, window.get_window_size());
        // Called before the first scene opens, so that scene can count on whatever the hook added
        // to the tree.
        if (hooks.create_services) hooks.create_services(tree);
        open_first_scene(prefix, hooks, tree, options.scene);

        if (ws.headless) {
            let_go_of_prefetched();
            // Gets the count as parsed, not the clamped one of loop_settings, so -1 is passed
            // through.
            code = run_headless_loop(tree, options.frames);
        } else {
            Renderer2D renderer;
            renderer.init_gl();
            AppLoop loop(window, renderer, loop_settings);
            SdlInputTranslator translator;
            bool first_frame_reported = false;
            // The largest value stands for no counter seen yet, so that the first step counts as a
            // change.
            uint64_t last_change = ~uint64_t(0);
            // A window that opens in full screen has no size of its own yet; the resize branch
            // below fills this in once it leaves full screen.
            Vector2 windowed_size = window.is_fullscreen() ? Vector2() : window.get_window_size();
            code = loop.run(
                [&](const SDL_Event& e) {
                    // Both the press and the release of F11 are kept from the translator, so the
                    // game sees neither half. Repeats are skipped, or holding the key would flip
                    // the window back and forth.
                    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
                        e.key.keysym.sym == SDLK_F11) {
                        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                            window.set_fullscreen(!window.is_fullscreen());
                            const Vector2 size = window.get_window_size();
                            log_info(prefix +
                                     (window.is_fullscreen() ? ": plein ecran " : ": fenetre ") +
                                     std::to_string(int(size.x)) + "x" +
                                     std::to_string(int(size.y)));
                        }
                        return true;
                    }
                    // Set before each translation because either size may have changed since the
                    // last event.
                    translator.set_view(window.get_window_size(), viewport.get_size());
                    TranslatedEvents t = translator.translate(e);
                    // The viewport follows every resize, while windowed_size follows only those
                    // outside full screen, since it is what gets saved at the end.
                    if (t.lifecycle == AppLifecycle::Resized) {
                        viewport.set_size(window.get_window_size());
                        if (!window.is_fullscreen()) windowed_size = window.get_window_size();
                    }
                    for (const auto& ev : t.events) viewport.push_input(*ev);
                    // Screens save on pause, focus loss and close; they hear of them here.
                    switch (t.lifecycle) {
                        case AppLifecycle::Paused:
                            tree.propagate_notification(Notification::ApplicationPaused);
                            break;
                        case AppLifecycle::Resumed:
                            tree.propagate_notification(Notification::ApplicationResumed);
                            break;
                        case AppLifecycle::FocusIn:
                            tree.propagate_notification(Notification::ApplicationFocusIn);
                            break;
                        case AppLifecycle::FocusOut:
                            tree.propagate_notification(Notification::ApplicationFocusOut);
                            break;
                        case AppLifecycle::CloseRequest:
                            // This only tells the tree. The loop itself ends because AppLoop::run
                            // tests the window's close_requested().
                            tree.propagate_notification(Notification::WmCloseRequest);
                            break;
                        default:
                            break;
                    }
                    // True makes AppLoop draw after the next step even if the tree reports no
                    // change.
                    return !t.events.empty() || t.lifecycle != AppLifecycle::None;
                },
                [&](double delta) {
                    // The layout is brought up to date after the step, so it takes in what the
                    // step changed, and the cursor shape is read after that.
                    AudioServer::pump();
                    tree.step(delta);
                    viewport.update_layout();
                    window.set_cursor_shape(viewport.get_cursor_shape());
                    // quit() only sets a flag: this step still finishes, and its frame may still
                    // be drawn, before the loop tests it.
                    if (tree.is_quit_requested()) loop.quit();
                    // Compared with the value from the end of the previous step, so changes made
                    // by events in between count too.
                    const bool changed = tree.get_change_counter() != last_change;
                    last_change = tree.get_change_counter();
                    const bool moving = changed || tree.has_running_animations() ||
                                        (hooks.keeps_moving && hooks.keeps_moving(tree));
                    // Fetched on each step, even a moving one, where the answer is dropped because
                    // the loop steps again without sleeping. A negative value means no request. On
                    // a still screen, 0.2 cuts the default half-second wait to about 200 ms, and
                    // when the hook asks as well, request_wakeup_in keeps the earlier time.
                    const double asked = tree.take_step_request();
                    if (!moving && asked >= 0.0) loop.request_wakeup_in(asked);
                    if (!moving && hooks.step_again_in) {
                        const double in = hooks.step_again_in(tree);
                        if (in >= 0.0) loop.request_wakeup_in(in);
                    }
                    return moving;
                },
                [&](Renderer2D& r, Vector2 drawable) {
                    if (hooks.draw_frame) hooks.draw_frame(viewport, r, drawable);
                    // Frames drawn while there is no current scene do not count as the first
                    // picture. The time is taken once the frame is drawn, just before AppLoop
                    // presents it.
                    if (!first_frame_reported && tree.get_current_scene()) {
                        first_frame_reported = true;
                        const double ms =
                            std::chrono::duration<double, std::milli>(Clock::now() - started)
                                .count();
                        char line[64];
                        std::snprintf(line, sizeof line, ": premiere image en %.0f ms", ms);
                        log_info(prefix + line);
                        let_go_of_prefetched();
                    }
                });
            let_go_of_prefetched();
            // A quit asked for by the tree replaces the loop's code. Otherwise that code stands,
            // including the 1 for a screenshot that could not be written.
            if (tree.is_quit_requested()) code = tree.get_exit_code();
            // The size the user gave the window, never the screen's own in full screen.
            write_window_state(prefix, windowed_size);
            // The hook goes first, while the renderer is still up; the window, declared outside
            // this block, outlives both calls.
            if (hooks.release_gl) hooks.release_gl();
            renderer.shutdown_gl();
        }
        // Reported before the scene is closed, because the line names the current scene.
        report(prefix, tree);
        close_current_scene(tree);
    }
    AudioServer::shutdown();
    return code;
}

}  // namespace engine
