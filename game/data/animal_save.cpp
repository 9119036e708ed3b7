// The save sections of met animals, quest captures and encyclopedia pages.
#include <algorithm>

#include "engine/core/strings.h"
#include "game/core/save_game.h"
#include "game/core/save_game_internal.h"
#include "game/core/save_values.h"

namespace pelko {

using save_detail::animal_lookup;
using save_detail::clean_animal_id;
using save_detail::section;

namespace {
// The repair comes first so that `unlocked` is there in normalised form. The result is a copy:
// changing it does not change `data`.
Dictionary unlocked_pages(Dictionary& data) {
    SaveGame::ensure_encyclopedia_pages(data);
    return section(data, "encyclopedia_pages").get("unlocked").dictionary();
}
}  // namespace

// Makes the two lookups one: each gets the union of both. A save with "fox" encountered and "owl"
// discovered ends with both ids under both names.
Dictionary& SaveGame::ensure_animal_collection(Dictionary& data) {
    Dictionary& s = section(data, "animal_collection");
    Dictionary merged = save_detail::normalize_lookup(s.get("encountered"), clean_animal_id);
    Dictionary discovered = save_detail::normalize_lookup(s.get("discovered"), clean_animal_id);
    for (const auto& [id, value] : discovered) merged.set(id, true);
    s.set("encountered", merged);
    s.set("discovered", merged);
    return data;
}

// Drops entries without a usable id or with a count of zero or less; -3 is first raised to 0 and
// then skipped. An entry that remains thus means at least one animal.
Dictionary& SaveGame::ensure_caught_animals(Dictionary& data) {
    Dictionary& s = section(data, "caught_animals");
    // Filled apart and moved in at the end, because changing `s` while the loop walks it could
    // invalidate the iteration.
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

Dictionary& SaveGame::ensure_encyclopedia_pages(Dictionary& data) {
    Dictionary& s = section(data, "encyclopedia_pages");
    s.set("unlocked", save_detail::normalize_lookup(s.get("unlocked"), clean_animal_id));
    return data;
}

// --- Animal collection ------------------------------------------------------------------

bool SaveGame::encounter_animal(std::string_view animal_id, bool* saved) {
    // Set before the first return, so an unusable id also reports that nothing was saved.
    if (saved) *saved = false;
    std::string id = clean_animal_id(animal_id);
    if (id.empty()) return false;
    Dictionary data = load_or_default();
    Dictionary& lookup = animal_lookup(data);
    // Has to be read before the id is set, after which every animal would look known.
    bool is_new = !lookup.has(id);
    lookup.set(id, true);
    // Copies the updated lookup under the second name too, in line with ensure_animal_collection,
    // which stores one merged lookup under both.
    section(data, "animal_collection").set("discovered", lookup);
    bool ok = save_data(data);
    if (saved) *saved = ok;
    // False covers both a known animal and a failed write; `saved` tells them apart.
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
    return section(data, "caught_animals").get(id).as_int();
}

Dictionary SaveGame::get_caught_animals() {
    Dictionary data = load_or_default();
    ensure_caught_animals(data);
    return section(data, "caught_animals");
}

// Returns the whole table, not the one count. An unusable id or an amount of zero or less changes
// nothing. After a failed save the table is loaded again, so the caller does not see an addition
// that was not stored.
Dictionary SaveGame::add_caught_animal(std::string_view animal_id, int64_t amount) {
    std::string id = clean_animal_id(animal_id);
    Dictionary data = load_or_default();
    ensure_caught_animals(data);
    if (id.empty() || amount <= 0) return section(data, "caught_animals");
    Dictionary& s = section(data, "caught_animals");
    // A plain sum beyond the int64_t range would be undefined behaviour, hence the saturating one.
    s.set(id, whole(saturating_add(s.get(id).as_int(), amount)));
    Dictionary result = s;
    if (!save_data(data)) return get_caught_animals();
    return result;
}

// Takes all or nothing. With 3 caught, asking for 5 returns false and saves nothing, asking for 2
// leaves 1, and asking for 3 erases the entry so that no zero count is stored. True also requires
// the save to succeed.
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

// --- Encyclopedia pages -----------------------------------------------------------------

bool SaveGame::unlock_encyclopedia_page(std::string_view animal_id) {
    std::string id = clean_animal_id(animal_id);
    if (id.empty()) return false;
    Dictionary data = load_or_default();
    ensure_encyclopedia_pages(data);
    // The repair just above has set `unlocked`. This needs a reference into `data`; the copy from
    // unlocked_pages would lose the change.
    Dictionary& unlocked = section(data, "encyclopedia_pages")["unlocked"].dictionary_mut();
    bool is_new = !unlocked.has(id);
    unlocked.set(id, true);
    // The save stands first so that it also runs for a page already unlocked; with the operands
    // swapped, && would skip it.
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

// Text pages have no store of their own: a page unlocked under either name is unlocked under both.
bool SaveGame::unlock_encyclopedia_text_page(std::string_view id) {
    return unlock_encyclopedia_page(id);
}
bool SaveGame::has_encyclopedia_text_page(std::string_view id) {
    return has_encyclopedia_page(id);
}
std::vector<std::string> SaveGame::get_unlocked_encyclopedia_text_pages() {
    return get_unlocked_encyclopedia_pages();
}

}  // namespace pelko
