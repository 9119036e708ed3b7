#pragma once
// One normalised oven recipe: up to three ingredients (repeats allowed) that make one dish.
#include <string>
#include <vector>

namespace pelko::cooking {

struct CookingRecipe {
    /// Trimmed snake-case id, unique within the loaded list.
    std::string id;
    /// Name carried from the file; the screens show the output's display name instead.
    std::string name;
    /// Canonical item id of the dish.
    std::string output;
    /// Canonical item ids, one per unit, 1 to SLOT_COUNT of them.
    std::vector<std::string> ingredients;
    /// Text key of the success line ("" for none).
    std::string success_key;
    /// French success line used when no text is found.
    std::string success;

    /// True for the empty record ("no recipe").
    bool empty() const { return id.empty() && output.empty() && ingredients.empty(); }
};

}  // namespace pelko::cooking
