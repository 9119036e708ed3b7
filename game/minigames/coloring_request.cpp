/*
 * Leaves a colouring request as named values on the scene tree and opens the colouring scene.
 * send_drawing_request builds on write_drawing_request, which trims, checks and stores the values;
 * the routing then goes through the navigation service if the tree has one, else through a direct
 * scene change. The tree's values are the only shared state, so they are cleared before a new
 * request is written and again after a refused scene change.
 */
#include "game/minigames/coloring_request.h"

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/scene_paths.h"

namespace pelko {

namespace {
NavigationContext* navigation_of(engine::SceneTree* tree) {
    if (!tree) return nullptr;
    return dynamic_cast<NavigationContext*>(tree->service_node(NavigationContext::SERVICE_NAME));
}
}  // namespace

void clear_drawing_request(engine::SceneTree* tree) {
    if (!tree) return;
    for (const char* key : drawing_request_keys::ALL) tree->remove_meta(key);
}

bool coloring_scene_exists(engine::SceneTree* tree) {
    // A null tree is accepted: navigation_of then gives null and the resource test decides.
    if (NavigationContext* nav = navigation_of(tree))
        return nav->backend().scene_exists(scene_paths::DRAW);
    return engine::ResourceLoader::exists(scene_paths::DRAW);
}

DrawingRequestResult write_drawing_request(engine::SceneTree* tree, const DrawingRequest& request,
                                           std::string_view component) {
    if (!tree) return DrawingRequestResult::NoTree;
    const std::string image_path = engine::trim(request.image_path);
    const std::string animal_id = engine::trim(request.animal_id);
    if (image_path.empty() && animal_id.empty()) return DrawingRequestResult::NothingToColour;
    // An earlier request that never reached the colouring screen must not win over this one
    // (a picture path is preferred to an animal id there).
    clear_drawing_request(tree);
    // Tested after the clearing and before the writing, so a missing scene leaves no value behind.
    if (!coloring_scene_exists(tree)) {
        engine::log_error(std::string(component) +
                          ": scene Dessiner introuvable: " + scene_paths::DRAW);
        return DrawingRequestResult::SceneMissing;
    }
    if (!image_path.empty()) tree->set_meta(drawing_request_keys::IMAGE_PATH, image_path);
    if (!animal_id.empty()) tree->set_meta(drawing_request_keys::ANIMAL_ID, animal_id);
    if (request.has_item) tree->set_meta(drawing_request_keys::ITEM, request.item);
    const std::string back = engine::trim(request.return_scene_path);
    if (!back.empty()) tree->set_meta(drawing_request_keys::RETURN_SCENE, back);
    return DrawingRequestResult::Sent;
}

DrawingRequestResult send_drawing_request(engine::SceneTree* tree, const DrawingRequest& request,
                                          std::string_view component) {
    const DrawingRequestResult written = write_drawing_request(tree, request, component);
    if (written != DrawingRequestResult::Sent) return written;
    const std::string title = loc_text(tree, "common.draw", "Dessiner");
    if (NavigationContext* nav = navigation_of(tree)) {
        // No result is looked at here, so Sent means that the load was asked for, and the values
        // stay on the tree. Only the direct change below can be undone at once.
        nav->request_scene_load(scene_paths::DRAW, title);
        return DrawingRequestResult::Sent;
    }
    if (!tree->change_scene_to_file(scene_paths::DRAW)) {
        clear_drawing_request(tree);
        engine::log_error(std::string(component) +
                          ": scene Dessiner introuvable: " + scene_paths::DRAW);
        return DrawingRequestResult::SceneMissing;
    }
    return DrawingRequestResult::Sent;
}

}  // namespace pelko
