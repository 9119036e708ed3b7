// The save file protocol: verified write, crash-safe replacement, recovery and migration.
#include "game/core/save_game.h"

#include <mutex>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "game/core/save_game_internal.h"
#include "game/core/save_section.h"
#include "game/core/save_values.h"

namespace pelko {

using engine::files;

namespace save_detail {

Dictionary load_from_path(std::string_view path, bool report_errors) {
    auto& fs = files();
    auto text = fs.read_text(path);
    if (!text) {
        if (report_errors && fs.exists(path))
            engine::log_error("SaveGame.load_data: impossible d'ouvrir " + std::string(path));
        return {};
    }
    engine::JsonParseResult parsed = engine::json_parse(*text);
    if (!parsed.ok || !parsed.value.is_dictionary()) {
        if (report_errors)
            engine::log_error("SaveGame.load_data: JSON invalide (pas un Dictionary)");
        return {};
    }
    return parsed.value.dictionary();
}

bool take_change_report(Dictionary& data, std::string_view name) {
    Variant* s = data.find(name);
    if (!s || !s->is_dictionary()) return false;
    Dictionary& d = s->dictionary_mut();
    const Variant* flag = d.find(CHANGED);
    bool changed = flag && flag->truthy();
    d.erase(CHANGED);
    return changed;
}

bool migrate_obsolete_data(Dictionary& data) {
    bool changed = data.erase("encyclopedia_drawings");
    SaveGame::ensure_aquarium_stats(data);
    changed = take_change_report(data, "aquarium_stats") || changed;
    SaveGame::ensure_coloring_collection(data);
    changed = take_change_report(data, "coloring_collection") || changed;
    SaveGame::ensure_cooking_recipes(data);
    changed = take_change_report(data, "cooking_recipes") || changed;
    SaveGame::ensure_minigame_scores(data);
    changed = take_change_report(data, "minigame_scores") || changed;
    return changed;
}

Dictionary load_for_transaction() {
    Dictionary data = SaveGame::load_data();
    if (data.empty()) data = SaveGame::default_data();
    migrate_obsolete_data(data);
    return data;
}

}  // namespace save_detail

namespace {

using save_detail::load_from_path;

/// Writes `payload` (a non-empty JSON object) to `path`, syncs it, reads it back and compares
/// it byte for byte; false on any difference.
bool write_bytes_verified(std::string_view path, const std::string& payload) {
    auto& fs = files();
    auto w = fs.open_write(path);
    if (!w) {
        engine::log_error("SaveGame: impossible d'ouvrir " + std::string(path));
        return false;
    }
    // The data must reach the disk before any rename that relies on it, or a power cut could
    // leave a renamed but empty file behind.
    bool ok = w->write(payload);
    ok = w->flush() && ok;
    ok = w->sync() && ok;
    ok = w->good() && ok;
    ok = w->close() && ok;
    if (!ok || fs.read_text(path) != payload) {
        engine::log_error("SaveGame: ecriture incomplete " + std::string(path));
        return false;
    }
    return true;
}

/// `write_bytes_verified` of the data's JSON; a non-empty object always reads back as one.
bool write_verified(std::string_view path, const Dictionary& data) {
    if (data.empty()) return false;
    return write_bytes_verified(path, engine::json_write(data));
}

/// Renames source onto target when the source holds a usable save.
bool replace_user_file(std::string_view source, std::string_view target) {
    if (load_from_path(source, false).empty()) return false;
    return files().rename(source, target);
}

/// The bytes of the main file as this process last wrote and verified them. A main that still
/// holds exactly these bytes is known to be a usable save without parsing it again; anything
/// else (another writer, a damaged disk) is parsed as before.
struct VerifiedMain {
    std::mutex lock;
    std::string bytes;
};
VerifiedMain& verified_main() {
    static VerifiedMain v;
    return v;
}
bool is_verified_main(const std::string& bytes) {
    VerifiedMain& v = verified_main();
    std::lock_guard<std::mutex> hold(v.lock);
    return !v.bytes.empty() && v.bytes == bytes;
}
void remember_verified_main(std::string bytes) {
    VerifiedMain& v = verified_main();
    std::lock_guard<std::mutex> hold(v.lock);
    v.bytes = std::move(bytes);
}

/// The JSON of the main file's usable content, to become the backup; empty when the main is
/// absent or not a usable save.
std::string previous_main_payload() {
    auto text = files().read_text(SaveGame::SAVE_PATH);
    if (!text) return {};
    if (is_verified_main(*text)) return std::move(*text);
    engine::JsonParseResult parsed = engine::json_parse(*text);
    if (!parsed.ok || !parsed.value.is_dictionary() || parsed.value.dictionary().empty()) return {};
    return engine::json_write(parsed.value);
}

/// Keeps the bytes of an unreadable main file before anything can write over it.
void keep_corrupt_main() {
    auto& fs = files();
    auto bytes = fs.read_text(SaveGame::SAVE_PATH);
    if (!bytes) return;
    if (fs.read_text(SaveGame::SAVE_CORRUPT_PATH) == *bytes) return;  // already kept
    auto w = fs.open_write(SaveGame::SAVE_CORRUPT_PATH);
    bool ok = w && w->write(*bytes) && w->flush() && w->sync();
    ok = w && w->close() && ok;
    if (ok) {
        engine::log_warning(std::string("SaveGame.load_data: fichier illisible conserve dans ") +
                            SaveGame::SAVE_CORRUPT_PATH);
    } else {
        engine::log_error(
            std::string("SaveGame.load_data: copie du fichier illisible impossible: ") +
            SaveGame::SAVE_CORRUPT_PATH);
    }
}

}  // namespace

Dictionary& SaveView::section(std::string_view name) {
    return save_detail::section(data_, name);
}

bool save_transaction(const std::function<bool(SaveView&)>& change) {
    Dictionary data = save_detail::load_for_transaction();
    SaveView view(data);
    if (!change(view)) return false;
    return SaveGame::save_data(data);
}

Dictionary SaveGame::default_data() {
    Dictionary d;
    d.set("version", whole(1));
    d.set("player", Dictionary{{"pos", Array{Variant(0.0), Variant(0.0), Variant(0.0)}}});
    d.set("inventory", Dictionary{});
    d.set("animal_collection",
          Dictionary{{"encountered", Dictionary{}}, {"discovered", Dictionary{}}});
    d.set("caught_animals", Dictionary{});
    d.set("aquarium_stats", Dictionary{{"total_captures", whole(0)},
                                       {"kraken_next_capture_at", whole(0)},
                                       {"kraken_encounters", whole(0)}});
    d.set("coloring_collection",
          Dictionary{{"drawings", Dictionary{}}, {"legacy_user_files_migrated", Variant(true)}});
    d.set("cooking_recipes", Dictionary{{"unlocked", Dictionary{}}});
    d.set("minigame_scores", Dictionary{});
    d.set("encyclopedia_pages", Dictionary{{"unlocked", Dictionary{}}});
    d.set("world_day", Dictionary{{"day_index", whole(1)},
                                  {"elapsed_seconds", Variant(0.0)},
                                  {"phase", Variant("morning")},
                                  {"daily_resources", Dictionary{}}});
    return d;
}

bool SaveGame::save_data(const Dictionary& data) {
    if (data.empty()) return false;
    const std::string payload = engine::json_write(data);
    if (!write_bytes_verified(SAVE_TEMP_PATH, payload)) return false;
    const std::string previous = previous_main_payload();
    if (!previous.empty() && !write_bytes_verified(SAVE_BACKUP_TEMP_PATH, previous)) return false;
    // Both files were read back byte for byte just above, so they need no second parse.
    if (!files().rename(SAVE_TEMP_PATH, SAVE_PATH)) {
        engine::log_error("SaveGame.save_data: remplacement impossible.");
        return false;
    }
    if (files().read_text(SAVE_PATH) != payload) {
        engine::log_error("SaveGame.save_data: verification du principal impossible.");
        return false;
    }
    remember_verified_main(payload);
    if (!previous.empty() && !files().rename(SAVE_BACKUP_TEMP_PATH, SAVE_BACKUP_PATH))
        engine::log_warning("SaveGame.save_data: backup conserve dans le fichier pending.");
    return true;
}

Dictionary SaveGame::load_data() {
    Dictionary main = load_from_path(SAVE_PATH, true);
    if (!main.empty()) return main;
    // A damaged main may hold newer progress than any recovery file; whatever replaces it
    // (a backup or the defaults) would erase those bytes, so keep them aside first.
    if (files().exists(SAVE_PATH)) keep_corrupt_main();
    for (const char* path : {SAVE_BACKUP_TEMP_PATH, SAVE_BACKUP_PATH, SAVE_TEMP_PATH}) {
        Dictionary recovered = load_from_path(path, false);
        if (recovered.empty()) continue;
        if (write_verified(SAVE_TEMP_PATH, recovered) &&
            replace_user_file(SAVE_TEMP_PATH, SAVE_PATH)) {
            engine::log_warning(std::string("SaveGame.load_data: principal restaure depuis ") +
                                path);
        } else {
            engine::log_warning(
                "SaveGame.load_data: restauration sur disque impossible, copie de secours "
                "conservee.");
        }
        return recovered;
    }
    return {};
}

Dictionary SaveGame::load_or_default() {
    Dictionary data = load_data();
    if (data.empty()) return default_data();
    if (save_detail::migrate_obsolete_data(data)) save_data(data);
    return data;
}

bool SaveGame::reset_data() {
    if (!save_data(default_data())) return false;
    auto& fs = files();
    fs.remove(SAVE_BACKUP_PATH);
    fs.remove(SAVE_BACKUP_TEMP_PATH);
    return true;
}

bool SaveGame::exists() {
    auto& fs = files();
    return fs.exists(SAVE_PATH) || fs.exists(SAVE_BACKUP_PATH) ||
           fs.exists(SAVE_BACKUP_TEMP_PATH) || fs.exists(SAVE_TEMP_PATH);
}

}  // namespace pelko
