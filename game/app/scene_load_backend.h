#pragma once
// What the loading screen needs of the platform's resource loader and scene switch, behind a
// seam so that tests can hold a load in progress, fail it or refuse it.
#include <memory>
#include <string>

#include "engine/scene/scene_loader.h"

namespace engine {
class SceneTree;
}

namespace pelko {

class SceneLoadBackend {
  public:
    virtual ~SceneLoadBackend() = default;
    /// The scene is among the packaged resources.
    virtual bool exists(const std::string& path) = 0;
    /// Starts a background load; false when refused.
    virtual bool request(const std::string& path) = 0;
    /// Status of the background load; `progress` receives 0..1 when known (else stays < 0).
    virtual engine::ThreadLoadStatus status(const std::string& path, double* progress) = 0;
    /// The background load's result (null when none).
    virtual std::shared_ptr<const engine::PackedScene> fetch(const std::string& path) = 0;
    /// A fresh synchronous read that bypasses the scene cache.
    virtual std::shared_ptr<const engine::PackedScene> load_now(const std::string& path) = 0;
    /// Switches the current scene; false on error.
    virtual bool change_to(engine::SceneTree& tree,
                           const std::shared_ptr<const engine::PackedScene>& scene) = 0;
    /// Switches the current scene to a scene file by path; false on error.
    virtual bool change_to_file(engine::SceneTree& tree, const std::string& path) = 0;
};

/// The engine's loader and the tree's own scene changes.
class DefaultSceneLoadBackend : public SceneLoadBackend {
  public:
    bool exists(const std::string& path) override;
    bool request(const std::string& path) override;
    engine::ThreadLoadStatus status(const std::string& path, double* progress) override;
    std::shared_ptr<const engine::PackedScene> fetch(const std::string& path) override;
    std::shared_ptr<const engine::PackedScene> load_now(const std::string& path) override;
    bool change_to(engine::SceneTree& tree,
                   const std::shared_ptr<const engine::PackedScene>& scene) override;
    bool change_to_file(engine::SceneTree& tree, const std::string& path) override;
};

/// The backend in use (the default one unless replaced).
SceneLoadBackend& scene_load_backend();
/// Replaces it (null restores the default); the caller keeps it alive.
void set_scene_load_backend(SceneLoadBackend* backend);

}  // namespace pelko
