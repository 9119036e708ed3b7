/*
 * Turns text keys into words in the chosen language and keeps that choice between runs. Loading
 * starts from a copy of the built-in tables, then lays the files named by the locale configuration
 * over it, then each supported code's own file, so later sources win key by key. Lookups try the
 * current locale, then the default one, then the caller's fallback. The start-up order matters:
 * the stored choice is checked against the supported list, which loading builds. Changing the
 * locale saves the setting and then tells the listeners.
 */
#include "game/core/pelko_localization.h"

#include <algorithm>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "engine/platform/os.h"
#include "game/core/pelko_texts.h"

namespace pelko {
namespace {

// Shared by write_setting and remove_interrupted_write, so a leftover is looked for under the name
// it was written to.
constexpr const char* kSettingsTempPath = "user://pelko_locale.json.tmp";

// Codes are compared in this form throughout, so " FR " and "fr" name the same locale.
std::string normalize_code(std::string_view code) {
    return engine::to_lower(engine::trim(code));
}

/// Locale files are expected to hold text; anything else is kept in its JSON form.
std::string value_text(const engine::Variant& v) {
    if (v.is_string()) return v.string();
    // A null gives blank text, not the word "null" that its JSON form would show.
    if (v.is_nil()) return {};
    return engine::json_write(v);
}

engine::Dictionary default_locale_names() {
    engine::Dictionary names;
    names.set("fr", "Français");
    names.set("sq", "Shqip");
    return names;
}

/// The entries of LocaleConfig "locales" in the order of their shape.
engine::Array config_entries(const engine::Dictionary& config) {
    // Accepts a list of entries or a dictionary keyed by code, and gives a list in both cases. A
    // missing "locales" or one of another type gives an empty list.
    engine::Array entries;
    const engine::Variant* locales = config.find("locales");
    if (!locales) return entries;
    if (locales->is_array()) return locales->array();
    if (!locales->is_dictionary()) return entries;
    for (const auto& [name, value] : locales->dictionary()) {
        engine::Dictionary entry;
        // {"sq": {"name": "Shqip"}} becomes {"code": "sq", "name": "Shqip"}. The code goes in
        // first, so a "code" inside the inner dictionary replaces the outer name. A value that is
        // no dictionary still yields an entry with its code.
        entry.set("code", name);
        if (value.is_dictionary())
            for (const auto& [k, v] : value.dictionary()) entry.set(k, v);
        entries.emplace_back(std::move(entry));
    }
    return entries;
}

/// Title words from the part of an animal key after "animal." ("red_fox" gives "Red Fox").
std::string title_from_animal_key(std::string_view rest_raw) {
    const std::string rest = engine::trim(rest_raw);
    std::vector<std::string> words;
    for (const auto& piece : engine::split(rest, "_", false)) {
        // Works on code points, not bytes, so an accented first letter is raised as a whole.
        std::u32string cps = engine::utf8_decode(piece);
        if (cps.empty()) continue;
        cps[0] = engine::to_upper_cp(cps[0]);
        words.push_back(engine::utf8_encode(cps));
    }
    // A key part without words, such as "__", comes back as it is.
    return words.empty() ? rest : engine::join(words, " ");
}

bool looks_misdecoded(std::string_view s) {
    // U+00C3 and U+00C2 are what UTF-8 accents turn into when read as Latin-1.
    return s.find("\xC3\x83") != std::string_view::npos ||
           s.find("\xC3\x82") != std::string_view::npos;
}

}  // namespace

PelkoLocalization::PelkoLocalization()
    : engine::Node(SERVICE_NAME),
      supported_locales_{"fr", "sq"},
      locale_names_(default_locale_names()) {}

// The tables come first because read_locale_choice accepts just the codes they make supported; the
// engine's locale comes last because it takes the choice just read.
void PelkoLocalization::start() {
    load_tables();
    read_locale_choice();
    apply_platform_locale();
}

void PelkoLocalization::ensure_loaded() {
    // Lets a lookup work before start(). It loads the tables but does not read the stored choice.
    if (!tables_loaded_) load_tables();
}

void PelkoLocalization::load_tables() {
    translation_tables_ = builtin_texts();  // a deep copy: merging never alters the built-in table
    locale_names_ = default_locale_names();
    supported_locales_ = {"fr", "sq"};
    // Must be emptied with the tables: a path still listed would be skipped by merge_locale_file,
    // and its texts would be missing after a reload.
    merged_paths_.clear();
    tables_loaded_ = true;

    auto& fs = engine::files();
    if (fs.exists(LOCALE_CONFIG_PATH)) {
        const auto raw = fs.read_text(LOCALE_CONFIG_PATH);
        const auto parsed = raw ? engine::json_parse(*raw) : engine::JsonParseResult{};
        if (!parsed.ok || !parsed.value.is_dictionary()) {
            engine::log_warning("PelkoLocalization: locales.json invalide.");
        } else {
            for (const auto& entry_value : config_entries(parsed.value.dictionary())) {
                // A bad entry is skipped by itself; the others still count.
                if (!entry_value.is_dictionary()) continue;
                const auto& entry = entry_value.dictionary();
                const engine::Variant* code_value = entry.find("code");
                if (!code_value) code_value = entry.find("locale");
                const std::string code = code_value ? normalize_code(value_text(*code_value)) : "";
                if (code.empty()) continue;
                add_supported(code);
                if (const engine::Variant* name = entry.find("name")) {
                    const std::string trimmed = engine::trim(value_text(*name));
                    // A blank name keeps the one already known, while an entry with no "name" at
                    // all takes its code as name.
                    if (!trimmed.empty()) locale_names_.set(code, trimmed);
                } else {
                    locale_names_.set(code, code);
                }
                if (const engine::Variant* file = entry.find("file")) {
                    const std::string trimmed = engine::trim(value_text(*file));
                    // Merged before the code's own file further down, so on a shared key the own
                    // file wins. When both are the same path, the second merge is skipped.
                    if (!trimmed.empty()) merge_locale_file(code, locale_file_path(trimmed));
                }
            }
        }
    }
    // Each supported code's own file, by index: a merge may append to the list.
    for (size_t i = 0; i < supported_locales_.size(); ++i) {
        // Copied, not referenced: the merge may append to the list, and a reallocation would leave
        // a reference dangling.
        const std::string code = supported_locales_[i];
        merge_locale_file(code, std::string(LOCALE_DIR) + "/" + code + ".json");
    }
}

std::string PelkoLocalization::locale_file_path(std::string_view file) const {
    // A path with a scheme is used as given; a bare "sq.json" is looked for in LOCALE_DIR.
    if (engine::starts_with(file, "res://") || engine::starts_with(file, "user://"))
        return std::string(file);
    return std::string(LOCALE_DIR) + "/" + std::string(file);
}

void PelkoLocalization::merge_locale_file(std::string_view code_raw, std::string_view path_raw) {
    const std::string code = normalize_code(code_raw);
    const std::string path = engine::trim(path_raw);
    if (code.empty() || path.empty()) return;
    if (merged_paths_.count(path)) return;
    auto& fs = engine::files();
    // A missing file is no error, as a locale can live on its built-in texts alone.
    if (!fs.exists(path)) return;
    const auto raw = fs.read_text(path);
    const auto parsed = raw ? engine::json_parse(*raw) : engine::JsonParseResult{};
    if (!parsed.ok || !parsed.value.is_dictionary()) {
        // Not recorded as merged, so a second reference to the same file warns again.
        engine::log_warning("PelkoLocalization: fichier de traduction invalide: " + path);
        return;
    }
    engine::Variant& table_value = translation_tables_[code];
    engine::Dictionary& table = table_value.dictionary_mut();
    // Keys in the file replace those already in the table; keys it leaves out keep their earlier
    // text.
    for (const auto& [key_raw, value] : parsed.value.dictionary()) {
        const std::string key = engine::trim(key_raw);
        if (key.empty() || key[0] == '_') continue;  // notes may sit under such keys
        table.set(key, value_text(value));
    }
    merged_paths_.insert(path);
    // Reached just after a valid merge, so a broken file does not by itself make its code
    // supported.
    add_supported(code);
}

void PelkoLocalization::add_supported(const std::string& code) {
    if (!is_supported(code)) supported_locales_.push_back(code);
}

bool PelkoLocalization::is_supported(const std::string& code) const {
    return std::find(supported_locales_.begin(), supported_locales_.end(), code) !=
           supported_locales_.end();
}

void PelkoLocalization::read_locale_choice() {
    auto& fs = engine::files();
    std::string path;
    bool from_legacy = false;
    // The older file is read only when the current one does not exist; a damaged current file
    // leads to the default locale, not to the older file.
    if (fs.exists(SETTINGS_PATH)) {
        path = SETTINGS_PATH;
    } else if (fs.exists(LEGACY_SETTINGS_PATH)) {
        path = LEGACY_SETTINGS_PATH;
        from_legacy = true;
    } else {
        current_locale_ = DEFAULT_LOCALE;
        return;
    }
    const auto raw = fs.read_text(path);
    const auto parsed = raw ? engine::json_parse(*raw) : engine::JsonParseResult{};
    if (!parsed.ok || !parsed.value.is_dictionary()) {
        current_locale_ = DEFAULT_LOCALE;  // silently French; nothing moved from the older file
        return;
    }
    const engine::Variant* stored = parsed.value.dictionary().find("locale");
    const std::string code = stored ? normalize_code(value_text(*stored)) : DEFAULT_LOCALE;
    // A code that is no longer supported falls back to the default. Coming from the older file, it
    // is the checked result that gets written, not the raw stored code.
    current_locale_ = is_supported(code) ? code : DEFAULT_LOCALE;
    if (from_legacy) write_setting();  // the older file stays untouched
}

void PelkoLocalization::write_setting() const {
    // Written beside and renamed over, so a failed write never leaves a torn setting file.
    const std::string content = "{\n\t\"locale\": " + engine::json_write(current_locale_) + "\n}";
    auto& fs = engine::files();
    auto writer = fs.open_write(kSettingsTempPath);
    // Failure is silent: the earlier setting file stays, and the locale chosen in memory still
    // applies for this run.
    if (!writer) return;
    // On the storage before the rename, so a power cut never leaves an empty setting file.
    bool ok = writer->write(content) && writer->flush() && writer->sync();
    // close() stands first so that it runs even after a failed write; the other way round, a false
    // `ok` would skip it.
    ok = writer->close() && ok;
    // The rename is tried only after a complete write. If either fails, the temporary file is
    // removed.
    if (!ok || !fs.rename(kSettingsTempPath, SETTINGS_PATH)) fs.remove(kSettingsTempPath);
}

bool PelkoLocalization::remove_interrupted_write() {
    auto& fs = engine::files();
    if (!fs.exists(kSettingsTempPath) || !fs.remove(kSettingsTempPath)) return false;
    engine::log_info(std::string("PelkoLocalization: fichier temporaire d'une ecriture "
                                 "interrompue retire: ") +
                     kSettingsTempPath);
    return true;
}

void PelkoLocalization::apply_platform_locale() {
    // Only the engine's own locale: the process-wide C locale stays as it is, so number
    // formatting of the JSON writer and of every log line never depends on the language.
    engine::OS::set_locale(current_locale_);
}

// A key that is present with blank text counts as found and gives "", without trying the next
// source. A key found nowhere gives the fallback, or the trimmed key itself when the fallback is
// empty, so an untranslated text shows up by its key.
std::string PelkoLocalization::text(std::string_view key_raw, std::string_view fallback) {
    ensure_loaded();
    const std::string key = engine::trim(key_raw);
    if (const engine::Variant* table = translation_tables_.find(current_locale_))
        if (const engine::Variant* t = table->dictionary().find(key)) return value_text(*t);
    if (const engine::Variant* table = translation_tables_.find(DEFAULT_LOCALE))
        if (const engine::Variant* t = table->dictionary().find(key)) return value_text(*t);
    return fallback.empty() ? key : std::string(fallback);
}

std::string PelkoLocalization::content_title(const engine::Dictionary& record) {
    const engine::Variant* key_value = record.find("translation_key");
    const std::string key = key_value ? engine::trim(value_text(*key_value)) : "";
    std::string fallback;
    // The id is used just when there is no "title" field; a blank title does not lead to it.
    if (const engine::Variant* title = record.find("title"))
        fallback = engine::trim(value_text(*title));
    else if (const engine::Variant* id = record.find("id"))
        fallback = engine::trim(value_text(*id));
    if (engine::starts_with(key, "animal.") &&
        (engine::trim(fallback).empty() || looks_misdecoded(fallback)))
        fallback = title_from_animal_key(std::string_view(key).substr(7));
    return text(key, fallback);
}

std::string PelkoLocalization::category_title(std::string_view name, std::string_view fallback) {
    return text("category." + engine::trim(name), fallback);
}

void PelkoLocalization::set_locale(std::string_view code_raw) {
    ensure_loaded();
    std::string code = normalize_code(code_raw);
    // An unsupported code selects the default locale instead of being ignored, so it can itself
    // cause a change.
    if (!is_supported(code)) code = DEFAULT_LOCALE;
    // Choosing the current locale again writes nothing and signals nothing.
    if (code == current_locale_) return;
    current_locale_ = code;
    apply_platform_locale();
    write_setting();
    // Sent last, so a listener that asks for texts already gets the new language. It is sent even
    // if the setting could not be written.
    locale_changed.emit(code);
}

std::vector<std::string> PelkoLocalization::supported_locale_codes() {
    ensure_loaded();
    return supported_locales_;
}

std::string PelkoLocalization::locale_name(std::string_view code) const {
    // Looks the code up as given, without normalising it and without loading the tables: "SQ"
    // finds no name and comes back as "SQ".
    if (const engine::Variant* name = locale_names_.find(code)) return value_text(*name);
    return std::string(code);
}

std::vector<std::string> PelkoLocalization::missing_keys(std::string_view code_raw) {
    ensure_loaded();
    const std::string code = normalize_code(code_raw);
    const engine::Variant* fr = translation_tables_.find(DEFAULT_LOCALE);
    const engine::Variant* other = translation_tables_.find(code);
    std::vector<std::string> missing;
    if (!fr) return missing;
    for (const auto& [key, unused] : fr->dictionary()) {
        // A code without a table reports each key of the default table as missing. Keys that exist
        // just in the other table are not reported.
        const engine::Variant* t = other ? other->dictionary().find(key) : nullptr;
        if (!t || engine::trim(value_text(*t)).empty()) missing.push_back(key);
    }
    // Sorted so that the report does not depend on the order of the table.
    std::sort(missing.begin(), missing.end());
    return missing;
}

}  // namespace pelko
