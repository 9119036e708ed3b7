#include "game/core/navigation_backend.h"

#include "engine/core/strings.h"
#include "engine/io/file_system.h"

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
    return fs.exists(file) && !fs.is_dir(file);
}

void DefaultNavigationBackend::change_scene(const std::string& scene_path) {
    if (change_scene_hook) change_scene_hook(scene_path);
}

void DefaultNavigationBackend::trim_picture_caches(int limit) {
    if (trim_caches_hook) trim_caches_hook(limit);
}

engine::Dictionary DefaultNavigationBackend::inventory() {
    return inventory_hook ? inventory_hook() : engine::Dictionary{};
}

int64_t DefaultNavigationBackend::item_count(const std::string& item_id) {
    return item_count_hook ? item_count_hook(item_id) : 0;
}

bool DefaultNavigationBackend::add_item(const std::string& item_id, int64_t amount) {
    return add_item_hook ? add_item_hook(item_id, amount) : false;
}

std::string DefaultNavigationBackend::canonical_item_id(std::string_view item_id) {
    return canonical_id_hook ? canonical_id_hook(item_id) : engine::trim(item_id);
}

}  // namespace pelko
