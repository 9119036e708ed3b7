/*
 * Finds the host that serves a guest by climbing the tree and then trying the current scene, and
 * recognises the avatar's body by its group.
 */
#include "game/world/world_guests.h"

#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"

namespace pelko {

PromptHost* find_prompt_host(const engine::Node* guest, bool include_self) {
    if (!guest) return nullptr;
    for (const engine::Node* n = include_self ? guest : guest->get_parent(); n; n = n->get_parent())
        if (auto* host = dynamic_cast<PromptHost*>(const_cast<engine::Node*>(n))) return host;
    // Without a current scene the cast simply yields null.
    if (engine::SceneTree* tree = guest->get_tree())
        return dynamic_cast<PromptHost*>(tree->get_current_scene());
    return nullptr;
}

bool is_player_body(const engine::Node* body) {
    return body && body->is_in_group(PLAYER_GROUP);
}

}  // namespace pelko
