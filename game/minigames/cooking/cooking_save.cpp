// The save section of the unlocked cooking recipes.
#include <algorithm>

#include "engine/core/strings.h"
#include "game/core/save_game.h"
#include "game/core/save_game_internal.h"
#include "game/core/save_values.h"

namespace pelko {

using save_detail::CHANGED;
using save_detail::save_if_reported;
using save_detail::section;
using save_detail::take_change_report;

namespace {
// Gives the lookup helpers the same id rule that unlock_cooking_recipe() applies, so stored and
// requested ids compare equal.
std::string clean_snake(std::string_view id) {
    return SaveGame::clean_snake_id(id);
}
}  // namespace

// Repairs the section in place and marks it CHANGED only when something differed, so callers can
// tell whether a write is needed.
Dictionary& SaveGame::ensure_cooking_recipes(Dictionary& data) {
    bool changed = false;
    // Tested before section(), which hands back a dictionary and would hide that none was stored.
    if (!data.get("cooking_recipes").is_dictionary()) changed = true;
    Dictionary& s = section(data, "cooking_recipes");
    const Variant* stored = s.find("unlocked");
    Dictionary rebuilt = save_detail::normalize_lookup(stored ? *stored : Variant(), clean_snake);
    // Compared before the set below replaces the stored value.
    if (!stored || !stored->strict_equals(Variant(rebuilt))) changed = true;
    s.set("unlocked", std::move(rebuilt));
    if (changed) s.set(CHANGED, true);
    return data;
}

// --- Cooking recipes --------------------------------------------------------------------

bool SaveGame::unlock_cooking_recipe(std::string_view recipe_id) {
    std::string id = clean_snake_id(recipe_id);
    if (id.empty()) return false;
    Dictionary data = load_or_default();
    ensure_cooking_recipes(data);
    // Removes the marker before saving; its answer is not needed, since the save below happens
    // anyway.
    take_change_report(data, "cooking_recipes");
    Dictionary& unlocked = section(data, "cooking_recipes")["unlocked"].dictionary_mut();
    bool is_new = !unlocked.has(id);
    unlocked.set(id, true);
    // The save comes first in the test, so it runs for a known id too. False means already
    // unlocked or not written.
    return save_data(data) && is_new;
}

// Reading can write: a repaired section is saved at once.
std::vector<std::string> SaveGame::get_unlocked_cooking_recipes() {
    Dictionary data = load_or_default();
    ensure_cooking_recipes(data);
    save_if_reported(data, "cooking_recipes");
    return save_detail::sorted_lookup_ids(section(data, "cooking_recipes")["unlocked"].dictionary(),
                                          clean_snake);
}

bool SaveGame::has_cooking_recipe(std::string_view recipe_id) {
    std::string id = clean_snake_id(recipe_id);
    if (id.empty()) return false;
    auto ids = get_unlocked_cooking_recipes();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace pelko
