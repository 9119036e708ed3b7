#pragma once
// ResourceLoader: the one way the game reads pictures, sounds and scenes of the resource
// folder, by path ("assets/ui/star.png", "music/title.ogg", "scenes/app/TitleScreen"):
// - existence tests, answered once per path for the whole run (the folder is read-only);
// - synchronous loads through one process-wide cache keyed by the cleaned path, or bypassing
//   it; a failed load is logged once and remembered for the run;
// - background loads whose progress is polled each frame and whose result is fetched on the
//   main thread;
// - preloaders that decode a scene's pictures and sounds on the scene worker, so that building
//   the scene on the main thread finds them cached.
// Pictures and sounds are cached weakly (see ResourceCache); scenes live in SceneLoader's
// cache. Files are read through engine::files().
#include <memory>
#include <string_view>

#include "engine/audio/audio_stream_file.h"
#include "engine/image/image.h"
#include "engine/image/texture.h"
#include "engine/scene/loaded_resource.h"
#include "engine/scene/scene_loader.h"

namespace engine {

class ResourceLoader {
  public:
    enum class CacheMode {
        /// Take the cached resource, or load and cache it; a remembered failure gives null
        /// without another attempt.
        Reuse,
        /// A fresh read that neither takes from nor leaves anything in the cache (nor in the
        /// failure memory). For scenes SceneLoader keeps the fresh read.
        Ignore,
        /// A fresh read that takes the place of the cached entry when it succeeds.
        Replace,
    };

    /// The loader's name, as the game shows it in diagnostics.
    static constexpr std::string_view NAME = "ResourceLoader";

    /// True when the resource exists. A path without extension names a scene file
    /// ("scenes/app/TitleScreen" checks "res://scenes/app/TitleScreen.scene").
    static bool exists(std::string_view path);
    /// Forgets the remembered answers (tests).
    static void clear_exists_cache();

    /// Loads by the path's kind; an empty result (logged once) on failure.
    static LoadedResource load(std::string_view path, CacheMode mode = CacheMode::Reuse);
    /// A PNG, JPEG or SVG picture; null on failure.
    static std::shared_ptr<Texture> load_texture(std::string_view path,
                                                 CacheMode mode = CacheMode::Reuse);
    /// A WAV, OGG or MP3 sound (its bytes kept in memory); null on failure.
    static std::shared_ptr<AudioStreamFile> load_audio(std::string_view path,
                                                       CacheMode mode = CacheMode::Reuse);
    /// A scene file; null on failure.
    static std::shared_ptr<const PackedScene> load_scene(std::string_view path,
                                                         CacheMode mode = CacheMode::Reuse);
    /// A picture's pixels decoded afresh, a private copy the cache never sees; empty on
    /// failure (logged).
    static Image load_image(std::string_view path);
    /// The pixels of a picture that a scene load decoded ahead and nobody has asked for yet, as
    /// a private copy; the hold on it goes, so the decoded picture does not stay in memory
    /// beside the copy. Empty when there is none.
    static Image take_preloaded_image(std::string_view path);
    /// True while a live picture or sound for the path is cached.
    static bool has_cached(std::string_view path);

    /// Starts a background load of a picture, sound or scene; false (logged) when the path is
    /// unusable or no such file exists. A path already cached, or already remembered as
    /// failed, completes at once; asking again for a path under way is accepted.
    static bool load_threaded_request(std::string_view path);
    /// Polled each frame; `progress` (optional) receives 0..1.
    static ThreadLoadStatus load_threaded_get_status(std::string_view path,
                                                     double* progress = nullptr);
    /// The result (waiting for it if still running), then forgets the request; empty when it
    /// failed or was never requested (logged). Main thread.
    static LoadedResource load_threaded_get(std::string_view path);
    /// Forgets a request nobody will fetch; a picture or sound not started yet is skipped.
    /// A scene load already under way finishes into SceneLoader's cache.
    static void load_threaded_cancel(std::string_view path);

    /// Registers the preloaders for every picture and sound extension with SceneLoader. What
    /// they decode is held until the main thread first loads it, or until a later background
    /// scene request starts while no other is under way.
    static void install_preloaders();
    /// Drops what the preloaders hold (a picture still in use stays cached).
    static void release_preloaded();
    /// Number of preloaded resources waiting for their first use.
    static size_t preloaded_count();

    /// Waits for background work, then forgets requests, cached resources, failures, holds,
    /// existence answers and SceneLoader's scenes (tests; a changed resource folder).
    static void clear_cache();
};

}  // namespace engine
