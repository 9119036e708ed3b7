// Helpers shared by the save sections; each area keeps its own section and operations.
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
    // A member of another type loses its content here. The result refers into `data`, so edits
    // through it are part of what gets saved.
    if (!v.is_dictionary()) v = Dictionary{};
    return v.dictionary_mut();
}

std::string clean_animal_id(std::string_view id) {
    return engine::trim(id);
}

// In a list, being present is enough; in an object the value must also be true. ["cat", " cat "]
// gives one entry, {"cat": false} gives none, and any other type gives an empty lookup.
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

// Values are not looked at, so an entry stored as false would be listed too; pass a normalised
// lookup. Cleaning can make two names equal, hence the duplicate check.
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

// The repair must come first, because the "encountered" member is then used as an object without a
// type check.
Dictionary& animal_lookup(Dictionary& data) {
    SaveGame::ensure_animal_collection(data);
    return section(data, "animal_collection")["encountered"].dictionary_mut();
}

void save_if_reported(Dictionary& data, std::string_view name) {
    // Taking the report also removes it, so the marker is gone before the data is written.
    if (take_change_report(data, name)) SaveGame::save_data(data);
}

double now_unix() {
    return engine::clock().unix_time();
}

}  // namespace save_detail

std::string SaveGame::clean_snake_id(std::string_view id) {
    return engine::to_snake_case(engine::trim(id));
}

}  // namespace pelko
