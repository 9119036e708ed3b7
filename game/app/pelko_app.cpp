#include "game/app/pelko_app.h"

#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/gui/viewport.h"
#include "engine/platform/app_runner.h"
#include "engine/render3d/renderer3d.h"
#include "engine/scene/node_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/app/app_frame.h"
#include "game/app/engine_setup.h"
#include "game/app/node_types.h"
#include "game/app/title_screen.h"
#include "game/app/world_redraw.h"
#include "game/core/navigation_context.h"
#include "game/core/pelko_localization.h"
#include "game/core/scene_paths.h"
#include "game/drawing/coloring_files.h"
#include "tools/render_demo/demo_app.h"

namespace pelko {

namespace {

const engine::AppIdentity& pelko_identity() {
    static const engine::AppIdentity identity{
        "pelko",
        "Pelko",
        PELKO_VERSION,
        NavigationContext::TITLE_SCREEN_SCENE,
        "assets/ui/app_icon.png",
        {std::begin(scene_paths::USER_SCREENS), std::end(scene_paths::USER_SCREENS)}};
    return identity;
}

// A first scene that exists but cannot be read goes through the loading screen, which retries
// it and shows its failure panel instead of leaving a blank window.
void open_first_scene(engine::SceneTree& tree, const std::string& path) {
    if (tree.change_scene_to_file(path)) return;
    engine::log_error("pelko: premiere scene illisible: " + path);
    auto* nav = dynamic_cast<NavigationContext*>(
        tree.get_root()->get_node(NavigationContext::SERVICE_NAME));
    if (!nav || path == NavigationContext::LOADING_SCREEN_SCENE) return;
    nav->request_scene_load(path);
}

double seconds_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int run_pelko_app(int argc, char** argv) {
    configure_engine_for_pelko();
    register_pelko_node_types(engine::NodeRegistry::global());
    engine::AppHooks hooks;
    hooks.create_services = [](engine::SceneTree& tree) {
        create_pelko_services(tree);
        // The lock is held and the save store has read (and mended) its files by now; what
        // interrupted colouring and setting writes left is no use to anyone.
        coloring_files::remove_interrupted_writes();
        PelkoLocalization::remove_interrupted_write();
    };
    hooks.open_first_scene = open_first_scene;
    // Started at the first frame that shows a 3D world.
    auto renderer3d = std::make_shared<engine::Renderer3D>();
    // A 3D world is drawn again only when what its camera sees changed; a frame for the
    // interface alone (a clock's seconds) lays it over the view drawn last.
    auto world_redraw = std::make_shared<WorldRedraw>();
    auto rendered_size = std::make_shared<engine::Vector2>();
    hooks.draw_frame = [renderer3d, world_redraw, rendered_size](engine::Viewport& viewport,
                                                                 engine::Renderer2D& r,
                                                                 engine::Vector2 drawable) {
        const bool resized = *rendered_size != drawable;
        *rendered_size = drawable;
        draw_app_frame(viewport.tree(), viewport, r, *renderer3d, drawable,
                       world_redraw->take_world_change() || resized);
    };
    hooks.keeps_moving = [world_redraw](engine::SceneTree& tree) {
        return world_redraw->needs_frame(tree, seconds_now());
    };
    hooks.step_again_in = [world_redraw](engine::SceneTree&) {
        return world_redraw->due_in(seconds_now());
    };
    hooks.release_gl = [renderer3d] { renderer3d->shutdown_gl(); };
    hooks.first_pictures = [](const std::string& scene, engine::Vector2 size) {
        return scene == NavigationContext::TITLE_SCREEN_SCENE ? TitleScreen::first_pictures(size)
                                                              : std::vector<std::string>();
    };
    hooks.run_demo = engine::run_render_demo;
    return engine::run_app(pelko_identity(), hooks, argc, argv);
}

}  // namespace pelko
