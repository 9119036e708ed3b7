#pragma once
// What stands on straight lines through a 3D scene as it is drawn: the mesh instances that
// segments meet, nearest first. A face counts only from the side its material shows, so a
// camera inside a closed box (whose inner faces are not drawn) is not blocked by it.
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/world3d/nodes/mesh_instance3d.h"

namespace engine {

struct SightHit3D {
    MeshInstance3D* mesh = nullptr;
    /// Where along the segment it is first met, 0 at its start and 1 at its end.
    double fraction = 1.0;
};

/// The first crossing of from..to with the faces of `mesh` placed by `placement` that `cull`
/// leaves drawn, as a fraction of the segment; negative when there is none.
double segment_meets_mesh(const MeshData& mesh, const Transform3D& placement, Vector3 from,
                          Vector3 to, CullMode cull);

class SightLines3D {
  public:
    using Segment = std::pair<Vector3, Vector3>;

    /// For each segment, every visible mesh instance below `root` it meets, nearest first;
    /// nothing below `skip` is looked at.
    std::vector<std::vector<SightHit3D>> cast(Node* root, const std::vector<Segment>& segments,
                                              const Node* skip = nullptr);

  private:
    void visit(Node* n, const Transform3D* parent, const std::vector<Segment>& segments,
               std::vector<std::vector<SightHit3D>>& hits);

    /// The box round every segment of the cast under way, and the subtree it leaves out.
    AABB reach_;
    const Node* skip_ = nullptr;
    // Mesh bounds in model space: meshes do not change once built, and one mesh is shared by
    // many instances. The pointer keeps the key's mesh alive.
    std::unordered_map<const MeshData*, std::pair<std::shared_ptr<const MeshData>, AABB>> bounds_;
};

}  // namespace engine
