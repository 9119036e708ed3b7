#pragma once
// Still meshes of one look merged into one mesh in world space, so that a whole patch of
// fence posts or a house's walls costs the renderer one draw. Each merged mesh instance
// remembers the batch it went into and how it looked then; while every member still looks
// that way the batch is drawn in their place, and as soon as one moves, hides, changes mesh or
// material, or leaves the tree, its batch-mates are drawn one by one again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/transform3d.h"
#include "engine/world3d/aabb.h"
#include "engine/world3d/material3d.h"
#include "engine/world3d/mesh_data.h"

namespace engine {

/// One member's triangles in a merged mesh, and where they lie in the world: a batch seen in
/// part draws only the members in view.
struct StaticBatchPart3D {
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    AABB bounds;
};

struct StaticBatch3D {
    /// The members' triangles, already placed in the world, and their bounds.
    std::shared_ptr<const MeshData> mesh;
    AABB bounds;
    /// Each member's share of `mesh`, in order.
    std::shared_ptr<const std::vector<StaticBatchPart3D>> parts;
    /// The shared look: the first member's material, or a copy of it whose picture is a
    /// palette of the members' colours.
    std::shared_ptr<const Material3D> material;
    bool cast_shadow = true;
    /// How many mesh instances were merged into it.
    size_t members = 0;
    /// For logs and tests.
    std::string name;
};

/// What a mesh instance remembers of the batch it went into.
struct StaticBatchMember3D {
    /// Null when the instance draws on its own.
    std::shared_ptr<const StaticBatch3D> batch;
    /// Its world placement, mesh, material and shadow flag when baked.
    Transform3D placement;
    std::shared_ptr<const MeshData> mesh;
    std::shared_ptr<const Material3D> material;
    bool cast_shadow = true;

    /// True while the instance looks as it did when merged.
    bool still_holds(const std::shared_ptr<const MeshData>& now_mesh,
                     const std::shared_ptr<const Material3D>& now_material, bool now_cast_shadow,
                     const Transform3D& now_placement) const {
        return batch && now_mesh == mesh && now_material == material &&
               now_cast_shadow == cast_shadow && now_placement == placement;
    }
};

}  // namespace engine
