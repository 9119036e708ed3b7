#include "engine/render3d/scene_gather3d.h"

#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/world_root3d.h"

namespace engine {
namespace {

void walk(const Node* n, RenderWorld3D& out) {
    if (auto* n3 = dynamic_cast<const Node3D*>(n); n3 && !n3->is_visible())
        return;  // hides its subtree
    if (auto* m = dynamic_cast<const MeshInstance3D*>(n); m && m->mesh) {
        RenderInstance3D inst;
        inst.mesh = m->mesh;
        inst.material = m->material;
        inst.transform = m->get_global_transform();
        inst.cast_shadow = m->cast_shadow;
        inst.name = m->get_name();
        out.instances.push_back(std::move(inst));
    }
    if (auto* l = dynamic_cast<const Light3D*>(n)) out.lights.push_back(l->to_data());
    for (Node* c : n->get_children()) walk(c, out);
}

const WorldRoot3D* first_world_root(const Node* n) {
    if (auto* w = dynamic_cast<const WorldRoot3D*>(n)) return w;
    for (Node* c : n->get_children())
        if (const WorldRoot3D* w = first_world_root(c)) return w;
    return nullptr;
}

Camera3D* first_camera(const Node* n, bool need_current) {
    if (auto* c = dynamic_cast<Camera3D*>(const_cast<Node*>(n)); c && (!need_current || c->current))
        return c;
    for (Node* child : n->get_children())
        if (Camera3D* c = first_camera(child, need_current)) return c;
    return nullptr;
}

}  // namespace

void gather_render_world(const Node* root, RenderWorld3D& out) {
    out = RenderWorld3D();
    if (!root) return;
    // The world root may be above the gathered node or, when gathering from the tree's
    // root, below it.
    std::shared_ptr<World3D> world = find_world_3d(root);
    if (!world)
        if (const WorldRoot3D* below = first_world_root(root)) world = below->get_world_ptr();
    if (world) out.environment = world->environment;
    walk(root, out);
}

Camera3D* find_current_camera(const Node* root) {
    if (!root) return nullptr;
    if (Camera3D* c = first_camera(root, true)) return c;
    return first_camera(root, false);
}

}  // namespace engine
