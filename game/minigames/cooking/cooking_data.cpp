/*
 * Turns the two optional JSON files into lists of recipes and cooking items, with built-in tables
 * to fall back on. A load reads the raw list, passes each record through its normalize function
 * and lets load_table choose between the file and the defaults. The defaults are raw records of
 * the same shape as the file's, so both meet the same checks. Trouble with a file as a whole is
 * logged, while an unusable record is dropped silently. No list is cached, so each load reads its
 * file again.
 */
#include "game/minigames/cooking/cooking_data.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/field_table.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "game/core/item_ids.h"
#include "game/core/save_game.h"
#include "game/core/save_values.h"
#include "game/data/item_catalog.h"

namespace pelko::cooking {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {

Dictionary recipe_record(const char* id, const char* name, const char* output,
                         std::initializer_list<const char*> ingredients, const char* success_key,
                         const char* success) {
    Array list;
    for (const char* ingredient : ingredients) list.push_back(Variant(ingredient));
    return Dictionary{{"id", Variant(id)},
                      {"name", Variant(name)},
                      {"output", Variant(output)},
                      {"ingredients", Variant(std::move(list))},
                      {"success_key", Variant(success_key)},
                      {"success", Variant(success)}};
}

Dictionary item_record(const char* id, const char* group, int64_t order) {
    return Dictionary{{"id", Variant(id)}, {"group", Variant(group)}, {"order", whole(order)}};
}

struct RawListWarnings {
    const char* invalid_file;
    const char* not_a_list;
};

// The array under `key` of the JSON object in `path`; empty (after the matching warning) when
// the file cannot be used. An absent file or member is no fault and stays silent.
Array read_raw_list(const std::string& path, const char* key, const RawListWarnings& warnings) {
    auto& fs = engine::files();
    if (!fs.exists(path)) return {};
    auto text = fs.read_text(path);
    if (!text) {
        engine::log_warning("CookingOven: impossible de lire " + path);
        return {};
    }
    auto parsed = engine::json_parse(*text);
    if (!parsed.ok || !parsed.value.is_dictionary()) {
        engine::log_warning(warnings.invalid_file);
        return {};
    }
    const Dictionary& root = parsed.value.dictionary();
    const Variant* list = root.find(key);
    if (list == nullptr) return {};
    if (!list->is_array()) {
        engine::log_warning(warnings.not_a_list);
        return {};
    }
    return list->array();
}

// Trims before asking for the canonical form, so an id written with spaces around it is looked up
// as the same text as the bare one.
std::string canonical(const Variant& v) {
    return SaveGame::gameplay_item_id(engine::trim(text_of(v)));
}

std::string canonical_id(std::string_view id) {
    return SaveGame::gameplay_item_id(engine::trim(id));
}

/// A recipe as the file writes it; every member optional, repaired by normalize_recipe.
struct RawRecipe {
    std::string id, name, output, success_key, success;
    Array ingredients;
};

// The table is static, so it is built on the first call and shared by later ones. The text rule
// goes to each member except ingredients, whose elements normalize_recipe checks one at a time.
const engine::FieldTable<RawRecipe>& recipe_fields() {
    const auto text = engine::FieldRule::text();
    static const engine::FieldTable<RawRecipe> table{
        "CookingOven",
        {{"id", &RawRecipe::id, text},
         {"name", &RawRecipe::name, text},
         {"output", &RawRecipe::output, text},
         {"ingredients", &RawRecipe::ingredients},
         {"success_key", &RawRecipe::success_key, text},
         {"success", &RawRecipe::success, text}}};
    return table;
}

struct RawItem {
    std::string id, group;
    // Stays in place when an entry gives no order; at 1000 such an item sorts after those with a
    // smaller order.
    int64_t order = CookingData::DEFAULT_ITEM_ORDER;
};

const engine::FieldTable<RawItem>& item_fields() {
    const auto text = engine::FieldRule::text();
    static const engine::FieldTable<RawItem> table{
        "CookingOven",
        {{"id", &RawItem::id, text}, {"group", &RawItem::group, text}, {"order", &RawItem::order}}};
    return table;
}

// The usable records of a raw list, the first of each id kept.
template <class Record>
std::vector<Record> normalize_all(const Array& raw,
                                  std::optional<Record> (*normalize)(const Dictionary&)) {
    std::vector<Record> out;
    std::unordered_set<std::string> seen;
    for (const Variant& element : raw) {
        if (!element.is_dictionary()) continue;
        auto record = normalize(element.dictionary());
        // The id is recorded only for a record that passed, so a broken first "bread" does not
        // block a good second one. Of two good ones the first wins and the later is skipped.
        if (!record || !seen.insert(record->id).second) continue;
        out.push_back(std::move(*record));
    }
    return out;
}

// A data file's records, else the built-in ones: the file wins only with one usable record.
template <class Record>
std::vector<Record> load_table(const std::string& path, const char* key,
                               const RawListWarnings& warnings, Array (*defaults)(),
                               std::optional<Record> (*normalize)(const Dictionary&)) {
    Array raw = read_raw_list(path, key, warnings);
    // There are two fallbacks: this one for no data at all, the one below for data without a
    // usable record. The sources are never mixed: a file with one good recipe and five bad ones
    // gives that one recipe alone.
    if (raw.empty()) raw = defaults();
    std::vector<Record> records = normalize_all(raw, normalize);
    if (records.empty()) records = normalize_all(defaults(), normalize);
    return records;
}

}  // namespace

// These pass through normalize_recipe like file records, so each needs an output and one to three
// ingredients, or it would vanish without a log line.
Array CookingData::DEFAULT_RECIPES() {
    return Array{
        Variant(recipe_record("bread", "Pain", "bread", {"flour", item_ids::BUCKET_WATER},
                              "cooking.recipe.bread.success", "Le pain est prêt.")),
        Variant(recipe_record("cheese", "Fromage", "fromage", {"lait"},
                              "cooking.recipe.fromage.success", "Le fromage est prêt.")),
        Variant(recipe_record("yogurt_honey", "Yaourt au miel", "yogurt", {"lait", "honey"},
                              "cooking.recipe.yogurt.success", "Le yaourt est prêt.")),
        Variant(recipe_record("butter_soft", "Beurre doux", "butter", {"lait", "flour"},
                              "cooking.recipe.butter.success", "Le beurre est prêt.")),
    };
}

Array CookingData::DEFAULT_COOKING_ITEMS() {
    static constexpr std::pair<const char*, int64_t> BASE[] = {
        {"flour", 10},     {item_ids::BUCKET_WATER, 20},
        {"lait", 30},      {"honey", 40},
        {"oeuf", 50},      {"pomme", 60},
        {"red_berry", 70}, {"carotte", 80},
        {"basilic", 90},   {"champignon", 100},
        {"ble", 110},      {"feather", 120}};
    // Cooked dishes start at 210, after the last base item at 120, so they sort behind all of
    // those. A base item added at 45 would land between honey and oeuf.
    static constexpr std::pair<const char*, int64_t> COOKED[] = {
        {"bread", 210}, {"fromage", 220}, {"butter", 230}, {"yogurt", 240}};
    Array out;
    for (const auto& [id, order] : BASE)
        out.push_back(Variant(item_record(id, COOKING_ITEM_GROUP_BASE, order)));
    for (const auto& [id, order] : COOKED)
        out.push_back(Variant(item_record(id, COOKING_ITEM_GROUP_TRANSFORMATION, order)));
    return out;
}

// Quiet reads: a record that cannot be used is dropped, and the built-in table stands in for a
// file without one usable record.
std::optional<CookingRecipe> CookingData::normalize_recipe(const Dictionary& raw) {
    const RawRecipe in = recipe_fields().from(raw, nullptr, engine::FieldLog::Quiet);
    CookingRecipe r;
    // Checked first because the id and the name below fall back on the output; a recipe without
    // one cannot be repaired.
    r.output = canonical_id(in.output);
    if (r.output.empty()) return std::nullopt;

    // Blank ingredients are skipped, and the limit is tested on what remains: flour, blank, lait
    // counts as two. A repeated ingredient is kept and counts each time. A recipe with none left,
    // or with more than three, is dropped, as it could not be laid in the oven's slots.
    for (const Variant& element : in.ingredients) {
        std::string id = canonical(element);
        if (!id.empty()) r.ingredients.push_back(std::move(id));
    }
    if (r.ingredients.empty() || r.ingredients.size() > static_cast<size_t>(SLOT_COUNT))
        return std::nullopt;

    r.id = SaveGame::clean_snake_id(in.id);
    // The cleaned id is tested, not the written one, since cleaning may leave nothing of it. The
    // same holds for the output used in its place, hence the second test.
    if (r.id.empty()) r.id = SaveGame::clean_snake_id(r.output);
    if (r.id.empty()) return std::nullopt;

    r.name = engine::trim(in.name);
    if (r.name.empty()) r.name = ItemCatalog::display_name(r.output);
    r.success_key = engine::trim(in.success_key);
    // A blank line takes the default too: a text key must never reach the child's screen.
    r.success = engine::trim(in.success);
    if (r.success.empty()) r.success = DEFAULT_SUCCESS_TEXT;
    return r;
}

std::optional<CookingItemEntry> CookingData::normalize_item(const Dictionary& raw) {
    const RawItem in = item_fields().from(raw, nullptr, engine::FieldLog::Quiet);
    CookingItemEntry e;
    e.id = canonical_id(in.id);
    if (e.id.empty()) return std::nullopt;
    const std::string group = engine::to_lower(engine::trim(in.group));
    // Anything but "transformation", in any letter case, becomes base, a misspelt group included,
    // so a wrong group does not cost the item its entry.
    e.group = group == COOKING_ITEM_GROUP_TRANSFORMATION ? COOKING_ITEM_GROUP_TRANSFORMATION
                                                         : COOKING_ITEM_GROUP_BASE;
    e.order = in.order;
    return e;
}

std::vector<CookingRecipe> CookingData::load_recipes() {
    // Unlike the items, the recipes are not sorted and keep the sequence of their source.
    return load_table<CookingRecipe>(RECIPES_PATH, "recipes",
                                     {"CookingOven: fichier de recettes invalide.",
                                      "CookingOven: la cle recipes doit etre une liste."},
                                     &DEFAULT_RECIPES, &normalize_recipe);
}

std::vector<CookingItemEntry> CookingData::load_items() {
    std::vector<CookingItemEntry> items =
        load_table<CookingItemEntry>(COOKING_ITEMS_PATH, "items",
                                     {"CookingOven: fichier d'items cuisine invalide.",
                                      "CookingOven: la cle items doit etre une liste."},
                                     &DEFAULT_COOKING_ITEMS, &normalize_item);
    // Ids are unique after normalize_all, so order and then id settles each pair, and the result
    // does not depend on the sequence in the file.
    std::stable_sort(items.begin(), items.end(),
                     [](const CookingItemEntry& a, const CookingItemEntry& b) {
                         if (a.order != b.order) return a.order < b.order;
                         return a.id < b.id;
                     });
    return items;
}

}  // namespace pelko::cooking
