#pragma once
// What a puzzle shows: the four picture themes with their backgrounds and object pictures,
// the loading-screen pictures, and the choice of a theme and a source item for each round.
// Existence goes through one seam so tests can take pictures away.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/variant.h"

namespace pelko::puzzle {

inline constexpr const char* PUZZLE_THEME_IDS[] = {"loading_screens", "aquarium", "fair", "magic"};
inline constexpr const char* LOADING_SCREEN_FOLDER = "assets/ui/loading_screens/";

/// True when a packaged picture (or a file) exists at the trimmed path.
using PuzzleAssetExists = std::function<bool(const std::string&)>;

/// The resource loader's existence test, also for plain files; blank paths do not exist.
bool puzzle_asset_exists(const std::string& path);

/// Background picture path of a theme (the magic one for any other id).
std::string background_path_for_theme(std::string_view theme_id);
/// Object picture paths of a theme, in table order (the magic ones for any other id).
std::vector<std::string> theme_object_paths(std::string_view theme_id);
/// The fourteen loading-screen rows ("id", "translation_key", "title", "image_path").
std::vector<engine::Dictionary> loading_screen_items();
/// "etoile_de_mer" -> "Etoile De Mer", "Chapeau fleure" -> "Chapeau Fleure", "Cap2" -> "Cap 2";
/// underscores and hyphens separate words; "Puzzle" when nothing is left.
std::string title_from_puzzle_path(std::string_view path);
/// The first non-blank of "image_path", "image_main", "image" and "thumbnail_path".
std::string image_path_for_source_item(const engine::Dictionary& item);
/// A loading-screen row: id "loading_..." with its picture in the loading-screen folder.
bool source_item_is_loading_screen(const engine::Dictionary& item);
/// A theme object item made from an object picture path.
engine::Dictionary theme_object_item(const std::string& path);

/// The round's theme and source item, drawn with the screen's generator.
class PuzzleThemePicker {
  public:
    PuzzleThemePicker(engine::Random& random, PuzzleAssetExists exists = puzzle_asset_exists);

    bool theme_usable(std::string_view theme_id) const;
    /// The override when it names a usable theme, else a usable theme drawn, else "magic".
    std::string selected_theme_id(std::string_view override_id) const;
    /// The source item for a theme, or an empty record when no picture exists at all.
    engine::Dictionary random_content_item_for_theme(std::string_view theme_id);
    /// The theme's existing object pictures, shuffled.
    std::vector<std::string> available_theme_object_paths(std::string_view theme_id) const;
    /// Content catalogue items whose picture exists (built once while not empty).
    const std::vector<engine::Dictionary>& content_item_pool();

  private:
    engine::Dictionary random_content_item();
    engine::Random& random_;
    PuzzleAssetExists exists_;
    std::vector<engine::Dictionary> pool_;
};

}  // namespace pelko::puzzle
