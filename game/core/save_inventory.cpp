// The inventory section, item ids and the all-or-nothing transactions.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "engine/core/strings.h"
#include "game/core/animal_facts.h"
#include "game/core/item_ids.h"
#include "game/core/save_game.h"
#include "game/core/save_game_internal.h"
#include "game/core/save_section.h"
#include "game/core/save_values.h"

namespace pelko {

using save_detail::section;

namespace {

// Left is an accepted spelling, right the id the bag stores. The lookup makes one pass, so an id
// on the right must not also stand on the left. The size must equal the number of rows: a larger
// one would add null names that the comparison would read.
constexpr std::array<std::pair<const char*, const char*>, 20> ITEM_ID_ALIASES = {{
    {"wheat", "ble"},
    {"farine", "flour"},
    {"pain", "bread"},
    {"eau", item_ids::BUCKET_WATER},
    {"graine", "seed"},
    {"pelle", "shovel"},
    {"crayon", "pen"},
    {"pencil", "pen"},
    {"milk", "lait"},
    {"plume", "feather"},
    {"cheese", "fromage"},
    {"beurre", "butter"},
    {"yaourt", "yogurt"},
    {"bois", "wood"},
    {"mushroom", "champignon"},
    {"wool", "laine"},
    {"fleur", "fleur_bleue"},
    {"fleure", "fleur_bleue"},
    {"blue_flower", "fleur_bleue"},
    {"acorn", "gland"},
}};

constexpr const char* LEGACY_AQUATIC_RESOURCE_IDS[] = {"fish"};
constexpr const char* BUCKET_WATER = item_ids::BUCKET_WATER;
constexpr const char* BUCKET_EMPTY = item_ids::BUCKET_EMPTY;

/// The single-bucket rule: at most one bucket, and a full one wins.
bool normalize_bucket_counts(Dictionary& inventory) {
    int64_t full = std::max<int64_t>(inventory.get(BUCKET_WATER).as_int(), 0);
    int64_t empty = std::max<int64_t>(inventory.get(BUCKET_EMPTY).as_int(), 0);
    bool changed = false;
    // A full bucket decides the outcome: 3 full and 2 empty become 1 full and no empty one.
    if (full > 0) {
        if (full != 1) {
            inventory.set(BUCKET_WATER, whole(1));
            changed = true;
        }
        if (empty > 0) {
            inventory.erase(BUCKET_EMPTY);
            changed = true;
        }
    } else if (empty > 1) {
        inventory.set(BUCKET_EMPTY, whole(1));
        changed = true;
    }
    return changed;
}

/// Reads an ItemCountMap: canonical ids and summed integer amounts; nothing when refused.
std::optional<std::vector<std::pair<std::string, int64_t>>> transaction_counts(
    const Dictionary& map) {
    // Spellings of one item must end up in one pair: {"pain": 2, "bread": 1} gives bread 3. Left
    // apart, each pair could pass the stock check of inventory_transaction alone although their
    // sum exceeds the stock.
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& [name, amount] : map) {
        std::string id = SaveGame::gameplay_item_id(name);
        // Only the integer type counts: a real, even 1.0, is refused.
        if (id.empty() || !amount.is_int() || amount.as_int() <= 0) return std::nullopt;
        bool merged = false;
        for (auto& [known, total] : out) {
            if (known == id) {
                total = saturating_add(total, amount.as_int());
                merged = true;
            }
        }
        if (!merged) out.emplace_back(id, amount.as_int());
    }
    return out;
}

// Also takes negative amounts for removals. The entry may then stay at 0 until the next
// normalising erases it.
void add_count(Dictionary& inventory, const std::string& id, int64_t amount) {
    inventory.set(id, whole(saturating_add(inventory.get(id).as_int(), amount)));
}

}  // namespace

// Matching is exact after trimming, so case matters. " pain " gives "bread", "fish" and every id
// that animal_facts calls aquatic give the one shared resource, and an unknown id passes through
// unchanged.
std::string SaveGame::gameplay_item_id(std::string_view item_id) {
    std::string id = engine::trim(item_id);
    if (id.empty()) return id;
    if (id == AQUATIC_RESOURCE_ID) return id;
    for (const char* legacy : LEGACY_AQUATIC_RESOURCE_IDS)
        if (id == legacy) return AQUATIC_RESOURCE_ID;
    for (const auto& [alias, canonical] : ITEM_ID_ALIASES)
        if (id == alias) return canonical;
    if (animal_facts::is_aquatic(id)) return AQUATIC_RESOURCE_ID;
    return id;
}

Dictionary& SaveGame::ensure_inventory(Dictionary& data) {
    return section(data, "inventory");
}

bool SaveGame::normalize_inventory_for_gameplay(Dictionary& inventory) {
    bool changed = false;
    // Walks the names instead of the entries, because the body erases and adds entries. The count
    // is copied out before that, as the value pointer does not outlive its entry.
    for (const std::string& name : inventory.keys()) {
        const Variant* value = inventory.find(name);
        if (!value) continue;
        std::string trimmed = engine::trim(name);
        // Values that are not numbers (hand-edited files) count 0 and leave the bag.
        int64_t count = value->as_int(0);
        if (trimmed.empty() || count <= 0) {
            inventory.erase(name);
            changed = true;
            continue;
        }
        // Compared with the stored name, not the trimmed one: a key with blanks around it
        // would otherwise stay in the bag where no count lookup can find it.
        std::string canonical = gameplay_item_id(trimmed);
        // An alias adds to what the canonical entry already holds: {"pain": 2, "bread": 3} ends as
        // bread 5.
        if (canonical != name) {
            inventory.erase(name);
            add_count(inventory, canonical, count);
            changed = true;
        }
    }
    // The bucket rule runs last, since the loop can turn "eau" into more full buckets. The call
    // must stay left of the ||, or it would be skipped whenever the loop had already changed
    // something.
    return normalize_bucket_counts(inventory) || changed;
}

Dictionary SaveGame::get_inventory() {
    Dictionary data = load_or_default();
    Dictionary& inventory = ensure_inventory(data);
    if (normalize_inventory_for_gameplay(inventory)) {
        // The save's result is ignored here: the caller gets the normalised bag even if the write
        // fails, and a later read repairs the file's content again.
        Dictionary result = inventory;
        save_data(data);
        return result;
    }
    return inventory;
}

int64_t SaveGame::get_item_count(std::string_view item_id) {
    std::string id = gameplay_item_id(item_id);
    if (id.empty()) return 0;
    // A mere count can write the save, because get_inventory stores a bag it had to repair.
    return std::max<int64_t>(get_inventory().get(id).as_int(), 0);
}

Dictionary SaveGame::add_item(std::string_view item_id, int64_t amount) {
    Dictionary data = load_or_default();
    Dictionary& inventory = ensure_inventory(data);
    normalize_inventory_for_gameplay(inventory);
    std::string id = gameplay_item_id(item_id);
    // A refused request still answers with the normalised bag, but writes nothing.
    if (id.empty() || amount <= 0) return inventory;
    add_count(inventory, id, amount);
    // Applies the bucket rule to the new amount: adding a full bucket to a bag with an empty one
    // leaves only the full one.
    normalize_inventory_for_gameplay(inventory);
    Dictionary result = inventory;
    if (!save_data(data)) return get_inventory();
    return result;
}

Dictionary SaveGame::remove_item(std::string_view item_id, int64_t amount) {
    Dictionary data = load_or_default();
    Dictionary& inventory = ensure_inventory(data);
    normalize_inventory_for_gameplay(inventory);
    std::string id = gameplay_item_id(item_id);
    if (id.empty() || amount <= 0) return inventory;
    // Removing more than is held empties the entry instead of failing: 2 held minus 5 gives -3,
    // raised to 0. The amount is positive here, so negating it cannot overflow.
    int64_t left = std::max<int64_t>(saturating_add(inventory.get(id).as_int(), -amount), 0);
    if (left == 0) {
        inventory.erase(id);
    } else {
        inventory.set(id, whole(left));
    }
    normalize_inventory_for_gameplay(inventory);
    Dictionary result = inventory;
    if (!save_data(data)) return get_inventory();
    return result;
}

bool SaveGame::inventory_transaction(const Dictionary& removals, const Dictionary& additions,
                                     const Dictionary& world_day,
                                     std::string_view cooking_recipe_id) {
    // All edits happen on the data in memory, so returning false at any point drops them together.
    return save_transaction([&](SaveView& view) {
        Dictionary& inventory = view.section("inventory");
        normalize_inventory_for_gameplay(inventory);
        auto out = transaction_counts(removals);
        auto in = transaction_counts(additions);
        if (!out || !in) return false;
        // Every removal is checked before the first edit and against the stock without the
        // additions: with no bread held, removing 1 and adding 1 is refused.
        for (const auto& [id, amount] : *out)
            if (inventory.get(id).as_int() < amount) return false;
        for (const auto& [id, amount] : *out) add_count(inventory, id, -amount);
        for (const auto& [id, amount] : *in) add_count(inventory, id, amount);
        // Normalising waits until both lists are applied. Swapping a full bucket for an empty one
        // leaves the full count at 0, which is erased here, and one empty bucket.
        normalize_inventory_for_gameplay(inventory);
        // The record replaces the whole section as given; an empty one leaves the stored day
        // alone.
        if (!world_day.empty()) view.data().set("world_day", world_day);
        std::string recipe = clean_snake_id(cooking_recipe_id);
        if (!recipe.empty()) {
            ensure_cooking_recipes(view.data());
            // The change report is only a working note inside the section, so it is taken out
            // before the data is written.
            save_detail::take_change_report(view.data(), "cooking_recipes");
            view.section("cooking_recipes")["unlocked"].dictionary_mut().set(recipe, true);
        }
        return true;
    });
}

bool SaveGame::reward_transaction(const std::vector<std::string>& page_ids,
                                  const Dictionary& additions) {
    return save_transaction([&](SaveView& view) {
        Dictionary& inventory = view.section("inventory");
        normalize_inventory_for_gameplay(inventory);
        auto in = transaction_counts(additions);
        if (!in) return false;
        for (const auto& [id, amount] : *in) add_count(inventory, id, amount);
        normalize_inventory_for_gameplay(inventory);
        ensure_encyclopedia_pages(view.data());
        Dictionary& unlocked = view.section("encyclopedia_pages")["unlocked"].dictionary_mut();
        for (const std::string& page : page_ids) {
            std::string id = engine::trim(page);
            // The items are already added in memory at this point, but the refusal keeps them from
            // being stored. A page that is already unlocked is no refusal: its items are still
            // granted.
            if (id.empty()) return false;
            unlocked.set(id, true);
        }
        return true;
    });
}

}  // namespace pelko
