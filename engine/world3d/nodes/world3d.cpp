/*
 * Remembers which node owns a body through weak references, so the entry of a destroyed node reads
 * as null until it is unregistered, and copies node groups onto the body records.
 */
#include "engine/world3d/nodes/world3d.h"

#include "engine/world3d/nodes/collision_object3d.h"

namespace engine {

void World3D::register_object(BodyId3D id, CollisionObject3D* node) {
    objects_[id] = WeakRef<CollisionObject3D>(node);
}

void World3D::unregister_object(BodyId3D id) {
    objects_.erase(id);
}

CollisionObject3D* World3D::object_for(BodyId3D id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.get();
}

void World3D::sync_groups() {
    for (const auto& [id, ref] : objects_)
        if (CollisionObject3D* node = ref.get()) physics.set_groups(id, node->get_groups());
}

}  // namespace engine
