/*
 * Gives a node registry one factory per type name, under which scene files can then ask for these
 * 3D nodes. The names are the keys scene files use, so renaming one here breaks scenes that carry
 * the old name.
 */
#include "engine/world3d/nodes/world3d_node_types.h"

#include "engine/world3d/nodes/area3d.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/character_body3d.h"
#include "engine/world3d/nodes/collision_shape3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/navigation_agent3d.h"
#include "engine/world3d/nodes/spring_arm3d.h"
#include "engine/world3d/nodes/world_root3d.h"

namespace engine {

void register_world3d_node_types(NodeRegistry& r) {
    r.add<Node3D>("Node3D");
    r.add<WorldRoot3D>("WorldRoot3D");
    r.add<MeshInstance3D>("MeshInstance3D");
    r.add<Marker3D>("Marker3D");
    r.add<Camera3D>("Camera3D");
    // Both light names build the same class, Light3D, and differ only in the constructor's
    // arguments, so they pass a factory of their own where the other types use the templated add.
    r.add("DirectionalLight3D", [] {
        return std::unique_ptr<Node>(
            std::make_unique<Light3D>("DirectionalLight3D", LightType::Directional));
    });
    r.add("OmniLight3D", [] {
        return std::unique_ptr<Node>(std::make_unique<Light3D>("OmniLight3D", LightType::Point));
    });
    r.add<CollisionShape3D>("CollisionShape3D");
    r.add<StaticBody3D>("StaticBody3D");
    r.add<CharacterBody3D>("CharacterBody3D");
    r.add<Area3D>("Area3D");
    r.add<SpringArm3D>("SpringArm3D");
    r.add<NavigationAgent3D>("NavigationAgent3D");
}

}  // namespace engine
