#pragma once
// SightFader: fades out the meshes that stand on the camera's lines of sight to the avatar
// (a roof she walks under, a wall or a tree between her and the camera) and fades them back in
// once they no longer do. Only the drawn look changes: bodies, batches and the scene stay.
#include <memory>
#include <vector>

#include "engine/world3d/nodes/sight_lines3d.h"

namespace pelko {

class SightFader {
  public:
    /// How much of a mesh still shows while it is in the way (0..1).
    double faded_alpha = 0.3;
    /// Seconds a fade out or back in takes.
    double fade_time = 0.2;

    /// One frame of `delta` seconds: `lines` run from the camera to points on the avatar, and
    /// nothing below `keep` (the avatar itself) is ever faded.
    void update(engine::Node* world, const engine::Node* keep,
                const std::vector<engine::SightLines3D::Segment>& lines, double delta);
    /// Gives every faded mesh its own material back at once.
    void restore_all();
    /// Meshes faded or on their way back.
    size_t faded_count() const { return faded_.size(); }

  private:
    struct Faded {
        engine::WeakRef<engine::MeshInstance3D> mesh;
        /// What the mesh wore before, put back once it is clear again.
        std::shared_ptr<const engine::Material3D> own;
        /// The see-through copy it wears now.
        std::shared_ptr<const engine::Material3D> shown;
        double alpha = 1.0;
    };
    std::vector<Faded> faded_;
    engine::SightLines3D sight_;
};

}  // namespace pelko
