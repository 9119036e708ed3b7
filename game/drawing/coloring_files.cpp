/*
 * Derives where a colouring and its thumbnail are stored, and removes such files from their two
 * folders. Both paths share one file name, built from the choice id and the template path alone,
 * so the pair can be found again without a stored list.
 */
#include "game/drawing/coloring_files.h"

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/io/file_system.h"
#include "game/data/content_registry.h"

namespace pelko::coloring_files {

std::string normalize_key(std::string_view value) {
    return ContentRegistry::normalize_key(value);
}

// 32-bit FNV-1a over the trimmed bytes, where unsigned overflow wraps. The result is part of
// stored file names, so changing it would cut existing colourings off from their templates.
uint32_t path_hash(std::string_view template_path) {
    const std::string text = engine::trim(template_path);
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::string file_name(std::string_view choice_id, std::string_view template_path) {
    const std::string templ = engine::trim(template_path);
    std::string key = normalize_key(choice_id);
    // A choice id that normalises to nothing is replaced by the template's base name:
    // "assets/coloriages/fox.png" supplies "fox".
    if (key.empty()) {
        std::string base = templ.substr(
            templ.find_last_of('/') == std::string::npos ? 0 : templ.find_last_of('/') + 1);
        if (const size_t dot = base.find_last_of('.'); dot != std::string::npos) base.resize(dot);
        key = normalize_key(base);
    }
    // The hash separates templates whose keys normalise alike.
    return key + "_" + std::to_string(path_hash(templ)) + ".png";
}

std::string drawing_path(std::string_view choice_id, std::string_view template_path) {
    return std::string(DRAWING_DIR) + "/" + file_name(choice_id, template_path);
}

std::string thumbnail_path(std::string_view choice_id, std::string_view template_path) {
    return std::string(THUMBNAIL_DIR) + "/" + file_name(choice_id, template_path);
}

namespace {

/// Removes the files of both folders whose lower-case name ends with `suffix`.
int remove_with_suffix(std::string_view suffix) {
    engine::FileSystem& fs = engine::files();
    int removed = 0;
    for (const char* folder : {DRAWING_DIR, THUMBNAIL_DIR}) {
        if (!fs.is_dir(folder)) continue;
        for (const engine::DirEntry& e : fs.list_dir(folder)) {
            // Only the name is lowered, so `suffix` must already be lower case.
            if (e.is_dir || !engine::ends_with(engine::to_lower(e.name), suffix)) continue;
            if (fs.remove(std::string(folder) + "/" + e.name)) ++removed;
        }
    }
    return removed;
}

}  // namespace

// Names ending in ".png.tmp" do not match and stay for remove_interrupted_writes.
int remove_all_colourings() {
    return remove_with_suffix(".png");
}

int remove_interrupted_writes() {
    const int removed = remove_with_suffix(".png.tmp");
    if (removed > 0)
        engine::log_info("Dessiner: fichiers temporaires d'ecritures interrompues retires: " +
                         std::to_string(removed));
    return removed;
}

// Accepts direct children only: "dir/a.png" passes, "dir/sub/a.png" and "dir/.." do not.
bool is_inside(std::string_view path, std::string_view folder) {
    const std::string p = engine::trim(path);
    const std::string prefix = std::string(folder) + "/";
    if (!engine::starts_with(p, prefix)) return false;
    const std::string rest = p.substr(prefix.size());
    return !rest.empty() && rest.find('/') == std::string::npos &&
           rest.find('\\') == std::string::npos && rest != "." && rest != "..";
}

}  // namespace pelko::coloring_files
