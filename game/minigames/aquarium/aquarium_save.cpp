// The aquarium's save section and the operations on it.
#include "game/minigames/aquarium/aquarium_save.h"

#include <algorithm>

#include "game/core/save_game.h"
#include "game/core/save_game_internal.h"
#include "game/core/save_values.h"

namespace pelko {

using save_detail::section;

// The table is built on the first call and shared afterwards. The key texts are also spelled out
// in ensure_aquarium_stats and get_aquarium_total_captures, so renaming one means changing it
// there too.
const engine::FieldTable<AquariumStatsSection>& AquariumStatsSection::fields() {
    static const engine::FieldTable<AquariumStatsSection> table{
        "SaveGame.aquarium_stats",
        {{"total_captures", &AquariumStatsSection::total_captures},
         {"kraken_next_capture_at", &AquariumStatsSection::kraken_next_capture_at},
         {"kraken_encounters", &AquariumStatsSection::kraken_encounters}}};
    return table;
}

// Repairs the section inside `data` without writing the save; storing the result is left to the
// caller.
Dictionary& SaveGame::ensure_aquarium_stats(Dictionary& data) {
    using S = AquariumStatsSection;
    // Tested on the raw data before the view is asked for the section, so that a missing or
    // wrongly typed section counts as a change.
    bool changed = !data.get(S::SECTION).is_dictionary();
    SaveView view(data);
    const Dictionary& stored = view.section(S::SECTION);
    // Presence is noted before anything is modified, because the numbers in `stats` cannot tell a
    // missing key from a stored 0.
    const bool has_total = stored.has("total_captures");
    const bool has_next = stored.has("kraken_next_capture_at");
    const bool has_encounters = stored.has("kraken_encounters");
    S stats = view.get<S>();
    if (!has_total) {
        // Older saves only had the per-animal counts.
        ensure_caught_animals(data);
        stats.total_captures = 0;
        // Counts of 3 and 5 give a total of 8. This happens only when the key is absent; a stored
        // total is not checked against the per-animal counts.
        for (const auto& [id, count] : section(data, "caught_animals"))
            stats.total_captures = saturating_add(stats.total_captures, count.as_int());
        changed = true;
    } else if (stats.total_captures < 0) {
        stats.total_captures = 0;
        changed = true;
    }
    // Both kraken fields follow one rule: missing or negative becomes 0, which for the schedule
    // means not scheduled.
    for (auto [present, value] : {std::pair{has_next, &stats.kraken_next_capture_at},
                                  std::pair{has_encounters, &stats.kraken_encounters}}) {
        if (!present || *value < 0) {
            *value = 0;
            changed = true;
        }
    }
    if (changed) {
        view.put(stats);
        // The mark is set inside the section after the numbers are put there. Callers follow up
        // with take_change_report or save_if_reported.
        view.section(S::SECTION).set(save_detail::CHANGED, true);
    }
    return data;
}

// All changes are made on one loaded copy and written by a single save_data at the end, so a blank
// id or a failed write returns the failure result instead of the new numbers.
Dictionary SaveGame::record_aquarium_capture(std::string_view animal_id, bool counts_for_quests) {
    std::string id = save_detail::clean_animal_id(animal_id);
    // A lambda, so the inventory is fetched only when a failure is actually reported.
    auto failure = [] {
        return Dictionary{
            {"success", false}, {"is_new_encounter", false}, {"inventory", get_inventory()}};
    };
    if (id.empty()) return failure();
    Dictionary data = load_or_default();
    Dictionary& lookup = save_detail::animal_lookup(data);
    // Must be read before the id is set on the next line, or no capture would ever count as a new
    // encounter.
    bool known = lookup.has(id);
    lookup.set(id, true);
    section(data, "animal_collection")
        .set("discovered", section(data, "animal_collection").get("encountered"));
    // The flag governs only the per-animal count; the aquatic resource and the capture total grow
    // either way.
    if (counts_for_quests) {
        ensure_caught_animals(data);
        Dictionary& caught = section(data, "caught_animals");
        caught.set(id, whole(saturating_add(caught.get(id).as_int(), 1)));
    }
    Dictionary& inventory = ensure_inventory(data);
    normalize_inventory_for_gameplay(inventory);
    inventory.set(AQUATIC_RESOURCE_ID,
                  whole(saturating_add(inventory.get(AQUATIC_RESOURCE_ID).as_int(), 1)));
    // `inventory` refers to the data that the following calls go on changing, so the result takes
    // its copy here.
    Dictionary inventory_copy = inventory;
    ensure_aquarium_stats(data);
    save_detail::take_change_report(data, AquariumStatsSection::SECTION);
    SaveView view(data);
    auto stats = view.get<AquariumStatsSection>();
    stats.total_captures = saturating_add(std::max<int64_t>(stats.total_captures, 0), 1);
    view.put(stats);
    if (!save_data(data)) return failure();
    return Dictionary{{"success", true},
                      {"is_new_encounter", !known},
                      {"inventory", inventory_copy},
                      {"total_captures", whole(stats.total_captures)}};
}

// Repairs before reading, so callers get all three counts present and none negative.
Dictionary SaveGame::get_aquarium_stats() {
    Dictionary data = load_or_default();
    ensure_aquarium_stats(data);
    save_detail::save_if_reported(data, AquariumStatsSection::SECTION);
    return section(data, AquariumStatsSection::SECTION);
}

// The schedule is replaced while the encounters are adjusted by a delta: 0 leaves them alone, and
// a negative one stops at zero, so 2 with -5 gives 0.
Dictionary SaveGame::set_aquarium_kraken_next_capture(int64_t next_capture_at,
                                                      int64_t encounter_delta) {
    Dictionary data = load_or_default();
    ensure_aquarium_stats(data);
    save_detail::take_change_report(data, AquariumStatsSection::SECTION);
    SaveView view(data);
    auto stats = view.get<AquariumStatsSection>();
    stats.kraken_next_capture_at = std::max<int64_t>(next_capture_at, 0);
    if (encounter_delta != 0)
        stats.kraken_encounters =
            std::max<int64_t>(saturating_add(stats.kraken_encounters, encounter_delta), 0);
    view.put(stats);
    // Read after the put, so it already holds the new schedule.
    Dictionary result = view.section(AquariumStatsSection::SECTION);
    // A failed write must not hand the aquarium a schedule that the file does not hold.
    if (!save_data(data)) return {};
    return result;
}

int64_t SaveGame::get_aquarium_total_captures() {
    // Going through get_aquarium_stats means an older save has its total built from the per-animal
    // counts first.
    return std::max<int64_t>(get_aquarium_stats().get("total_captures").as_int(), 0);
}

}  // namespace pelko
