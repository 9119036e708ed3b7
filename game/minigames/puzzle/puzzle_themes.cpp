/*
 * Fixed tables of pictures and backgrounds are filtered through an existence test, and what is
 * left feeds random draws. The picker first settles on a theme whose pictures are present, then
 * draws a source item for it, and falls back to the content catalogue when the theme has nothing
 * to offer. Items from the tables and from the catalogue are dictionaries that carry their picture
 * under "image_path", so callers can treat them alike.
 */
#include "game/minigames/puzzle/puzzle_themes.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "engine/scene/resource_loader.h"
#include "game/data/content_registry.h"
#include "game/data/key_display_form.h"

namespace pelko::puzzle {

namespace {
// The suffix test ignores case: "crabe" becomes "crabe.png", while "crabe.PNG" is returned
// unchanged.
std::string png(std::string path) {
    if (!engine::ends_with(engine::to_lower(path), ".png")) path += ".png";
    return path;
}

// Folder and name are joined without a separator, so the folder must end with a slash.
std::vector<std::string> in_folder(const char* folder, std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) out.push_back(png(std::string(folder) + n));
    return out;
}

// The list is built on the first call and kept for the whole run, which is why a reference can be
// returned.
const std::vector<std::string>& aquarium_objects() {
    static const auto v = in_folder("assets/Animaux coloriers/",
                                    {"crabe", "dauphin", "etoile_de_mer", "hippocampe", "meduse",
                                     "poisson_clown", "poulpe", "raie", "raie_manta", "requin"});
    return v;
}
const std::vector<std::string>& fair_objects() {
    static const auto v =
        in_folder("assets/Animaux coloriers/",
                  {"abeille", "chat", "cheval", "chien", "cochon", "lapin", "licorne", "lion",
                   "mouton", "panda", "papillon", "renard", "tigre", "vache"});
    return v;
}
const std::vector<std::string>& magic_objects() {
    static const auto v = [] {
        auto a = in_folder("assets/Musique/Musique colorier/",
                           {"Accordeon", "Flute", "Maracas", "Piano", "Tambourin", "Trompette"});
        auto b =
            in_folder("assets/habits/Coloriers/", {"Bonnet_rose", "Cap", "Cap2", "Chapeau fleure",
                                                   "Chapeau paille", "Chapeau plume", "Noeud"});
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }();
    return v;
}
}  // namespace

bool puzzle_asset_exists(const std::string& raw) {
    // The trimmed path is used for both lookups, so stray spaces around a path in the data do not
    // hide its picture.
    const std::string path = engine::trim(raw);
    if (path.empty()) return false;
    return engine::ResourceLoader::exists(path) || engine::files().exists(path);
}

std::string background_path_for_theme(std::string_view theme_id) {
    if (theme_id == "loading_screens") return png(std::string(LOADING_SCREEN_FOLDER) + "puzzle");
    if (theme_id == "aquarium") return "assets/Background_aquarium/background_fond_marin.png";
    if (theme_id == "fair") return "MiniGames/TrouveAnimal/Background_Foire.png";
    return "MiniGames/Counting/chapeau magicien.png";
}

std::vector<std::string> theme_object_paths(std::string_view theme_id) {
    if (theme_id == "loading_screens") return {};
    if (theme_id == "aquarium") return aquarium_objects();
    if (theme_id == "fair") return fair_objects();
    return magic_objects();
}

std::vector<engine::Dictionary> loading_screen_items() {
    struct Row {
        const char *id, *key, *title, *file;
    };
    // The file name is not derived from the id: "loading_camera" shows photo.png and
    // "loading_dictaphone" shows dictafun.png. Both columns have to be kept in step by hand.
    static const Row rows[] = {
        {"loading_draw", "common.draw", "Dessiner", "dessiner"},
        {"loading_aquarium", "menu.aquarium", "Aquarium", "aquarium"},
        {"loading_find_animal", "menu.find_animal", "Trouve l’animal", "trouve_animal"},
        {"loading_discover", "menu.discover", "Découvrir", "decouvrir"},
        {"loading_counting", "menu.counting", "Compter", "compter"},
        {"loading_shadows", "menu.shadows", "Ombres", "ombres"},
        {"loading_camera", "menu.camera", "Caméra", "photo"},
        {"loading_puzzle", "menu.puzzle", "Puzzle", "puzzle"},
        {"loading_maze", "menu.maze", "Labyrinthe", "labyrinthe"},
        {"loading_letters", "menu.letters", "Lettres", "lettres"},
        {"loading_dictaphone", "menu.fun_dictaphone", "Dictaphone", "dictafun"},
        {"loading_cooking", "menu.cooking", "Cuisine", "cuisine"},
        {"loading_world", "menu.world", "Le monde", "monde"},
        {"loading_globe", "menu.globe", "Globe", "globe"},
    };
    std::vector<engine::Dictionary> out;
    for (const Row& r : rows)
        out.push_back(
            engine::Dictionary{{"id", r.id},
                               {"translation_key", r.key},
                               {"title", r.title},
                               {"image_path", png(std::string(LOADING_SCREEN_FOLDER) + r.file)}});
    return out;
}

// Keeps the part after the last slash or backslash, then cuts at the last dot: "assets/Animaux
// coloriers/raie_manta.png" gives "raie_manta", which key_display_form() turns into words. A name
// such as ".png" is empty after the cut and yields "Puzzle".
std::string title_from_puzzle_path(std::string_view path) {
    std::string name(path);
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos)
        name = name.substr(0, dot);
    std::replace(name.begin(), name.end(), '-', '_');
    const std::string title = key_display_form(engine::trim(name));
    return title.empty() ? "Puzzle" : title;
}

std::string image_path_for_source_item(const engine::Dictionary& item) {
    // The order of the keys is the priority. A value made of spaces counts as absent, so the
    // search goes on to the next key.
    for (const char* key : {"image_path", "image_main", "image", "thumbnail_path"}) {
        const std::string p = engine::trim(item.get(key).as_string());
        if (!p.empty()) return p;
    }
    return {};
}

// Both conditions are needed: an item from elsewhere may have an id that begins with "loading_"
// without showing a loading-screen picture.
bool source_item_is_loading_screen(const engine::Dictionary& item) {
    return engine::starts_with(engine::trim(item.get("id").as_string()), "loading_") &&
           engine::starts_with(engine::trim(item.get("image_path").as_string()),
                               LOADING_SCREEN_FOLDER);
}

engine::Dictionary theme_object_item(const std::string& path) {
    // Without a slash find_last_of() returns npos, and npos + 1 wraps to 0, so the whole path is
    // kept as the name.
    std::string id = path.substr(path.find_last_of('/') + 1);
    if (const size_t dot = id.find_last_of('.'); dot != std::string::npos) id = id.substr(0, dot);
    // The same path goes under the four picture keys, so image_path_for_source_item() and code
    // that reads one key directly find the same picture.
    return engine::Dictionary{{"id", id},
                              {"category", "puzzle"},
                              {"title", title_from_puzzle_path(path)},
                              {"image_path", path},
                              {"image", path},
                              {"image_main", path},
                              {"thumbnail_path", path}};
}

// The generator is held by reference and must outlive the picker; its draws advance the state
// shared with its owner.
PuzzleThemePicker::PuzzleThemePicker(engine::Random& random, PuzzleAssetExists exists)
    : random_(random), exists_(std::move(exists)) {}

// The loading-screen theme needs just one existing picture. The others need their background and
// at least one object picture, since a background alone gives no item to draw.
bool PuzzleThemePicker::theme_usable(std::string_view theme_id) const {
    if (theme_id == "loading_screens") {
        for (const engine::Dictionary& row : loading_screen_items())
            if (exists_(row.get("image_path").as_string())) return true;
        return false;
    }
    if (!exists_(background_path_for_theme(theme_id))) return false;
    for (const std::string& p : theme_object_paths(theme_id))
        if (exists_(p)) return true;
    return false;
}

std::string PuzzleThemePicker::selected_theme_id(std::string_view override_raw) const {
    const std::string wanted = engine::trim(override_raw);
    // An override that is unknown or whose pictures are missing is ignored, and the draw below
    // takes over.
    for (const char* id : PUZZLE_THEME_IDS)
        if (wanted == id && theme_usable(id)) return id;
    std::vector<std::string> usable;
    for (const char* id : PUZZLE_THEME_IDS)
        if (theme_usable(id)) usable.push_back(id);
    // Returned without being usable: random_content_item_for_theme() then finds no object picture
    // if those are missing and turns to the catalogue.
    if (usable.empty()) return "magic";
    return usable[size_t(random_.randi_range(0, int64_t(usable.size()) - 1))];
}

std::vector<std::string> PuzzleThemePicker::available_theme_object_paths(
    std::string_view theme_id) const {
    std::vector<std::string> out;
    for (const std::string& p : theme_object_paths(theme_id))
        if (exists_(p)) out.push_back(p);
    // Although the method is const, the shuffle advances the referenced generator, so calling it
    // changes later draws.
    random_.shuffle(out);
    return out;
}

const std::vector<engine::Dictionary>& PuzzleThemePicker::content_item_pool() {
    // Only a non-empty pool is remembered. An empty one is scanned again at the next call, while a
    // filled one does not notice pictures that appear or vanish later.
    if (!pool_.empty()) return pool_;
    for (const std::string& category : ContentRegistry::available_categories(true, true))
        for (const engine::Variant& v : ContentRegistry::items_for_category(category)) {
            if (!v.is_dictionary()) continue;
            // Only "image_path" is tested here; an item whose picture sits under another key is
            // left out.
            if (exists_(engine::trim(v.dictionary().get("image_path").as_string())))
                pool_.push_back(v.dictionary());
        }
    return pool_;
}

engine::Dictionary PuzzleThemePicker::random_content_item() {
    const auto& pool = content_item_pool();
    if (pool.empty()) return {};
    return pool[size_t(random_.randi_range(0, int64_t(pool.size()) - 1))];
}

engine::Dictionary PuzzleThemePicker::random_content_item_for_theme(std::string_view theme_id) {
    if (theme_id == "loading_screens") {
        std::vector<engine::Dictionary> rows;
        for (const engine::Dictionary& row : loading_screen_items())
            if (exists_(row.get("image_path").as_string())) rows.push_back(row);
        if (rows.empty()) return random_content_item();
        return rows[size_t(random_.randi_range(0, int64_t(rows.size()) - 1))];
    }
    // The list arrives shuffled and is then indexed at random, so one item uses the generator
    // twice. Dropping either step would change the sequence a given seed produces.
    const std::vector<std::string> paths = available_theme_object_paths(theme_id);
    if (paths.empty()) return random_content_item();
    return theme_object_item(paths[size_t(random_.randi_range(0, int64_t(paths.size()) - 1))]);
}

}  // namespace pelko::puzzle
