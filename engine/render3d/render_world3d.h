#pragma once
// What the 3D renderer draws in one frame: mesh instances, lights and the environment.
// Plain data, so that scene nodes fill it and tests build it by hand.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/world3d/light3d.h"
#include "engine/world3d/material3d.h"
#include "engine/world3d/mesh_data.h"
#include "engine/world3d/static_batch3d.h"

namespace engine {

struct RenderInstance3D {
    /// Shared so that many instances draw one upload; null draws nothing.
    std::shared_ptr<const MeshData> mesh;
    /// Null draws with a plain white material.
    std::shared_ptr<const Material3D> material;
    /// Model to world.
    Transform3D transform;
    bool visible = true;
    /// Drawn into the shadow maps (blended surfaces never are).
    bool cast_shadow = true;
    /// Drawn at the window's own pixels even where the view is stretched (MeshInstance3D).
    bool keep_sharp = false;
    /// For logs and tests (the node's name).
    std::string name;
    /// The mesh's own bounds when known ahead: a merged mesh, checked and measured once when
    /// made, is then neither measured nor checked again each frame.
    std::optional<AABB> mesh_bounds;
    /// A merged mesh's members (their index ranges and world bounds): the renderer draws
    /// only the ones in view. Null: the mesh is drawn whole.
    std::shared_ptr<const std::vector<StaticBatchPart3D>> parts;
};

struct RenderWorld3D {
    std::vector<RenderInstance3D> instances;
    std::vector<LightData3D> lights;
    Environment3D environment;
};

}  // namespace engine
