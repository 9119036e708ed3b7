// The pelko executable: reads the command line, builds the scene tree, opens the first scene
// and runs the main loop. The window and the services slot in where marked.
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/app_options.h"
#include "engine/platform/demo_app.h"
#include "engine/platform/headless_loop.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"

namespace {

// A missing first scene leaves an empty root: the run goes on, visibly empty.
void open_first_scene(engine::SceneTree& tree, const std::string& path) {
    if (!engine::ResourceLoader::exists(path)) {
        engine::log_warning("pelko: scene introuvable: " + path + ", racine vide");
        return;
    }
    tree.change_scene_to_file(path);
}

}  // namespace

int main(int argc, char** argv) {
    const engine::AppOptions options = engine::parse_app_options(argc, argv);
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
    if (engine::wants_render_demo(argc, argv)) return engine::run_render_demo(argc, argv);
    engine::log_info("Pelko " PELKO_VERSION);

    engine::SceneTree tree;
    // Services (text, navigation, music, world clock) are added under the root here.
    open_first_scene(tree, options.scene);
    if (!options.headless) {
        // The window is not tied to the tree yet (only the render demo uses it).
        engine::log_warning(
            "pelko: mode fenetre pas encore relie aux scenes, execution sans "
            "fenetre");
    }
    const int code = engine::run_headless_loop(tree, options.frames);
    engine::Node* scene = tree.get_current_scene();
    engine::log_info("pelko: " + std::to_string(tree.get_frame()) +
                     " images, scene: " + (scene ? scene->get_path() : std::string("aucune")));
    return code;
}
