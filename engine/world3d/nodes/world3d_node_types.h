#pragma once
// Makes the 3D node classes known to scene files by their type names.
#include "engine/scene/node_registry.h"

namespace engine {

/// Registers "Node3D", "WorldRoot3D", "MeshInstance3D", "Marker3D", "Camera3D",
/// "DirectionalLight3D", "OmniLight3D", "CollisionShape3D", "StaticBody3D",
/// "CharacterBody3D", "Area3D", "SpringArm3D" and "NavigationAgent3D".
void register_world3d_node_types(NodeRegistry& registry = NodeRegistry::global());

}  // namespace engine
