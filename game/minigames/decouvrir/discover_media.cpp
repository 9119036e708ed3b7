/*
 * Turns the references written in page records into paths of existing files and pairs pictures
 * with colourings by name. A reference is cleaned and confined, tried as a path, then searched by
 * file name through the category's folders in order. The colouring index maps normalized file
 * names to paths, and an edit distance finds near spellings when no key fits exactly. Answers,
 * misses included, are cached under the inputs that shaped them, so a file added during the run
 * may stay unseen until the caches are cleared.
 */
#include "game/minigames/decouvrir/discover_media.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "game/data/content_registry.h"
#include "game/minigames/decouvrir/discover_pages.h"

namespace pelko::decouvrir {

namespace {

// The keys hold the root lists in order, because the same folders in another order can give
// another file. Ordered maps accept these tuples and vectors directly, where a hash map would need
// a custom hash.
struct MediaCaches {
    std::map<std::tuple<std::string, Roots, bool>, std::string> media;
    std::unordered_map<std::string, bool> exists;
    std::map<Roots, PictureIndex> indexes;
    std::map<std::pair<Roots, std::vector<std::string>>, bool> extension_tests;
};

MediaCaches& caches() {
    static MediaCaches c;
    return c;
}

// One slash style lets references written with backslashes match the roots and share cache
// entries.
std::string clean(std::string_view path) {
    return engine::replace_all(engine::trim(path), "\\", "/");
}

std::string without_trailing_slashes(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

Roots cleaned_roots(const Roots& roots) {
    Roots out;
    for (const std::string& root : roots) out.push_back(clean(root));
    return out;
}

std::string norm(std::string_view text) {
    return ContentRegistry::normalize_key(text);
}

std::string file_name_of(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Just a real string counts: a number or flag gives an empty text here, unlike in the library's
// reader.
std::string text_field(const engine::Dictionary& page, std::string_view key) {
    const engine::Variant* value = page.find(key);
    return value && value->is_string() ? engine::trim(value->string()) : std::string();
}

// Counts bytes, so an accented letter in UTF-8 adds more than one.
size_t common_prefix(std::string_view a, std::string_view b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

// May overlap the common prefix: "ana" and "anana" share three bytes at both ends.
size_t common_suffix(std::string_view a, std::string_view b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    return n;
}

}  // namespace

// Empty means no such key. The scan takes the first match, so the order of the entries would
// matter if a key were repeated.
std::string PictureIndex::path_of(std::string_view key) const {
    for (const auto& [k, path] : entries)
        if (k == key) return path;
    return {};
}

// The order is the search order: the first folder holding the file name wins. Categories without a
// fixed list use the registry's folders, and then two folders named after the key.
Roots DiscoverMedia::image_roots(std::string_view category) {
    const std::string key = norm(category);
    if (key == "animaux")
        return {"assets/Animaux coloriers", "assets/animals",         "assets/images/animals",
                "assets/images/animaux",    "assets/sprites/animals", "assets/sprites/animaux"};
    if (key == "nourriture" || key == "objets") return {"assets/items"};
    if (key == "planetes") return {"assets/images/planets", "assets/images/planetes"};
    if (key == "batiments") return {"assets/images/buildings", "assets/images/batiments"};
    Roots gallery = ContentRegistry::category_image_roots(key);
    if (!gallery.empty()) return gallery;
    return {"assets/images/" + key, "assets/sprites/" + key};
}

// The general sound folder comes last, so a category's own recording is found before one of the
// same name there.
Roots DiscoverMedia::sound_roots(std::string_view category) {
    const std::string key = norm(category);
    if (key == "animaux")
        return {"assets/sounds/animals", "assets/sounds/animaux", "assets/sounds"};
    if (key == "planetes")
        return {"assets/sounds/planets", "assets/sounds/planetes", "assets/sounds"};
    if (key == "batiments")
        return {"assets/sounds/buildings", "assets/sounds/batiments", "assets/sounds"};
    return {"assets/sounds/" + key, "assets/sounds"};
}

std::string DiscoverMedia::to_res_path(std::string_view reference) {
    const std::string confined = confined_media_path(reference);
    constexpr std::string_view res_scheme = "res://";
    if (engine::starts_with(confined, res_scheme)) return confined.substr(res_scheme.size());
    return confined;
}

// Compares text without resolving parent steps, so the path must be confined beforehand.
bool DiscoverMedia::path_is_under_roots(std::string_view path, const Roots& roots) {
    const std::string p = without_trailing_slashes(clean(path));
    for (const std::string& raw : roots) {
        const std::string root = without_trailing_slashes(clean(raw));
        if (root.empty()) continue;
        // The added slash keeps "assets/items2/a.png" from counting as under "assets/items".
        if (p == root || engine::starts_with(p, root + "/")) return true;
    }
    return false;
}

bool DiscoverMedia::resource_exists(std::string_view path) {
    const std::string p = engine::trim(path);
    if (p.empty()) return false;
    auto& answers = caches().exists;
    if (auto it = answers.find(p); it != answers.end()) return it->second;
    // A folder is not a resource, even though it exists on disk.
    const bool found = engine::files().exists(p) && !engine::files().is_dir(p);
    return answers[p] = found;
}

// With "old/lion.png" and roots A and B, tries that path, then "A/lion.png", then "B/lion.png",
// and returns the first that exists or an empty string. When allow_direct is false, the path as
// written is accepted just under the roots.
std::string DiscoverMedia::resolve_media_path(std::string_view reference, const Roots& roots,
                                              bool allow_direct) {
    const std::string ref = clean(reference);
    if (ref.empty()) return {};
    const Roots cleaned = cleaned_roots(roots);
    auto key = std::make_tuple(ref, cleaned, allow_direct);
    auto& media = caches().media;
    if (auto it = media.find(key); it != media.end()) return it->second;

    std::string answer;
    // A reference that climbs out of the folders is no file of ours, by any route.
    const std::string direct = to_res_path(ref);
    if (!direct.empty()) {
        if ((allow_direct || path_is_under_roots(direct, cleaned)) && resource_exists(direct)) {
            answer = direct;
        } else {
            // Just the last segment is kept, so sub-folders named in the reference play no part in
            // the search.
            const std::string name = file_name_of(direct);
            for (const std::string& root : cleaned) {
                if (name.empty() || root.empty()) break;
                const std::string candidate = ContentRegistry::join_path(root, name);
                if (resource_exists(candidate)) {
                    answer = candidate;
                    break;
                }
            }
        }
    }
    // The empty answer is stored as well, which spares a page with a missing file the same search
    // at each showing.
    media[key] = answer;
    return answer;
}

std::string DiscoverMedia::resolve_image_path(std::string_view reference,
                                              std::string_view category) {
    return resolve_media_path(reference, image_roots(category));
}

std::string DiscoverMedia::resolve_sound_path(std::string_view reference,
                                              std::string_view category) {
    return resolve_media_path(reference, sound_roots(category));
}

std::string DiscoverMedia::resolve_coloring_path(std::string_view reference) {
    // Without direct paths, the result can come from the colouring folder alone.
    return resolve_media_path(reference, {COLORING_ROOT}, false);
}

// The coloured picture and its template share a file name: the path must lie in the coloured
// folder, and a file of that name must exist in the colouring folder.
bool DiscoverMedia::colored_image_has_template(std::string_view path) {
    const std::string p = to_res_path(path);
    const std::string prefix = std::string(ContentRegistry::ANIMAL_COLORED_ROOT) + "/";
    if (!engine::starts_with(p, prefix)) return false;
    return resource_exists(ContentRegistry::join_path(COLORING_ROOT, file_name_of(p)));
}

// The page's own category comes before the one on show. Outside the animals the registry decides;
// for an animal the named colouring is tried first, then its coloured picture.
std::string DiscoverMedia::coloring_path_for_page(const engine::Dictionary& page,
                                                  std::string_view current_category) {
    std::string own = text_field(page, "category");
    const std::string category = norm(own.empty() ? current_category : own);
    if (category != ANIMAL_CATEGORY)
        return ContentRegistry::drawing_template_path_for_item(category, page);
    const std::string coloring = text_field(page, "coloring_image");
    if (!coloring.empty()) {
        // A complete path is accepted wherever it lies; the search limited to the colouring folder
        // comes after it.
        const std::string direct = to_res_path(coloring);
        if (!direct.empty() && resource_exists(direct)) return direct;
        const std::string found = resolve_coloring_path(coloring);
        if (!found.empty()) return found;
    }
    std::string picture = page.has("image") ? text_field(page, "image") : std::string();
    // Used when "image" is absent; a blank "image" does not lead here.
    if (!page.has("image")) picture = text_field(page, "image_main");
    const std::string resolved = resolve_image_path(picture, category);
    // Returns the coloured picture, not the template, whose existence is just the condition.
    return colored_image_has_template(resolved) ? resolved : std::string();
}

PictureIndex DiscoverMedia::png_file_index(const Roots& roots) {
    const Roots cleaned = cleaned_roots(roots);
    auto& indexes = caches().indexes;
    if (auto it = indexes.find(cleaned); it != indexes.end()) return it->second;
    PictureIndex index;
    for (const std::string& path : ContentRegistry::png_files_in_roots(cleaned)) {
        std::string stem = file_name_of(path);
        if (const size_t dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
        const std::string key = norm(stem);
        // The first file with a key stays, so earlier roots win when two names normalize alike.
        if (key.empty() || !index.path_of(key).empty()) continue;
        index.entries.emplace_back(key, path);
    }
    return indexes[cleaned] = index;
}

// Counts single-byte insertions, removals and replacements, keeping two rows instead of the full
// table: "elephant" to "elefant" is 2.
size_t DiscoverMedia::levenshtein_distance(std::string_view left, std::string_view right) {
    std::vector<size_t> previous(right.size() + 1), current(right.size() + 1);
    // Row zero: reaching the first j bytes from nothing takes j insertions.
    for (size_t j = 0; j <= right.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= left.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= right.size(); ++j) {
            const size_t cost = left[i - 1] == right[j - 1] ? 0 : 1;
            // The three choices are dropping a byte of left, adding one of right, or pairing the
            // two, which is free when they are equal.
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
        }
        // The finished row becomes previous, which is why the result is read from there; with an
        // empty left it is still row zero.
        std::swap(previous, current);
    }
    return previous[right.size()];
}

bool DiscoverMedia::looks_like_key_variant(std::string_view left, std::string_view right) {
    const size_t d = levenshtein_distance(left, right);
    const size_t longest = std::max(left.size(), right.size());
    // Short names are refused because a few edits can turn one into another animal: "ours" and
    // "our" fail on length.
    if (longest < 5 || d > 3) return false;
    if (engine::starts_with(left, right) || engine::starts_with(right, left)) return true;
    const size_t p = common_prefix(left, right), s = common_suffix(left, right);
    // Shared ends must support a small distance. "elephant" and "elefant" share 3 bytes at each
    // end and pass; "chien" and "chat", at distance 3, share just the first 2 and fail.
    return s >= 4 || (p >= 3 && s >= 2) || (p >= 2 && s >= 3 && d <= 2);
}

std::string DiscoverMedia::find_probable_key(std::string_view key, const PictureIndex& index) {
    const std::string wanted = norm(key);
    if (wanted.empty()) return {};
    std::string best;
    size_t best_d = 0, best_len = 0;
    for (const auto& entry : index.entries) {
        const std::string candidate = norm(entry.first);
        // An equal key is no variant; the caller looks exact keys up before asking for a guess.
        if (candidate.empty() || candidate == wanted) continue;
        if (!looks_like_key_variant(wanted, candidate)) continue;
        const size_t d = levenshtein_distance(wanted, candidate);
        const size_t len = std::max(wanted.size(), candidate.size());
        // The smallest distance wins, then the longer pair, where the same number of edits is a
        // smaller part of the word. On a full tie the earlier entry stays.
        if (best.empty() || d < best_d || (d == best_d && len > best_len)) {
            // Keeps the key as stored in the index, so that path_of can find it.
            best = entry.first;
            best_d = d;
            best_len = len;
        }
    }
    return best;
}

// Looks at files directly in each root. The wanted extensions must be in lower case, since just
// the file's side is lowered.
bool DiscoverMedia::dir_has_files_with_extensions(const Roots& roots,
                                                  const std::vector<std::string>& extensions) {
    const Roots cleaned = cleaned_roots(roots);
    auto key = std::make_pair(cleaned, extensions);
    auto& tests = caches().extension_tests;
    if (auto it = tests.find(key); it != tests.end()) return it->second;
    bool found = false;
    for (const std::string& root : cleaned) {
        if (root.empty() || !engine::files().is_dir(root)) continue;
        for (const engine::DirEntry& entry : engine::files().list_dir(root)) {
            if (entry.is_dir) continue;
            const std::string ext = engine::to_lower(engine::path_extension(entry.name));
            if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) {
                found = true;
                break;
            }
        }
        // The break above leaves one folder's listing; this one ends the search through the roots.
        if (found) break;
    }
    return tests[key] = found;
}

// Pages already held by the library keep the paths resolved earlier, so a full reload needs its
// caches emptied too.
void DiscoverMedia::clear_caches() {
    caches() = MediaCaches{};
}

}  // namespace pelko::decouvrir
