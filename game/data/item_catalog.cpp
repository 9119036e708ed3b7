/*
 * Answers what an item looks like and is called, from one built-in table that maps each id and its
 * aliases to an icon path, names and a colour. Lookups go through an index built on first use.
 * Names are sought in the localisation first, then in the table, and are finally made from the id
 * itself, so an unknown item still gets a readable label. Icon textures are kept in a cache of
 * their own, which also remembers the ids that gave no texture.
 */
#include "game/data/item_catalog.h"

#include <unordered_map>

#include "engine/core/strings.h"
#include "game/core/item_ids.h"
#include "game/core/pelko_localization.h"
#include "game/core/pelko_texture_cache.h"

namespace pelko {

namespace {

// An initializer_list only refers to its elements, so copying a row does not copy its ids. The
// rows are meant to be read in place in ITEM_ROWS, where they live as long as the program.
struct ItemRow {
    /// Canonical id first, then its aliases; an alias shares every value of its row.
    std::initializer_list<const char*> ids;
    // Written out in full because it cannot be derived from the id: "seed" uses "Seed.png",
    // "laine" uses "wool.png", and a few rows borrow an animal picture.
    const char* icon;
    // French text, used when the localisation has no entry for the id.
    const char* name;
    /// Null where the short name is the display name.
    const char* short_name;
    // Channels run from 0 to 1. fallback_color returns this value.
    engine::Color color;
};

// clang-format off
const ItemRow ITEM_ROWS[] = {
    {{"poisson", "fish"}, "assets/Animaux coloriers/carpe_koi.png", "Poisson", nullptr, {0.18, 0.58, 0.92}},
    {{"mole"}, "assets/Animaux coloriers/taupe.png", "Taupe", nullptr, {0.42, 0.25, 0.15}},
    {{"bee"}, "assets/Animaux coloriers/abeille.png", "Abeille", nullptr, {1.0, 0.82, 0.18}},
    {{"honey"}, "assets/items/honey.png", "Miel", nullptr, {1.0, 0.62, 0.12}},
    {{"ble", "wheat"}, "assets/items/wheat.png", "Blé", nullptr, {0.94, 0.74, 0.22}},
    {{"gants_isolants"}, "assets/items/gants_isolants.png", "Gants isolants", nullptr, {0.5, 0.82, 0.96}},
    {{"filet_isolant"}, "assets/items/filet_isolant.png", "Filet isolant", nullptr, {0.42, 0.72, 0.78}},
    {{"red_berry"}, "assets/items/red_berry.png", "Baies", nullptr, {0.86, 0.08, 0.12}},
    {{item_ids::BUCKET_EMPTY}, "assets/items/bucket_empty.png", "Seau", nullptr, {0.66, 0.72, 0.76}},
    {{item_ids::BUCKET_WATER, "eau"}, "assets/items/bucket_water.png", "Eau", nullptr, {0.2, 0.62, 0.92}},
    {{"seed", "graine"}, "assets/items/Seed.png", "Graine", nullptr, {0.58, 0.36, 0.12}},
    {{"shovel", "pelle"}, "assets/items/Shovel.png", "Pelle", nullptr, {0.62, 0.68, 0.7}},
    {{"pen", "pencil", "crayon"}, "assets/items/Pen.png", "Crayon", nullptr, {0.18, 0.13, 0.08}},
    {{"pen_thumb"}, "assets/items/Pen_thumb.png", "Crayon", nullptr, {0.18, 0.13, 0.08}},
    {{"paper"}, "assets/items/paper.png", "Papier", nullptr, {0.96, 0.93, 0.78}},
    {{"flour", "farine"}, "assets/items/flour.png", "Farine", nullptr, {0.94, 0.88, 0.74}},
    {{"bread", "pain"}, "assets/items/bread.png", "Pain", nullptr, {0.84, 0.52, 0.2}},
    {{"carotte"}, "assets/items/carotte.png", "Carotte", nullptr, {0.96, 0.43, 0.12}},
    {{"feather", "plume"}, "assets/items/feather.png", "Plume", nullptr, {0.88, 0.86, 0.76}},
    {{"hand1"}, "assets/items/Hand1.png", "Main 1", nullptr, {0.96, 0.78, 0.58}},
    {{"hand2"}, "assets/items/Hand2.png", "Main 2", nullptr, {0.96, 0.78, 0.58}},
    {{"hand3"}, "assets/items/Hand3.png", "Main 3", nullptr, {0.96, 0.78, 0.58}},
    {{"hand4"}, "assets/items/Hand4.png", "Main 4", nullptr, {0.96, 0.78, 0.58}},
    {{"hand5"}, "assets/items/Hand5.png", "Main 5", nullptr, {0.96, 0.78, 0.58}},
    {{"lait", "milk"}, "assets/items/Milk.png", "Lait", nullptr, {0.9, 0.96, 1.0}},
    {{"pomme"}, "assets/items/pomme.png", "Pomme", nullptr, {0.84, 0.12, 0.12}},
    {{"oeuf"}, "assets/items/oeuf.png", "Œuf", nullptr, {0.96, 0.9, 0.72}},
    {{"fromage", "cheese"}, "assets/items/fromage.png", "Fromage", nullptr, {0.98, 0.78, 0.2}},
    {{"butter", "beurre"}, "assets/items/butter.png", "Beurre", nullptr, {1.0, 0.84, 0.22}},
    {{"yogurt", "yaourt"}, "assets/items/Yogurt.png", "Yaourt", nullptr, {0.95, 0.96, 1.0}},
    {{"basilic"}, "assets/items/basilic.png", "Basilic", nullptr, {0.18, 0.55, 0.22}},
    {{"poele"}, "assets/items/poele.png", "Poêle", nullptr, {0.18, 0.18, 0.18}},
    {{"wood", "bois"}, "assets/items/wood.png", "Bois", nullptr, {0.42, 0.24, 0.12}},
    {{"champignon", "mushroom"}, "assets/items/champignon.png", "Champignon", nullptr, {0.8, 0.34, 0.24}},
    {{"laine", "wool"}, "assets/items/wool.png", "Laine de mouton", "Laine", {0.94, 0.92, 0.86}},
    {{"fleur_bleue", "fleur", "fleure", "blue_flower"}, "assets/items/blue_flower.png", "Fleur bleue", "Fleur", {0.34, 0.56, 0.96}},
    {{"gland", "acorn"}, "assets/items/acorn.png", "Gland", nullptr, {0.5, 0.28, 0.1}},
    {{"salade_fruits"}, "assets/items/salade_fruits.png", "Salade de fruits", "Salade", {0.96, 0.6, 0.2}},
    {{"omelette"}, "assets/items/omelette.png", "Omelette", nullptr, {0.99, 0.86, 0.3}},
    {{"tarte_pommes"}, "assets/items/tarte_pommes.png", "Tarte aux pommes", "Tarte", {0.94, 0.7, 0.2}},
    {{"soupe"}, "assets/items/soupe.png", "Soupe de légumes", "Soupe", {0.93, 0.45, 0.16}},
    {{"confiture"}, "assets/items/confiture.png", "Confiture de baies", "Confiture", {0.82, 0.18, 0.15}},
    {{"crepes"}, "assets/items/crepes.png", "Crêpes", nullptr, {0.95, 0.7, 0.11}},
};
// clang-format on

/// Every id and alias to its row; built once.
const std::unordered_map<std::string, const ItemRow*>& rows_by_id() {
    // The lambda runs once, on the first call. The stored pointers stay valid because ITEM_ROWS
    // never moves or changes.
    static const auto map = [] {
        std::unordered_map<std::string, const ItemRow*> m;
        for (const ItemRow& row : ITEM_ROWS)
            for (const char* id : row.ids) m.emplace(id, &row);
        return m;
    }();
    return map;
}

// The id must match exactly, including case and surrounding spaces; this function does not trim.
// An alias gives the same row as the canonical id, so "wheat" and "ble" return one pointer.
const ItemRow* find_row(std::string_view id) {
    const auto& map = rows_by_id();
    auto it = map.find(std::string(id));
    return it == map.end() ? nullptr : it->second;
}

/// Trimmed id to its icon, or to null for a miss. Holding the textures here keeps them alive
/// when the shared cache drops them, so redraws never reach the shared cache again.
std::unordered_map<std::string, TextureRef>& icon_cache() {
    static std::unordered_map<std::string, TextureRef> cache;
    return cache;
}

}  // namespace

std::string ItemCatalog::icon_path(std::string_view item_id) {
    const ItemRow* row = find_row(item_id);
    // The empty path is how callers recognise an unknown id; build_catalogue_items and
    // icon_texture both test for it.
    return row ? row->icon : "";
}

TextureRef ItemCatalog::icon_texture(std::string_view item_id) {
    // Trimmed once for both the cache key and the lookup, so " pomme " and "pomme" share an entry.
    // Aliases do not: "ble" and "wheat" each get an entry, though both name the same file.
    const std::string id = engine::trim(item_id);
    auto& cache = icon_cache();
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    TextureRef texture;
    const std::string path = icon_path(id);
    if (!path.empty()) texture = PelkoTextureCache::texture(path);
    // Stored even when no texture was found, so a repeated request for an unknown id costs one map
    // lookup. The miss lasts until clear_icon_cache.
    cache[id] = texture;
    return texture;
}

std::string ItemCatalog::localized_item_name(std::string_view item_id, PelkoLocalization* texts) {
    // Without a localisation the result is empty, which display_name and short_name take as the
    // sign to go on to the table.
    if (!texts) return {};
    // The id goes into the key as given, without resolving aliases, so "wheat" and "ble" ask for
    // two different texts.
    const std::string key = LOCALIZATION_PREFIX + engine::trim(item_id);
    std::string answer = texts->text(key, "");
    // An answer equal to the key counts as not found, just like an empty one, so a raw key never
    // appears as an item name.
    if (answer.empty() || answer == key) return {};
    return answer;
}

std::string ItemCatalog::display_name(std::string_view item_id, PelkoLocalization* texts) {
    std::string localized = localized_item_name(item_id, texts);
    if (!localized.empty()) return localized;
    if (const ItemRow* row = find_row(item_id)) return row->name;
    // Reached only for ids outside the table, so a new item shows something readable before it has
    // a row.
    return capitalize_id(item_id);
}

std::string ItemCatalog::short_name(std::string_view item_id, PelkoLocalization* texts) {
    std::string localized = localized_item_name(item_id, texts);
    // A localised text replaces the short name too, so with a translation for "laine" both name
    // methods return the same text. Without one, this method gives "Laine" and display_name gives
    // "Laine de mouton".
    if (!localized.empty()) return localized;
    const ItemRow* row = find_row(item_id);
    // Most rows leave short_name null and fall through to display_name, as do unknown ids.
    if (row && row->short_name) return row->short_name;
    return display_name(item_id, texts);
}

engine::Color ItemCatalog::fallback_color(std::string_view item_id) {
    const ItemRow* row = find_row(item_id);
    // Always gives a usable colour: the one of the row, or the shared default for an unknown id.
    return row ? row->color : DEFAULT_FALLBACK_COLOR;
}

std::string ItemCatalog::capitalize_id(std::string_view item_id) {
    // Works on code points rather than bytes, so an accented letter is tested and changed as a
    // whole.
    const std::u32string text = engine::utf8_decode(item_id);
    std::vector<std::u32string> words;
    std::u32string word;
    auto flush = [&] {
        // Empty words are not stored, so leading, trailing or doubled "_" add no extra spaces, and
        // w[0] below has a letter to read.
        if (!word.empty()) words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'_') {
            flush();
            continue;
        }
        // A capital directly after a lower-case letter starts a new word: "pommeRouge" gives
        // "Pomme Rouge". A run of capitals stays together, so "RED_berry" gives "Red Berry".
        if (i > 0 && engine::is_lower_cp(text[i - 1]) && engine::is_upper_cp(c)) flush();
        word.push_back(c);
    }
    // The last word has no separator after it and would be lost without this call.
    flush();
    std::string out;
    for (const std::u32string& w : words) {
        if (!out.empty()) out += ' ';
        engine::utf8_append(out, engine::to_upper_cp(w[0]));
        for (size_t i = 1; i < w.size(); ++i) engine::utf8_append(out, engine::to_lower_cp(w[i]));
    }
    return out;
}

int ItemCatalog::id_count() {
    // Counts distinct ids and aliases together, not rows: a row with "pen", "pencil" and "crayon"
    // adds three.
    return int(rows_by_id().size());
}

bool ItemCatalog::icon_cached(std::string_view item_id) {
    // True also for an id remembered as having no texture, so it means "already asked", not "has
    // an icon". The trim matches the key used by icon_texture.
    return icon_cache().count(engine::trim(item_id)) > 0;
}

void ItemCatalog::clear_icon_cache() {
    // Gives up the references held here; the next icon_texture call for an id asks
    // PelkoTextureCache again, which also gives earlier misses another try.
    icon_cache().clear();
}

}  // namespace pelko
