#pragma once
// Triangle mesh on the CPU: what primitive builders produce and the renderer uploads.
#include <cstdint>
#include <vector>

#include "engine/world3d/aabb.h"

namespace engine {

struct MeshData {
    /// One entry per vertex, in model space.
    std::vector<Vector3> positions;
    /// Unit length, pointing out of the surface.
    std::vector<Vector3> normals;
    /// Texture coordinates, (0, 0) at the top left of the picture.
    std::vector<Vector2> uvs;
    /// Three per triangle, counter-clockwise seen from the front.
    std::vector<uint32_t> indices;

    size_t vertex_count() const { return positions.size(); }
    size_t triangle_count() const { return indices.size() / 3; }
    /// Bounds of the positions (empty box at the origin for an empty mesh).
    AABB get_aabb() const;
    /// Same array lengths, whole triangles and every index in range.
    bool is_valid() const;
    /// Positions of the triangles, three per triangle, after a transform: what a collision
    /// shape or the navigation bake takes.
    std::vector<Vector3> triangle_soup(const Transform3D& t = {}) const;
    /// Appends another mesh moved by a transform (normals follow the rotation).
    void append(const MeshData& other, const Transform3D& t = {});
};

}  // namespace engine
