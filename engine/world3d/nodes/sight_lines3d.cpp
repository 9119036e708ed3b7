#include "engine/world3d/nodes/sight_lines3d.h"

#include <algorithm>
#include <cmath>

namespace engine {

double segment_meets_mesh(const MeshData& mesh, const Transform3D& placement, Vector3 from,
                          Vector3 to, CullMode cull) {
    // In the mesh's own space the fraction along the segment is the same (the map is affine).
    const Transform3D to_model = placement.affine_inverse();
    const Vector3 o = to_model.xform(from), d = to_model.xform(to) - o;
    // A mirroring placement turns counter-clockwise faces clockwise.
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

template <class F>
void each_shown_mesh(Node* n, const F& fn) {
    if (auto* n3 = dynamic_cast<Node3D*>(n); n3 && !n3->is_visible()) return;
    if (auto* m = dynamic_cast<MeshInstance3D*>(n); m && m->mesh) fn(*m);
    for (int i = 0; i < n->get_child_count(); ++i) each_shown_mesh(n->get_child(i), fn);
}

}  // namespace

std::vector<std::vector<SightHit3D>> SightLines3D::cast(Node* root,
                                                        const std::vector<Segment>& segments) {
    std::vector<std::vector<SightHit3D>> hits(segments.size());
    if (!root || segments.empty()) return hits;
    each_shown_mesh(root, [&](MeshInstance3D& m) {
        auto found = bounds_.find(m.mesh.get());
        if (found == bounds_.end())
            found = bounds_.emplace(m.mesh.get(), std::make_pair(m.mesh, m.mesh->get_aabb())).first;
        const Transform3D placement = m.get_global_transform();
        // A hair of slack, so that a flat mesh (a sign, a path) keeps a box with volume.
        const AABB box = found->second.second.transformed(placement).grow(1e-4);
        const CullMode cull = m.material ? m.material->cull_mode : CullMode::Back;
        for (size_t i = 0; i < segments.size(); ++i) {
            const auto& [from, to] = segments[i];
            if (!box.intersects_segment(from, to)) continue;
            const double t = segment_meets_mesh(*m.mesh, placement, from, to, cull);
            if (t >= 0.0) hits[i].push_back({&m, t});
        }
    });
    for (auto& h : hits)
        std::sort(h.begin(), h.end(),
                  [](const SightHit3D& a, const SightHit3D& b) { return a.fraction < b.fraction; });
    return hits;
}

}  // namespace engine
