#pragma once
// SceneLoader: reads scene files synchronously or on a worker thread. The worker parses the
// file, loads its instanced scenes and hands picture and sound paths to registered
// preloaders; building nodes from the result stays on the main thread
// (PackedScene::instantiate). Files are read through engine::files().
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/scene_file.h"

namespace engine {

/// State of a background load.
enum class ThreadLoadStatus {
    /// No request for that path.
    InvalidResource,
    InProgress,
    /// Missing file, bad JSON or a root that is not an object.
    Failed,
    /// Ready for load_threaded_get.
    Loaded,
};

class SceneLoader {
  public:
    enum class CacheMode {
        /// Use a scene loaded before.
        Reuse,
        /// Read the file again (and keep the fresh result).
        Ignore,
    };
    /// Receives a resource path found among a scene's values. Called on the loading thread,
    /// so it must be safe to call from a worker.
    using Preloader = std::function<void(const std::string& resource_path)>;

    /// Loads "scenes/app/TitleScreen" (a "res://" prefix or ".scene" suffix is accepted);
    /// null with an error line when the file is missing or unreadable, its JSON is bad or it
    /// is not an object.
    static std::shared_ptr<const PackedScene> load(std::string_view path,
                                                   CacheMode mode = CacheMode::Reuse);

    /// Starts a background load; false (with an error line) when the path is unusable or no
    /// such scene file exists. Asking again for a path already under way is accepted.
    static bool load_threaded_request(std::string_view path);
    /// Polled each frame; `progress` (optional) receives 0..1.
    static ThreadLoadStatus load_threaded_get_status(std::string_view path,
                                                     double* progress = nullptr);
    /// The result of a request (waiting for it if still running), then forgets the request;
    /// null when it failed or was never requested.
    static std::shared_ptr<const PackedScene> load_threaded_get(std::string_view path);

    /// Registers the preloader for values ending in ".<extension>" (case-insensitive),
    /// e.g. "png", "jpg", "wav", "ogg".
    static void add_preloader(std::string extension, Preloader fn);
    static void clear_preloaders();
    /// Forgets every loaded scene and every uncollected background request, waiting for the
    /// running ones (tests; a changed resource folder). A request reads through the file
    /// system that was current when it was made, which must live until then.
    static void clear_cache();

    /// The cleaned, extension-less form of a scene path; false when nothing is left.
    static bool normalize_path(std::string_view path, std::string& out);
};

}  // namespace engine
