// Lights, cameras, spring arms and navigation agents: the small node wrappers.
#include "engine/core/log.h"
#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/collision_object3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "engine/world3d/nodes/navigation_agent3d.h"
#include "engine/world3d/nodes/spring_arm3d.h"
#include "engine/world3d/nodes/world_root3d.h"

namespace engine {

// --- Light3D ---------------------------------------------------------------------------

Light3D::Light3D(std::string name, LightType type) : Node3D(std::move(name)) {
    data_.type = type;
}

void Light3D::set_energy(double energy) {
    // The finite test is needed for infinity, which std::max would let through. NaN, infinity and
    // negative values all end as 0.
    data_.energy = std::isfinite(energy) ? std::max(0.0, energy) : 0.0;
}

void Light3D::set_range(double range) {
    data_.range = std::isfinite(range) ? std::max(0.0, range) : 0.0;
}

LightData3D Light3D::to_data() const {
    // Works on a copy, so the world placement and tree visibility are filled in only for the
    // caller. They are true at the moment of the call; after a move of the light or an ancestor, a
    // new copy is needed.
    LightData3D d = data_;
    d.transform = get_global_transform();
    d.visible = is_visible_in_tree();
    return d;
}

bool Light3D::set_value(const std::string& key, const Variant& value) {
    // The value's kind is part of the test, so a key with the wrong kind of value is passed on to
    // Node3D instead of being converted.
    if (key == "light_energy" && value.is_number()) {
        set_energy(value.as_real());
        return true;
    }
    if (key == "omni_range" && value.is_number()) {
        set_range(value.as_real());
        return true;
    }
    if (key == "light_color" && value.is_color()) {
        set_color(value.as_color());
        return true;
    }
    if (key == "shadow_enabled" && value.is_bool()) {
        set_shadow_enabled(value.as_bool());
        return true;
    }
    return Node3D::set_value(key, value);
}

// --- Camera3D --------------------------------------------------------------------------

Camera3DView Camera3D::get_view() const {
    // A snapshot by value: later changes to the camera's settings, placement or viewport size do
    // not reach a view already taken.
    Camera3DView v;
    v.settings = settings;
    v.transform = get_global_transform();
    v.viewport_size = viewport_size;
    return v;
}

bool Camera3D::set_value(const std::string& key, const Variant& value) {
    if (key == "fov" && value.is_number()) {
        // Keeps the angle inside the open range of 0 to 180 degrees that a perspective view can
        // have: 0 becomes 1 and 200 becomes 179.
        settings.fov = clamp_safe(value.as_real(75.0), 1.0, 179.0);
        return true;
    }
    if (key == "near" && value.is_number()) {
        settings.near = std::max(1e-4, value.as_real(0.05));
        return true;
    }
    if (key == "far" && value.is_number()) {
        // The floor comes from the near distance held at this moment, so depth has some extent:
        // with near at 0.05, a far of 0 becomes 0.051.
        settings.far = std::max(settings.near + 1e-3, value.as_real(4000.0));
        return true;
    }
    if (key == "current" && value.is_bool()) {
        current = value.as_bool();
        return true;
    }
    return Node3D::set_value(key, value);
}

// --- SpringArm3D -----------------------------------------------------------------------

void SpringArm3D::set_length(double length) {
    // A non-finite length is ignored and the old one kept, unlike the light setters, which fall to
    // 0.
    if (std::isfinite(length)) solver_.settings.spring_length = std::max(0.0, length);
}

void SpringArm3D::add_excluded_object(const CollisionObject3D* body) {
    if (body) excluded_.emplace_back(body);
}

void SpringArm3D::update_arm() {
    std::shared_ptr<World3D> world = find_world_3d(this);
    Transform3D g = get_global_transform();
    // Without a world the solver does not run, and the children are placed from the hit length it
    // already holds, or at the full length when that is negative.
    if (world) {
        // Rebuilt on each update, because a body may have gone or have no id at this moment; such
        // entries are skipped here but stay in excluded_ for later updates.
        solver_.excluded.clear();
        for (const auto& w : excluded_)
            if (const CollisionObject3D* b = w.get(); b && b->get_body_id())
                solver_.excluded.push_back(b->get_body_id());
        solver_.update(world->physics, g);
    }
    // Children sit at the free end of the boom, in the arm's own axes.
    double len = solver_.get_hit_length() >= 0.0 ? solver_.get_hit_length() : get_length();
    for (Node* c : get_children())
        if (auto* n = dynamic_cast<Node3D*>(c)) {
            Transform3D t = n->get_transform();
            // Replaces the child's whole offset but keeps its rotation and scale: with a length of
            // 4, a child at (1, 2, 3) moves to (0, 0, 4). Offsets across the boom therefore belong
            // on a grandchild.
            t.origin = {0, 0, len};
            n->set_transform(t);
        }
}

void SpringArm3D::_physics_process(double) {
    update_arm();
}

bool SpringArm3D::set_value(const std::string& key, const Variant& value) {
    if (key == "spring_length" && value.is_number()) {
        set_length(value.as_real());
        return true;
    }
    if (key == "margin" && value.is_number()) {
        solver_.settings.margin = std::max(0.0, value.as_real());
        return true;
    }
    if (key == "min_length" && value.is_number()) {
        const double v = value.as_real();
        // NaN and infinity become 0 here, where set_length would keep the old value.
        solver_.settings.min_length = std::isfinite(v) ? std::max(0.0, v) : 0.0;
        return true;
    }
    return Node3D::set_value(key, value);
}

// --- NavigationAgent3D -----------------------------------------------------------------

Node3D* NavigationAgent3D::agent() const {
    return dynamic_cast<Node3D*>(get_parent());
}

void NavigationAgent3D::_enter_tree() {
    // Outside a world the route keeps the mesh it had; set_target_position tries again.
    if (std::shared_ptr<World3D> world = find_world_3d(this))
        route_.set_navigation_mesh(world->navigation);
}

void NavigationAgent3D::set_target_position(Vector3 target) {
    // The mesh may have been baked after this agent entered the tree.
    if (std::shared_ptr<World3D> world = find_world_3d(this))
        route_.set_navigation_mesh(world->navigation);
    // Comes after the mesh is handed over, so that the new target is set against the world's
    // current mesh.
    route_.set_target_position(target);
}

Vector3 NavigationAgent3D::get_next_path_position() {
    Node3D* a = agent();
    // With no Node3D parent there is no place to walk from, so a default Vector3 comes back and
    // the route is not advanced.
    if (!a) return {};
    // The parent's world position is passed, not its local one, so the agent also works under a
    // parent that sits inside a moved node.
    return route_.get_next_path_position(a->get_global_position());
}

bool NavigationAgent3D::set_value(const std::string& key, const Variant& value) {
    if (key == "path_desired_distance" && value.is_number()) {
        set_path_desired_distance(value.as_real());
        return true;
    }
    if (key == "target_desired_distance" && value.is_number()) {
        set_target_desired_distance(value.as_real());
        return true;
    }
    // Goes to Node and not Node3D, since the agent has no placement of its own and borrows its
    // parent's.
    return Node::set_value(key, value);
}

}  // namespace engine
