#pragma once
// Resource addresses: one cleaned spelling per file of the resource folder, so that the cache,
// the failure memory and the background requests agree on what "the same path" is.
#include <string>
#include <string_view>

namespace engine {

/// What a resource path loads as, by its extension.
enum class ResourceKind {
    /// No loader for the extension.
    Unknown,
    /// No extension or ".scene": a scene file.
    Scene,
    /// ".png", ".jpg", ".jpeg" or ".svg".
    Texture,
    /// ".wav", ".ogg" or ".mp3".
    Audio,
};

/// The cleaned resource path: blanks trimmed, backslashes turned into "/", "res://" and
/// leading slashes dropped, "." parts and doubled slashes removed, ".." applied, a final
/// ".scene" dropped (a scene is named without it). False when
/// nothing is left, a ".." climbs above the folder, or the path names another scheme
/// ("user://").
bool clean_resource_path(std::string_view path, std::string& out);

/// The kind of a cleaned path (extension compared in lower case).
ResourceKind resource_kind_of(std::string_view clean_path);

/// The file address of a cleaned path: "res://<path>", with ".scene" added for a scene
/// path without extension.
std::string resource_address(const std::string& clean_path);

}  // namespace engine
