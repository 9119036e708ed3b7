#pragma once
// The oven's two optional data files, their built-in defaults and the normalisation of their
// records. Only the oven reads these files; each visit loads them once.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "game/minigames/cooking/cooking_item_entry.h"
#include "game/minigames/cooking/cooking_recipe.h"

namespace pelko::cooking {

struct CookingData {
    CookingData() = delete;

    /// Oven slots, and the most ingredients a recipe may have.
    static constexpr int SLOT_COUNT = 3;
    static constexpr const char* RECIPES_PATH = "data/cooking_recipes.json";
    static constexpr const char* COOKING_ITEMS_PATH = "data/cooking_items.json";
    static constexpr const char* COOKING_ITEM_GROUP_BASE = "base";
    static constexpr const char* COOKING_ITEM_GROUP_TRANSFORMATION = "transformation";
    /// Order of an item whose file entry gives none.
    static constexpr int64_t DEFAULT_ITEM_ORDER = 1000;
    static constexpr const char* DEFAULT_SUCCESS_TEXT = "Recette réussie.";

    /// The built-in recipes as raw records, in load order.
    static engine::Array DEFAULT_RECIPES();
    /// The built-in ingredient table as raw records.
    static engine::Array DEFAULT_COOKING_ITEMS();

    /// A recipe record normalised, or nothing when it must be dropped.
    static std::optional<CookingRecipe> normalize_recipe(const engine::Dictionary& raw);
    /// An ingredient table record normalised, or nothing when it has no id.
    static std::optional<CookingItemEntry> normalize_item(const engine::Dictionary& raw);

    /// The recipes in load order: the file's valid ones, else the built-in ones.
    static std::vector<CookingRecipe> load_recipes();
    /// The ingredient table sorted by order then id: the file's valid entries, else the
    /// built-in ones.
    static std::vector<CookingItemEntry> load_items();
};

}  // namespace pelko::cooking
