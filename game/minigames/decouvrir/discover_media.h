#pragma once
// Where the picture book finds the files its pages name loosely (a full path, a path whose
// folders do not exist, a bare file name): fixed, ordered folders per category, searched by
// file name; the colouring picture of a page; the PNG index of a folder list with its fuzzy
// key match; whether any animal sound is packaged. Every answer is cached for the run,
// misses included. References that would leave the resource or user folder count as missing.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/variant.h"

namespace pelko::decouvrir {

using Roots = std::vector<std::string>;

/// Normalised file-name key to PNG path, in the order of the sorted path list it came from.
struct PictureIndex {
    std::vector<std::pair<std::string, std::string>> entries;
    /// The path of an exact key, or "".
    std::string path_of(std::string_view key) const;
};

class DiscoverMedia {
  public:
    DiscoverMedia() = delete;

    /// The animals' outline templates.
    static constexpr const char* COLORING_ROOT = "assets/coloriages";

    static Roots image_roots(std::string_view category);
    static Roots sound_roots(std::string_view category);

    /// The first existing file for the reference: itself (when a direct path is allowed, or it
    /// lies under a root), else its file name in each root in order; "" when none.
    static std::string resolve_media_path(std::string_view reference, const Roots& roots,
                                          bool allow_direct = true);
    static std::string resolve_image_path(std::string_view reference, std::string_view category);
    static std::string resolve_sound_path(std::string_view reference, std::string_view category);
    /// Searched in the colouring folder only; a direct path only inside it.
    static std::string resolve_coloring_path(std::string_view reference);
    /// The picture the colouring game opens for a page, or "" (no colouring link).
    static std::string coloring_path_for_page(const engine::Dictionary& page,
                                              std::string_view current_category);
    /// True for a coloured animal picture whose blank template of the same name exists.
    static bool colored_image_has_template(std::string_view path);

    static PictureIndex png_file_index(const Roots& roots);
    /// The key of the index that best passes `looks_like_key_variant`, or "".
    static std::string find_probable_key(std::string_view key, const PictureIndex& index);
    static bool looks_like_key_variant(std::string_view left, std::string_view right);
    static size_t levenshtein_distance(std::string_view left, std::string_view right);

    /// True when a root holds directly a file with one of the extensions (any case).
    static bool dir_has_files_with_extensions(const Roots& roots,
                                              const std::vector<std::string>& extensions);
    /// The reference as a path the file system opens ("" when it would leave the resource
    /// or user folder): trimmed, "\" read as "/", "res://" and absolute paths inside the
    /// resource folder made relative to it.
    static std::string to_res_path(std::string_view reference);
    static bool path_is_under_roots(std::string_view path, const Roots& roots);
    /// Cached for the run.
    static bool resource_exists(std::string_view path);

    /// Empties every cache. The game never calls it.
    static void clear_caches();
};

}  // namespace pelko::decouvrir
