#pragma once
// ItemCatalog: how an inventory item looks (icon, name, short name, plain-box colour). Static
// operations over fixed tables keyed by the gameplay ids and their aliases, plus one
// process-wide icon cache that keeps every answer, misses included, for the whole run.
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "game/core/texture_backend.h"

namespace pelko {

class PelkoLocalization;

class ItemCatalog {
  public:
    ItemCatalog() = delete;

    /// Colour of an id the tables do not know (red, green, blue from 0 to 1).
    static constexpr engine::Color DEFAULT_FALLBACK_COLOR{0.78, 0.66, 0.42, 1.0};
    /// Prefix of an item's text key ("item.ble").
    static constexpr const char* LOCALIZATION_PREFIX = "item.";

    /// Resource path of the id's icon exactly as passed; "" without a row or a picture.
    static std::string icon_path(std::string_view item_id);
    /// The icon at full size through the shared texture cache; null when there is none. The
    /// answer, a miss included, is kept under the trimmed id for the run.
    static TextureRef icon_texture(std::string_view item_id);
    /// Localised name through `texts` (the caller's text service; null: none), else the French
    /// name, else the id capitalised word by word.
    static std::string display_name(std::string_view item_id, PelkoLocalization* texts = nullptr);
    /// Localised name through `texts`, else the French short name, else `display_name`.
    static std::string short_name(std::string_view item_id, PelkoLocalization* texts = nullptr);
    /// The table's colour of the id as passed, else DEFAULT_FALLBACK_COLOR.
    static engine::Color fallback_color(std::string_view item_id);

    /// The catalogue's own capitalisation: words break at underscores and at a lower-case
    /// letter followed by an upper-case one; each word capitalised ("red_fox" → "Red Fox").
    static std::string capitalize_id(std::string_view item_id);
    /// Number of ids in the tables (canonical ids and aliases).
    static int id_count();

    /// True when the icon cache holds an answer for the trimmed id (tests, diagnostics).
    static bool icon_cached(std::string_view item_id);
    /// Forgets every icon answer. The game never calls it; tests start clean with it.
    static void clear_icon_cache();

  private:
    static std::string localized_item_name(std::string_view item_id, PelkoLocalization* texts);
};

}  // namespace pelko
