// The save section of the colourings.
#include <algorithm>

#include "engine/core/strings.h"
#include "game/core/save_game.h"
#include "game/core/save_game_internal.h"
#include "game/core/save_values.h"

namespace pelko {

using save_detail::CHANGED;
using save_detail::now_unix;
using save_detail::save_if_reported;
using save_detail::section;
using save_detail::take_change_report;

namespace {
/// Record key of a colouring: its trimmed choice id, else its trimmed template path.
std::string coloring_key(std::string_view choice_id, std::string_view template_path) {
    std::string key = engine::trim(choice_id);
    return key.empty() ? engine::trim(template_path) : key;
}
}  // namespace

// Brings the section into the shape the functions below rely on, working only on the dictionary in
// memory. Calling it again on repaired data changes nothing.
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
        // Copied, because value points into drawings and the erase below would leave it dangling.
        Dictionary record = value->dictionary();
        const Variant* choice = record.find("choice_id");
        // The member's name stands in only when choice_id is absent; a blank choice_id falls
        // through to the template path. A record named "old" with choice_id " lion " moves to
        // "lion".
        std::string key =
            coloring_key(choice ? text_of(*choice) : name, text_of(record.get("template_path")));
        if (key.empty()) {
            drawings.erase(name);
            changed = true;
        } else if (key != name) {
            drawings.erase(name);
            // A record already stored under that key is replaced, so two records with the same key
            // end as one.
            drawings.set(key, std::move(record));
            changed = true;
        }
    }
    // Set only after an actual repair, so that readers of the collection need not save each time.
    if (changed) s.set(CHANGED, true);
    return data;
}

// --- Colouring collection ---------------------------------------------------------------

Dictionary SaveGame::get_coloring_drawings() {
    // Reading can write: repairs made here are saved when reported. The returned dictionary is a
    // copy, so changing it does not change the save.
    Dictionary data = load_or_default();
    ensure_coloring_collection(data);
    save_if_reported(data, "coloring_collection");
    return section(data, "coloring_collection").get("drawings").dictionary();
}

bool SaveGame::is_coloring_legacy_migration_pending() {
    Dictionary data = load_or_default();
    ensure_coloring_collection(data);
    save_if_reported(data, "coloring_collection");
    const Variant flag = section(data, "coloring_collection").get("legacy_user_files_migrated");
    return !lookup_truth(flag);
}

bool SaveGame::mark_coloring_legacy_migration_complete() {
    Dictionary data = load_or_default();
    ensure_coloring_collection(data);
    // The change report is taken before the edit, and the save_data call below then stores the
    // repairs and the new flag in a single write.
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
    // Starts from the caller's whole record, so its other members are kept. The trimmed id and
    // path and the current time replace the caller's values, keeping the stored fields in line
    // with the key.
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
    // Nothing to remove counts as success and returns before save_data. False therefore means an
    // empty key or a failed save.
    if (!drawings.has(key)) return true;
    drawings.erase(key);
    return save_data(data);
}

}  // namespace pelko
