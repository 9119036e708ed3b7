/*
 * Answers the navigation service's questions by passing them to the file system, the scene tree,
 * the save store and the picture caches. It keeps no state of its own beyond the optional scene
 * hook, so each answer reflects the store at the time of the call. Scene paths are completed to a
 * file name before the existence check.
 */
#include "game/core/navigation_backend.h"

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "engine/scene/scene_tree.h"
#include "game/core/animal_facts.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/save_game.h"

namespace pelko {

std::string scene_file_path(std::string_view scene_path) {
    std::string path = engine::trim(scene_path);
    if (!engine::starts_with(path, "res://")) path = "res://" + path;
    if (!engine::ends_with(path, ".scene")) path += ".scene";
    return path;
}

bool DefaultNavigationBackend::scene_exists(const std::string& scene_path) {
    if (engine::trim(scene_path).empty()) return false;
    auto& fs = engine::files();
    const std::string file = scene_file_path(scene_path);
    // A folder whose name ends in ".scene" does not count as a scene.
    return fs.exists(file) && !fs.is_dir(file);
}

void DefaultNavigationBackend::change_scene(engine::SceneTree* tree,
                                            const std::string& scene_path) {
    // The hook wins even when a tree is present.
    if (change_scene_hook) {
        change_scene_hook(scene_path);
    } else if (tree) {
        tree->change_scene_to_file(scene_path);  // the loader logs a file it cannot build
    } else {
        // No tree to change: say so instead of seeming to succeed.
        engine::log_error("NavigationContext: aucun chargeur de scene pour " + scene_path);
    }
}

void DefaultNavigationBackend::trim_picture_caches(int limit) {
    PelkoTextureCache::trim(limit);
    animal_facts::trim_pictures(limit);
}

engine::Dictionary DefaultNavigationBackend::inventory() {
    return SaveGame::get_inventory();
}

int64_t DefaultNavigationBackend::item_count(const std::string& item_id) {
    return SaveGame::get_item_count(item_id);
}

bool DefaultNavigationBackend::add_item(const std::string& item_id, int64_t amount) {
    // The store applies the inventory rules and saves at once; a failed write leaves the count.
    const int64_t before = SaveGame::get_item_count(item_id);
    SaveGame::add_item(item_id, amount);
    // Success is judged by the stored count going up, so a call that leaves the count where it was
    // gives false.
    return SaveGame::get_item_count(item_id) > before;
}

std::string DefaultNavigationBackend::canonical_item_id(std::string_view item_id) {
    return SaveGame::gameplay_item_id(item_id);
}

}  // namespace pelko
