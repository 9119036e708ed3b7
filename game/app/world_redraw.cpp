/*
 * Decides whether the 3D world needs a new frame by comparing what the camera sees now with what
 * was recorded for the last frame drawn. A scene is gathered into a world and a view, then reduced
 * to a list of transforms, a digest of looks and a digest of light. Transforms are compared with
 * tolerances, the digests for equality. The record is replaced only when the answer is true, so
 * slow drift adds up until it shows. A change of light alone may be put off, and due_in tells the
 * caller when to look again.
 */
#include "game/app/world_redraw.h"

#include <algorithm>
#include <cmath>

#include "engine/render3d/render_world3d.h"
#include "engine/render3d/scene_gather3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/world3d/camera3d_view.h"
#include "engine/world3d/nodes/camera3d.h"

namespace pelko {

namespace {

// FNV-1a over the values that decide a frame's pixels.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Values are hashed one scalar at a time, so padding bytes inside a struct never reach the
    // digest.
    void add(double v) { bytes(&v, sizeof v); }
    void add(bool v) { bytes(&v, sizeof v); }
    // Takes the address, not the content: a typed pointer converts to const void* in preference to
    // bool, so it lands here.
    void add(const void* p) { bytes(&p, sizeof p); }
    void add(const engine::Vector3& v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
    void add(const engine::Color& c) {
        add(c.r);
        add(c.g);
        add(c.b);
        add(c.a);
    }
    void add(const engine::Transform3D& t) {
        for (const engine::Vector3& row : t.basis.rows) add(row);
        add(t.origin);
    }
    // Hashes the nearest multiple of the quantum, so jitter inside one step leaves the digest
    // alone: with 0.001, both 1.9996 and 2.0004 become 2000.
    void add(const engine::Vector3& v, double quantum) {
        add(std::round(v.x / quantum));
        add(std::round(v.y / quantum));
        add(std::round(v.z / quantum));
    }
};

// The camera first, then every instance.
void gather_places(const engine::RenderWorld3D& world, const engine::Camera3DView& camera,
                   std::vector<engine::Transform3D>& out) {
    out.clear();
    out.push_back(camera.transform);
    for (const engine::RenderInstance3D& i : world.instances) out.push_back(i.transform);
}

// Frobenius norm of the change of a basis: how far a point at unit distance moved at most.
double basis_change(const engine::Basis& a, const engine::Basis& b) {
    // A uniform scale going from 1 to 1.1 changes each row by 0.1 and gives sqrt(0.03), about
    // 0.173.
    double sum = 0.0;
    for (int r = 0; r < 3; ++r) sum += (a.rows[r] - b.rows[r]).length_squared();
    return std::sqrt(sum);
}

// The largest factor by which the basis stretches a vector, or a bound on it.
double scale_bound(const engine::Basis& b) {
    const engine::Vector3 s = b.get_scale();
    return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

// World units one pixel spans `depth` units in front of the camera.
double pixel_units(const engine::Camera3DView& camera, double depth) {
    const double height = std::max(1.0, camera.viewport_size.y);
    // Degrees times pi / 360 is half the angle in radians, and the clamp keeps the tangent finite
    // and above zero. With a field of view of 90, a height of 1000 and a depth of 10, a pixel
    // spans 2 * 10 * 1 / 1000 = 0.02 units.
    const double half_fov = std::clamp(camera.settings.fov, 1.0, 179.0) * M_PI / 360.0;
    // The depth is negative when the camera stands within an object's reach; the near distance
    // then takes its place.
    return 2.0 * std::max(depth, std::max(camera.settings.near, 1e-6)) * std::tan(half_fov) /
           height;
}

// Transforms stay out of this digest because they are compared with tolerances in
// moved_since_drawn. Instances are hashed in order, so equal digests also stand for the same mesh
// at each index.
uint64_t looks_digest(const engine::RenderWorld3D& world, const engine::Camera3DView& camera) {
    Digest d;
    d.add(camera.settings.fov);
    d.add(camera.settings.near);
    d.add(camera.settings.far);
    d.add(camera.viewport_size.x);
    d.add(camera.viewport_size.y);
    for (const engine::RenderInstance3D& i : world.instances) {
        d.add(i.mesh.get());
        d.add(i.visible);
        // A material may be swapped for another, or a look changed in a copy.
        d.add(i.material.get());
        if (const engine::Material3D* m = i.material.get()) {
            d.add(m->albedo_color);
            d.add(m->albedo_texture.get());
            // The pointer stays the same when only the revision changes, so both are hashed.
            if (m->albedo_texture) d.add(double(m->albedo_texture->revision()));
            d.add(m->emission);
            d.add(m->emission_energy);
        }
    }
    return d.h;
}

// Kept apart from looks_digest so that needs_frame can tell a change of light alone, which may
// wait, from one that must be drawn at once.
uint64_t light_digest(const engine::RenderWorld3D& world) {
    Digest d;
    for (const engine::LightData3D& l : world.lights) {
        d.add(l.visible);
        d.add(l.energy);
        d.add(l.color);
        d.add(l.range);
        // A lamp carried by a settling body must not count as a change of light.
        d.add(l.transform.origin, WorldRedraw::PLACE_TOLERANCE);
    }
    d.add(world.environment.background_color);
    d.add(world.environment.ambient_color);
    d.add(world.environment.ambient_energy);
    return d.h;
}

}  // namespace

double WorldRedraw::mesh_reach(const engine::RenderInstance3D& instance) {
    if (!instance.mesh) return 0.0;
    // Measured from the mesh origin, not the box centre, because a turn swings points about that
    // origin. A box from (0, 0, 0) to (3, 4, 0) has a reach of 5.
    auto extent = [](const engine::AABB& box) {
        double most = 0.0;
        for (int corner = 0; corner < 8; ++corner)
            most = std::max(most, box.get_corner(corner).length());
        return most;
    };
    // Bounds carried by the instance win over the mesh's own box and bypass the cache.
    if (instance.mesh_bounds) return extent(*instance.mesh_bounds);
    // A first lookup creates an entry with an empty weak pointer, which cannot equal the mesh and
    // so gets filled below.
    Reach& r = reaches_[instance.mesh.get()];
    if (r.mesh.lock() != instance.mesh) {
        // A mesh that went may have left its address to a new one.
        if (reaches_.size() > 4096) {
            std::erase_if(reaches_, [](const auto& kv) { return kv.second.mesh.expired(); });
            return mesh_reach(instance);
        }
        r.mesh = instance.mesh;
        r.reach = extent(instance.mesh->get_aabb());
    }
    return r.reach;
}

bool WorldRedraw::moved_since_drawn(const engine::RenderWorld3D& world,
                                    const engine::Camera3DView& camera,
                                    const std::vector<engine::Transform3D>& places) {
    // Index 0 is the camera and index i is instance i - 1, so lists of different lengths cannot be
    // paired.
    if (places.size() != places_.size()) return true;
    // The camera first: when it moves, everything on the screen does.
    if ((places[0].origin - places_[0].origin).length() > PLACE_TOLERANCE ||
        basis_change(places[0].basis, places_[0].basis) > TURN_TOLERANCE)
        return true;
    for (size_t i = 1; i < places.size(); ++i) {
        const engine::Transform3D &now = places[i], &then = places_[i];
        const double shift = (now.origin - then.origin).length();
        const double turn = basis_change(now.basis, then.basis);
        // Drops resting instances before the costlier reach and depth work.
        if (shift <= PLACE_TOLERANCE && turn <= TURN_TOLERANCE) continue;
        const double reach = mesh_reach(world.instances[i - 1]);
        // Its nearest point to the camera is where a movement shows most.
        const double depth =
            (now.origin - camera.transform.origin).length() - reach * scale_bound(now.basis);
        // The shift plus the turn at full reach bounds the movement in world units. At 0.02 units
        // per pixel the limit is 0.01: with a reach of 5, a turn of 0.001 gives 0.005 and is
        // skipped, while 0.003 gives 0.015 and draws.
        if (shift + turn * reach > PIXEL_TOLERANCE * pixel_units(camera, depth)) return true;
    }
    return false;
}

bool WorldRedraw::needs_frame(const engine::SceneTree& tree, double now) {
    const engine::Camera3D* camera = engine::find_current_camera(tree.get_current_scene());
    if (!camera) {
        // With no camera there is nothing to draw, and the first look that finds one again must
        // not trust the old record.
        forget();
        return false;
    }
    engine::RenderWorld3D world;
    engine::gather_render_world(tree.get_current_scene(), world);
    engine::Camera3DView view = camera->get_view();
    return needs_frame(world, view, now);
}

bool WorldRedraw::needs_frame(const engine::RenderWorld3D& world,
                              const engine::Camera3DView& camera, double now) {
    std::vector<engine::Transform3D>& places = scratch_;
    gather_places(world, camera, places);
    const uint64_t looks = looks_digest(world, camera), light = light_digest(world);
    // The order matters: the movement test runs only when a record exists and the looks match, so
    // the meshes it measures are the ones last drawn.
    const bool moved = !known_ || looks != looks_ || moved_since_drawn(world, camera, places);
    const bool lit = light != light_;
    if (!moved && !lit) {
        // A light that returned to its drawn state before its turn came needs no frame any more.
        light_waiting_ = false;
        return false;
    }
    // The stored light digest is left as it was, so the change is still seen at the next look.
    // Drawn at 5.00, a flicker at 5.04 waits and one at 5.12 draws.
    if (!moved && now - drawn_at_ < SLOW_CHANGE_SECONDS) {
        light_waiting_ = true;
        return false;
    }
    // Only movement extends the settling time; a lamp's flicker must not keep the loop at the fast
    // recheck rate.
    if (moved) settles_at_ = now + SETTLE_SECONDS;
    known_ = true;
    // From here the frame counts as drawn, so a caller that loses it has to call forget. The swap
    // leaves the old buffer in scratch_ for the next look.
    places_.swap(places);
    looks_ = looks;
    light_ = light;
    light_waiting_ = false;
    drawn_at_ = now;
    unrendered_ = true;
    return true;
}

double WorldRedraw::due_in(double now) const {
    double in = now < settles_at_ ? RECHECK_SECONDS : -1.0;
    if (light_waiting_) {
        // Drawn at 5.00 and asked at 5.04, a waiting light gives 0.06 seconds; during settling the
        // shorter 1/120 wins.
        const double left = std::max(0.0, drawn_at_ + SLOW_CHANGE_SECONDS - now);
        in = in < 0.0 ? left : std::min(in, left);
    }
    return in;
}

}  // namespace pelko
