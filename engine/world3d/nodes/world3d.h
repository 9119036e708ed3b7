#pragma once
// The 3D world of a scene: its collision world, its navigation mesh and its environment,
// and which node owns each body. Owned by a WorldRoot3D; bodies below it find it.
#include <map>
#include <memory>

#include "engine/core/object.h"
#include "engine/world3d/light3d.h"
#include "engine/world3d/navigation_mesh3d.h"
#include "engine/world3d/physics_world3d.h"

namespace engine {

class CollisionObject3D;

class World3D {
  public:
    PhysicsWorld3D physics;
    /// Baked by WorldRoot3D::bake_navigation; agents plan over it.
    std::shared_ptr<NavigationMesh3D> navigation = std::make_shared<NavigationMesh3D>();
    Environment3D environment;

    void register_object(BodyId3D id, CollisionObject3D* node);
    void unregister_object(BodyId3D id);
    /// The node of a body; null when unknown or already destroyed.
    CollisionObject3D* object_for(BodyId3D id) const;
    /// Copies each node's groups onto its body record, for code that asks the physics
    /// world directly (nodes may join groups after their body was made).
    void sync_groups();

  private:
    std::map<BodyId3D, WeakRef<CollisionObject3D>> objects_;
};

}  // namespace engine
