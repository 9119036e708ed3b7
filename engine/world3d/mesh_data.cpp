/*
 * Measures, checks, flattens and joins indexed triangle meshes. triangle_soup and append both rely
 * on is_valid before they index the arrays: an invalid source gives an empty soup, or leaves the
 * target unchanged.
 */
#include "engine/world3d/mesh_data.h"

namespace engine {

AABB MeshData::get_aabb() const {
    if (positions.empty()) return {};
    // Starts from the first vertex, since a default box would pull the origin into the bounds.
    AABB box(positions[0], {});
    for (const Vector3& p : positions) box = box.expand(p);
    return box;
}

// A mesh with no vertices and no indices passes.
bool MeshData::is_valid() const {
    if (normals.size() != positions.size() || uvs.size() != positions.size()) return false;
    if (indices.size() % 3 != 0) return false;
    for (uint32_t i : indices)
        if (i >= positions.size()) return false;
    return true;
}

std::vector<Vector3> MeshData::triangle_soup(const Transform3D& t) const {
    std::vector<Vector3> out;
    if (!is_valid()) return out;
    out.reserve(indices.size());
    for (uint32_t i : indices) out.push_back(t.xform(positions[i]));
    return out;
}

void MeshData::append(const MeshData& other, const Transform3D& t) {
    if (!other.is_valid()) return;
    // Taken before vertices are added, because it shifts the other mesh's indices past the
    // existing ones: with 4 vertices already here, its index 2 becomes 6.
    uint32_t base = static_cast<uint32_t>(positions.size());
    // Normals go through the inverse transpose so that non-uniform scale keeps them normal.
    Basis normal_basis = t.basis.inverse().transposed();
    for (size_t i = 0; i < other.positions.size(); ++i) {
        positions.push_back(t.xform(other.positions[i]));
        normals.push_back(normal_basis.xform(other.normals[i]).normalized());
        uvs.push_back(other.uvs[i]);
    }
    // A negative determinant means that the transform mirrors.
    bool mirrored = t.basis.determinant() < 0.0;
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        indices.push_back(base + other.indices[i]);
        // A mirroring transform turns the winding around; swap to keep fronts outside.
        indices.push_back(base + other.indices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + other.indices[mirrored ? i + 1 : i + 2]);
    }
}

}  // namespace engine
