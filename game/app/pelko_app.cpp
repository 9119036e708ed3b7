#include "game/app/pelko_app.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/input/sdl_input.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/app_options.h"
#include "engine/platform/headless_loop.h"
#include "engine/platform/window.h"
#include "engine/render/renderer2d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/engine_setup.h"
#include "game/app/node_types.h"
#include "tools/render_demo/demo_app.h"

namespace pelko {

namespace {

using Clock = std::chrono::steady_clock;

// A missing first scene leaves an empty root: the run goes on, visibly empty.
void open_first_scene(engine::SceneTree& tree, const std::string& path) {
    if (!engine::ResourceLoader::exists(path)) {
        engine::log_warning("pelko: scene introuvable: " + path + ", racine vide");
        return;
    }
    tree.change_scene_to_file(path);
}

// Leaving the current scene before the process ends lets screens save (the world saves its
// clock when it leaves the tree).
void close_current_scene(engine::SceneTree& tree) {
    if (engine::Node* scene = tree.get_current_scene()) tree.get_root()->remove_child(scene);
}

void report(const engine::SceneTree& tree) {
    engine::Node* scene = tree.get_current_scene();
    engine::log_info("pelko: " + std::to_string(tree.get_frame()) +
                     " images, scene: " + (scene ? scene->get_path() : std::string("aucune")));
}

}  // namespace

int run_pelko_app(int argc, char** argv) {
    const Clock::time_point started = Clock::now();
    configure_engine_for_pelko();
    std::vector<std::string> args;
    bool demo = false;
    engine::WindowSettings ws;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i] ? argv[i] : "";
        if (a == "--demo") demo = true;
        // Window size in screen units, for looking at the layouts ("--window-size 800x1280").
        if (a == "--window-size" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) == 2 && w >= 320 && h >= 320 && w <= 8192 &&
                h <= 8192) {
                ws.width = w;
                ws.height = h;
            } else {
                engine::log_warning(std::string("pelko: taille de fenetre ignoree: ") + argv[i]);
            }
            continue;
        }
        // Read by the app loop itself.
        if (a == "--screenshot") {
            ++i;
            continue;
        }
        if (a.rfind("--screenshot=", 0) == 0) continue;
        args.push_back(a);
    }
    if (demo) return engine::run_render_demo(argc, argv);
    const engine::AppOptions options = engine::parse_app_options(args);
    for (const auto& line : options.errors) engine::log_error(line);
    if (!options.ok) {
        std::fputs(engine::app_usage(), stderr);
        return 2;
    }
    if (options.show_version) {
        std::printf("pelko %s\n", PELKO_VERSION);
        return 0;
    }
    if (options.show_help) {
        std::fputs(engine::app_usage(), stdout);
        return 0;
    }
    engine::log_info("Pelko " PELKO_VERSION);
    register_pelko_node_types(engine::NodeRegistry::global());
    // Background scene loads decode the scene's pictures and sounds on the worker.
    engine::ResourceLoader::install_preloaders();

    engine::Window window;
    ws.headless = options.headless;
    if (!options.headless && !window.open(ws)) {
        engine::log_warning("pelko: pas de fenetre disponible, execution sans fenetre");
        ws.headless = true;
    }
    engine::AudioServer::init(ws.headless ? engine::AudioServer::Mode::Manual
                                          : engine::AudioServer::Mode::Device);

    int code = 0;
    {
        engine::SceneTree tree;
        const engine::Vector2 view =
            ws.headless ? engine::Vector2(ws.width, ws.height) : window.get_window_size();
        engine::Viewport viewport(tree, view);
        create_pelko_services(tree);
        open_first_scene(tree, options.scene);

        if (ws.headless) {
            code = engine::run_headless_loop(tree, options.frames);
        } else {
            engine::Renderer2D renderer;
            renderer.init_gl();
            engine::AppLoopSettings loop_settings = engine::AppLoop::from_arguments(argc, argv);
            if (options.frames >= 0 && loop_settings.frames == 0)
                loop_settings.frames = int(std::min<int64_t>(options.frames, 100000));
            engine::AppLoop loop(window, renderer, loop_settings);
            engine::SdlInputTranslator translator;
            bool first_frame_reported = false;
            uint64_t last_change = ~uint64_t(0);
            code = loop.run(
                [&](const SDL_Event& e) {
                    translator.set_view(window.get_window_size(), viewport.get_size());
                    engine::TranslatedEvents t = translator.translate(e);
                    if (t.lifecycle == engine::AppLifecycle::Resized)
                        viewport.set_size(window.get_window_size());
                    for (const auto& ev : t.events) viewport.push_input(*ev);
                    return !t.events.empty() || t.lifecycle != engine::AppLifecycle::None;
                },
                [&](double delta) {
                    engine::AudioServer::pump();
                    tree.step(delta);
                    viewport.update_layout();
                    if (tree.is_quit_requested()) loop.quit();
                    const bool changed = tree.get_change_counter() != last_change;
                    last_change = tree.get_change_counter();
                    return changed || tree.has_running_animations();
                },
                [&](engine::Renderer2D& r, engine::Vector2 drawable) {
                    draw_viewport_frame(viewport, r, drawable);
                    if (!first_frame_reported && tree.get_current_scene()) {
                        first_frame_reported = true;
                        const double ms =
                            std::chrono::duration<double, std::milli>(Clock::now() - started)
                                .count();
                        char line[96];
                        std::snprintf(line, sizeof line, "pelko: premiere image en %.0f ms", ms);
                        engine::log_info(line);
                    }
                });
            if (tree.is_quit_requested()) code = tree.get_exit_code();
            report(tree);
            close_current_scene(tree);
            renderer.shutdown_gl();
        }
        if (ws.headless) report(tree);
        close_current_scene(tree);
    }
    engine::AudioServer::shutdown();
    return code;
}

}  // namespace pelko
