#pragma once
// The node types that scene files may name, engine controls and the game's own screens.
namespace engine {
class NodeRegistry;
}

namespace pelko {

/// Registers every engine and game node type used by scene files (idempotent).
void register_pelko_node_types(engine::NodeRegistry& registry);

}  // namespace pelko
