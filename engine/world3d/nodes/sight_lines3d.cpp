#include "engine/world3d/nodes/sight_lines3d.h"

#include <algorithm>
#include <cmath>

namespace engine {

double segment_meets_mesh(const MeshData& mesh, const Transform3D& placement, Vector3 from,
                          Vector3 to, CullMode cull) {
    // In the mesh's own space the fraction along the segment is the same (the map is affine).
    const Transform3D to_model = placement.affine_inverse();
    const Vector3 o = to_model.xform(from), d = to_model.xform(to) - o;
    const bool mirrored = placement.basis.determinant() < 0.0;
    double best = -1.0;
    const size_t n = mesh.positions.size();
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
        if (ia >= n || ib >= n || ic >= n) continue;
        const Vector3 a = mesh.positions[ia];
        const Vector3 e1 = mesh.positions[ib] - a, e2 = mesh.positions[ic] - a;
        // Moller-Trumbore; `det` is positive when the segment meets the front face.
        const Vector3 p = d.cross(e2);
        const double det = e1.dot(p);
        if (std::fabs(det) < 1e-14) continue;
        // As the renderer sees it: it judges the winding on the screen, where a mirroring
        // placement turns every face round, so such a mesh shows its inner faces.
        const bool front = (det > 0.0) != mirrored;
        if ((cull == CullMode::Back && !front) || (cull == CullMode::Front && front)) continue;
        const double inv = 1.0 / det;
        const Vector3 s = o - a;
        const double u = s.dot(p) * inv;
        if (u < 0.0 || u > 1.0) continue;
        const Vector3 q = s.cross(e1);
        const double v = d.dot(q) * inv;
        if (v < 0.0 || u + v > 1.0) continue;
        const double t = e2.dot(q) * inv;
        if (t < 0.0 || t > 1.0) continue;
        if (best < 0.0 || t < best) best = t;
    }
    return best;
}

namespace {

// The world bounds of a model-space box after a placement: the centre moved, the half size
// spread by the absolute basis.
AABB placed_bounds(const AABB& box, const Transform3D& t) {
    const Vector3 half = box.size * 0.5, centre = t.xform(box.get_center());
    Vector3 reach;
    for (int r = 0; r < 3; ++r)
        reach[r] = std::fabs(t.basis.rows[r].x) * half.x + std::fabs(t.basis.rows[r].y) * half.y +
                   std::fabs(t.basis.rows[r].z) * half.z;
    return AABB(centre - reach, reach * 2.0);
}

}  // namespace

void SightLines3D::visit(Node* n, const Transform3D* parent, const std::vector<Segment>& segments,
                         std::vector<std::vector<SightHit3D>>& hits) {
    if (n == skip_) return;
    // Placements are composed on the way down, once per node.
    Transform3D placement;
    const Transform3D* own = nullptr;
    if (auto* n3 = dynamic_cast<Node3D*>(n)) {
        if (!n3->is_visible()) return;
        placement = parent ? *parent * n3->get_transform() : n3->get_transform();
        own = &placement;
        if (auto* m = dynamic_cast<MeshInstance3D*>(n3); m && m->mesh) {
            auto found = bounds_.find(m->mesh.get());
            if (found == bounds_.end())
                found = bounds_.emplace(m->mesh.get(), std::make_pair(m->mesh, m->mesh->get_aabb()))
                            .first;
            // A hair of slack, so that a flat mesh (a sign, a path) keeps a box with volume.
            const AABB box = placed_bounds(found->second.second, placement).grow(1e-4);
            if (box.intersects(reach_)) {
                const CullMode cull = m->material ? m->material->cull_mode : CullMode::Back;
                for (size_t i = 0; i < segments.size(); ++i) {
                    const auto& [from, to] = segments[i];
                    if (!box.intersects_segment(from, to)) continue;
                    const double t = segment_meets_mesh(*m->mesh, placement, from, to, cull);
                    if (t >= 0.0) hits[i].push_back({m, t});
                }
            }
        }
    }
    for (int i = 0; i < n->get_child_count(); ++i) visit(n->get_child(i), own, segments, hits);
}

std::vector<std::vector<SightHit3D>> SightLines3D::cast(Node* root,
                                                        const std::vector<Segment>& segments,
                                                        const Node* skip) {
    std::vector<std::vector<SightHit3D>> hits(segments.size());
    if (!root || segments.empty()) return hits;
    skip_ = skip;
    reach_ = AABB(segments[0].first, {});
    for (const auto& [from, to] : segments) reach_ = reach_.expand(from).expand(to);
    reach_ = reach_.grow(1e-3);
    // The root's own placement includes its Node3D ancestors.
    Transform3D above;
    auto* root3 = dynamic_cast<Node3D*>(root);
    if (root3 && root3->get_parent_node_3d())
        above = root3->get_parent_node_3d()->get_global_transform();
    visit(root, root3 && root3->get_parent_node_3d() ? &above : nullptr, segments, hits);
    for (auto& h : hits)
        std::sort(h.begin(), h.end(),
                  [](const SightHit3D& a, const SightHit3D& b) { return a.fraction < b.fraction; });
    return hits;
}

}  // namespace engine
