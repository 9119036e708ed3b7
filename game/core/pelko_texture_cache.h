#pragma once
// PelkoTextureCache: the one process-wide store of decoded pictures. Textures live in one
// least-recently-used list that every request bounds by its own limit; failed loads are
// remembered; small requests of animal pictures take their miniatures; picture sizes and
// existence answers are remembered for the run. Static operations, main thread only.
#include <string>
#include <string_view>

#include "engine/image/image_codec.h"
#include "game/core/texture_backend.h"

namespace pelko {

class PelkoTextureCache {
  public:
    PelkoTextureCache() = delete;

    /// Limit of a request that names none.
    static constexpr int DEFAULT_CACHE_LIMIT = 160;
    /// A request never bounds the list below this many entries.
    static constexpr int MIN_REQUEST_LIMIT = 16;
    /// Folder of the coloured animal pictures.
    static constexpr const char* ANIMAL_COLORING_PATH_PREFIX = "assets/Animaux coloriers/";
    /// Folder of their miniatures, same file names.
    static constexpr const char* ANIMAL_MINIATURE_PATH_PREFIX =
        "assets/Animaux coloriers/_miniatures/";
    /// Largest requested side for which a miniature replaces the full picture (pixels).
    static constexpr int ANIMAL_MINIATURE_MAX_SIDE = 384;

    /// The picture, downscaled so its longer side is at most `max_side` (0: full size).
    static TextureRef texture(std::string_view path, int cache_limit = DEFAULT_CACHE_LIMIT,
                              int max_side = 0);
    /// The picture file's full size in pixels, or 0 by 0.
    static engine::ImageSize source_size(std::string_view path, bool allow_texture_load = true);
    /// Drops every cached texture of a path and its remembered size (not its existence answers).
    static void forget(std::string_view path);
    /// Evicts the least recently used textures down to `cache_limit` (0 or less: all).
    static void trim(int cache_limit);
    /// Empties every store.
    static void clear();

    /// Replaces the picture layer (null restores the default one over files()). The caller keeps it
    /// alive.
    static void set_backend(TextureBackend* backend);
    /// Number of cached textures (failures included).
    static int cached_count();
    /// True when the key is cached (tests and diagnostics).
    static bool is_cached(std::string_view key);
    /// The cache key of a path and side: the cleaned path, plus "::max_side=N" when N > 0.
    static std::string cache_key(std::string_view path, int max_side);
    /// Trimmed, backslashes turned to "/".
    static std::string clean_path(std::string_view path);
};

}  // namespace pelko
