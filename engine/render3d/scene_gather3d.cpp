/*
 * Flattens a node tree into lists of mesh instances and lights in one depth-first walk, and finds
 * the camera with searches of its own. Nodes merged into a static batch are set aside during the
 * walk, because whether a batch is whole is known only once the entire subtree has been seen. A
 * second step, which must run after the walk, turns those tallies into instances.
 */
#include "engine/render3d/scene_gather3d.h"

#include <unordered_map>
#include <utility>

#include "engine/world3d/nodes/camera3d.h"
#include "engine/world3d/nodes/light3d_node.h"
#include "engine/world3d/nodes/mesh_instance3d.h"
#include "engine/world3d/nodes/world_root3d.h"

namespace engine {
namespace {

// The members of one batch met in this walk that still look as they did when merged.
struct BatchTally {
    // Used only to reach the batch its members share. It points into a node, so the tree must stay
    // unchanged until add_batches is done.
    const StaticBatchMember3D* any = nullptr;
    std::vector<std::pair<const MeshInstance3D*, Transform3D>> members;
};

struct Gathering {
    RenderWorld3D& out;
    // Position of each batch in `tallies`. Positions survive the vector's growth, and reading the
    // vector gives batches in the order first met, not in hash order.
    std::unordered_map<const StaticBatch3D*, size_t> index;
    std::vector<BatchTally> tallies;
};

void add_instance(RenderWorld3D& out, const MeshInstance3D& m, const Transform3D& placement) {
    RenderInstance3D inst;
    inst.mesh = m.mesh;
    inst.material = m.material;
    inst.transform = placement;
    inst.cast_shadow = m.cast_shadow;
    inst.keep_sharp = m.keep_sharp;
    inst.name = m.get_name();
    out.instances.push_back(std::move(inst));
}

void walk(const Node* n, Gathering& g) {
    if (auto* n3 = dynamic_cast<const Node3D*>(n); n3 && !n3->is_visible())
        return;  // hides its subtree
    if (auto* m = dynamic_cast<const MeshInstance3D*>(n); m && m->mesh) {
        Transform3D placement = m->get_global_transform();
        // A node that fails this test is drawn alone and not tallied, which leaves its batch
        // short, so the other members are drawn alone too.
        if (m->batch.still_holds(m->mesh, m->material, m->cast_shadow, placement)) {
            auto [it, fresh] = g.index.try_emplace(m->batch.batch.get(), g.tallies.size());
            if (fresh) g.tallies.push_back({&m->batch, {}});
            g.tallies[it->second].members.emplace_back(m, placement);
        } else {
            add_instance(g.out, *m, placement);
        }
    }
    if (auto* l = dynamic_cast<const Light3D*>(n)) g.out.lights.push_back(l->to_data());
    for (Node* c : n->get_children()) walk(c, g);
}

// A batch whose members are all met unchanged is drawn in their place; otherwise the ones
// met are drawn on their own, as if nothing had been merged.
void add_batches(Gathering& g) {
    for (const BatchTally& t : g.tallies) {
        const StaticBatch3D& batch = *t.any->batch;
        // With 5 members merged and one hidden, 4 are tallied and drawn singly; the merged mesh
        // would still show the hidden one.
        if (t.members.size() == batch.members) {
            RenderInstance3D inst;
            inst.mesh = batch.mesh;
            inst.mesh_bounds = batch.bounds;
            inst.parts = batch.parts;
            inst.material = batch.material;
            inst.cast_shadow = batch.cast_shadow;
            inst.name = batch.name;
            g.out.instances.push_back(std::move(inst));
        } else {
            for (const auto& [m, placement] : t.members) add_instance(g.out, *m, placement);
        }
    }
}

const WorldRoot3D* first_world_root(const Node* n) {
    if (auto* w = dynamic_cast<const WorldRoot3D*>(n)) return w;
    for (Node* c : n->get_children())
        if (const WorldRoot3D* w = first_world_root(c)) return w;
    return nullptr;
}

// Visibility is not checked, so a camera under a hidden node can be returned.
Camera3D* first_camera(const Node* n, bool need_current) {
    if (auto* c = dynamic_cast<Camera3D*>(const_cast<Node*>(n)); c && (!need_current || c->current))
        return c;
    for (Node* child : n->get_children())
        if (Camera3D* c = first_camera(child, need_current)) return c;
    return nullptr;
}

}  // namespace

void gather_render_world(const Node* root, RenderWorld3D& out) {
    // Cleared before the null test, so a null root leaves an empty world, not the previous
    // contents.
    out = RenderWorld3D();
    if (!root) return;
    // The world root may be above the gathered node or, when gathering from the tree's
    // root, below it.
    std::shared_ptr<World3D> world = find_world_3d(root);
    if (!world)
        if (const WorldRoot3D* below = first_world_root(root)) world = below->get_world_ptr();
    if (world) out.environment = world->environment;
    Gathering g{out, {}, {}};
    walk(root, g);
    add_batches(g);
}

Camera3D* find_current_camera(const Node* root) {
    if (!root) return nullptr;
    // A current camera late in the tree wins over an earlier one that is not current, hence two
    // passes.
    if (Camera3D* c = first_camera(root, true)) return c;
    return first_camera(root, false);
}

}  // namespace engine
