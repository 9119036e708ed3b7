/*
 * Turns a page record into the strings a double page shows and checks names that may become paths.
 * A field goes through localized_variant, which picks the entry for the locale, then text_form,
 * which flattens it to trimmed text; localized_text then offers that text to the text table.
 * Animal pages also consult SaveGame by their id. Only the tree pointer is kept between calls, so
 * a language or save change shows at the next call.
 */
#include "game/minigames/decouvrir/discover_pages.h"

#include <vector>

#include "engine/core/json.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "game/core/loc_text.h"
#include "game/core/pelko_localization.h"
#include "game/core/save_game.h"
#include "game/data/content_registry.h"

namespace pelko::decouvrir {

namespace {

// A page file may hold a number or a flag where a text belongs: it shows as written. Lists
// and records have no text form worth showing and count as blank.
std::string text_form(const engine::Variant& value) {
    if (value.is_string()) return engine::trim(value.string());
    if (value.is_number() || value.is_bool()) return engine::json_write(value);
    return {};
}

std::string trimmed_field(const engine::Dictionary& page, std::string_view field) {
    const engine::Variant* value = page.find(field);
    return value ? text_form(*value) : std::string();
}

// Compares whole segments, so "a/../b" is caught while "a..b/c" passes.
bool has_dot_dot_segment(std::string_view path) {
    for (const std::string& part : engine::split(path, "/")) {
        if (part == "..") return true;
    }
    return false;
}

// The part of `path` below `root` (a native folder), or nullopt when it lies elsewhere.
bool strip_root(std::string_view path, std::string root, std::string& rest) {
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    // The added slash keeps sibling folders out: with root "/data/game", "/data/game2/x" does not
    // match, and "/data/game/x" leaves "x".
    if (root.empty() || !engine::starts_with(path, root + "/")) return false;
    rest = std::string(path.substr(root.size() + 1));
    return true;
}

}  // namespace

// The tree is borrowed, not owned, and must outlive this object: each text and locale lookup goes
// through the pointer.
DiscoverPages::DiscoverPages(const engine::SceneTree* tree) : tree_(tree) {}

std::string DiscoverPages::text(std::string_view key, std::string_view fallback) const {
    return loc_text(tree_, key, fallback);
}

// Both sources are normalised here, so the result can be compared directly with ANIMAL_CATEGORY,
// and a blank category on the page counts as none.
std::string DiscoverPages::page_category(const engine::Dictionary& page,
                                         std::string_view current_category) const {
    std::string own = trimmed_field(page, "category");
    return ContentRegistry::normalize_key(own.empty() ? current_category : own);
}

// An animal page without an id stays closed, because there is nothing to look up in the save.
bool DiscoverPages::has_text_page(const engine::Dictionary& page,
                                  std::string_view current_category) const {
    if (page_category(page, current_category) != ANIMAL_CATEGORY) return true;
    const std::string id = trimmed_field(page, "id");
    return !id.empty() && SaveGame::has_encyclopedia_text_page(id);
}

// The fallback is settled first and handed to the text table with the key. An explicit
// translation_key wins over the derived one; an animal page with id "renard" and no such key looks
// up "animal.renard". Other pages without a key show the fallback directly.
std::string DiscoverPages::title(const engine::Dictionary& page,
                                 std::string_view current_category) const {
    std::string fallback = localized_text(page, "title");
    if (fallback.empty()) fallback = localized_text(page, "name");
    if (fallback.empty()) fallback = "Fiche";
    std::string key = trimmed_field(page, "translation_key");
    const std::string id = trimmed_field(page, "id");
    if (key.empty() && !id.empty() && page_category(page, current_category) == ANIMAL_CATEGORY) {
        key = "animal." + id;
    }
    return key.empty() ? fallback : text(key, fallback);
}

std::string DiscoverPages::characteristics(const engine::Dictionary& page) const {
    // The empty array as fallback makes a missing field end as an empty string, with no lines to
    // join.
    const engine::Variant value = localized_variant(page, "characteristics", engine::Array{});
    if (!value.is_array()) return text_form(value);
    std::vector<std::string> lines;
    for (const engine::Variant& element : value.array()) {
        std::string line = text_form(element);
        if (!line.empty()) lines.push_back("- " + line);
    }
    return engine::join(lines, "\n");
}

std::string DiscoverPages::meta(const engine::Dictionary& page,
                                std::string_view current_category) const {
    std::vector<std::string> parts;
    const std::string id = trimmed_field(page, "id");
    if (!id.empty() && page_category(page, current_category) == ANIMAL_CATEGORY) {
        // Holding the text is tested before the encounter, so an animal that has both shows only
        // the first status.
        if (SaveGame::has_encyclopedia_text_page(id)) {
            parts.push_back(text("discover.meta.text_unlocked", "Texte obtenu"));
        } else if (SaveGame::is_animal_encountered(id)) {
            parts.push_back(
                text("discover.meta.encountered_missing", "Rencontré – texte à trouver"));
        } else {
            parts.push_back(text("discover.meta.text_missing", "Texte à trouver"));
        }
    }
    for (const char* field : {"continent", "biome"}) {
        std::string part = localized_text(page, field);
        if (!part.empty()) parts.push_back(std::move(part));
    }
    return engine::join(parts, " | ");
}

std::string DiscoverPages::locale() const {
    const PelkoLocalization* service = localization_service(tree_);
    if (!service) return PelkoLocalization::DEFAULT_LOCALE;
    // The code becomes part of field names such as "title_en", so stray spaces or capitals from
    // the service would make the lookups miss.
    const std::string code = engine::to_lower(engine::trim(service->get_locale()));
    return code.empty() ? std::string(PelkoLocalization::DEFAULT_LOCALE) : code;
}

// For locale "en" and field "title" the order is "title_en", "en_title", then "title"; if that
// last one is a record, its "en" entry, then its "fr" entry.
engine::Variant DiscoverPages::localized_variant(const engine::Dictionary& page,
                                                 std::string_view field,
                                                 const engine::Variant& fallback) const {
    const std::string code = locale();
    const std::string field_name(field);
    // A present variant wins even when blank: a translator may blank a field on purpose.
    for (const std::string& name : {field_name + "_" + code, code + "_" + field_name}) {
        if (const engine::Variant* value = page.find(name)) return *value;
    }
    const engine::Variant* plain = page.find(field);
    if (!plain) return fallback;
    if (!plain->is_dictionary()) return *plain;
    const engine::Dictionary& per_locale = plain->dictionary();
    if (const engine::Variant* value = per_locale.find(code)) return *value;
    if (const engine::Variant* value = per_locale.find(PelkoLocalization::DEFAULT_LOCALE)) {
        return *value;
    }
    return fallback;
}

// The table key is built from the value already chosen for the locale, not from the plain field,
// so a page with its own variant is looked up under that variant's text. A blank value returns
// early and never forms a key.
std::string DiscoverPages::localized_text(const engine::Dictionary& page,
                                          std::string_view field) const {
    const engine::Variant value = localized_variant(page, field, engine::Variant(""));
    const std::string plain = text_form(value);
    if (plain.empty()) return {};
    const std::string key =
        "profile." + std::string(field) + "." + ContentRegistry::normalize_key(plain);
    return text(key, plain);
}

std::string DiscoverPages::sound_file(const engine::Dictionary& page) const {
    std::string file = trimmed_field(page, "sound_file");
    if (!file.empty()) return file;
    const engine::Variant* sound = page.find("sound");
    if (sound && sound->is_dictionary()) return trimmed_field(sound->dictionary(), "file");
    return {};
}

std::string DiscoverPages::debug_name(const engine::Dictionary& page) const {
    std::string name =
        page.has("title") ? trimmed_field(page, "title") : trimmed_field(page, "name");
    const std::string id = trimmed_field(page, "id");
    if (name.empty() && id.empty()) return "fiche sans titre";
    if (name.empty()) return id;
    if (id.empty()) return name;
    return name + " (" + id + ")";
}

std::string confined_media_path(std::string_view reference) {
    // Back-slashes are turned first; otherwise "..\x" would pass the segment test as a single
    // name.
    const std::string path = engine::replace_all(engine::trim(reference), "\\", "/");
    if (path.empty() || has_dot_dot_segment(path)) return {};
    for (const char* scheme : {"res://", "user://"}) {
        if (engine::starts_with(path, scheme)) {
            const std::string rest = path.substr(std::string_view(scheme).size());
            return rest.empty() || rest.front() == '/' ? std::string() : path;
        }
    }
    if (path.front() != '/') return "res://" + path;
    // An absolute path is kept only when it names a file inside one of the two folders.
    std::string rest;
    // An empty rest means the reference is the folder itself, which names no file.
    if (strip_root(path, engine::files().resolve("res://"), rest) && !rest.empty()) {
        return "res://" + rest;
    }
    if (strip_root(path, engine::files().resolve("user://"), rest) && !rest.empty()) {
        return "user://" + rest;
    }
    return {};
}

// Stricter than the segment test for media: ".." is refused anywhere, so "a..b" fails too. The
// checks run on the trimmed name, and a lone "." is refused because it would stand for the data
// folder itself.
bool is_safe_category_name(std::string_view name) {
    const std::string trimmed = engine::trim(name);
    if (trimmed.empty() || trimmed == "." || trimmed == "..") return false;
    return trimmed.find('/') == std::string::npos && trimmed.find('\\') == std::string::npos &&
           trimmed.find("..") == std::string::npos;
}

}  // namespace pelko::decouvrir
