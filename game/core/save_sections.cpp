// The sections of SaveData other than the inventory: normalisers and operations.
#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/strings.h"
#include "game/core/save_game.h"
#include "game/core/save_game_internal.h"
#include "game/core/save_values.h"

namespace pelko {

using save_detail::CHANGED;
using save_detail::clean_animal_id;
using save_detail::section;
using save_detail::take_change_report;

namespace save_detail {

Dictionary& section(Dictionary& data, std::string_view name) {
    Variant& v = data[name];
    if (!v.is_dictionary()) v = Dictionary{};
    return v.dictionary_mut();
}

std::string clean_animal_id(std::string_view id) {
    return engine::trim(id);
}

Dictionary normalize_lookup(const Variant& stored, std::string (*clean)(std::string_view)) {
    Dictionary out;
    if (stored.is_array()) {
        for (const Variant& e : stored.array()) {
            std::string id = clean(text_of(e));
            if (!id.empty()) out.set(id, true);
        }
    } else if (stored.is_dictionary()) {
        for (const auto& [name, value] : stored.dictionary()) {
            std::string id = clean(name);
            if (!id.empty() && lookup_truth(value)) out.set(id, true);
        }
    }
    return out;
}

std::vector<std::string> sorted_lookup_ids(const Dictionary& lookup,
                                           std::string (*clean)(std::string_view)) {
    std::vector<std::string> ids;
    for (const auto& [name, value] : lookup) {
        std::string id = clean(name);
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace save_detail

namespace {

std::string clean_snake(std::string_view id) {
    return SaveGame::clean_snake_id(id);
}

/// Saves when a reader found a section's change report set (never after load_or_default).
void save_if_reported(Dictionary& data, std::string_view name) {
    if (take_change_report(data, name)) SaveGame::save_data(data);
}

Dictionary& animal_lookup(Dictionary& data) {
    SaveGame::ensure_animal_collection(data);
    return section(data, "animal_collection")["encountered"].dictionary_mut();
}

Dictionary unlocked_pages(Dictionary& data) {
    SaveGame::ensure_encyclopedia_pages(data);
    return section(data, "encyclopedia_pages").get("unlocked").dictionary();
}

double now_unix() {
    return engine::clock().unix_time();
}

/// Record key of a colouring: its trimmed choice id, else its trimmed template path.
std::string coloring_key(std::string_view choice_id, std::string_view template_path) {
    std::string key = engine::trim(choice_id);
    return key.empty() ? engine::trim(template_path) : key;
}

Dictionary normalize_score_record(const Dictionary& stored) {
    auto raised = [](int64_t v) { return v < 0 ? int64_t(0) : v; };
    return Dictionary{
        {"points", whole(stored.get("points").as_int())},
        {"rounds", whole(raised(stored.get("rounds").as_int()))},
        {"fast_wins", whole(raised(stored.get("fast_wins").as_int()))},
        {"slow_wins", whole(raised(stored.get("slow_wins").as_int()))},
        {"updated_at_unix", whole(stored.get("updated_at_unix").as_int())},
    };
}

}  // namespace

std::string SaveGame::clean_snake_id(std::string_view id) {
    return engine::to_snake_case(engine::trim(id));
}

// --- Normalisers ------------------------------------------------------------------------

Dictionary& SaveGame::ensure_animal_collection(Dictionary& data) {
    Dictionary& s = section(data, "animal_collection");
    Dictionary merged = save_detail::normalize_lookup(s.get("encountered"), clean_animal_id);
    Dictionary discovered = save_detail::normalize_lookup(s.get("discovered"), clean_animal_id);
    for (const auto& [id, value] : discovered) merged.set(id, true);
    s.set("encountered", merged);
    s.set("discovered", merged);
    return data;
}

Dictionary& SaveGame::ensure_caught_animals(Dictionary& data) {
    Dictionary& s = section(data, "caught_animals");
    Dictionary rebuilt;
    for (const auto& [name, value] : s) {
        std::string id = clean_animal_id(name);
        int64_t count = std::max<int64_t>(value.as_int(), 0);
        if (id.empty() || count == 0) continue;
        rebuilt.set(id, whole(count));
    }
    s = std::move(rebuilt);
    return data;
}

Dictionary& SaveGame::ensure_aquarium_stats(Dictionary& data) {
    bool changed = false;
    if (!data.get("aquarium_stats").is_dictionary()) changed = true;
    Dictionary& s = section(data, "aquarium_stats");
    if (!s.has("total_captures")) {
        ensure_caught_animals(data);
        int64_t sum = 0;
        for (const auto& [id, count] : section(data, "caught_animals"))
            sum = saturating_add(sum, count.as_int());
        section(data, "aquarium_stats").set("total_captures", whole(sum));
        changed = true;
    } else if (s.get("total_captures").as_int() < 0) {
        s.set("total_captures", whole(0));
        changed = true;
    }
    Dictionary& stats = section(data, "aquarium_stats");
    for (const char* key : {"kraken_next_capture_at", "kraken_encounters"}) {
        if (!stats.has(key) || stats.get(key).as_int() < 0) {
            stats.set(key, whole(0));
            changed = true;
        }
    }
    if (changed) stats.set(CHANGED, true);
    return data;
}

Dictionary& SaveGame::ensure_coloring_collection(Dictionary& data) {
    bool changed = false;
    if (!data.get("coloring_collection").is_dictionary()) {
        data.set("coloring_collection",
                 Dictionary{{"drawings", Dictionary{}}, {"legacy_user_files_migrated", false}});
        changed = true;
    }
    Dictionary& s = section(data, "coloring_collection");
    if (!s.get("drawings").is_dictionary()) {
        s.set("drawings", Dictionary{});
        changed = true;
    }
    if (!s.has("legacy_user_files_migrated")) {
        s.set("legacy_user_files_migrated", false);
        changed = true;
    }
    Dictionary& drawings = s["drawings"].dictionary_mut();
    for (const std::string& name : drawings.keys()) {
        const Variant* value = drawings.find(name);
        if (!value) continue;  // moved away by an earlier member
        if (!value->is_dictionary()) {
            drawings.erase(name);
            changed = true;
            continue;
        }
        Dictionary record = value->dictionary();
        const Variant* choice = record.find("choice_id");
        std::string key =
            coloring_key(choice ? text_of(*choice) : name, text_of(record.get("template_path")));
        if (key.empty()) {
            drawings.erase(name);
            changed = true;
        } else if (key != name) {
            drawings.erase(name);
            drawings.set(key, std::move(record));
            changed = true;
        }
    }
    if (changed) s.set(CHANGED, true);
    return data;
}

Dictionary& SaveGame::ensure_cooking_recipes(Dictionary& data) {
    bool changed = false;
    if (!data.get("cooking_recipes").is_dictionary()) changed = true;
    Dictionary& s = section(data, "cooking_recipes");
    const Variant* stored = s.find("unlocked");
    Dictionary rebuilt = save_detail::normalize_lookup(stored ? *stored : Variant(), clean_snake);
    if (!stored || !stored->strict_equals(Variant(rebuilt))) changed = true;
    s.set("unlocked", std::move(rebuilt));
    if (changed) s.set(CHANGED, true);
    return data;
}

Dictionary& SaveGame::ensure_minigame_scores(Dictionary& data) {
    bool changed = false;
    if (!data.get("minigame_scores").is_dictionary()) changed = true;
    Dictionary& s = section(data, "minigame_scores");
    for (const std::string& name : s.keys()) {
        const Variant* value = s.find(name);
        if (!value) continue;
        if (name == CHANGED) continue;
        std::string id = clean_snake_id(name);
        if (id.empty() || !value->is_dictionary()) {
            s.erase(name);
            changed = true;
            continue;
        }
        Dictionary record = normalize_score_record(value->dictionary());
        if (id != name) {
            s.erase(name);
            changed = true;
        }
        s.set(id, std::move(record));
    }
    if (changed) s.set(CHANGED, true);
    return data;
}

Dictionary& SaveGame::ensure_encyclopedia_pages(Dictionary& data) {
    Dictionary& s = section(data, "encyclopedia_pages");
    s.set("unlocked", save_detail::normalize_lookup(s.get("unlocked"), clean_animal_id));
    return data;
}

Dictionary& SaveGame::ensure_world_day(Dictionary& data) {
    Dictionary& s = section(data, "world_day");
    s.set("day_index", whole(std::max<int64_t>(s.get("day_index").as_int(1), 1)));
    s.set("elapsed_seconds", std::max(real_number(s.get("elapsed_seconds"), 0.0), 0.0));
    std::string phase = engine::trim(text_of(s.get("phase", "morning")));
    s.set("phase", phase.empty() ? std::string("morning") : phase);
    if (!s.get("daily_resources").is_dictionary()) s.set("daily_resources", Dictionary{});
    return data;
}

// --- Player -----------------------------------------------------------------------------

bool SaveGame::set_player_position(engine::Vector3 p) {
    Dictionary data = load_or_default();
    section(data, "player").set("pos", Array{real_number(p.x), real_number(p.y), real_number(p.z)});
    return save_data(data);
}

// --- Animal collection ------------------------------------------------------------------

bool SaveGame::encounter_animal(std::string_view animal_id, bool* saved) {
    if (saved) *saved = false;
    std::string id = clean_animal_id(animal_id);
    if (id.empty()) return false;
    Dictionary data = load_or_default();
    Dictionary& lookup = animal_lookup(data);
    bool is_new = !lookup.has(id);
    lookup.set(id, true);
    section(data, "animal_collection").set("discovered", lookup);
    bool ok = save_data(data);
    if (saved) *saved = ok;
    return is_new && ok;
}

bool SaveGame::is_animal_encountered(std::string_view animal_id) {
    std::string id = clean_animal_id(animal_id);
    if (id.empty()) return false;
    Dictionary data = load_or_default();
    return animal_lookup(data).has(id);
}

bool SaveGame::discover_animal(std::string_view id, bool* saved) {
    return encounter_animal(id, saved);
}
bool SaveGame::is_animal_discovered(std::string_view id) {
    return is_animal_encountered(id);
}

std::vector<std::string> SaveGame::get_encountered_animals() {
    Dictionary data = load_or_default();
    return save_detail::sorted_lookup_ids(animal_lookup(data), clean_animal_id);
}

std::vector<std::string> SaveGame::get_discovered_animals() {
    return get_encountered_animals();
}

// --- Caught animals ---------------------------------------------------------------------

int64_t SaveGame::get_caught_animal_count(std::string_view animal_id) {
    std::string id = clean_animal_id(animal_id);
    if (id.empty()) return 0;
    Dictionary data = load_or_default();
    ensure_caught_animals(data);
    return data.get("caught_animals").dictionary().get(id).as_int();
}

Dictionary SaveGame::get_caught_animals() {
    Dictionary data = load_or_default();
    ensure_caught_animals(data);
    return data.get("caught_animals").dictionary();
}

Dictionary SaveGame::add_caught_animal(std::string_view animal_id, int64_t amount) {
    std::string id = clean_animal_id(animal_id);
    Dictionary data = load_or_default();
    ensure_caught_animals(data);
    if (id.empty() || amount <= 0) return data.get("caught_animals").dictionary();
    Dictionary& s = section(data, "caught_animals");
    s.set(id, whole(saturating_add(s.get(id).as_int(), amount)));
    Dictionary result = s;
    if (!save_data(data)) return get_caught_animals();
    return result;
}

bool SaveGame::consume_caught_animal(std::string_view animal_id, int64_t amount) {
    std::string id = clean_animal_id(animal_id);
    if (id.empty() || amount <= 0) return false;
    Dictionary data = load_or_default();
    ensure_caught_animals(data);
    Dictionary& s = section(data, "caught_animals");
    int64_t count = s.get(id).as_int();
    if (count < amount) return false;
    if (count == amount) {
        s.erase(id);
    } else {
        s.set(id, whole(count - amount));
    }
    return save_data(data);
}

// --- Aquarium ---------------------------------------------------------------------------

Dictionary SaveGame::record_aquarium_capture(std::string_view animal_id, bool counts_for_quests) {
    std::string id = clean_animal_id(animal_id);
    auto failure = [] {
        return Dictionary{
            {"success", false}, {"is_new_encounter", false}, {"inventory", get_inventory()}};
    };
    if (id.empty()) return failure();
    Dictionary data = load_or_default();
    Dictionary& lookup = animal_lookup(data);
    bool known = lookup.has(id);
    lookup.set(id, true);
    section(data, "animal_collection")
        .set("discovered", section(data, "animal_collection").get("encountered"));
    if (counts_for_quests) {
        ensure_caught_animals(data);
        Dictionary& caught = section(data, "caught_animals");
        caught.set(id, whole(saturating_add(caught.get(id).as_int(), 1)));
    }
    Dictionary& inventory = ensure_inventory(data);
    normalize_inventory_for_gameplay(inventory);
    inventory.set(AQUATIC_RESOURCE_ID,
                  whole(saturating_add(inventory.get(AQUATIC_RESOURCE_ID).as_int(), 1)));
    Dictionary inventory_copy = inventory;
    ensure_aquarium_stats(data);
    take_change_report(data, "aquarium_stats");
    Dictionary& stats = section(data, "aquarium_stats");
    int64_t total = saturating_add(std::max<int64_t>(stats.get("total_captures").as_int(), 0), 1);
    stats.set("total_captures", whole(total));
    if (!save_data(data)) return failure();
    return Dictionary{{"success", true},
                      {"is_new_encounter", !known},
                      {"inventory", inventory_copy},
                      {"total_captures", whole(total)}};
}

Dictionary SaveGame::get_aquarium_stats() {
    Dictionary data = load_or_default();
    ensure_aquarium_stats(data);
    save_if_reported(data, "aquarium_stats");
    return data.get("aquarium_stats").dictionary();
}

Dictionary SaveGame::set_aquarium_kraken_next_capture(int64_t next_capture_at,
                                                      int64_t encounter_delta) {
    Dictionary data = load_or_default();
    ensure_aquarium_stats(data);
    take_change_report(data, "aquarium_stats");
    Dictionary& stats = section(data, "aquarium_stats");
    stats.set("kraken_next_capture_at", whole(std::max<int64_t>(next_capture_at, 0)));
    if (encounter_delta != 0) {
        int64_t v = saturating_add(stats.get("kraken_encounters").as_int(), encounter_delta);
        stats.set("kraken_encounters", whole(std::max<int64_t>(v, 0)));
    }
    Dictionary result = stats;
    // A failed write must not hand the aquarium a schedule that the file does not hold.
    if (!save_data(data)) return {};
    return result;
}

int64_t SaveGame::get_aquarium_total_captures() {
    return std::max<int64_t>(get_aquarium_stats().get("total_captures").as_int(), 0);
}

// --- Colouring collection ---------------------------------------------------------------

Dictionary SaveGame::get_coloring_drawings() {
    Dictionary data = load_or_default();
    ensure_coloring_collection(data);
    save_if_reported(data, "coloring_collection");
    return data.get("coloring_collection").dictionary().get("drawings").dictionary();
}

bool SaveGame::is_coloring_legacy_migration_pending() {
    Dictionary data = load_or_default();
    ensure_coloring_collection(data);
    save_if_reported(data, "coloring_collection");
    const Variant flag =
        data.get("coloring_collection").dictionary().get("legacy_user_files_migrated");
    return !lookup_truth(flag);
}

bool SaveGame::mark_coloring_legacy_migration_complete() {
    Dictionary data = load_or_default();
    ensure_coloring_collection(data);
    take_change_report(data, "coloring_collection");
    section(data, "coloring_collection").set("legacy_user_files_migrated", true);
    return save_data(data);
}

bool SaveGame::record_coloring_drawing(const Dictionary& record) {
    std::string choice = engine::trim(text_of(record.get("choice_id", "")));
    std::string templ = engine::trim(text_of(record.get("template_path", "")));
    std::string key = coloring_key(choice, templ);
    if (key.empty()) return false;
    Dictionary data = load_or_default();
    ensure_coloring_collection(data);
    take_change_report(data, "coloring_collection");
    Dictionary stored = record;
    stored.set("choice_id", choice);
    stored.set("template_path", templ);
    stored.set("updated_at_unix", real_number(now_unix()));
    section(data, "coloring_collection")["drawings"].dictionary_mut().set(key, std::move(stored));
    return save_data(data);
}

bool SaveGame::remove_coloring_drawing(std::string_view choice_id, std::string_view template_path) {
    std::string key = coloring_key(choice_id, template_path);
    if (key.empty()) return false;
    Dictionary data = load_or_default();
    ensure_coloring_collection(data);
    take_change_report(data, "coloring_collection");
    Dictionary& drawings = section(data, "coloring_collection")["drawings"].dictionary_mut();
    if (!drawings.has(key)) return true;
    drawings.erase(key);
    return save_data(data);
}

// --- Cooking recipes --------------------------------------------------------------------

bool SaveGame::unlock_cooking_recipe(std::string_view recipe_id) {
    std::string id = clean_snake_id(recipe_id);
    if (id.empty()) return false;
    Dictionary data = load_or_default();
    ensure_cooking_recipes(data);
    take_change_report(data, "cooking_recipes");
    Dictionary& unlocked = section(data, "cooking_recipes")["unlocked"].dictionary_mut();
    bool is_new = !unlocked.has(id);
    unlocked.set(id, true);
    return save_data(data) && is_new;
}

std::vector<std::string> SaveGame::get_unlocked_cooking_recipes() {
    Dictionary data = load_or_default();
    ensure_cooking_recipes(data);
    save_if_reported(data, "cooking_recipes");
    return save_detail::sorted_lookup_ids(
        data.get("cooking_recipes").dictionary().get("unlocked").dictionary(), clean_snake);
}

bool SaveGame::has_cooking_recipe(std::string_view recipe_id) {
    std::string id = clean_snake_id(recipe_id);
    if (id.empty()) return false;
    auto ids = get_unlocked_cooking_recipes();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// --- Mini-game scores -------------------------------------------------------------------

Dictionary SaveGame::add_minigame_score(std::string_view game_id, int64_t points_delta) {
    std::string id = clean_snake_id(game_id);
    if (id.empty() || points_delta == 0) return {};
    Dictionary data = load_or_default();
    ensure_minigame_scores(data);
    take_change_report(data, "minigame_scores");
    Dictionary& scores = section(data, "minigame_scores");
    Dictionary record = normalize_score_record(scores.get(id).dictionary());
    record.set("points", whole(saturating_add(record.get("points").as_int(), points_delta)));
    record.set("rounds", whole(saturating_add(record.get("rounds").as_int(), 1)));
    const char* win = points_delta > 0 ? "fast_wins" : "slow_wins";
    record.set(win, whole(saturating_add(record.get(win).as_int(), 1)));
    record.set("updated_at_unix", real_number(now_unix()));
    scores.set(id, record);
    // The points count only once stored; a failed write answers the empty record.
    if (!save_data(data)) return {};
    return record;
}

Dictionary SaveGame::get_minigame_score(std::string_view game_id) {
    std::string id = clean_snake_id(game_id);
    if (id.empty()) return {};
    Dictionary data = load_or_default();
    ensure_minigame_scores(data);
    save_if_reported(data, "minigame_scores");
    return data.get("minigame_scores").dictionary().get(id).dictionary();
}

// --- Encyclopedia pages -----------------------------------------------------------------

bool SaveGame::unlock_encyclopedia_page(std::string_view animal_id) {
    std::string id = clean_animal_id(animal_id);
    if (id.empty()) return false;
    Dictionary data = load_or_default();
    ensure_encyclopedia_pages(data);
    Dictionary& unlocked = section(data, "encyclopedia_pages")["unlocked"].dictionary_mut();
    bool is_new = !unlocked.has(id);
    unlocked.set(id, true);
    return save_data(data) && is_new;
}

bool SaveGame::has_encyclopedia_page(std::string_view animal_id) {
    std::string id = clean_animal_id(animal_id);
    if (id.empty()) return false;
    Dictionary data = load_or_default();
    return unlocked_pages(data).has(id);
}

std::vector<std::string> SaveGame::get_unlocked_encyclopedia_pages() {
    Dictionary data = load_or_default();
    return save_detail::sorted_lookup_ids(unlocked_pages(data), clean_animal_id);
}

bool SaveGame::unlock_encyclopedia_text_page(std::string_view id) {
    return unlock_encyclopedia_page(id);
}
bool SaveGame::has_encyclopedia_text_page(std::string_view id) {
    return has_encyclopedia_page(id);
}
std::vector<std::string> SaveGame::get_unlocked_encyclopedia_text_pages() {
    return get_unlocked_encyclopedia_pages();
}

// --- World day --------------------------------------------------------------------------

Dictionary SaveGame::get_world_day(bool* saved) {
    Dictionary data = load_or_default();
    ensure_world_day(data);
    bool ok = save_data(data);
    if (saved) *saved = ok;
    return data.get("world_day").dictionary();
}

bool SaveGame::set_world_day(const Dictionary& record) {
    Dictionary data = load_or_default();
    data.set("world_day", record);
    ensure_world_day(data);
    return save_data(data);
}

}  // namespace pelko
