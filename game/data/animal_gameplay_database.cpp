/*
 * Turns the animal JSON file into normalised records and answers queries on them by id, group and
 * biome. The first query reads the file into one process-wide store; its id index and its
 * remembered group and biome answers are positions in the record array, so records must not be
 * removed or reordered once loaded. Pictures take another path: a list ordered by last use, keyed
 * by path and size, sits over the texture cache. At program start a static initialiser also hands
 * the aquatic test and the trimming of that list to core code.
 */
#include "game/data/animal_gameplay_database.h"

#include <list>
#include <unordered_map>

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "game/core/animal_facts.h"
#include "game/core/pelko_texture_cache.h"
#include "game/core/save_values.h"
#include "game/data/key_display_form.h"

namespace pelko {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

namespace {

struct Shared {
    bool loaded = false;
    Array records;
    std::unordered_map<std::string, size_t> by_id;
    std::unordered_map<std::string, std::vector<size_t>> groups;
    std::unordered_map<std::string, std::vector<size_t>> biomes;
    std::unordered_map<std::string, TextureRef> pictures;
    // Holds the same keys as `pictures`, least recently used first; an entry must enter and leave
    // both together.
    std::list<std::string> picture_order;
    // Keeps the negative answers too, so a file that appears later stays unknown until the store
    // is reset.
    std::unordered_map<std::string, bool> asset_answers;
};

Shared& shared() {
    static Shared s;
    return s;
}

std::string lower_trim(std::string_view s) {
    return engine::to_lower(engine::trim(s));
}

// The cleaned path is the key, so "a\b.png" and "a/b.png" share one answer. An empty path is false
// without asking the file system.
bool asset_exists(std::string_view raw) {
    std::string path = engine::replace_all(engine::trim(raw), "\\", "/");
    auto& answers = shared().asset_answers;
    auto it = answers.find(path);
    if (it != answers.end()) return it->second;
    return answers[path] = !path.empty() && engine::files().exists(path);
}

// Numbers count as truth values, so 0 is false and 0.5 is true. A string is not interpreted:
// "true" in quotes gives the fallback.
bool truth(const Dictionary& raw, const char* key, bool fallback) {
    const Variant* v = raw.find(key);
    if (!v) return fallback;
    if (v->is_bool()) return v->as_bool();
    if (v->is_number()) return v->as_real() != 0.0;
    return fallback;
}

Variant whole_field(const Dictionary& raw, const char* key, int64_t fallback) {
    return whole(raw.get(key).as_int(fallback));
}

Variant real_field(const Dictionary& raw, const char* key, double fallback) {
    return Variant(real_number(raw.get(key), fallback));
}

// An explicit null counts as missing but an empty string does not: a `depth` of "" stays empty
// instead of becoming "middle".
Variant text_field(const Dictionary& raw, const char* key, const char* fallback) {
    const Variant* v = raw.find(key);
    return Variant(v && !v->is_nil() ? text_of(*v) : std::string(fallback));
}

// The grammatical gender of the French title, which the texts that name the animal agree
// with ("Huître découverte !"): "m" or "f"; missing is masculine, anything else too, with a
// warning so the data can be mended.
std::string french_gender(const Dictionary& raw, const std::string& id) {
    const Variant* v = raw.find("gender_fr");
    if (!v || v->is_nil()) return "m";
    // Text is compared trimmed and in lower case, so " F " is accepted; a value that is not text
    // becomes empty here and ends in the warning below.
    const std::string g = v->is_string() ? lower_trim(v->string()) : std::string();
    if (g == "m" || g == "f") return g;
    engine::log_warning("Genre animal inconnu pour " + id + ": " + text_of(*v) +
                        ", masculin retenu.");
    return "m";
}

// A missing or wrongly typed value becomes an empty dictionary, so readers of the record find one
// type under the key.
Variant object_copy(const Dictionary& raw, const char* key) {
    const Variant v = raw.get(key);
    return v.is_dictionary() ? v : Variant(Dictionary{});
}

// Each refusal gives an empty path rather than rejecting the animal, which stays in the catalogue
// without a picture. The file system is asked last, once the path itself has passed.
std::string checked_picture_path(const std::string& id, std::string path) {
    if (path.empty()) {
        engine::log_warning("image_path manquant pour animal: " + id);
        return path;
    }
    if (engine::to_lower(engine::path_extension(path)) != "png") {
        engine::log_warning("Image animal ignoree car ce n'est pas un PNG: " + path);
        return {};
    }
    // The words are searched in the whole path, folders included: "art/coloring/fox.png" is
    // refused because of its folder.
    std::string lower = engine::to_lower(path);
    for (const char* word : {"coloriage", "coloring", "lineart", "line_art", "transparent"}) {
        if (lower.find(word) != std::string::npos) {
            engine::log_warning("Image de coloriage refusee pour mini-jeu vivant: " + path);
            return {};
        }
    }
    if (!asset_exists(path)) {
        engine::log_warning("Asset animal introuvable: " + path);
        return {};
    }
    return path;
}

// A fault in the file as a whole returns early and leaves the records empty; a fault in one entry
// skips that entry only.
void read_data_file() {
    Shared& s = shared();
    auto& fs = engine::files();
    const std::string path = AnimalGameplayDatabase::DATA_PATH;
    if (!fs.exists(path)) {
        engine::log_warning("Base animaux introuvable: " + path);
        return;
    }
    auto text = fs.read_text(path);
    if (!text) {
        engine::log_warning("Base animaux illisible: " + path);
        return;
    }
    auto parsed = engine::json_parse(*text);
    if (!parsed.ok || !parsed.value.is_dictionary()) {
        engine::log_warning("Base animaux invalide, objet JSON attendu: " + path);
        return;
    }
    // A missing key reads as an empty array and passes without a warning; only a value of another
    // type is refused.
    const Variant animals = parsed.value.dictionary().get("animals", Array{});
    if (!animals.is_array()) {
        engine::log_warning("Base animaux invalide, cle 'animals' doit etre un tableau.");
        return;
    }
    for (const Variant& element : animals.array()) {
        if (!element.is_dictionary()) {
            engine::log_warning("Entree animal ignoree: objet attendu.");
            continue;
        }
        Dictionary record = AnimalGameplayDatabase::normalize_record(element.dictionary());
        if (record.empty()) continue;
        std::string id = record.get("id").string();
        if (s.by_id.count(id)) {
            engine::log_warning("Animal duplique ignore dans la base gameplay: " + id);
            continue;
        }
        // The size before the push is the position the record is about to take. The duplicate test
        // above makes the first entry of an id win.
        s.by_id[id] = s.records.size();
        s.records.push_back(std::move(record));
    }
}

Array copies(const std::vector<size_t>& indices) {
    Array out;
    for (size_t i : indices) out.push_back(shared().records[i]);
    return out;
}

// Moves the key to the recent end, then evicts from the other end: with 128 pictures listed, a new
// one drops the picture unused for longest. The caller stores the picture first, so that map and
// list agree again on return.
void picture_touch(const std::string& key) {
    Shared& s = shared();
    s.picture_order.remove(key);
    s.picture_order.push_back(key);
    while (s.picture_order.size() > size_t(AnimalGameplayDatabase::TEXTURE_CACHE_LIMIT)) {
        s.pictures.erase(s.picture_order.front());
        s.picture_order.pop_front();
    }
}

// Each size of a picture is an entry of its own: "a.png" at side 384 is kept under
// "a.png::max_side=384", at full size under "a.png". A negative side is treated as 0, full size.
TextureRef list_picture(std::string_view raw_path, int side) {
    std::string path = engine::trim(raw_path);
    if (path.empty()) return nullptr;
    side = std::max(side, 0);
    std::string key = side > 0 ? path + "::max_side=" + std::to_string(side) : path;
    Shared& s = shared();
    auto hit = s.pictures.find(key);
    if (hit != s.pictures.end()) {
        TextureRef t = hit->second;
        picture_touch(key);
        return t;
    }
    TextureRef t;
    if (!asset_exists(path)) {
        engine::log_warning("Asset animal introuvable: " + path);
    } else {
        t = PelkoTextureCache::texture(path, AnimalGameplayDatabase::TEXTURE_CACHE_LIMIT, side);
    }
    // A null is stored as well, so a missing picture is not looked for and warned about at each
    // request while its entry lasts.
    s.pictures[key] = t;
    picture_touch(key);
    return t;
}

}  // namespace

// Only a missing id or group refuses a record. Every other field is converted or given its
// default, so a record that passes carries the full set of keys, while raw keys not named here are
// dropped.
Dictionary AnimalGameplayDatabase::normalize_record(const Dictionary& raw) {
    std::string id = engine::trim(text_of(raw.get("id")));
    std::string group = engine::trim(text_of(raw.get("group")));
    if (id.empty() || group.empty()) {
        engine::log_warning("Entree animal invalide ignoree: id/group manquant.");
        return {};
    }
    std::string picture = checked_picture_path(id, engine::trim(text_of(raw.get("image_path"))));

    Array groups;
    auto add_group = [&](const Variant& v) {
        std::string g = lower_trim(text_of(v));
        if (g.empty()) return;
        for (const Variant& known : groups)
            if (known.string() == g) return;
        groups.push_back(g);
    };
    // The main group is added only when `groups` is absent. With group "Farm" and groups ["Wild",
    // "wild", " "] the list becomes ["wild"]: lower case, no repeats, no blanks. The search by
    // group therefore has to test both fields.
    const Variant* raw_groups = raw.find("groups");
    if (!raw_groups) {
        add_group(group);
    } else if (raw_groups->is_array()) {
        for (const Variant& g : raw_groups->array()) add_group(g);
    } else {
        add_group(*raw_groups);
    }

    const Variant* title = raw.find("title");
    Dictionary r;
    r.set("id", id);
    r.set("title", title ? text_of(*title) : key_display_form(id));
    r.set("translation_key", "animal." + id);
    r.set("gender_fr", french_gender(raw, id));
    r.set("letter_aliases", object_copy(raw, "letter_aliases"));
    r.set("image_path", picture);
    r.set("group", group);
    r.set("groups", groups);
    r.set("biome", text_field(raw, "biome", ""));
    r.set("behavior", text_field(raw, "behavior", "idle"));
    r.set("catchable", truth(raw, "catchable", false));
    r.set("requires_item", text_field(raw, "requires_item", ""));
    r.set("rare", truth(raw, "rare", false));
    r.set("max_count", whole_field(raw, "max_count", 1));
    r.set("sound_file", text_field(raw, "sound_file", ""));
    r.set("source_faces_right", truth(raw, "source_faces_right", true));
    // Separates a stated direction from the default, since the field above is true in both cases.
    // It tells only that the key is present, even if its value was unusable.
    r.set("source_faces_right_explicit", raw.has("source_faces_right"));
    r.set("aquarium_profile", object_copy(raw, "aquarium_profile"));
    r.set("social_behavior", object_copy(raw, "social_behavior"));
    r.set("spatial_behavior", object_copy(raw, "spatial_behavior"));
    r.set("encyclopedia_enabled", truth(raw, "encyclopedia_enabled", true));
    r.set("coloring_enabled", truth(raw, "coloring_enabled", true));
    r.set("special", text_field(raw, "special", ""));
    r.set("special_type", text_field(raw, "special_type", ""));
    r.set("touches_required", whole_field(raw, "touches_required", 1));
    r.set("spawn_weight", real_field(raw, "spawn_weight", 1.0));
    r.set("gives_quest_fish", truth(raw, "gives_quest_fish", true));
    r.set("returns_to_abyss", truth(raw, "returns_to_abyss", false));
    r.set("spawn_cooldown_spawns", whole_field(raw, "spawn_cooldown_spawns", 0));
    r.set("speed_min", real_field(raw, "speed_min", 30.0));
    r.set("speed_max", real_field(raw, "speed_max", 80.0));
    r.set("scale_min", real_field(raw, "scale_min", 0.06));
    r.set("scale_max", real_field(raw, "scale_max", 0.12));
    r.set("depth", text_field(raw, "depth", "middle"));
    return r;
}

// Two flags work together: the instance's own makes later calls return at once, the shared one
// lets a single instance do the reading for all.
void AnimalGameplayDatabase::ensure_loaded() {
    if (loaded_) return;
    loaded_ = true;
    Shared& s = shared();
    if (s.loaded) return;
    // Marked first: a missing or broken file gives an empty database for the whole run.
    s.loaded = true;
    s.groups.clear();
    s.biomes.clear();
    read_data_file();
}

Array AnimalGameplayDatabase::get_all_animals() {
    ensure_loaded();
    return shared().records;
}

// The answer is kept under the cleaned name, even when it is empty, so " Farm " and "farm" scan
// the records once between them. Only positions are kept; the copies are made anew at each call,
// so a caller may alter what it gets.
Array AnimalGameplayDatabase::get_animals_by_group(std::string_view group) {
    ensure_loaded();
    Shared& s = shared();
    std::string wanted = lower_trim(group);
    auto it = s.groups.find(wanted);
    if (it == s.groups.end()) {
        std::vector<size_t> hits;
        for (size_t i = 0; i < s.records.size(); ++i) {
            const Dictionary& r = s.records[i].dictionary();
            bool match = lower_trim(r.get("group").string()) == wanted;
            const Variant* groups = r.find("groups");
            for (const Variant& g : groups ? groups->array() : Array{})
                match = match || lower_trim(g.string()) == wanted;
            if (match) hits.push_back(i);
        }
        it = s.groups.emplace(wanted, std::move(hits)).first;
    }
    return copies(it->second);
}

// Remembers its answers as the group search does, but compares a single field. An empty name
// matches the records without a biome, which store "".
Array AnimalGameplayDatabase::get_animals_by_biome(std::string_view biome) {
    ensure_loaded();
    Shared& s = shared();
    std::string wanted = lower_trim(biome);
    auto it = s.biomes.find(wanted);
    if (it == s.biomes.end()) {
        std::vector<size_t> hits;
        for (size_t i = 0; i < s.records.size(); ++i)
            if (lower_trim(s.records[i].dictionary().get("biome").string()) == wanted)
                hits.push_back(i);
        it = s.biomes.emplace(wanted, std::move(hits)).first;
    }
    return copies(it->second);
}

Dictionary AnimalGameplayDatabase::get_animal(std::string_view id) {
    ensure_loaded();
    Shared& s = shared();
    auto it = s.by_id.find(engine::trim(id));
    if (it == s.by_id.end()) return {};
    return s.records[it->second].dictionary();
}

TextureRef AnimalGameplayDatabase::texture_for(Dictionary& record, int max_side) {
    std::string path = engine::trim(text_of(record.get("image_path", "")));
    TextureRef t = list_picture(path, max_side);
    if (!t && max_side > 0) t = list_picture(path, 0);
    // Leaves before touching the record when both tries fail, so a `texture_source_size` already
    // there stays as it was.
    if (!t) return nullptr;
    engine::ImageSize size = PelkoTextureCache::source_size(path, max_side <= 0);
    if (!size.is_empty())
        record.set("texture_source_size", Array{whole(size.width), whole(size.height)});
    return t;
}

// Drops the pictures unused for longest first. A negative limit is raised to 0 before the cast,
// because as a size_t it would become huge and nothing would be dropped. The limit holds for this
// call only: later requests let the list grow again.
void AnimalGameplayDatabase::trim_texture_cache(int cache_limit) {
    Shared& s = shared();
    size_t limit = size_t(std::max(cache_limit, 0));
    while (s.picture_order.size() > limit) {
        s.pictures.erase(s.picture_order.front());
        s.picture_order.pop_front();
    }
}

namespace {
// A temporary instance is enough, since the records belong to the process. An unknown id is not
// aquatic; a known one is when its main group or any entry of `groups` says so.
bool is_aquatic_animal(std::string_view id) {
    Dictionary animal = AnimalGameplayDatabase().get_animal(id);
    if (animal.empty()) return false;
    if (engine::to_lower(engine::trim(text_of(animal.get("group")))) == "aquatic") return true;
    const Variant groups = animal.get("groups");
    if (!groups.is_array()) return false;
    for (const Variant& g : groups.array())
        if (engine::to_lower(engine::trim(text_of(g))) == "aquatic") return true;
    return false;
}

// The constant exists for the call in its initialiser; the comma expression drops the void result
// and yields true.
[[maybe_unused]] const bool FACTS_INSTALLED =
    (AnimalGameplayDatabase::install_animal_facts(), true);
}  // namespace

// Only function pointers are handed over, so running this during static initialisation does not
// read the animal file; the first aquatic question does, unless a query came before it.
void AnimalGameplayDatabase::install_animal_facts() {
    animal_facts::install({&is_aquatic_animal, &AnimalGameplayDatabase::trim_texture_cache});
}

// Flag, records, positions and pictures go in one assignment, so no remembered position can
// outlive the records it refers to. Textures still held by callers survive through their shared
// pointers.
void AnimalGameplayDatabase::reset_process_cache() {
    shared() = Shared{};
}

}  // namespace pelko
