#pragma once
// Meshes and materials written as scene values, so that a model (named meshes and anchors)
// is a plain scene file:
//   "mesh": {"type": "sphere", "radius": 1.2, "height": 2.4}
//   "material": {"albedo_color": "#ffcc33", "albedo_texture": "res://assets/x.png",
//                "unshaded": true, "emission": "#ff8800", "emission_energy": 2,
//                "transparency": "alpha", "cull_mode": "disabled", "roughness": 0.8}
#include <memory>

#include "engine/core/variant.h"
#include "engine/world3d/material3d.h"
#include "engine/world3d/mesh_data.h"

namespace engine {

/// Builds the mesh a value describes; false (with a warning naming `owner`) for an unknown type.
bool mesh_from_value(const Variant& value, MeshData& out, const std::string& owner);
/// The same, shared with every caller that asked for the same settings (defaults filled in)
/// while one of them still holds it; null (with the warning) for an unknown type. The mesh is
/// never changed in place: new settings take another mesh.
std::shared_ptr<const MeshData> shared_mesh_from_value(const Variant& value,
                                                       const std::string& owner);
/// Reads a material; unknown members are warned about and skipped.
Material3D material_from_value(const Variant& value, const std::string& owner);

}  // namespace engine
