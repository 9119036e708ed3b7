/*
 * Turns scene text into a tree of plain node records, and such a tree into live nodes. Parsing
 * only records instance paths; the instance_scene pointers must be filled in between, or build
 * falls back to the node's own type. Building reads the records without changing them, so one
 * PackedScene can be instantiated repeatedly. Bad fields and unknown types cost a warning and
 * leave a default in place, while bad JSON or a root that is not an object ends the parse.
 */
#include "engine/scene/scene_file.h"

#include "engine/core/json.h"
#include "engine/core/log.h"

namespace engine {

namespace {

void warn(const std::string& path, const std::string& what) {
    log_warning("SceneLoader: " + what + " dans " + path);
}

void parse_node(const Dictionary& obj, const std::string& path, SceneNodeData& out) {
    for (const auto& [key, value] : obj) {
        if (key == "type") {
            if (value.is_string() && !value.string().empty()) {
                out.type = value.string();
            } else {
                warn(path, "champ \"type\" invalide");
            }
        } else if (key == "name") {
            if (value.is_string()) {
                out.name = value.string();
            } else {
                warn(path, "champ \"name\" invalide");
            }
        } else if (key == "values") {
            if (value.is_dictionary()) {
                out.values = value.dictionary();
            } else {
                warn(path, "champ \"values\" invalide");
            }
        } else if (key == "groups") {
            if (!value.is_array()) {
                warn(path, "champ \"groups\" invalide");
                continue;
            }
            for (const auto& g : value.array()) {
                if (g.is_string() && !g.string().empty()) {
                    out.groups.push_back(g.string());
                } else {
                    warn(path, "groupe invalide " + g.to_debug_string());
                }
            }
        } else if (key == "instance") {
            if (value.is_string() && !value.string().empty()) {
                out.instance = value.string();
            } else {
                warn(path, "champ \"instance\" invalide");
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                warn(path, "champ \"children\" invalide");
                continue;
            }
            for (const auto& c : value.array()) {
                if (!c.is_dictionary()) {
                    warn(path, "enfant ignore (pas un objet)");
                    continue;
                }
                // The slot is created first and filled in place. The recursion appends only to the
                // new child's own lists, so the reference to back() stays valid until it returns.
                out.children.emplace_back();
                parse_node(c.dictionary(), path, out.children.back());
            }
        } else {
            warn(path, "champ inconnu \"" + key + "\"");
        }
    }
}

// Builds depth first: a child's whole subtree exists before it is attached. For an instance, the
// other scene's root arrives complete with its children, and this record's name, values, groups
// and children are applied over it.
std::unique_ptr<Node> build(const SceneNodeData& data, const NodeRegistry& registry,
                            const std::string& path) {
    std::unique_ptr<Node> node;
    if (data.instance_scene) {
        node = data.instance_scene->instantiate(registry);
    } else {
        if (!data.instance.empty()) {
            // The loader has already said why; the node keeps its place as its own type.
            warn(path, "instance absente \"" + data.instance + "\"");
        }
        node = registry.create(data.type);
        if (!node) {
            warn(path, "type inconnu \"" + data.type + "\", noeud simple utilise");
            node = std::make_unique<Node>();
        }
        // The type name is only a default; a name given in the file replaces it just below. An
        // instance skips this and keeps the name its own scene gave it.
        node->set_name(data.type);
    }
    if (!data.name.empty()) node->set_name(data.name);
    for (const auto& [key, value] : data.values) {
        if (!node->set_value(key, value))
            warn(path, "valeur inconnue \"" + key + "\" pour le noeud \"" + node->get_name() +
                           "\" (" + data.type + ")");
    }
    for (const auto& g : data.groups) node->add_to_group(g);
    for (const auto& child : data.children) node->add_child(build(child, registry, path));
    return node;
}

// Only values are reported, not dictionary keys: {"icon": ["a.png", 3]} yields "a.png" alone.
void strings_in(const Variant& v, const std::function<void(const std::string&)>& fn) {
    if (v.is_string()) {
        fn(v.string());
    } else if (v.is_array()) {
        for (const auto& e : v.array()) strings_in(e, fn);
    } else if (v.is_dictionary()) {
        for (const auto& [k, e] : v.dictionary()) strings_in(e, fn);
    }
}

}  // namespace

SceneParseResult parse_scene_text(std::string_view text, const std::string& path) {
    SceneParseResult result;
    JsonParseResult json = json_parse(text);
    if (!json.ok) {
        result.error = "JSON invalide (" + json.error + ")";
        return result;
    }
    if (!json.value.is_dictionary()) {
        result.error = "la scene n'est pas un objet JSON";
        return result;
    }
    parse_node(json.value.dictionary(), path, result.root);
    result.ok = true;
    return result;
}

PackedScene::PackedScene(std::string path, SceneNodeData root)
    : path_(std::move(path)), root_(std::move(root)) {}

std::unique_ptr<Node> PackedScene::instantiate(const NodeRegistry& registry) const {
    std::unique_ptr<Node> node = build(root_, registry, path_);
    // Set after build, so when the root is itself an instance, this scene's path replaces the one
    // the inner instantiate stored. SceneTree::reload_current_scene reads the path back to find
    // the file.
    node->set_scene_file_path(path_);
    return node;
}

void for_each_string_value(const SceneNodeData& data,
                           const std::function<void(const std::string&)>& fn) {
    for (const auto& [k, v] : data.values) strings_in(v, fn);
    for (const auto& c : data.children) for_each_string_value(c, fn);
}

}  // namespace engine
