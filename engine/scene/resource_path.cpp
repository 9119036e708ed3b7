/*
 * Turns a path as written into one canonical key, then derives from that key the resource kind and
 * the file system address. The last two expect a cleaned path, in which a scene normally has no
 * extension.
 */
#include "engine/scene/resource_path.h"

#include <vector>

#include "engine/core/strings.h"
#include "engine/io/file_system.h"

namespace engine {

bool clean_resource_path(std::string_view path, std::string& out) {
    std::string p = trim(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    // Slashes are unified first, so the prefix is found in either style. Only one is removed; a
    // scheme still present afterwards is refused.
    if (starts_with(p, "res://")) p.erase(0, 6);
    if (p.find("://") != std::string::npos) return false;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string part = p.substr(start, end - start);
        // "a/./b//../c" gives "a/c", while "a/../../b" fails because ".." would climb above the
        // root.
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    if (parts.empty()) return false;
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined += '/';
        joined += part;
    }
    // "x" and "x.scene" name one scene.
    if (ends_with(joined, ".scene") && joined.size() > 6 && joined[joined.size() - 7] != '/')
        joined.resize(joined.size() - 6);
    // Written only on success; a refused path leaves out untouched.
    out = std::move(joined);
    return true;
}

ResourceKind resource_kind_of(std::string_view clean_path) {
    const std::string ext = to_lower(path_extension(clean_path));
    // Case is ignored here, but the key keeps its own.
    if (ext.empty() || ext == "scene") return ResourceKind::Scene;
    if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "svg") return ResourceKind::Texture;
    if (ext == "wav" || ext == "ogg" || ext == "mp3") return ResourceKind::Audio;
    return ResourceKind::Unknown;
}

std::string resource_address(const std::string& clean_path) {
    if (path_extension(clean_path).empty()) return "res://" + clean_path + ".scene";
    return "res://" + clean_path;
}

}  // namespace engine
