/*
 * Builds the picture book's categories and pages, and brings records from different sources to one
 * shape. A request for a category is checked, normalized to a key and answered from the page
 * cache; otherwise a builder chosen by that key makes the pages, which are sorted and stored. The
 * builders read through the cached folder listings and JSON files here, and ask DiscoverMedia for
 * pictures, sounds and colourings. Failed reads are stored as empty results, so they are not tried
 * again before the caches are cleared.
 */
#include "game/minigames/decouvrir/discover_library.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "game/data/content_registry.h"
#include "game/minigames/decouvrir/discover_media.h"
#include "game/minigames/decouvrir/discover_pages.h"

namespace pelko::decouvrir {

namespace {

// Each map has its own kind of key: normalized category for pages, trimmed path for json, trimmed
// folder for listings. An empty value is a real answer, so presence in the map, not content, tells
// whether the work was done.
struct LibraryCaches {
    bool categories_loaded = false;
    std::vector<std::string> categories;
    std::unordered_map<std::string, std::vector<engine::Dictionary>> pages;
    std::unordered_map<std::string, engine::Dictionary> json;
    std::unordered_map<std::string, std::vector<std::string>> listings;
};

// The static is built on the first call, so no other static's start-up order matters. There is no
// lock around it: calls must not overlap on several threads.
LibraryCaches& caches() {
    static LibraryCaches c;
    return c;
}

constexpr const char* WARNING_SIGN = "\u26a0\ufe0f ";

std::string norm(std::string_view text) {
    return ContentRegistry::normalize_key(text);
}

// Page files are written by hand: a number or a flag where a text belongs is read as written.
std::string text_form(const engine::Variant& value) {
    if (value.is_string()) return value.string();
    // Nil is taken out before the JSON writer, which would turn it into the word null and make a
    // missing id look like a real one.
    if (value.is_nil()) return {};
    return engine::json_write(value);
}

// A missing key, a null and a blank text all come back as an empty string, so callers need a
// single test.
std::string trimmed(const engine::Dictionary& d, std::string_view key) {
    const engine::Variant* v = d.find(key);
    return v ? engine::trim(text_form(*v)) : std::string();
}

// Backslashes are turned first so that the last path segment is found, and just the last dot is
// cut: "x\lion.v2.png" gives "lion.v2".
std::string stem_of(std::string_view path) {
    std::string name = engine::path_file_name(engine::replace_all(path, "\\", "/"));
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

bool is_dir(const std::string& path) {
    return engine::files().is_dir(path);
}

bool has_case_insensitive(const std::vector<std::string>& names, std::string_view name) {
    const std::string lower = engine::to_lower(name);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return engine::to_lower(n) == lower; });
}

// The data folder's animal sub-folder, whatever the case of its name ("Animaux" too): the grid
// shows it as the animal category, so its pages must be the ones that category reads.
std::string animal_data_folder() {
    // The folder's own spelling goes into the returned path, since a case-sensitive file system
    // would not find the lower-cased one. With several matches the first listed wins.
    for (const engine::DirEntry& entry : engine::files().list_dir(DiscoverLibrary::DISCOVER_DIR))
        if (entry.is_dir && engine::to_lower(entry.name) == ANIMAL_CATEGORY)
            return ContentRegistry::join_path(DiscoverLibrary::DISCOVER_DIR, entry.name);
    // The path is returned even when no such folder exists; callers test it with is_dir or get an
    // empty listing from it.
    return ContentRegistry::join_path(DiscoverLibrary::DISCOVER_DIR, ANIMAL_CATEGORY);
}

// One existing folder is enough, whatever it holds, so the animal category can be listed and still
// have no pages.
bool has_animal_source() {
    return is_dir(animal_data_folder()) || is_dir(DiscoverLibrary::LEGACY_ANIMALS_DIR) ||
           is_dir(DiscoverLibrary::LEGACY_JSONLIST_DIR) ||
           is_dir(ContentRegistry::ANIMAL_COLORED_ROOT);
}

// Goes from the surest match to the loosest: the page's own reference, then exact index keys, then
// a similar spelling. Empty means that none of them matched.
std::string best_coloring_path(const engine::Dictionary& page, const std::string& asset_key,
                               const PictureIndex& index) {
    const std::string own = trimmed(page, "coloring_image");
    if (!own.empty()) {
        // A reference that finds no file does not end the search; the keys below still get their
        // turn.
        const std::string found = DiscoverMedia::resolve_coloring_path(own);
        if (!found.empty()) return found;
    }
    // The keys are normalized like those of the index, otherwise equal names would not meet. The
    // picture's name comes before the id, and the id before the page file's name.
    for (const std::string& key :
         {asset_key, norm(trimmed(page, "id")), norm(stem_of(trimmed(page, "source_file")))}) {
        if (key.empty()) continue;
        const std::string path = index.path_of(key);
        if (!path.empty()) return path;
    }
    // The guess starts from the picture's key alone, so a loosely similar id cannot bring in
    // another animal's colouring.
    const std::string probable = DiscoverMedia::find_probable_key(asset_key, index);
    return probable.empty() ? std::string() : index.path_of(probable);
}

// Folder order is priority: files are gathered from the data folder, then the two legacy folders,
// and the first page with a given id stays. Moving a folder in this list changes which duplicate
// the child sees.
std::vector<engine::Dictionary> load_animal_library() {
    const PictureIndex index = DiscoverMedia::png_file_index({DiscoverMedia::COLORING_ROOT});
    std::vector<std::string> files;
    for (const std::string& folder :
         {animal_data_folder(), std::string(DiscoverLibrary::LEGACY_ANIMALS_DIR),
          std::string(DiscoverLibrary::LEGACY_JSONLIST_DIR)}) {
        for (std::string& f : DiscoverLibrary::json_files_in_dir(folder)) files.push_back(f);
    }
    std::vector<engine::Dictionary> pages;
    std::unordered_set<std::string> ids;
    for (const std::string& path : files) {
        const engine::Dictionary file = DiscoverLibrary::read_json(path);
        // An object with "animals" but no "id" is not a page of its own and is passed over without
        // a report, as is an empty or failed read.
        if (file.empty() || (file.has("animals") && !file.has("id"))) continue;
        engine::Dictionary page = DiscoverLibrary::normalize_profile(file, ANIMAL_CATEGORY, path);
        const std::string id = trimmed(page, "id");
        if (id.empty()) continue;
        // An id "lion" without a translation key gets "animal.lion".
        if (trimmed(page, "translation_key").empty()) page.set("translation_key", "animal." + id);
        if (!ids.insert(id).second) {
            engine::log_plain("WARNING: Fiche animale dupliquee ignoree: " + path);
            continue;
        }
        // Presence decides, not content: a blank "image" is used as it is and "image_main" is not
        // tried.
        const std::string reference =
            page.has("image") ? trimmed(page, "image") : trimmed(page, "image_main");
        const std::string picture = DiscoverMedia::resolve_image_path(reference, ANIMAL_CATEGORY);
        // Both fields get the same resolved path so readers of either agree. When nothing is
        // found, the reference stays as the file wrote it.
        if (!picture.empty()) {
            page.set("image", picture);
            page.set("image_main", picture);
        }
        // The key comes from the reference, not from the resolved path, so a colouring can be
        // matched even when the picture itself was not found.
        std::string asset_key = norm(stem_of(reference));
        if (asset_key.empty()) asset_key = norm(id);
        const std::string coloring = best_coloring_path(page, asset_key, index);
        if (!coloring.empty()) page.set("coloring_image", coloring);
        pages.push_back(std::move(page));
    }
    if (pages.empty()) {
        engine::log_plain(
            "WARNING: Aucune fiche animale trouvee dans data/discover, data/animals ou "
            "JSONLIST.");
    }
    return pages;
}

// Fills the fields a page needs from a copy of each registry item. An item with just an image_path
// "a/b.png" ends with that path as source_file, image, image_main and coloring_image.
std::vector<engine::Dictionary> load_registry_gallery(const std::string& key) {
    std::vector<engine::Dictionary> pages;
    for (const engine::Variant& item : ContentRegistry::items_for_category(key)) {
        if (!item.is_dictionary()) continue;
        engine::Dictionary page = item.dictionary();
        std::string picture = trimmed(page, "image_path");
        if (picture.empty()) picture = trimmed(page, "image");
        std::string source = trimmed(page, "source_file");
        std::string coloring = trimmed(page, "coloring_path");
        page.set("category", key);
        page.set("source_file", source.empty() ? picture : source);
        page.set("image", picture);
        page.set("image_main", picture);
        page.set("coloring_image", coloring.empty() ? picture : coloring);
        // Replaces any list the item carries, so gallery pages have no characteristics.
        page.set("characteristics", engine::Array{});
        // A gallery item names no sound; the pipeline ships one under the item's id in the
        // category's sound folder, and only a page whose sound is there offers "Écouter".
        const std::string id = trimmed(page, "id");
        if (!page.has("sound_file") && !id.empty()) {
            const std::string sound = id + ".ogg";
            // The lookup is just a test: the page keeps the bare name, such as "pomme.ogg", which
            // must be resolved again with the category before playing.
            if (!DiscoverMedia::resolve_sound_path(sound, key).empty())
                page.set("sound_file", sound);
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

// Works in steps that depend on each other: read the files, drop repeated ids, then attach the
// colouring records by id. The folder is found by the name as spelled, while the colourings use
// its normalized key.
std::vector<engine::Dictionary> load_data_folder(const std::string& name) {
    std::vector<engine::Dictionary> read;
    const std::string folder = ContentRegistry::join_path(DiscoverLibrary::DISCOVER_DIR, name);
    for (const std::string& path : DiscoverLibrary::json_files_in_dir(folder)) {
        const engine::Dictionary file = DiscoverLibrary::read_json(path);
        if (file.empty()) continue;
        read.push_back(DiscoverLibrary::normalize_profile(file, name, path));
    }
    std::vector<engine::Dictionary> pages;
    std::unordered_set<std::string> ids;
    for (engine::Dictionary& page : read) {
        const std::string id = trimmed(page, "id");
        // Pages without an id all stay, unlike in the animal library; they simply can't receive a
        // colouring record.
        if (!id.empty() && !ids.insert(id).second) {
            DiscoverLibrary::report("Fiche animale dupliquee ignoree pour id '" + id +
                                    "': " + trimmed(page, "source_file"));
            continue;
        }
        pages.push_back(std::move(page));
    }
    const auto records = DiscoverLibrary::colorings_for_category(name);
    for (const auto& [id, record] : records) {
        bool matched = false;
        for (engine::Dictionary& page : pages) {
            if (trimmed(page, "id") != id) continue;
            // The record's value replaces the page's own, even when it is blank.
            page.set("coloring_image", trimmed(record, "coloring_image"));
            matched = true;
        }
        // A record without a page is reported and adds no page.
        if (!matched) DiscoverLibrary::report("Coloriage sans animal correspondant: " + id);
    }
    return pages;
}

// The key picks the source, but the data folder needs the name as written, because normalizing may
// change its spelling. The loop starts at 1, so the first name in the order is never read as a
// gallery.
std::vector<engine::Dictionary> build_pages(const std::string& name, const std::string& key) {
    if (key == ANIMAL_CATEGORY) return load_animal_library();
    for (size_t i = 1; i < ContentRegistry::CATEGORY_ORDER.size(); ++i)
        if (key == ContentRegistry::CATEGORY_ORDER[i]) return load_registry_gallery(key);
    return load_data_folder(name);
}

}  // namespace

void DiscoverLibrary::report(std::string_view text) {
    engine::log_plain(std::string(WARNING_SIGN) + std::string(text));
}

// Names are gathered from folders, then the animal sources, then the registry. The first spelling
// met is kept: a folder "Animaux" stops a second animal entry from being added.
std::vector<std::string> DiscoverLibrary::categories() {
    LibraryCaches& c = caches();
    if (c.categories_loaded) return c.categories;
    std::vector<std::string> names;
    for (const engine::DirEntry& entry : engine::files().list_dir(DISCOVER_DIR)) {
        if (!entry.is_dir || entry.name.empty() || entry.name.front() == '.') continue;
        // Looks at files directly in the folder; one with JSON files just in sub-folders gives no
        // button here.
        if (json_files_in_dir(ContentRegistry::join_path(DISCOVER_DIR, entry.name)).empty())
            continue;
        names.push_back(entry.name);
    }
    if (has_animal_source() && !has_case_insensitive(names, ANIMAL_CATEGORY))
        names.push_back(ANIMAL_CATEGORY);
    for (const std::string& name : ContentRegistry::available_categories(false, true))
        if (!has_case_insensitive(names, name)) names.push_back(name);
    // Stable, so names the registry ranks as equal keep the gathering order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ContentRegistry::sort_categories(a, b);
    });
    c.categories = names;
    // A separate flag is needed because an empty list is also a finished answer.
    c.categories_loaded = true;
    return names;
}

std::vector<engine::Dictionary> DiscoverLibrary::profiles_for_category(std::string_view raw) {
    const std::string name = engine::trim(raw);
    // The name may come back from the tree: one that could climb out is no category.
    if (!is_safe_category_name(name)) return {};
    // Spellings that normalize alike share one cache entry. The name check comes before this, so a
    // refused name leaves nothing in the cache.
    const std::string key = norm(name);
    auto& pages = caches().pages;
    if (auto it = pages.find(key); it != pages.end()) return it->second;
    std::vector<engine::Dictionary> built = build_pages(name, key);
    // Pages that compare equal stay in the order their builder gave them.
    std::stable_sort(built.begin(), built.end(), sort_profiles);
    pages[key] = built;
    return built;
}

// A vector of pairs keeps the file order, which a map by id would lose.
std::vector<std::pair<std::string, engine::Dictionary>> DiscoverLibrary::colorings_for_category(
    std::string_view name) {
    std::vector<std::pair<std::string, engine::Dictionary>> records;
    const std::string key = norm(name);
    if (key.empty()) return records;
    for (const std::string& path :
         json_files_in_dir(ContentRegistry::join_path(COLORINGS_DIR, key))) {
        engine::Dictionary record = read_json(path);
        if (record.empty()) continue;
        const std::string id = trimmed(record, "id");
        if (id.empty()) {
            report("Coloriage sans id ignore: " + path);
            continue;
        }
        // Reported but kept, so the record still takes part in matching by id.
        if (trimmed(record, "coloring_image").empty())
            report("Coloriage sans coloring_image: " + path);
        record.set("source_file", path);
        auto it = std::find_if(records.begin(), records.end(),
                               [&](const auto& r) { return r.first == id; });
        if (it != records.end()) {
            report("Coloriage duplique pour id '" + id +
                   "', le dernier fichier est utilise: " + path);
            // Replaces in place: files a, b and c with ids 1, 2 and 1 give id 1 from c, then id 2
            // from b.
            it->second = std::move(record);
        } else {
            records.emplace_back(id, std::move(record));
        }
    }
    return records;
}

engine::Dictionary DiscoverLibrary::read_json(std::string_view raw) {
    const std::string path = engine::trim(raw);
    auto& cache = caches().json;
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    // The empty slot is stored before reading, so each early return below leaves an empty object
    // behind and a bad file is reported once, not at each request.
    engine::Dictionary& slot = cache[path];
    // A missing file is silent; reports are for files that exist but can't be used.
    if (path.empty() || !engine::files().exists(path)) return slot;
    // A successful call does not reset errno, so an older error could otherwise be reported for
    // this file.
    errno = 0;
    const std::optional<std::string> text = engine::files().read_text(path);
    if (!text) {
        const int code = errno != 0 ? errno : EIO;
        report("JSON illisible: " + path + " - erreur " + std::to_string(code));
        return slot;
    }
    engine::JsonParseResult parsed = engine::json_parse(*text);
    // Valid JSON is not enough: a top-level array or number is refused too.
    if (!parsed.ok || !parsed.value.is_dictionary()) {
        report("JSON invalide ou non objet: " + path);
        return slot;
    }
    slot = parsed.value.dictionary();
    return slot;
}

std::vector<std::string> DiscoverLibrary::json_files_in_dir(std::string_view raw) {
    const std::string folder = engine::trim(raw);
    auto& listings = caches().listings;
    if (auto it = listings.find(folder); it != listings.end()) return it->second;
    std::vector<std::string> files;
    if (!folder.empty() && engine::files().is_dir(folder)) {
        for (const engine::DirEntry& entry : engine::files().list_dir(folder)) {
            if (entry.is_dir) continue;
            if (engine::to_lower(engine::path_extension(entry.name)) != "json") continue;
            files.push_back(ContentRegistry::join_path(folder, entry.name));
        }
    }
    // Fixes an order that directory listings do not promise. The rules for repeated ids depend on
    // it, since "first" and "last" file mean positions in this list.
    std::sort(files.begin(), files.end());
    return listings[folder] = files;
}

// Sets category and source_file in each case and fills other fields just where the key is absent.
// A page without an id is reported but returned; the caller decides whether to keep it.
engine::Dictionary DiscoverLibrary::normalize_profile(const engine::Dictionary& file,
                                                      std::string_view category,
                                                      std::string_view path) {
    engine::Dictionary page = file;
    page.set("category", engine::trim(category));
    page.set("source_file", std::string(path));
    if (trimmed(page, "id").empty()) report("Fiche animal sans id: " + std::string(path));
    if (!page.has("title") && page.has("name")) page.set("title", page.get("name"));
    if (!page.has("image") && page.has("image_main")) page.set("image", page.get("image_main"));
    if (!page.has("sound_file")) {
        const engine::Variant* sound = page.find("sound");
        // An object such as {"file": "lion.ogg"} under "sound" becomes the flat sound_file
        // "lion.ogg". Other forms of "sound" leave the page without one.
        if (sound && sound->is_dictionary())
            page.set("sound_file", trimmed(sound->dictionary(), "file"));
    }
    if (!page.has("characteristics")) page.set("characteristics", engine::Array{});
    return page;
}

bool DiscoverLibrary::sort_profiles(const engine::Dictionary& a, const engine::Dictionary& b) {
    // A title given per locale sorts by its French entry.
    auto sort_text = [](const engine::Dictionary& page) {
        const engine::Variant* v = page.find("title");
        if (!v) v = page.find("id");
        if (!v) return std::string();
        if (v->is_dictionary()) {
            const engine::Variant* fr = v->dictionary().find("fr");
            if (fr && fr->is_string()) return engine::to_lower(fr->string());
        }
        // Also reached by a per-locale title without a French text, which then sorts by its whole
        // JSON form.
        return engine::to_lower(text_form(*v));
    };
    // Accents fold away first, so that "Âne" opens the book and "Chèvre" comes before "Chien".
    const std::string ta = sort_text(a), tb = sort_text(b);
    const std::string fa = engine::fold_accents(ta), fb = engine::fold_accents(tb);
    // The unfolded text breaks ties, so "ane" and "âne", equal once folded, still have a fixed
    // order.
    return fa != fb ? fa < fb : ta < tb;
}

// DiscoverMedia has caches of its own; pages rebuilt after this still get its earlier answers
// unless those are emptied too.
void DiscoverLibrary::clear_caches() {
    caches() = LibraryCaches{};
}

}  // namespace pelko::decouvrir
