#pragma once
// Meshes built in code: the world's props, the collectibles' looks and the planets.
// Every builder gives outward normals and counter-clockwise fronts; bad sizes or segment
// counts are clamped to the smallest mesh that still makes sense.
#include "engine/world3d/mesh_data.h"

namespace engine {

/// Box centred on the origin.
struct BoxMeshSettings {
    /// Full size along each axis (units).
    Vector3 size{1, 1, 1};
};

/// Sphere (or spheroid when height differs from twice the radius) centred on the origin.
struct SphereMeshSettings {
    /// Radius in the horizontal plane (units).
    double radius = 0.5;
    /// Full height along y (units); squashes or stretches the sphere.
    double height = 1.0;
    /// Segments around the vertical axis (at least 3).
    int radial_segments = 32;
    /// Rings from pole to pole (at least 2).
    int rings = 16;
};

/// Cylinder, tapered cylinder or cone (a radius of 0) along y, centred on the origin.
struct CylinderMeshSettings {
    /// Radius of the top cap (units); 0 gives a cone tip.
    double top_radius = 0.5;
    /// Radius of the bottom cap (units).
    double bottom_radius = 0.5;
    /// Full height (units).
    double height = 2.0;
    /// Segments around the axis (at least 3).
    int radial_segments = 32;
    /// Bands along the height (at least 1).
    int rings = 1;
    /// Close the top and the bottom with flat discs.
    bool cap_top = true;
    bool cap_bottom = true;
};

/// Capsule along y: a cylinder with hemispherical ends.
struct CapsuleMeshSettings {
    /// Radius of the tube and the ends (units).
    double radius = 0.5;
    /// Full height, ends included (units); never below twice the radius.
    double height = 2.0;
    /// Segments around the axis (at least 3).
    int radial_segments = 32;
    /// Rings in each hemisphere (at least 1).
    int rings = 8;
};

/// Flat rectangle in the xz plane facing +y.
struct PlaneMeshSettings {
    /// Size along x and z (units).
    Vector2 size{2, 2};
    /// Extra cuts along x and z (0 gives two triangles).
    int subdivide_width = 0;
    int subdivide_depth = 0;
};

/// Ring around the y axis, lying in the xz plane (orbit guides).
struct TorusMeshSettings {
    /// Distance from the axis to the inner edge (units).
    double inner_radius = 0.5;
    /// Distance from the axis to the outer edge (units).
    double outer_radius = 1.0;
    /// Segments around the y axis (at least 3).
    int rings = 64;
    /// Segments around the tube (at least 3).
    int ring_segments = 32;
};

/// Rectangle in the xy plane facing +z (billboards, markers).
struct QuadMeshSettings {
    /// Width and height (units).
    Vector2 size{1, 1};
};

MeshData make_box_mesh(const BoxMeshSettings& s = {});
MeshData make_sphere_mesh(const SphereMeshSettings& s = {});
MeshData make_cylinder_mesh(const CylinderMeshSettings& s = {});
MeshData make_capsule_mesh(const CapsuleMeshSettings& s = {});
MeshData make_plane_mesh(const PlaneMeshSettings& s = {});
MeshData make_torus_mesh(const TorusMeshSettings& s = {});
MeshData make_quad_mesh(const QuadMeshSettings& s = {});

}  // namespace engine
