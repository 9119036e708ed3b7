/*
 * Keeps a weak list of nodes, proposes which of them should own the prompt, and works out where
 * that prompt hangs and what it says. Selecting changes nothing: the caller stores the choice with
 * set_active, and the next selection favours that stored node. The anchor and caption functions
 * hold no state; they try their sources in order and take the first that gives something.
 */
#include "game/world/prompt_registry.h"

#include <algorithm>

#include "engine/core/strings.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "game/data/key_display_form.h"
#include "game/world/world_guests.h"

namespace pelko {

using engine::Node3D;

bool PromptRegistry::add(Node3D* node) {
    // Refusing duplicates lets remove erase a single entry and be sure the node is gone.
    if (!node || contains(node)) return false;
    nodes_.emplace_back(node);
    return true;
}

bool PromptRegistry::remove(Node3D* node) {
    // Done before the list is searched, so an active node that was never listed is cleared too.
    if (node && active_.get() == node) active_.reset();
    auto it = std::find_if(nodes_.begin(), nodes_.end(),
                           [node](const engine::WeakRef<Node3D>& w) { return w.get() == node; });
    // A null node would match the entry of a freed one, since both read as null; this test keeps
    // that entry for prune.
    if (!node || it == nodes_.end()) return false;
    nodes_.erase(it);
    return true;
}

void PromptRegistry::prune() {
    // Going backwards, an erase shifts only entries already checked.
    for (size_t i = nodes_.size(); i-- > 0;)
        if (!nodes_[i].valid()) nodes_.erase(nodes_.begin() + long(i));
    if (!active_.valid()) active_.reset();
}

std::vector<Node3D*> PromptRegistry::nodes() const {
    std::vector<Node3D*> out;
    out.reserve(nodes_.size());
    // Freed nodes are skipped, so the result can be shorter than size() until prune runs.
    for (const auto& w : nodes_)
        if (Node3D* n = w.get()) out.push_back(n);
    return out;
}

bool PromptRegistry::contains(const Node3D* node) const {
    return node &&
           std::any_of(nodes_.begin(), nodes_.end(),
                       [node](const engine::WeakRef<Node3D>& w) { return w.get() == node; });
}

Node3D* PromptRegistry::select(const std::function<double(Node3D*)>& distance,
                               double margin) const {
    Node3D* nearest = nullptr;
    double nearest_distance = 0.0;
    // A copy: a distance query must not be able to change the list under the walk.
    for (Node3D* n : nodes()) {
        const double d = distance(n);
        if (!nearest || d < nearest_distance) {
            nearest = n;
            nearest_distance = d;
        }
    }
    if (!nearest) return nullptr;
    Node3D* current = active_.get();
    // The margin stops the prompt from flipping between two guests at similar distances. With
    // margin 0.5 and the nearest at 2.0, an active one at 2.4 stays and one at 2.6 gives way. A
    // negative margin turns this off, and an active node no longer listed cannot win.
    if (margin >= 0.0 && current && contains(current) &&
        distance(current) <= nearest_distance + margin)
        return current;
    return nearest;
}

namespace {

Node3D* own_anchor(Node3D* node) {
    if (auto* guest = dynamic_cast<PromptGuest*>(node)) return guest->get_prompt_anchor();
    return nullptr;
}

Node3D* child3d(Node3D* node, const char* name) {
    return dynamic_cast<Node3D*>(node->find_child(name, false));
}

Node3D* collision_shape_child(Node3D* node) {
    // Looks at direct children only and takes the first shape in their order.
    for (engine::Node* c : node->get_children())
        if (auto* shape = dynamic_cast<engine::CollisionShape3D*>(c)) return shape;
    return nullptr;
}

std::string own_label(Node3D* node) {
    if (auto* guest = dynamic_cast<PromptGuest*>(node))
        if (auto label = guest->get_prompt_label()) return engine::trim(*label);
    return {};
}

}  // namespace

Node3D* portal_prompt_anchor(Node3D* candidate) {
    if (!candidate) return nullptr;
    if (Node3D* a = own_anchor(candidate)) return a;
    if (Node3D* a = child3d(candidate, "PromptAnchor")) return a;
    if (Node3D* a = child3d(candidate, "ReturnPoint")) return a;
    if (Node3D* a = collision_shape_child(candidate)) return a;
    return candidate;
}

Node3D* sleep_prompt_anchor(Node3D* bed) {
    if (!bed) return nullptr;
    if (Node3D* a = own_anchor(bed)) return a;
    if (Node3D* a = child3d(bed, "PromptAnchor")) return a;
    return bed;
}

std::string portal_caption_from_name(std::string_view node_name) {
    return key_display_form(engine::replace_all(node_name, "Portal", ""));
}

std::string portal_prompt_caption(Node3D* candidate) {
    if (!candidate) return {};
    std::string label = own_label(candidate);
    return label.empty() ? portal_caption_from_name(candidate->get_name()) : label;
}

std::string sleep_prompt_caption(Node3D* bed) {
    // A null bed still gets "Dormir", whereas portal_prompt_caption gives an empty string for
    // null.
    std::string label = bed ? own_label(bed) : std::string();
    return label.empty() ? std::string("Dormir") : label;
}

}  // namespace pelko
