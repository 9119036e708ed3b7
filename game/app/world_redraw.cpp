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
    void add(double v) { bytes(&v, sizeof v); }
    void add(bool v) { bytes(&v, sizeof v); }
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

bool moved_beyond(const std::vector<engine::Transform3D>& a,
                  const std::vector<engine::Transform3D>& b, double place, double turn) {
    if (a.size() != b.size()) return true;
    for (size_t i = 0; i < a.size(); ++i) {
        if ((a[i].origin - b[i].origin).length() > place) return true;
        for (int r = 0; r < 3; ++r)
            if ((a[i].basis.rows[r] - b[i].basis.rows[r]).length() > turn) return true;
    }
    return false;
}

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
            d.add(m->emission);
            d.add(m->emission_energy);
        }
    }
    return d.h;
}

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

bool WorldRedraw::needs_frame(const engine::SceneTree& tree, double now) {
    const engine::Camera3D* camera = engine::find_current_camera(tree.get_current_scene());
    if (!camera) {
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
    const bool moved = !known_ || looks != looks_ ||
                       moved_beyond(places, places_, PLACE_TOLERANCE, TURN_TOLERANCE);
    const bool lit = light != light_;
    if (!moved && !lit) {
        light_waiting_ = false;
        return false;
    }
    if (!moved && now - drawn_at_ < SLOW_CHANGE_SECONDS) {
        light_waiting_ = true;
        return false;
    }
    if (moved) settles_at_ = now + SETTLE_SECONDS;
    known_ = true;
    places_.swap(places);
    looks_ = looks;
    light_ = light;
    light_waiting_ = false;
    drawn_at_ = now;
    return true;
}

double WorldRedraw::due_in(double now) const {
    double in = now < settles_at_ ? RECHECK_SECONDS : -1.0;
    if (light_waiting_) {
        const double left = std::max(0.0, drawn_at_ + SLOW_CHANGE_SECONDS - now);
        in = in < 0.0 ? left : std::min(in, left);
    }
    return in;
}

}  // namespace pelko
