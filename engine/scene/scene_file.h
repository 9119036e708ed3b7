#pragma once
// Scene files: JSON node trees kept as "res://<path>.scene" and opened by the path without
// its extension ("scenes/app/TitleScreen"):
//   {"type": "TitleScreen", "name": "Title", "values": {...}, "groups": ["..."],
//    "children": [ {...} ], "instance": "scenes/ui/PortalPrompt"}
// A node with "instance" is built from that scene file's root, then gets its own name,
// values, groups and extra children on top.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "engine/scene/node.h"
#include "engine/scene/node_registry.h"

namespace engine {

class PackedScene;

/// One node of a parsed scene file.
struct SceneNodeData {
    /// Registered type; "Node" when the file gives none.
    std::string type = "Node";
    /// Empty: the type name, or for an instance the instanced root's name.
    std::string name;
    /// Handed to Node::set_value in file order.
    Dictionary values;
    std::vector<std::string> groups;
    /// Path of the instanced scene file, or empty.
    std::string instance;
    /// The instanced scene once loaded; null when the instance could not be loaded.
    std::shared_ptr<const PackedScene> instance_scene;
    std::vector<SceneNodeData> children;
};

/// Outcome of parsing scene text.
struct SceneParseResult {
    bool ok = false;
    SceneNodeData root;
    /// Why it failed (bad JSON, not an object).
    std::string error;
};

/// Parses the text of a scene file. Fields of the wrong kind are skipped with a warning that
/// names `path`; only unreadable JSON or a root that is not an object fails.
SceneParseResult parse_scene_text(std::string_view text, const std::string& path);

/// A loaded scene file, ready to be built into nodes (on the main thread) any number of times.
class PackedScene {
  public:
    PackedScene(std::string path, SceneNodeData root);

    /// The extension-less resource path it was read from.
    const std::string& get_path() const { return path_; }
    const SceneNodeData& root() const { return root_; }

    /// Builds the node tree. Unknown types become plain nodes and unknown values are skipped,
    /// each with a warning; never null.
    std::unique_ptr<Node> instantiate(const NodeRegistry& registry = NodeRegistry::global()) const;

  private:
    std::string path_;
    SceneNodeData root_;
};

/// Calls `fn` for every string among the values of `data` and its children (nested arrays
/// and dictionaries included), not descending into instanced scenes.
void for_each_string_value(const SceneNodeData& data,
                           const std::function<void(const std::string&)>& fn);

}  // namespace engine
