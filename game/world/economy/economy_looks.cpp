/*
 * Builds small item models by adding sphere and cylinder nodes under the root they are given. Each
 * part gets its own node, position and rotation, but takes its mesh and material from caches keyed
 * by their numbers, so equal parts share the same data. The shared data is const: a single part
 * can't be recoloured or reshaped in place, it must be given another mesh or material. The
 * builders only add children, so calling one twice on the same root doubles the look.
 */
#include "game/world/economy/economy_looks.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/world3d/material3d.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/primitive_mesh.h"

namespace pelko {

namespace {

using engine::Color;
using engine::Node3D;
using engine::Vector3;

constexpr double DEG = M_PI / 180.0;
constexpr double BERRY_ROUGHNESS = 0.58;
constexpr double ITEM_ROUGHNESS = 0.62;

// Looks repeat (five berries a bush, three leaves a collectible, two bushes): identical meshes
// and materials are built once for the whole run and shared. Only a few dozen kinds exist.
template <class T>
std::shared_ptr<const T> shared(const std::string& key, const std::function<T()>& make) {
    // A static in a template exists once per type, so mesh and material keys can't clash. Entries
    // are never dropped, and the map has no lock, so callers must stay on one thread.
    static std::map<std::string, std::shared_ptr<const T>> cache;
    auto& slot = cache[key];
    // `make` runs only for an empty slot. If it throws, the slot stays empty and the next call
    // tries again.
    if (!slot) slot = std::make_shared<const T>(make());
    return slot;
}

// `std::to_string` writes six decimals, so {0, 0.095, 0.19} becomes "0.000000,0.095000,0.190000,".
// Sizes that differ only beyond the sixth decimal share one entry; the commas keep neighbouring
// numbers apart.
std::string key_of(std::initializer_list<double> values) {
    std::string k;
    for (double v : values) k += std::to_string(v) + ",";
    return k;
}

std::shared_ptr<const engine::Material3D> plain(Color c, double roughness) {
    return shared<engine::Material3D>(key_of({c.r, c.g, c.b, roughness}), [&] {
        engine::Material3D m;
        m.albedo_color = c;
        m.roughness = roughness;
        return m;
    });
}

// A sphere of `radius` scaled vertically to the total `height`.
engine::MeshInstance3D* sphere(Node3D& root, const char* name, double radius, double height,
                               Vector3 at, Color c, double roughness = ITEM_ROUGHNESS) {
    auto* m = root.add_new_child<engine::MeshInstance3D>(name);
    // Spheres are tagged 0 and cylinders 1 because both live in the same mesh cache. The segment
    // and ring counts are constants and so not in the key; they must join it if they ever vary.
    m->mesh = shared<engine::MeshData>(key_of({0, radius, height}), [&] {
        engine::SphereMeshSettings s;
        s.radius = radius;
        s.height = height;
        s.radial_segments = 16;
        s.rings = 8;
        return engine::make_sphere_mesh(s);
    });
    m->material = plain(c, roughness);
    m->set_position(at);
    return m;
}

engine::MeshInstance3D* cylinder(Node3D& root, const char* name, double bottom, double top,
                                 double height, Vector3 at, Color c) {
    auto* m = root.add_new_child<engine::MeshInstance3D>(name);
    m->mesh = shared<engine::MeshData>(key_of({1, bottom, top, height}), [&] {
        engine::CylinderMeshSettings s;
        s.bottom_radius = bottom;
        s.top_radius = top;
        s.height = height;
        s.radial_segments = 16;
        return engine::make_cylinder_mesh(s);
    });
    m->material = plain(c, ITEM_ROUGHNESS);
    m->set_position(at);
    return m;
}

void leaves(Node3D& root, Color c) {
    for (Vector3 at : {Vector3(-0.18, 0, 0), Vector3(0.16, 0.06, 0.08), Vector3(0, 0.13, -0.14)})
        sphere(root, "Leaf", 0.18, 0.08, at, c);
}

}  // namespace

// The height of 0.19 is twice the radius of 0.095, so the berries are round. All five nodes share
// one mesh and one material.
void build_berry_look(Node3D& root) {
    const Color red(0.88, 0.05, 0.12);
    for (Vector3 at :
         {Vector3(-0.2, 0.1, -0.06), Vector3(0.18, 0.2, 0.04), Vector3(0.02, 0.0, 0.18),
          Vector3(-0.05, 0.26, 0.22), Vector3(0.22, -0.02, -0.18)})
        sphere(root, "Berry", 0.095, 0.19, at, red, BERRY_ROUGHNESS);
}

// Ids are compared exactly, case included, so the caller must pass the canonical form. Parts
// overlap a little on purpose of looking joined: keep that when changing a size or an offset.
void build_collectible_look(Node3D& root, std::string_view id, Color leaf_color) {
    if (id == "carotte") {
        // Lying on the ground, its tip to the south and its leaves to the north.
        auto* root_part = cylinder(root, "Carrot", 0.16, 0.04, 0.56, {}, {0.96, 0.42, 0.1});
        // Turning 86 degrees about X swings the narrow top from +Y to +Z. Half the length is 0.28,
        // so the tip ends near z = 0.28 and the wide end near z = -0.28, just short of the tuft at
        // -0.32.
        root_part->set_rotation({86 * DEG, 0, 0});
        sphere(root, "Tuft", 0.16, 0.08, {0, 0.03, -0.32}, {0.22, 0.62, 0.18});
    } else if (id == "feather") {
        // A sphere 0.44 wide and 0.06 high is a flat disc; the tilt of 28 degrees about Z lifts
        // one edge by about 0.1.
        auto* f = sphere(root, "Feather", 0.22, 0.06, {}, {0.94, 0.92, 0.84});
        f->set_rotation({0, 0, 28 * DEG});
    } else if (id == "lait") {
        cylinder(root, "Bottle", 0.15, 0.12, 0.42, {}, {0.92, 0.96, 1.0});
    } else if (id == "champignon") {
        cylinder(root, "Stem", 0.12, 0.09, 0.34, {0, -0.04, 0}, {0.96, 0.88, 0.7});
        // The cap reaches from 0.07 to 0.29 in height and the stem's top is at 0.13, so the stem
        // ends inside the cap.
        sphere(root, "Cap", 0.26, 0.22, {0, 0.18, 0}, {0.82, 0.18, 0.12});
    } else if (id == "laine") {
        for (Vector3 at :
             {Vector3(-0.16, 0, -0.04), Vector3(0.14, 0.02, 0.02), Vector3(0, 0.1, 0.13),
              Vector3(0.02, 0.16, -0.11), Vector3(-0.02, -0.04, 0.1)})
            sphere(root, "Tuft", 0.16, 0.18, at, {0.94, 0.92, 0.86});
    } else if (id == "fleur_bleue") {
        cylinder(root, "Stem", 0.035, 0.025, 0.46, {0, 0.02, 0}, {0.16, 0.58, 0.2});
        const Vector3 centre(0, 0.28, 0);
        // Petals sit 0.12 from the centre with a radius of 0.105, so they start 0.015 out, well
        // under the heart's radius of 0.075, and leave no gap.
        for (Vector3 dir :
             {Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(0, 0, -1)})
            sphere(root, "Petal", 0.105, 0.07, centre + dir * 0.12, {0.24, 0.46, 0.96});
        sphere(root, "Heart", 0.075, 0.075, centre, {1.0, 0.82, 0.2});
    } else if (id == "gland") {
        sphere(root, "Body", 0.18, 0.28, {0, -0.02, 0}, {0.55, 0.3, 0.12});
        sphere(root, "Cap", 0.2, 0.1, {0, 0.14, 0}, {0.28, 0.16, 0.08});
    } else {
        // Any id not listed above lands here, the empty one included. This is the only branch that
        // uses `leaf_color`.
        leaves(root, leaf_color);
    }
}

}  // namespace pelko
