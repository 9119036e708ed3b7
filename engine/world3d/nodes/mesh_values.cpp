/*
 * Reads scene dictionaries into meshes and materials, and gives MeshInstance3D its scene values. A
 * mesh value first becomes a recipe, a settings key plus a deferred builder. One path runs the
 * builder at once for a private mesh, while the other looks the key up in a process-wide table and
 * builds only on a miss. A material is filled member by member into a fresh Material3D and is not
 * shared through a table. An unknown mesh type yields no mesh, but an unknown material member
 * costs only a warning.
 */
#include "engine/world3d/nodes/mesh_values.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/image/texture.h"
#include "engine/render/texture_view.h"
#include "engine/scene/resource_loader.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/node3d.h"
#include "engine/world3d/primitive_mesh.h"

namespace engine {

namespace {
double num(const Dictionary& d, const char* key, double fallback) {
    return d.get(key).as_real(fallback);
}
// Clamps while still in 64 bits, so a huge count cannot wrap to a small or negative int in the
// cast: 0 becomes 1 and 100000 becomes 512.
int whole(const Dictionary& d, const char* key, int fallback) {
    return int(clamp_safe<int64_t>(d.get(key).as_int(fallback), 1, 512));
}
// Accepts a Vector2 or an array whose first two entries are read. A shorter array gives the whole
// fallback: with a fallback of (2, 2), [5] gives (2, 2) and [5, 3] gives (5, 3).
Vector2 vec2(const Dictionary& d, const char* key, Vector2 fallback) {
    const Variant& v = d.get(key);
    if (v.is_vector2()) return v.as_vector2();
    const Array& a = v.array();
    return a.size() >= 2 ? Vector2(a[0].as_real(fallback.x), a[1].as_real(fallback.y)) : fallback;
}
Color colour(const Variant& v, Color fallback) {
    return v.is_string() ? Color::html(v.string(), fallback) : v.as_color(fallback);
}
}  // namespace

namespace {

// A mesh value read into its primitive's settings: `key` names them fully (defaults filled
// in), so two values that give the same mesh have the same key.
struct MeshRecipe {
    std::string key;
    // Holds its settings by value, so it can run after the scene dictionary is gone. Nothing is
    // generated until it is called, which keeps a table hit cheap.
    std::function<MeshData()> build;
};

// Seventeen significant digits tell any two different finite doubles apart, so close but unequal
// settings get separate keys. A box of 1, 2, 0.5 gives "box|1|2|0.5".
std::string settings_key(const char* type, std::initializer_list<double> values) {
    std::string key = type;
    char buf[32];
    for (double v : values) {
        std::snprintf(buf, sizeof buf, "|%.17g", v);
        key += buf;
    }
    return key;
}

// Each branch starts from the primitive's defaults, overrides them, then writes the key from the
// final values. A setting that changes the shape must also go into the key, or two different
// meshes would share one entry. On an unknown type `out` is left untouched.
bool read_recipe(const Variant& value, MeshRecipe& out, const std::string& owner) {
    const Dictionary& d = value.dictionary();
    const std::string type = d.get("type").as_string();
    if (type == "box") {
        BoxMeshSettings s;
        Vector3 size;
        // Read through a local because variant_to_vector3 can write a non-finite vector before it
        // returns false; the default size then stays in place.
        if (variant_to_vector3(d.get("size"), size)) s.size = size;
        out.key = settings_key("box", {s.size.x, s.size.y, s.size.z});
        out.build = [s] { return make_box_mesh(s); };
    } else if (type == "sphere") {
        SphereMeshSettings s;
        s.radius = num(d, "radius", s.radius);
        // The default height follows the radius just read, so the radius must come first: radius 3
        // with no height gives 6, a full ball.
        s.height = num(d, "height", s.radius * 2.0);
        s.radial_segments = whole(d, "radial_segments", s.radial_segments);
        s.rings = whole(d, "rings", s.rings);
        out.key = settings_key("sphere",
                               {s.radius, s.height, double(s.radial_segments), double(s.rings)});
        out.build = [s] { return make_sphere_mesh(s); };
    } else if (type == "cylinder" || type == "cone") {
        CylinderMeshSettings s;
        // A cone is a cylinder whose top radius defaults to 0. Both write a "cylinder" key, so a
        // cone and a cylinder with the same final measures share one mesh.
        s.top_radius = num(d, "top_radius", type == "cone" ? 0.0 : s.top_radius);
        s.bottom_radius = num(d, "bottom_radius", s.bottom_radius);
        s.height = num(d, "height", s.height);
        s.radial_segments = whole(d, "radial_segments", s.radial_segments);
        out.key = settings_key(
            "cylinder", {s.top_radius, s.bottom_radius, s.height, double(s.radial_segments)});
        out.build = [s] { return make_cylinder_mesh(s); };
    } else if (type == "capsule") {
        CapsuleMeshSettings s;
        s.radius = num(d, "radius", s.radius);
        s.height = num(d, "height", s.height);
        s.radial_segments = whole(d, "radial_segments", s.radial_segments);
        s.rings = whole(d, "rings", s.rings);
        out.key = settings_key("capsule",
                               {s.radius, s.height, double(s.radial_segments), double(s.rings)});
        out.build = [s] { return make_capsule_mesh(s); };
    } else if (type == "plane") {
        PlaneMeshSettings s;
        s.size = vec2(d, "size", s.size);
        out.key = settings_key("plane", {s.size.x, s.size.y});
        out.build = [s] { return make_plane_mesh(s); };
    } else if (type == "torus") {
        TorusMeshSettings s;
        s.inner_radius = num(d, "inner_radius", s.inner_radius);
        s.outer_radius = num(d, "outer_radius", s.outer_radius);
        s.rings = whole(d, "rings", s.rings);
        s.ring_segments = whole(d, "ring_segments", s.ring_segments);
        out.key = settings_key(
            "torus", {s.inner_radius, s.outer_radius, double(s.rings), double(s.ring_segments)});
        out.build = [s] { return make_torus_mesh(s); };
    } else if (type == "quad") {
        QuadMeshSettings s;
        s.size = vec2(d, "size", s.size);
        out.key = settings_key("quad", {s.size.x, s.size.y});
        out.build = [s] { return make_quad_mesh(s); };
    } else {
        log_warning("MeshInstance3D: maillage inconnu '" + type + "' sur " + owner);
        return false;
    }
    return true;
}

}  // namespace

// Goes around the shared table: the caller gets a mesh of its own, and `out` keeps its old content
// on failure.
bool mesh_from_value(const Variant& value, MeshData& out, const std::string& owner) {
    MeshRecipe recipe;
    if (!read_recipe(value, recipe, owner)) return false;
    out = recipe.build();
    return true;
}

std::shared_ptr<const MeshData> shared_mesh_from_value(const Variant& value,
                                                       const std::string& owner) {
    MeshRecipe recipe;
    if (!read_recipe(value, recipe, owner)) return nullptr;
    // Weak entries: a mesh lives as long as some node holds it. Scenes may be built on a
    // loading thread, hence the lock.
    static std::mutex mutex;
    static std::unordered_map<std::string, std::weak_ptr<const MeshData>> meshes;
    static size_t sweep_at = 64;
    // Held through the build as well, so two threads asking for the same new key cannot both build
    // it; the second waits and finds the first one's mesh.
    std::lock_guard<std::mutex> lock(mutex);
    // A new key inserts an empty weak entry, which locks to null just as an expired one does, so
    // both cases go on to the build below.
    std::weak_ptr<const MeshData>& slot = meshes[recipe.key];
    if (std::shared_ptr<const MeshData> alive = slot.lock()) return alive;
    auto made = std::make_shared<const MeshData>(recipe.build());
    // Filled before the sweep, which would otherwise erase this entry as expired. `made` keeps the
    // mesh alive meanwhile, and `slot` is not used after the sweep.
    slot = made;
    // Dead keys are dropped only when the table reaches a threshold, which is then set to twice
    // what survived, so sweeps stay rare as it grows: 100 live entries put the next sweep at 200,
    // and 10 put it at 64.
    if (meshes.size() >= sweep_at) {
        std::erase_if(meshes, [](const auto& entry) { return entry.second.expired(); });
        sweep_at = std::max<size_t>(64, meshes.size() * 2);
    }
    return made;
}

Material3D material_from_value(const Variant& value, const std::string& owner) {
    Material3D m;
    // A picture seen small (a sign) need not keep its full size in memory twice over.
    int max_side = 0;
    // Looked up ahead of the loop because the loop follows the dictionary's own order, where the
    // picture may come before its cap. 0 means no cap.
    if (const Variant* cap = value.dictionary().find("albedo_texture_max_size"))
        max_side = int(clamp_safe(cap->as_real(0.0), 0.0, 16384.0));
    for (const auto& [key, v] : value.dictionary()) {
        if (key == "albedo_color")
            m.albedo_color = colour(v, m.albedo_color);
        else if (key == "albedo_texture") {
            m.albedo_texture_path = v.as_string();
            // A scene load may have decoded the picture ahead: its copy is taken, not kept
            // beside this one for as long as the game runs.
            Image img = ResourceLoader::take_preloaded_image(m.albedo_texture_path);
            if (img.is_empty()) img = load_image(m.albedo_texture_path);
            const int side = std::max(img.width(), img.height());
            // Scales the longer side to the cap and keeps the proportions: 2000 x 500 with a cap
            // of 512 becomes 512 x 128. The floor of 1 keeps a very thin picture from losing a
            // side to integer division.
            if (max_side > 0 && side > max_side)
                img.resize(std::max(1, img.width() * max_side / side),
                           std::max(1, img.height() * max_side / side));
            // A picture that cannot be read leaves the colour alone (logged by the decoder).
            // The renderer's GPU copy is the one drawn, so the pixels go once uploaded.
            if (!img.is_empty()) m.albedo_texture = texture_view(Texture::create(std::move(img)));
        } else if (key == "albedo_texture_max_size")
            continue;  // read above, before the picture
        else if (key == "unshaded")
            m.unshaded = v.as_bool(false);
        else if (key == "emission")
            m.emission = colour(v, m.emission);
        else if (key == "emission_energy")
            m.emission_energy = clamp_safe(v.as_real(1.0), 0.0, 64.0);
        else if (key == "transparency")
            m.transparency =
                v.as_string() == "alpha" ? Transparency::Alpha : Transparency::Disabled;
        else if (key == "cull_mode") {
            // Words other than "front" and "disabled" give back-face culling, without a warning.
            const std::string c = v.as_string();
            m.cull_mode = c == "front" ? CullMode::Front
                                       : (c == "disabled" ? CullMode::Disabled : CullMode::Back);
        } else if (key == "roughness")
            m.roughness = clamp_safe(v.as_real(1.0), 0.0, 1.0);
        else if (key == "specular")
            m.specular = clamp_safe(v.as_real(0.5), 0.0, 1.0);
        else
            log_warning("MeshInstance3D: valeur de materiau inconnue '" + key + "' sur " + owner);
    }
    return m;
}

// Reads the kept dictionary with the same helper and defaults as read_recipe; the two must stay in
// step for the radii to match the mesh built. The outputs are untouched when it returns false.
bool MeshInstance3D::ring_radii(double& inner_radius, double& outer_radius) const {
    if (mesh_settings.get("type").as_string() != "torus") return false;
    const TorusMeshSettings defaults;
    inner_radius = num(mesh_settings, "inner_radius", defaults.inner_radius);
    outer_radius = num(mesh_settings, "outer_radius", defaults.outer_radius);
    return true;
}

bool MeshInstance3D::set_value(const std::string& key, const Variant& value) {
    if (key == "mesh") {
        // Props placed many times share one mesh, and so one upload on the GPU.
        if (std::shared_ptr<const MeshData> shared = shared_mesh_from_value(value, get_name())) {
            // Mesh and settings change together, so one keeps describing the other. On an unknown
            // type both stay as they were, and the key still counts as handled.
            mesh = std::move(shared);
            mesh_settings = value.dictionary();
        }
        return true;
    }
    if (key == "material") {
        // The material is replaced whole: a member absent from the new value returns to its
        // default instead of keeping the old material's setting.
        material = std::make_shared<const Material3D>(material_from_value(value, get_name()));
        return true;
    }
    if (key == "cast_shadow") {
        cast_shadow = value.as_bool(true);
        return true;
    }
    if (key == "keep_sharp") {
        keep_sharp = value.as_bool(false);
        return true;
    }
    return Node3D::set_value(key, value);
}

}  // namespace engine
