#pragma once
// A mesh drawn at the node's place, with its material.
#include <memory>

#include "engine/world3d/material3d.h"
#include "engine/world3d/mesh_data.h"
#include "engine/world3d/nodes/node3d.h"
#include "engine/world3d/static_batch3d.h"

namespace engine {

class MeshInstance3D : public Node3D {
  public:
    using Node3D::Node3D;

    /// Shared between instances; null draws nothing.
    std::shared_ptr<const MeshData> mesh;
    /// Null draws plain white.
    std::shared_ptr<const Material3D> material;
    /// Whether the mesh draws into the shadow maps of the lights that cast them.
    bool cast_shadow = true;
    /// A small detail (an eye's glint) that a view drawn at fewer pixels than the window
    /// still draws at the window's own pixels, so that stretching does not blur it away.
    bool keep_sharp = false;
    /// The merged mesh it is drawn through, when the scene's still meshes were merged
    /// (static_batching.h); the gather checks it still holds each frame.
    StaticBatchMember3D batch;

    /// The primitive's settings as the scene gave them ("type", "radius", ...), kept so that
    /// callers can read a shape's measures back; empty for a mesh set in code.
    Dictionary mesh_settings;
    /// The inner and outer radius of a torus mesh (the primitive's defaults for a key the
    /// scene left out); false for any other mesh.
    bool ring_radii(double& inner_radius, double& outer_radius) const;
    /// Scene values "mesh", "material", "cast_shadow" and "keep_sharp" (see mesh_values.h).
    bool set_value(const std::string& key, const Variant& value) override;
};

/// A placed point with no look of its own (return points, prompt anchors, sun anchor).
class Marker3D : public Node3D {
  public:
    using Node3D::Node3D;
};

}  // namespace engine
