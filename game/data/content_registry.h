#pragma once
// ContentRegistry: the read-only catalogue of picture content outside the living animals. Six
// categories with their order, titles, text keys and icons; the picture items of each, built
// once per run from the animal database, from picture folders with built-in fallback lists,
// and from the item catalogue; the colouring template of an item; and the key normaliser.
// Static operations over process-wide caches; main thread only; writes no messages.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/item_ids.h"

namespace pelko {

class ContentRegistry {
  public:
    ContentRegistry() = delete;

    /// The six categories, in the order screens show them.
    static constexpr std::array<const char*, 6> CATEGORY_ORDER = {
        "animaux", "vehicules", "habits", "instruments", "nourriture", "objets"};
    /// The categories that hold colourable pictures.
    static constexpr std::array<const char*, 4> DRAWING_CATEGORY_ORDER = {"animaux", "vehicules",
                                                                          "habits", "instruments"};
    /// Animal colouring templates.
    static constexpr const char* ANIMAL_COLORING_ROOT = "assets/coloriages";
    /// Coloured animal pictures.
    static constexpr const char* ANIMAL_COLORED_ROOT = "assets/Animaux coloriers";
    /// Their miniatures, same file names.
    static constexpr const char* ANIMAL_THUMBNAIL_ROOT = "assets/Animaux coloriers/_miniatures";
    /// Item catalogue ids of the food category, in gallery order.
    static constexpr std::array<const char*, 12> FOOD_ITEM_IDS = {
        "bread", "butter", "carotte",   "fromage", "honey",  "milk",
        "oeuf",  "pomme",  "red_berry", "wheat",   "yogurt", "basilic"};
    /// Item catalogue ids of the object category, in gallery order.
    static constexpr std::array<const char*, 15> OBJECT_ITEM_IDS = {item_ids::BUCKET_EMPTY,
                                                                    item_ids::BUCKET_WATER,
                                                                    "feather",
                                                                    "flour",
                                                                    "hand1",
                                                                    "hand2",
                                                                    "hand3",
                                                                    "hand4",
                                                                    "hand5",
                                                                    "paper",
                                                                    "pen",
                                                                    "poele",
                                                                    "seed",
                                                                    "shovel",
                                                                    "wood"};
    /// Position of a category outside CATEGORY_ORDER when sorting.
    static constexpr int UNKNOWN_CATEGORY_POSITION = 999;

    /// New lists of the six and of the four category keys.
    static std::vector<std::string> category_order();
    static std::vector<std::string> drawing_category_order();
    /// French title of the normalised name, else the normalised name in display form.
    static std::string category_title(std::string_view name);
    /// "category." and the normalised name.
    static std::string category_translation_key(std::string_view name);
    /// First existing icon candidate of the category, or "".
    static std::string category_icon_path(std::string_view name);
    /// The two picture folders of a gallery category, coloured first; empty for the others.
    static std::vector<std::string> category_image_roots(std::string_view name);
    /// The fallback pictures of a gallery category, in list order; empty for the others.
    static std::vector<std::string> category_fallback_image_paths(std::string_view name);

    /// The non-empty categories in CATEGORY_ORDER (builds and caches each one tested).
    static std::vector<std::string> available_categories(bool include_animals = true,
                                                         bool include_items = true);
    /// Deep copies of the category's ContentItem records; empty for an unlisted category.
    static engine::Array items_for_category(std::string_view name);
    /// The items that have a colouring template, with the template in its four fields.
    static engine::Array drawing_items_for_category(std::string_view name);
    /// Colouring template of any record that carries picture paths, or "".
    static std::string drawing_template_path_for_item(std::string_view name,
                                                      const engine::Dictionary& item);
    /// Outline folders of the category (empty for those without).
    static std::vector<std::string> drawing_outline_roots(std::string_view name);
    /// The item whose id equals the normalised id, or an empty dictionary.
    static engine::Dictionary item_by_id(std::string_view name, std::string_view id);
    /// True when category `a` goes before `b`.
    static bool sort_categories(std::string_view a, std::string_view b);
    /// Sorted PNG paths directly inside the folders (cached per folder list).
    static std::vector<std::string> png_files_in_roots(const std::vector<std::string>& folders);
    /// Joins two path parts with one "/".
    static std::string join_path(std::string_view left, std::string_view right);
    /// Trimmed, lower case, accents folded, every run of other characters one "_", no "_" at
    /// either end ("Véhicules à colorier" → "vehicules_a_colorier").
    static std::string normalize_key(std::string_view value);
    /// Words of a key with capital initials ("sandalette_2" → "Sandalette 2").
    static std::string title_from_key(std::string_view key);

    /// Empties the item, listing and existence caches. The game never calls it.
    static void clear_caches();
};

}  // namespace pelko
