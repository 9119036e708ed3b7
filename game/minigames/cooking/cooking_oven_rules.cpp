/*
 * Runs one visit to the oven, from working out the launch context to turning filled slots into a
 * dish. start() fills the lists that later calls read; the screen then fills placed_items, and
 * on_fire_pressed() takes them through the ownership test, the recipe match and the save. Items
 * are compared as counts per canonical id, which makes slot order irrelevant and lets repeats add
 * up. Free play skips the inventory both ways: nothing is checked and nothing is taken, though a
 * cooked recipe is still unlocked.
 */
#include "game/minigames/cooking/cooking_oven_rules.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/scene/scene_tree.h"
#include "game/core/loc_text.h"
#include "game/core/navigation_context.h"
#include "game/core/save_game.h"
#include "game/core/save_values.h"

namespace pelko::cooking {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Puts counts into the form inventory_transaction() takes, with one entry per id.
engine::Dictionary to_dictionary(const CookingOvenRules::ItemCounts& counts) {
    engine::Dictionary out;
    for (const auto& [id, count] : counts) out.set(id, whole(count));
    return out;
}

}  // namespace

// Keeps the pointer without owning it and loads nothing; the lists stay empty until start() runs.
CookingOvenRules::CookingOvenRules(engine::SceneTree* tree) : tree_(tree) {}

// Order matters in the middle: load_cooking_items() clears both item lists, so the recipe outputs
// can be added only after it, and they come from the recipes loaded before it.
void CookingOvenRules::start() {
    consume_launch_context();
    load_recipes();
    load_cooking_items();
    ensure_recipe_outputs_in_cooking_items();
    reload_unlocked_recipes();
    placed_items.fill("");
}

void CookingOvenRules::consume_launch_context() {
    // Back to World first, so a second call does not keep the context of an earlier one.
    launch_context = LaunchContext::World;
    engine::SceneTree* tree = tree_;
    if (tree && tree->has_meta(LAUNCH_CONTEXT_META)) {
        const std::string value =
            engine::to_upper(engine::trim(text_of(tree->get_meta(LAUNCH_CONTEXT_META))));
        // Consumed whatever it says, so it never leaks into the next visit.
        tree->remove_meta(LAUNCH_CONTEXT_META);
        // Compared after trimming and upper-casing, so " free_play " counts too. Another value
        // falls through to the return path below, which can still choose free play.
        if (value == "FREE_PLAY") {
            launch_context = LaunchContext::FreePlay;
            return;
        }
    }
    // With no launch value that settles it, a visit that will return to the title screen or the
    // legacy menu is free play. Without a navigation service the context stays World.
    if (NavigationContext* nav = navigation()) {
        const std::string origin = engine::trim(nav->return_scene_path);
        if (origin == NavigationContext::TITLE_SCREEN_SCENE ||
            origin == NavigationContext::LEGACY_MENU_SCENE)
            launch_context = LaunchContext::FreePlay;
    }
}

void CookingOvenRules::load_recipes() {
    recipes = CookingData::load_recipes();
}

void CookingOvenRules::load_cooking_items() {
    // Emptied first, so loading again replaces the entries instead of doubling them.
    base_cooking_item_ids.clear();
    transformation_cooking_item_ids.clear();
    for (const CookingItemEntry& entry : CookingData::load_items()) {
        // An entry whose group is not the transformation group lands among the base items, unknown
        // groups included.
        if (entry.group == CookingData::COOKING_ITEM_GROUP_TRANSFORMATION)
            transformation_cooking_item_ids.push_back(entry.id);
        else
            base_cooking_item_ids.push_back(entry.id);
    }
}

void CookingOvenRules::ensure_recipe_outputs_in_cooking_items() {
    for (const CookingRecipe& recipe : recipes) {
        // The lookup also sees ids added earlier in this loop, so two recipes with the same output
        // add it once. A recipe without an output adds nothing.
        if (recipe.output.empty() || contains(base_cooking_item_ids, recipe.output) ||
            contains(transformation_cooking_item_ids, recipe.output))
            continue;
        transformation_cooking_item_ids.push_back(recipe.output);
    }
}

// Refreshes the copy that is_unlocked() searches; it goes stale when the save gains a recipe,
// hence the calls after unlocking and cooking.
void CookingOvenRules::reload_unlocked_recipes() {
    unlocked_recipe_ids = SaveGame::get_unlocked_cooking_recipes();
}

// Exact comparison: pass an id already normalised, as normalized_recipe_id() gives it.
bool CookingOvenRules::is_unlocked(std::string_view recipe_id) const {
    return contains(unlocked_recipe_ids, recipe_id);
}

// Readings may nest. The first finds bag_ empty, reads the inventory and becomes the outer one;
// those opened inside it reuse that bag. A change saved meanwhile does not show in the counts
// until the outer one ends.
CookingOvenRules::BagReading::BagReading(CookingOvenRules& rules)
    : rules_(rules), outer_(!rules.bag_.has_value()) {
    if (outer_) rules_.bag_ = SaveGame::get_inventory();
}

CookingOvenRules::BagReading::~BagReading() {
    // An inner reading leaves the bag in place, since the outer one still counts from it.
    if (outer_) rules_.bag_.reset();
}

int64_t CookingOvenRules::context_item_count(std::string_view item_id) const {
    const std::string id = SaveGame::gameplay_item_id(item_id);
    // Tested before free play, so an id that cleans to nothing counts 0 there as well, not 99.
    if (id.empty()) return 0;
    if (is_free_play()) return FREE_PLAY_ITEM_COUNT;
    // A negative stored amount is read as 0.
    if (bag_) return std::max<int64_t>(bag_->get(id).as_int(), 0);
    return SaveGame::get_item_count(id);
}

// Keeps table order, base items before transformations. In the world an item needs at least one
// unit; in free play base items are all offered, and a cooked item only once a recipe making it is
// unlocked.
std::vector<std::string> CookingOvenRules::visible_cooking_item_ids() const {
    std::vector<std::string> out;
    for (const std::string& id : base_cooking_item_ids) {
        if (is_free_play() || context_item_count(id) > 0) out.push_back(id);
    }
    for (const std::string& id : transformation_cooking_item_ids) {
        bool offered = false;
        if (is_free_play()) {
            // One unlocked recipe is enough when several make the same item.
            offered = std::any_of(recipes.begin(), recipes.end(), [&](const CookingRecipe& r) {
                return r.output == id && is_unlocked(normalized_recipe_id(r));
            });
        } else {
            offered = context_item_count(id) > 0;
        }
        if (offered) out.push_back(id);
    }
    return out;
}

bool CookingOvenRules::inventory_can_cover(const std::vector<std::string>& item_ids) const {
    if (is_free_play()) return true;
    // Compares totals, not slots: the same item in two slots needs 2 units, so a bag holding 1
    // fails on 1 < 2. An empty list is covered.
    for (const auto& [id, needed] : counts_for(item_ids)) {
        if (context_item_count(id) < needed) return false;
    }
    return true;
}

bool CookingOvenRules::inventory_can_cover(
    const std::array<std::string, CookingData::SLOT_COUNT>& slots) const {
    // Empty slots may go along, because counts_for() drops ids that come out empty.
    return inventory_can_cover(std::vector<std::string>(slots.begin(), slots.end()));
}

std::vector<std::string> CookingOvenRules::filled_items() const {
    std::vector<std::string> out;
    for (const std::string& id : placed_items) {
        if (!engine::trim(id).empty()) out.push_back(id);
    }
    return out;
}

// Repeats add up and order is lost: a, b, a becomes a:2, b:1.
CookingOvenRules::ItemCounts CookingOvenRules::counts_for(
    const std::vector<std::string>& item_ids) {
    ItemCounts counts;
    for (const std::string& raw : item_ids) {
        const std::string id = SaveGame::gameplay_item_id(engine::trim(raw));
        if (!id.empty()) ++counts[id];
    }
    return counts;
}

bool CookingOvenRules::same_counts(const ItemCounts& a, const ItemCounts& b) {
    if (a.size() != b.size()) return false;
    // With equal sizes, finding each entry of a in b is enough; b has no room for an extra id.
    // a:2, b:1 against a:1, b:2 passes the size test and fails on 2 != 1.
    for (const auto& [id, count] : a) {
        auto it = b.find(id);
        if (it == b.end() || it->second != count) return false;
    }
    return true;
}

CookingRecipe CookingOvenRules::matching_recipe(const std::vector<std::string>& item_ids) const {
    const ItemCounts wanted = counts_for(item_ids);
    // Without this, empty slots would match a recipe whose ingredients all clean to nothing.
    if (wanted.empty()) return {};
    for (const CookingRecipe& recipe : recipes) {
        // The first match in load order wins when two recipes share the same ingredients.
        if (same_counts(wanted, counts_for(recipe.ingredients))) return recipe;
    }
    return {};
}

std::string CookingOvenRules::normalized_recipe_id(const CookingRecipe& recipe) {
    return SaveGame::clean_snake_id(recipe.id);
}

bool CookingOvenRules::unlock_recipe(const CookingRecipe& recipe) {
    const std::string id = normalized_recipe_id(recipe);
    if (id.empty()) return false;
    const bool added = SaveGame::unlock_cooking_recipe(id);
    // Reloaded whatever the outcome, so the local list follows what the save holds.
    reload_unlocked_recipes();
    return added;
}

NavigationContext* CookingOvenRules::navigation() const {
    return tree_ ? tree_->service<NavigationContext>(NavigationContext::SERVICE_NAME) : nullptr;
}

std::string CookingOvenRules::recipe_success_text(const CookingRecipe& recipe,
                                                  std::string_view output_id) const {
    // The recipe's own key comes first; otherwise the key is built from the output, so output id
    // soup gives cooking.recipe.soup.success.
    const std::string key = !engine::trim(recipe.success_key).empty()
                                ? engine::trim(recipe.success_key)
                                : "cooking.recipe." + std::string(output_id) + ".success";
    // A recipe built without a line still shows a sentence, never its key.
    const std::string line = engine::trim(recipe.success);
    // A line equal to the default sentence is treated like a missing one, so it goes through the
    // shared default key and can be translated.
    const std::string fallback =
        line.empty() || line == CookingData::DEFAULT_SUCCESS_TEXT
            ? loc_text(tree_, "cooking.default_success", CookingData::DEFAULT_SUCCESS_TEXT)
            : recipe.success;
    return loc_text(tree_, key, fallback);
}

void CookingOvenRules::mark_inventory_item_consumed(std::string_view item_id,
                                                    int64_t amount) const {
    // Free play takes nothing from the inventory, so there is nothing to declare.
    if (is_free_play()) return;
    if (!tree_) {
        // The world's inventory guard would give these back on return.
        engine::log_warning("CookingOven: hors de l'arbre de scene, consommation non declaree: " +
                            std::string(item_id));
        return;
    }
    if (NavigationContext* nav = navigation()) nav->mark_inventory_item_consumed(item_id, amount);
}

// The refusals return before anything is written, so a press that cooks nothing leaves the
// inventory as it was. An animation in progress gives the default result, Ignored with no message.
CookingFireResult CookingOvenRules::on_fire_pressed(bool animating) {
    CookingFireResult result;
    if (animating) return result;

    const std::vector<std::string> filled = filled_items();
    if (filled.empty()) {
        result.status = CookingFireStatus::Waiting;
        result.message = loc_text(tree_, "cooking.oven_waiting", "Le four attend des ingrédients.");
        return result;
    }
    if (!inventory_can_cover(placed_items)) {
        result.status = CookingFireStatus::MissingIngredient;
        result.message =
            loc_text(tree_, "cooking.missing_ingredient", "Il manque un ingrédient dans le sac.");
        return result;
    }
    const CookingRecipe recipe = matching_recipe(filled);
    if (recipe.empty()) {
        result.status = CookingFireStatus::BadRecipe;
        result.message = loc_text(tree_, "cooking.bad_recipe",
                                  "Le four chauffe, mais cette recette ne prend pas.");
        return result;
    }

    const std::string output = SaveGame::gameplay_item_id(recipe.output);
    const std::string recipe_id = normalized_recipe_id(recipe);
    // Taken from the recipe rather than the slots; the match has just shown that both give the
    // same counts.
    const ItemCounts removals = counts_for(recipe.ingredients);
    ItemCounts additions;
    // Adding rather than assigning matters if the dish is itself an empty bucket: with one bucket
    // of water used, the total becomes 1 + 1 = 2.
    additions[output] += 1;
    // The bucket of water comes back empty.
    if (auto it = removals.find(BUCKET_WATER_ID); it != removals.end())
        additions[BUCKET_EMPTY_ID] += it->second;

    if (is_free_play()) {
        result.newly_unlocked = unlock_recipe(recipe);
    } else {
        // Read before the transaction and the reload, because newly_unlocked compares with the
        // state before cooking.
        const bool was_unlocked = is_unlocked(recipe_id);
        if (!SaveGame::inventory_transaction(to_dictionary(removals), to_dictionary(additions),
                                             engine::Dictionary(), recipe_id)) {
            result.status = CookingFireStatus::SaveFailed;
            result.message =
                loc_text(tree_, "cooking.save_failed", "Sauvegarde impossible. Réessaie.");
            return result;
        }
        // Declared only after the transaction succeeded; on failure the items are still in the bag
        // and must not be reported as used.
        for (const auto& [id, count] : removals) mark_inventory_item_consumed(id, count);
        reload_unlocked_recipes();
        result.newly_unlocked = !was_unlocked;
    }
    result.status = CookingFireStatus::Cooked;
    result.recipe = recipe;
    result.message = recipe_success_text(recipe, output);
    return result;
}

}  // namespace pelko::cooking
