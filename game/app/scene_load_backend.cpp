/*
 * Forwards the loading screen's requests to the engine's resource loader and to the scene tree,
 * unless another backend has been installed. Callers go through scene_load_backend(), which picks
 * the backend afresh on each call.
 */
#include "game/app/scene_load_backend.h"

#include "engine/scene/resource_loader.h"
#include "engine/scene/scene_tree.h"

namespace pelko {

namespace {
// Not owned; null means the built-in backend is used.
SceneLoadBackend* g_backend = nullptr;
}

bool DefaultSceneLoadBackend::exists(const std::string& path) {
    return engine::ResourceLoader::exists(path);
}

bool DefaultSceneLoadBackend::request(const std::string& path) {
    return engine::ResourceLoader::load_threaded_request(path);
}

engine::ThreadLoadStatus DefaultSceneLoadBackend::status(const std::string& path,
                                                         double* progress) {
    return engine::ResourceLoader::load_threaded_get_status(path, progress);
}

std::shared_ptr<const engine::PackedScene> DefaultSceneLoadBackend::fetch(const std::string& path) {
    return engine::ResourceLoader::load_threaded_get(path).scene;
}

std::shared_ptr<const engine::PackedScene> DefaultSceneLoadBackend::load_now(
    const std::string& path) {
    // Ignoring the cache matters for the retry after a failed load: the file is read again instead
    // of reusing a cached result.
    return engine::ResourceLoader::load_scene(path, engine::ResourceLoader::CacheMode::Ignore);
}

bool DefaultSceneLoadBackend::change_to(engine::SceneTree& tree,
                                        const std::shared_ptr<const engine::PackedScene>& scene) {
    return tree.change_scene_to_packed(scene);
}

bool DefaultSceneLoadBackend::change_to_file(engine::SceneTree& tree, const std::string& path) {
    return tree.change_scene_to_file(path);
}

SceneLoadBackend& scene_load_backend() {
    // Built on first use and kept until exit, so the returned reference stays valid.
    static DefaultSceneLoadBackend fallback;
    return g_backend ? *g_backend : fallback;
}

void set_scene_load_backend(SceneLoadBackend* backend) {
    g_backend = backend;
}

}  // namespace pelko
