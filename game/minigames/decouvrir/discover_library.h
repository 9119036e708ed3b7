#pragma once
// The picture book's content: the list of categories and the pages (`DiscoverProfile`
// records) of each, from three sources: the animal library (page files in three folders),
// the registry galleries, and one data folder per further category under "data/discover"
// with its colouring records under "data/colorings". Everything is read on first request and
// kept for the run; pages and lists leave the caches only as copies. Problems with the data
// are printed as plain lines on standard output.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/variant.h"

namespace pelko::decouvrir {

class DiscoverLibrary {
  public:
    DiscoverLibrary() = delete;

    static constexpr const char* DISCOVER_DIR = "data/discover";
    static constexpr const char* LEGACY_ANIMALS_DIR = "data/animals";
    static constexpr const char* LEGACY_JSONLIST_DIR = "JSONLIST";
    static constexpr const char* COLORINGS_DIR = "data/colorings";

    /// Category names in grid order.
    static std::vector<std::string> categories();
    /// The sorted pages of a category; empty for an unknown one or a name that could climb out
    /// of the data folder.
    static std::vector<engine::Dictionary> profiles_for_category(std::string_view name);
    /// Colouring records of a category by id, in the order of their files (a repeated id keeps
    /// the later file in the earlier place).
    static std::vector<std::pair<std::string, engine::Dictionary>> colorings_for_category(
        std::string_view name);

    /// The JSON object of a file, or an empty one (missing, unreadable or not an object).
    static engine::Dictionary read_json(std::string_view path);
    /// The JSON files directly in a folder, sorted by character code.
    static std::vector<std::string> json_files_in_dir(std::string_view folder);
    /// A page made from a page file.
    static engine::Dictionary normalize_profile(const engine::Dictionary& file,
                                                std::string_view category, std::string_view path);
    /// Comes-before test: lower-cased title (id without a title), character-code order.
    static bool sort_profiles(const engine::Dictionary& a, const engine::Dictionary& b);
    /// A report line with the warning sign in front.
    static void report(std::string_view text);

    /// Empties every cache. The game never calls it.
    static void clear_caches();
};

}  // namespace pelko::decouvrir
