#pragma once
// A mesh drawn at the node's place, with its material.
#include <memory>

#include "engine/world3d/material3d.h"
#include "engine/world3d/mesh_data.h"
#include "engine/world3d/nodes/node3d.h"

namespace engine {

class MeshInstance3D : public Node3D {
  public:
    using Node3D::Node3D;

    /// Shared between instances; null draws nothing.
    std::shared_ptr<const MeshData> mesh;
    /// Null draws plain white.
    std::shared_ptr<const Material3D> material;
    /// Whether the mesh should cast shadows (kept for the scene; the renderer draws none yet).
    bool cast_shadow = true;

    /// Scene values "mesh", "material" and "cast_shadow" (see mesh_values.h).
    bool set_value(const std::string& key, const Variant& value) override;
};

/// A placed point with no look of its own (return points, prompt anchors, sun anchor).
class Marker3D : public Node3D {
  public:
    using Node3D::Node3D;
};

}  // namespace engine
