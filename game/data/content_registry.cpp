/*
 * Turns category names and folder contents into lists of picture items and answers questions about
 * them. A name given by a caller first becomes a normalised key; cached_items then builds the list
 * of that key once, through build_items and one of three builders, and later calls read the stored
 * list. The builders check files through asset_exists and pack their results with make_item, so
 * the records share one set of fields whatever their origin. Item lists, folder listings and
 * existence answers sit in one shared Caches object without a lock, and a change on disk stays
 * unseen for an answer already stored until clear_caches runs.
 */
#include "game/data/content_registry.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "game/data/animal_gameplay_database.h"
#include "game/data/item_catalog.h"
#include "game/data/key_display_form.h"

namespace pelko {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {

// The key has to be spelled as normalize_key would return it, because find_category compares it
// exactly. The two roots are set together or both null: category_image_roots tests only
// colored_root and then makes a std::string from each, which is not allowed for a null pointer.
struct CategoryRow {
    const char* key;
    const char* title;
    const char* icon;
    /// Picked before the configured icon; null for none.
    const char* preferred_icon;
    /// Coloured folder then outline folder; null for the categories without.
    const char* colored_root;
    const char* outline_root;
};

// clang-format off
const CategoryRow CATEGORY_ROWS[] = {
    {"animaux", "Animaux", "assets/Animaux coloriers/_miniatures/abeille.png", nullptr, nullptr, nullptr},
    {"vehicules", "Véhicules", "assets/Véhicules/Véhicules à colorier/voiture.png",
     "assets/Véhicules/Véhicules coloriers/voiture.png",
     "assets/Véhicules/Véhicules coloriers", "assets/Véhicules/Véhicules à colorier"},
    {"habits", "Habits", "assets/habits/Coloriers/Cap.png", "assets/habits/Coloriers/Cap.png",
     "assets/habits/Coloriers", "assets/habits/Contours"},
    {"instruments", "Musique", "assets/Musique/Musique à colorier/Flute.png",
     "assets/Musique/Musique colorier/Flute.png",
     "assets/Musique/Musique colorier", "assets/Musique/Musique à colorier"},
    {"nourriture", "Nourriture", "assets/items/pomme.png", nullptr, nullptr, nullptr},
    {"objets", "Objets", "assets/items/Hand1.png", "assets/items/Hand1.png", nullptr, nullptr},
};

// Bare file names; category_fallback_image_paths puts the folder in front. A name counts only when
// the folder scan did not list it and the file exists, so a stale name here does no more than cost
// one existence check.
const char* const VEHICLE_FALLBACKS[] = {
    "ambulance.png", "avion.png", "bateau.png", "camion.png", "camion_pompiers.png", "fusee.png",
    "sous_marin.png", "taxi.png", "voilier.png", "voiture.png"};
// Spaces, capitals and underscores must match the names on disk, since they become part of the
// path. The item id comes from the name later: "Sandalette 2.png" gives "sandalette_2" and
// "Bonnet_rose.png" gives "bonnet_rose".
const char* const CLOTHES_FALLBACKS[] = {
    "Bloson rose.png", "Blouson classe.png", "Blouson licorne.png", "Bonnet_rose.png", "Boots.png",
    "Botte pluie.png", "Bretelles.png", "Cap.png", "Cap2.png", "Chapeau fleure.png",
    "Chapeau paille.png", "Chapeau plume.png", "Chaussettes longues.png", "Chaussettes.png",
    "Chaussure hiver.png", "Chaussure.png", "Cravatte.png", "Dress.png", "Echarpe.png",
    "Gilet bleu.png", "Gilet.png", "Noeud.png", "Pantalon Jean.png", "Robe blanche.png",
    "Robe rose.png", "Robe.png", "Salopette.png", "Sandalette 2.png", "Sandalettes.png",
    "Short bleu.png", "Short rose.png", "Short.png"};
const char* const INSTRUMENT_FALLBACKS[] = {
    "Accordeon.png", "Flute.png", "Guitare.png", "Maracas.png", "Piano.png", "Saxophone.png",
    "Tambourin.png", "Trompette.png", "Violon.png", "Xylophone.png"};
// clang-format on

const CategoryRow* find_category(const std::string& key) {
    // The comparison is exact, so callers pass a key that is already normalised; "Habits" would
    // find no row while "habits" does.
    for (const CategoryRow& row : CATEGORY_ROWS)
        if (key == row.key) return &row;
    return nullptr;
}

// The three maps depend on one another: item lists are built from listings and existence answers,
// which is why clear_caches empties them together.
struct Caches {
    // By normalised category key. Inserting into an unordered_map leaves references to its
    // elements valid, so cached_items can hand out a reference that survives the building of other
    // categories, though not a clear.
    std::unordered_map<std::string, Array> items;
    // By the cleaned folder names joined with "|", in the order they were given.
    std::unordered_map<std::string, std::vector<std::string>> listings;
    // By cleaned path. Missing files are stored as well as existing ones.
    std::unordered_map<std::string, bool> assets;
};

Caches& caches() {
    // A local static is constructed on the first call, so the caches are ready however early that
    // call comes.
    static Caches c;
    return c;
}

std::string clean_path(std::string_view path) {
    // Bringing backslashes to "/" lets both spellings of a path share one cache entry and compare
    // equal. Letter case and a trailing "/" are left alone.
    return engine::replace_all(engine::trim(path), "\\", "/");
}

bool asset_exists(std::string_view raw_path) {
    const std::string path = clean_path(raw_path);
    if (path.empty()) return false;
    auto& answers = caches().assets;
    if (auto it = answers.find(path); it != answers.end()) return it->second;
    // The answer is kept whether true or false, so the file system is asked once per path; a file
    // created after a false answer is still reported as missing until the caches are cleared.
    return answers[path] = engine::files().exists(path);
}

std::string file_name(std::string_view path) {
    return engine::path_file_name(path);
}

std::string file_stem(std::string_view path) {
    std::string name = file_name(path);
    // Only the last extension goes: "a.b.png" gives "a.b". A name such as ".png" gives an empty
    // stem, which build_gallery_items drops when the id comes out empty.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A missing field and a field of another type both read as "", so callers have one empty case to
// test.
std::string text_of(const Dictionary& d, std::string_view key) {
    const Variant* v = d.find(key);
    return v && v->is_string() ? v->string() : std::string();
}

// One picture goes under three field names and one template under three others, so a reader of any
// of these names finds the same value. All fields are set even when the text is empty.
// drawing_template_path_for_item reads the template names before the picture names.
Dictionary make_item(const std::string& id, const std::string& category, const std::string& title,
                     const std::string& translation_key, const std::string& picture,
                     const std::string& thumbnail, const std::string& coloring,
                     const std::string& source) {
    Dictionary item;
    item.set("id", id);
    item.set("category", category);
    item.set("title", title);
    item.set("translation_key", translation_key);
    item.set("image_path", picture);
    item.set("image", picture);
    item.set("image_main", picture);
    item.set("thumbnail_path", thumbnail);
    item.set("coloring_path", coloring);
    item.set("coloring_image", coloring);
    item.set("drawing_template", coloring);
    item.set("source_file", source);
    return item;
}

// Keeps the order of the database. An animal needs a coloured picture or a colouring template on
// disk, not both; the field for the absent one stays empty.
Array build_animal_items() {
    Array out;
    std::unordered_set<std::string> taken;
    const std::string colored_prefix = std::string(ContentRegistry::ANIMAL_COLORED_ROOT) + "/";
    const std::string coloring_prefix = std::string(ContentRegistry::ANIMAL_COLORING_ROOT) + "/";
    const std::string thumb_prefix = std::string(ContentRegistry::ANIMAL_THUMBNAIL_ROOT) + "/";
    AnimalGameplayDatabase db;
    for (const Variant& v : db.get_all_animals()) {
        if (!v.is_dictionary()) continue;
        const Dictionary& record = v.dictionary();
        const Variant* enabled = record.find("coloring_enabled");
        // Only an explicit boolean false leaves an animal out. A record without the field, or with
        // a value of another type, stays in.
        if (enabled && enabled->is_bool() && !enabled->as_bool()) continue;
        const std::string id = engine::trim(text_of(record, "id"));
        // The first record with an id wins. The id is claimed before the pictures are checked, so
        // a later record with the same id is skipped even if this one is dropped further down.
        if (id.empty() || !taken.insert(id).second) continue;

        const std::string source = engine::trim(text_of(record, "image_path"));
        std::string picture;
        if (!source.empty()) {
            // A source already below the coloured folder is used as it is. Otherwise only its file
            // name is kept and looked up there: "other/abeille.png" becomes "assets/Animaux
            // coloriers/abeille.png". The "/" at the end of the prefix stops a folder whose name
            // merely begins the same way from matching.
            if (engine::starts_with(source, colored_prefix) && asset_exists(source))
                picture = source;
            else if (asset_exists(colored_prefix + file_name(source)))
                picture = colored_prefix + file_name(source);
        }
        std::string coloring;
        // The order is the preference, and the first existing file wins. For id "bee" with source
        // "assets/Animaux coloriers/abeille.png" the search tries "assets/coloriages/abeille.png"
        // and then "assets/coloriages/bee.png".
        std::vector<std::string> candidates;
        if (!source.empty()) candidates.push_back(coloring_prefix + file_name(source));
        candidates.push_back(coloring_prefix + id + ".png");
        if (!picture.empty()) candidates.push_back(coloring_prefix + file_name(picture));
        for (const std::string& c : candidates)
            if (asset_exists(c)) {
                coloring = c;
                break;
            }
        if (picture.empty() && coloring.empty()) continue;

        // Miniatures carry the file name of the picture, so the name comes from the coloured
        // picture or, without one, from the template. At least one of them is set here because of
        // the check above.
        const std::string thumb_candidate =
            thumb_prefix + file_name(picture.empty() ? coloring : picture);
        // Without a miniature the template stands in, and that is "" for an animal that has only a
        // coloured picture. Readers of thumbnail_path therefore have to accept an empty value.
        const std::string thumbnail = asset_exists(thumb_candidate) ? thumb_candidate : coloring;
        out.push_back(make_item(id, "animaux", engine::trim(text_of(record, "title")),
                                "animal." + id, picture, thumbnail, coloring, ""));
    }
    return out;
}

// Scanned files come first in sorted order; fallback files that exist but were not listed follow
// in the order of their table. The combined list is not sorted again.
Array build_gallery_items(const std::string& key) {
    std::vector<std::string> paths =
        ContentRegistry::png_files_in_roots(ContentRegistry::category_image_roots(key));
    std::unordered_set<std::string> listed(paths.begin(), paths.end());
    for (const std::string& raw : ContentRegistry::category_fallback_image_paths(key)) {
        const std::string path = clean_path(raw);
        if (path.empty() || listed.count(path) || !asset_exists(path)) continue;
        listed.insert(path);
        paths.push_back(path);
    }
    // "vehicules" → "vehicule.": the text keys name one picture.
    const std::string key_prefix =
        (engine::ends_with(key, "s") ? key.substr(0, key.size() - 1) : key) + ".";
    Array out;
    std::unordered_set<std::string> taken;
    // Both folders of a gallery usually hold the same names, and one id may appear only once, so
    // the order of the paths decides which file is kept. In byte order "Véhicules
    // coloriers/voiture.png" precedes "Véhicules à colorier/voiture.png", as "c" is below the
    // first byte of "à"; both give the id "voiture" and the coloured one stays. "Coloriers"
    // likewise precedes "Contours". Renaming a folder can turn this round.
    for (const std::string& path : paths) {
        const std::string id = ContentRegistry::normalize_key(file_stem(path));
        if (id.empty() || !taken.insert(id).second) continue;
        // The same path fills the picture, thumbnail, colouring and source fields, so the
        // colouring fields of a gallery item may name the coloured file.
        // drawing_template_path_for_item finds the outline that belongs to it.
        out.push_back(make_item(id, key, ContentRegistry::title_from_key(id), key_prefix + id, path,
                                path, path, path));
    }
    return out;
}

// N is deduced from the array, so one body serves the food and object lists despite their
// different lengths. The output follows the order of the ids, less those without a usable icon.
template <size_t N>
Array build_catalogue_items(const std::string& key, const std::array<const char*, N>& ids) {
    Array out;
    std::unordered_set<std::string> taken;
    for (const char* raw_id : ids) {
        const std::string id = ContentRegistry::normalize_key(raw_id);
        if (id.empty() || !taken.insert(id).second) continue;
        const std::string icon = ItemCatalog::icon_path(id);
        // An id unknown to ItemCatalog has an empty icon path, so this drops both unknown items
        // and known items whose file is absent.
        if (icon.empty() || !asset_exists(icon)) continue;
        out.push_back(make_item(id, key, ItemCatalog::display_name(id), "item." + id, icon, icon,
                                icon, icon));
    }
    return out;
}

Array build_items(const std::string& key) {
    if (key == "animaux") return build_animal_items();
    if (key == "vehicules" || key == "habits" || key == "instruments")
        return build_gallery_items(key);
    if (key == "nourriture") return build_catalogue_items(key, ContentRegistry::FOOD_ITEM_IDS);
    if (key == "objets") return build_catalogue_items(key, ContentRegistry::OBJECT_ITEM_IDS);
    // An unlisted key gives an empty list rather than an error, and cached_items stores that too.
    return {};
}

/// The cached list of a normalised key, built on first use.
const Array& cached_items(const std::string& key) {
    auto& items = caches().items;
    auto it = items.find(key);
    // The list is complete before it is inserted. No builder calls cached_items, so the map does
    // not change while a list is being built; a builder that asked for another category would
    // break that.
    if (it == items.end()) it = items.emplace(key, build_items(key)).first;
    return it->second;
}

int category_position(const std::string& key) {
    for (size_t i = 0; i < ContentRegistry::CATEGORY_ORDER.size(); ++i)
        if (key == ContentRegistry::CATEGORY_ORDER[i]) return int(i);
    // All unlisted categories share this value, which leaves their order among themselves to the
    // name comparison in sort_categories.
    return ContentRegistry::UNKNOWN_CATEGORY_POSITION;
}

/// True when `path` is `folder` or lies below it (trailing "/" ignored).
bool lies_in(const std::string& path, std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // An empty folder, or one made only of "/", has nothing left here. Without this return the
    // prefix would be "/" and match every absolute path.
    if (folder.empty()) return false;
    return path == folder || engine::starts_with(path, folder + "/");
}

// Knows only lower-case, composed letters, so normalize_key composes and lowers its text before
// asking. The result is text rather than one character because "æ" and "œ" each become two
// letters.
const char* folded_letter(char32_t c) {
    switch (c) {
        case U'à':
        case U'á':
        case U'â':
        case U'ä':
        case U'ã':
        case U'å':
            return "a";
        case U'ç':
            return "c";
        case U'è':
        case U'é':
        case U'ê':
        case U'ë':
            return "e";
        case U'ì':
        case U'í':
        case U'î':
        case U'ï':
            return "i";
        case U'ñ':
            return "n";
        case U'ò':
        case U'ó':
        case U'ô':
        case U'ö':
        case U'õ':
            return "o";
        case U'ù':
        case U'ú':
        case U'û':
        case U'ü':
            return "u";
        case U'ý':
        case U'ÿ':
            return "y";
        case U'æ':
            return "ae";
        case U'œ':
            return "oe";
        default:
            // Null tells normalize_key to treat the character as a separator. That covers spaces
            // and punctuation as well as letters absent from the list above.
            return nullptr;
    }
}

}  // namespace

std::vector<std::string> ContentRegistry::category_order() {
    return {CATEGORY_ORDER.begin(), CATEGORY_ORDER.end()};
}

std::vector<std::string> ContentRegistry::drawing_category_order() {
    return {DRAWING_CATEGORY_ORDER.begin(), DRAWING_CATEGORY_ORDER.end()};
}

std::string ContentRegistry::category_title(std::string_view name) {
    // Spelling variants meet here: " Véhicules " becomes "vehicules", finds its row and gets the
    // title "Véhicules".
    const std::string key = normalize_key(name);
    if (const CategoryRow* row = find_category(key)) return row->title;
    return key_display_form(key);
}

std::string ContentRegistry::category_translation_key(std::string_view name) {
    return "category." + normalize_key(name);
}

std::string ContentRegistry::category_icon_path(std::string_view name) {
    const std::string key = normalize_key(name);
    const CategoryRow* row = find_category(key);
    // The preferred icon has to exist to win. Otherwise the configured icon is tried, and after
    // that the thumbnail of the first item.
    if (row && row->preferred_icon && asset_exists(row->preferred_icon)) return row->preferred_icon;
    if (row && asset_exists(row->icon)) return row->icon;
    // Comes last because it may build the whole category just to find one picture. Only the first
    // item is looked at; if its thumbnail is empty or absent, the answer is "".
    const Array& items = cached_items(key);
    if (!items.empty() && items[0].is_dictionary()) {
        const std::string thumb = text_of(items[0].dictionary(), "thumbnail_path");
        if (!thumb.empty() && asset_exists(thumb)) return thumb;
    }
    return "";
}

std::vector<std::string> ContentRegistry::category_image_roots(std::string_view name) {
    const CategoryRow* row = find_category(normalize_key(name));
    if (!row || !row->colored_root) return {};
    return {row->colored_root, row->outline_root};
}

std::vector<std::string> ContentRegistry::category_fallback_image_paths(std::string_view name) {
    const std::string key = normalize_key(name);
    std::vector<std::string> out;
    // Taking the names by reference keeps the array type and with it the length, which the range
    // loop needs. Passed by value, the array would decay to a pointer and the loop would not
    // compile.
    auto add = [&](const char* folder, const auto& names) {
        for (const char* n : names) out.push_back(join_path(folder, n));
    };
    // These folders repeat the colored_root of their rows letter for letter. build_gallery_items
    // compares whole paths, so with a different spelling a file already listed would pass as new
    // and be stopped only by the id check.
    if (key == "vehicules") add("assets/Véhicules/Véhicules coloriers", VEHICLE_FALLBACKS);
    if (key == "habits") add("assets/habits/Coloriers", CLOTHES_FALLBACKS);
    if (key == "instruments") add("assets/Musique/Musique colorier", INSTRUMENT_FALLBACKS);
    return out;
}

std::vector<std::string> ContentRegistry::available_categories(bool include_animals,
                                                               bool include_items) {
    std::vector<std::string> out;
    // Asking whether a category is empty builds its full list, so the first call can read many
    // folders and later calls only the cache. The order comes from the sequence of the calls
    // below, not from CATEGORY_ORDER, so a new category has to be added here as well.
    auto offer = [&](const char* key) {
        if (!cached_items(key).empty()) out.push_back(key);
    };
    if (include_animals) offer("animaux");
    for (const char* key : {"vehicules", "habits", "instruments"}) offer(key);
    if (include_items)
        for (const char* key : {"nourriture", "objets"}) offer(key);
    return out;
}

engine::Array ContentRegistry::items_for_category(std::string_view name) {
    // Variant copies are deep: the caller may change its list freely.
    return cached_items(normalize_key(name));
}

engine::Array ContentRegistry::drawing_items_for_category(std::string_view name) {
    Array out;
    // The loop runs over a temporary copy of the list, which the range-for keeps alive until the
    // loop ends.
    for (const Variant& v : items_for_category(name)) {
        if (!v.is_dictionary()) continue;
        const std::string coloring = drawing_template_path_for_item(name, v.dictionary());
        if (coloring.empty()) continue;
        // The record is copied because v is const. The three image fields keep the coloured
        // picture; only the thumbnail and template fields change to the outline.
        Dictionary item = v.dictionary();
        for (const char* field :
             {"thumbnail_path", "coloring_path", "coloring_image", "drawing_template"})
            item.set(field, coloring);
        out.push_back(std::move(item));
    }
    return out;
}

// Works on the fields alone, so the record need not come from this registry. Categories without
// outline folders, such as "nourriture", get "".
std::string ContentRegistry::drawing_template_path_for_item(std::string_view name,
                                                            const engine::Dictionary& item) {
    const std::string key = normalize_key(name);
    std::string source;
    // The first non-empty field decides, even if its file does not exist; later fields are not
    // tried after that.
    for (const char* field : {"drawing_template", "coloring_path", "coloring_image", "image_path",
                              "image", "image_main"}) {
        source = clean_path(text_of(item, field));
        if (!source.empty()) break;
    }
    if (source.empty()) return "";
    if (key == "animaux") {
        // For animals the path must already point into the template folder, with no search by
        // name. An animal that has only a coloured picture falls through to image_path, fails this
        // test and gets "".
        const bool in_root = engine::starts_with(source, std::string(ANIMAL_COLORING_ROOT) + "/");
        return in_root && asset_exists(source) ? source : "";
    }
    const std::vector<std::string> folders = drawing_outline_roots(key);
    if (folders.empty()) return "";
    std::vector<std::string> candidates;
    // A source already inside an outline folder goes first and unchanged, so a file in a subfolder
    // is kept instead of being replaced by one of the same name at the top.
    for (const std::string& folder : folders)
        if (lies_in(source, folder)) {
            candidates.push_back(source);
            break;
        }
    const std::string source_name = file_name(source);
    const std::string id = engine::trim(text_of(item, "id"));
    // A coloured picture leads to its outline by file name first, then by id. With id "flute" and
    // source "assets/Musique/Musique colorier/Flute.png", the tries are "assets/Musique/Musique à
    // colorier/Flute.png" and then "flute.png" in the same folder.
    for (const std::string& folder : folders) {
        if (!source_name.empty()) candidates.push_back(join_path(folder, source_name));
        if (!id.empty()) candidates.push_back(join_path(folder, id + ".png"));
    }
    for (const std::string& c : candidates)
        if (asset_exists(c)) return c;
    return "";
}

std::vector<std::string> ContentRegistry::drawing_outline_roots(std::string_view name) {
    const std::string key = normalize_key(name);
    if (key == "habits") return {"assets/habits/Contours"};
    if (key != "vehicules" && key != "instruments") return {};
    std::vector<std::string> out;
    // The outline folder is recognised by its name: "Véhicules à colorier" contains the words and
    // "Véhicules coloriers" does not. "Contours" has no such words, hence the fixed answer for
    // "habits" above.
    for (const std::string& root : category_image_roots(key))
        if (engine::to_lower(root).find("à colorier") != std::string::npos) out.push_back(root);
    return out;
}

engine::Dictionary ContentRegistry::item_by_id(std::string_view name, std::string_view id) {
    // Only the requested id is normalised; stored ids are compared as they stand, apart from a
    // trim. An id that normalises to "" matches nothing, since the builders skip items with an
    // empty id.
    const std::string wanted = normalize_key(id);
    for (const Variant& v : cached_items(normalize_key(name))) {
        if (!v.is_dictionary()) continue;
        if (engine::trim(text_of(v.dictionary(), "id")) == wanted) return v.dictionary();
    }
    return {};
}

bool ContentRegistry::sort_categories(std::string_view a, std::string_view b) {
    const int pa = category_position(normalize_key(a));
    const int pb = category_position(normalize_key(b));
    // Reached by two unlisted names or two spellings of one category. Equal lower-case names give
    // false both ways, as std::sort requires of its comparison.
    if (pa == pb) return engine::to_lower(a) < engine::to_lower(b);
    return pa < pb;
}

std::vector<std::string> ContentRegistry::png_files_in_roots(
    const std::vector<std::string>& folders) {
    std::vector<std::string> cleaned;
    for (const std::string& raw : folders) {
        std::string folder = clean_path(raw);
        // Repeated folders are dropped without disturbing the order, so the cache key is the same
        // with or without the repeat.
        if (folder.empty() || std::find(cleaned.begin(), cleaned.end(), folder) != cleaned.end())
            continue;
        cleaned.push_back(std::move(folder));
    }
    const std::string cache_key = engine::join(cleaned, "|");
    auto& listings = caches().listings;
    if (auto it = listings.find(cache_key); it != listings.end()) return it->second;

    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    for (const std::string& folder : cleaned) {
        for (const engine::DirEntry& entry : engine::files().list_dir(folder)) {
            if (entry.is_dir) continue;
            // The extension is compared in lower case, so "Flute.PNG" is listed too, with its own
            // spelling kept in the path.
            if (engine::to_lower(engine::path_extension(entry.name)) != "png") continue;
            std::string path = join_path(folder, entry.name);
            // The set stores its own copy before the path is moved into the list. It catches what
            // the folder check cannot: "a" and "a/" are different texts, yet both give "a/x.png".
            if (seen.insert(path).second) paths.push_back(std::move(path));
        }
    }
    // std::string compares bytes; for UTF-8 that is code-point order.
    std::sort(paths.begin(), paths.end());
    // An empty result is stored as well, so a folder filled later still looks empty until the
    // caches are cleared.
    listings[cache_key] = paths;
    return paths;
}

std::string ContentRegistry::join_path(std::string_view left, std::string_view right) {
    // Only one leading "/" is removed, so "a/" and "/b" give "a/b". An empty left part still gets
    // its "/", which makes the result start at the root.
    if (!right.empty() && right.front() == '/') right.remove_prefix(1);
    std::string out(left);
    if (!engine::ends_with(left, "/")) out += '/';
    out.append(right);
    return out;
}

// The result is made only of a-z, 0-9 and single "_" between words, and normalising it again
// changes nothing. Methods here can therefore pass a finished key to one another without harm.
// Text without any usable character gives "".
std::string ContentRegistry::normalize_key(std::string_view value) {
    // Listings hand over composed accents; compose typed text too so that "e" followed by a
    // combining accent folds like "é" instead of splitting the word.
    const std::u32string text =
        engine::utf8_decode(engine::to_lower(engine::nfc_compose(engine::trim(value))));
    std::string out;
    // True while the last character written is a "_", so a run of separators adds just one. "L'œuf
    // frais" becomes "l_oeuf_frais": the apostrophe gives one "_", and the two spaces together
    // give one more.
    bool last_separator = false;
    auto add_letters = [&](std::string_view letters) {
        out.append(letters);
        last_separator = false;
    };
    for (char32_t c : text) {
        if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
            add_letters(std::string(1, char(c)));
        } else if (const char* folded = folded_letter(c)) {
            add_letters(folded);
        } else if (!out.empty() && !last_separator) {
            out += '_';
            last_separator = true;
        }
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

// Accents lost in the key do not come back, as the title is built from the normalised form:
// "Bloson rose" gives "Bloson Rose", but "Véhicules" gives "Vehicules".
std::string ContentRegistry::title_from_key(std::string_view key) {
    std::string out;
    for (const std::string& part : engine::split(normalize_key(key), "_", false)) {
        if (!out.empty()) out += ' ';
        // Normalised keys are plain ASCII.
        out += char(std::toupper(static_cast<unsigned char>(part[0])));
        // The 1 is a start position, not a length: the rest of the word follows its capital. This
        // throws on an empty part, so split must not return one; a normalised key has no "_" at
        // its ends and no two in a row.
        out.append(part, 1);
    }
    return out;
}

// References obtained from cached_items are invalid after this call. The public methods return
// copies, so lists already handed out stay usable.
void ContentRegistry::clear_caches() {
    Caches& c = caches();
    c.items.clear();
    c.listings.clear();
    c.assets.clear();
}

}  // namespace pelko
