#pragma once
// The oven's rule set for one visit: launch context, ingredient lists, what the panel offers,
// the ownership test, the order-free recipe match, unlocking and cooking as one save
// transaction. The oven screen owns one and calls it; every count is read from the save at
// the moment of use, never cached here.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "game/core/item_ids.h"
#include "game/minigames/cooking/cooking_data.h"
#include "game/minigames/cooking/cooking_recipe.h"

namespace engine {
class SceneTree;
}

namespace pelko {
class NavigationContext;
}

namespace pelko::cooking {

enum class LaunchContext { FreePlay, World };

/// What a press of the fire button came to.
enum class CookingFireStatus {
    Ignored,            ///< the cooking animation runs
    Waiting,            ///< no filled slot
    MissingIngredient,  ///< the slots hold more than the inventory
    BadRecipe,          ///< the slots match no recipe
    SaveFailed,         ///< the transaction could not be written; nothing changed
    Cooked,             ///< the dish is made
};

struct CookingFireResult {
    CookingFireStatus status = CookingFireStatus::Ignored;
    /// The refusal text for the message line; for Cooked the recipe's success text.
    std::string message;
    /// The cooked recipe (Cooked only).
    CookingRecipe recipe;
    /// For Cooked: whether the unlock was new (free play) or the recipe was not unlocked
    /// before (world).
    bool newly_unlocked = false;
};

class CookingOvenRules {
  public:
    /// Canonical item id to number of units.
    using ItemCounts = std::map<std::string, int64_t>;

    static constexpr const char* LAUNCH_CONTEXT_META = "cooking_launch_context";
    static constexpr int FREE_PLAY_ITEM_COUNT = 99;
    static constexpr const char* BUCKET_WATER_ID = item_ids::BUCKET_WATER;
    static constexpr const char* BUCKET_EMPTY_ID = item_ids::BUCKET_EMPTY;

    /// `tree` carries the launch value and the services (navigation, texts); null means none.
    explicit CookingOvenRules(engine::SceneTree* tree = nullptr);

    /// The screen's start sequence: context, recipes, table, outputs, unlocks, empty slots.
    void start();

    void consume_launch_context();
    void load_recipes();
    void load_cooking_items();
    void reload_unlocked_recipes();

    bool is_free_play() const { return launch_context == LaunchContext::FreePlay; }
    /// Units of `item_id` the visit may use: the inventory's, or 99 each in free play.
    int64_t context_item_count(std::string_view item_id) const;
    std::vector<std::string> visible_cooking_item_ids() const;
    bool inventory_can_cover(const std::vector<std::string>& item_ids) const;
    bool inventory_can_cover(const std::array<std::string, CookingData::SLOT_COUNT>& slots) const;
    std::vector<std::string> filled_items() const;
    /// The rule part of the fire button (`animating`: the cooking animation runs).
    CookingFireResult on_fire_pressed(bool animating = false);
    std::string recipe_success_text(const CookingRecipe& recipe, std::string_view output_id) const;

    /// While one lives, the counts come from a single read of the bag: one answer of the
    /// screen (a placement and its rebuilt panel) asks the save once, not once per card.
    class BagReading {
      public:
        explicit BagReading(CookingOvenRules& rules);
        ~BagReading();
        BagReading(const BagReading&) = delete;
        BagReading& operator=(const BagReading&) = delete;

      private:
        CookingOvenRules& rules_;
        bool outer_;
    };

    /// True when `recipe_id` stands among the unlocked ids.
    bool is_unlocked(std::string_view recipe_id) const;

    /// The visit's context (World unless the launch says otherwise).
    LaunchContext launch_context = LaunchContext::World;
    /// Recipes in load order.
    std::vector<CookingRecipe> recipes;
    /// Raw ingredients offered in the panel, in order.
    std::vector<std::string> base_cooking_item_ids;
    /// Cooked items, in order; recipe outputs missing from the table come last.
    std::vector<std::string> transformation_cooking_item_ids;
    /// As the save gives them: trimmed, snake case, sorted.
    std::vector<std::string> unlocked_recipe_ids;
    /// One canonical id per slot, "" for an empty slot.
    std::array<std::string, CookingData::SLOT_COUNT> placed_items;

  private:
    NavigationContext* navigation() const;

    /// The tests check the matching and unlock rules one by one.
    friend struct CookingOvenRulesProbe;
    /// The screen matches and unlocks as the child places ingredients.
    friend class CookingOven;

    void ensure_recipe_outputs_in_cooking_items();
    CookingRecipe matching_recipe(const std::vector<std::string>& item_ids) const;
    static ItemCounts counts_for(const std::vector<std::string>& item_ids);
    static bool same_counts(const ItemCounts& a, const ItemCounts& b);
    static std::string normalized_recipe_id(const CookingRecipe& recipe);
    bool unlock_recipe(const CookingRecipe& recipe);
    void mark_inventory_item_consumed(std::string_view item_id, int64_t amount) const;

    engine::SceneTree* tree_;
    /// The bag as read by the current BagReading, if any.
    std::optional<engine::Dictionary> bag_;
};

}  // namespace pelko::cooking
