#pragma once
// What one double page of the picture book shows for a page record: whether its text is open,
// its title, its characteristics, its meta line and the page fields chosen for the current
// language. Reads the text service of the given tree and the save at every call, so a page
// always shows the current state of the save; keeps no state of its own.
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}

namespace pelko::decouvrir {

/// The category whose pages follow the text lock of the save.
inline constexpr const char* ANIMAL_CATEGORY = "animaux";

class DiscoverPages {
  public:
    /// `tree` gives the text service; null (or a tree without one) shows French fallbacks.
    explicit DiscoverPages(const engine::SceneTree* tree = nullptr);

    /// The page's own category, else `current_category`, as a normalised key.
    std::string page_category(const engine::Dictionary& page,
                              std::string_view current_category) const;
    /// True when the page's characteristics may be shown: every page outside the animal
    /// category, and an animal page whose text the save holds.
    bool has_text_page(const engine::Dictionary& page, std::string_view current_category) const;
    /// Translation key (or "animal." + id) through the text table, over title, name, "Fiche".
    std::string title(const engine::Dictionary& page, std::string_view current_category) const;
    /// One "- " line per non-blank list element, or the value's trimmed text.
    std::string characteristics(const engine::Dictionary& page) const;
    /// Text status (animal pages with an id), continent and biome, joined by " | ".
    std::string meta(const engine::Dictionary& page, std::string_view current_category) const;
    /// The locale code used for page fields: trimmed, lower case, "fr" without a service.
    std::string locale() const;
    /// The field for the current locale: `<field>_<locale>`, then `<locale>_<field>` (even
    /// blank), else the plain field (a record gives its locale entry, else "fr", else
    /// `fallback`), else `fallback`.
    engine::Variant localized_variant(const engine::Dictionary& page, std::string_view field,
                                      const engine::Variant& fallback) const;
    /// The localised value as trimmed text, through the key "profile.<field>.<value key>".
    std::string localized_text(const engine::Dictionary& page, std::string_view field) const;
    /// "sound_file", else the "file" of a "sound" record, trimmed; blank otherwise.
    std::string sound_file(const engine::Dictionary& page) const;
    /// "title (id)", either alone, or "fiche sans titre": for log lines only.
    std::string debug_name(const engine::Dictionary& page) const;

  private:
    std::string text(std::string_view key, std::string_view fallback) const;

    const engine::SceneTree* tree_;
};

/// A picture or sound reference from a page file as a "res://" or "user://" address, or ""
/// when it would leave both folders (a ".." segment, an absolute path elsewhere) or is blank.
/// Back-slashes count as separators.
std::string confined_media_path(std::string_view reference);

/// True for a category name that can be joined under the data folder: not blank, no path
/// separator and no ".." (a name read back from the tree may hold anything).
bool is_safe_category_name(std::string_view name);

}  // namespace pelko::decouvrir
