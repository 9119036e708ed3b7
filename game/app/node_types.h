#pragma once
// The node types that scene files may name, engine controls and the game's own screens.
namespace engine {
class NodeRegistry;
}

namespace pelko {

/// Registers every engine node type (2D, interface and 3D) and the game's own screens and
/// widgets with the scene-file registry (idempotent).
void register_pelko_node_types(engine::NodeRegistry& registry);

}  // namespace pelko
