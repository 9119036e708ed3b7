#pragma once
// The CPU half of a 3D frame: which instances are drawn, in which order, with which lights.
// Kept apart from the GL code so that it is tested without a display.
#include <vector>

#include "engine/render3d/render_world3d.h"
#include "engine/world3d/camera3d_view.h"

namespace engine {

/// Most lights one draw takes into account.
constexpr int MAX_LIGHTS_3D = 8;

/// A run of a mesh's indices.
struct IndexRange3D {
    uint32_t first = 0;
    uint32_t count = 0;
    bool operator==(const IndexRange3D& o) const { return first == o.first && count == o.count; }
};

struct DrawItem3D {
    /// Index into RenderWorld3D::instances.
    size_t instance = 0;
    /// The parts of a merged mesh to draw, neighbours joined; empty draws the whole mesh.
    std::vector<IndexRange3D> ranges;
    /// Distance in front of the camera (units) of the instance's bounds centre, or of their
    /// farthest corner for an opaque one.
    double view_depth = 0.0;
    bool transparent = false;
};

/// True when the world box lies wholly outside one clip plane of the view.
bool box_outside_view(const AABB& world_box, const Projection& view_proj);

/// The index runs of the parts that reach into the view, touching runs joined. Empty when
/// every part is in view (the whole mesh is drawn); `none_visible` tells when none is.
std::vector<IndexRange3D> visible_parts(const std::vector<StaticBatchPart3D>& parts,
                                        const Projection& view_proj, bool& none_visible);

/// Each instance's bounds in the world (an empty box for one without a mesh); a mesh shared
/// by many instances is measured once.
std::vector<AABB> instance_world_bounds(const RenderWorld3D& world);

/// Visible instances whose bounds reach into the camera's view: opaque ones first, those whose
/// farthest corner is nearest first (cheap depth rejection: the ground comes after what stands
/// on it), then transparent ones farthest first so that blending shows what lies behind them.
std::vector<DrawItem3D> build_draw_order(const RenderWorld3D& world, const Camera3DView& camera);
/// The same with the bounds of instance_world_bounds.
std::vector<DrawItem3D> build_draw_order(const RenderWorld3D& world, const Camera3DView& camera,
                                         const std::vector<AABB>& bounds);

/// Indices of the lights used for the frame: visible with some energy, directional ones
/// first, then point lights by distance to the camera; at most MAX_LIGHTS_3D.
std::vector<size_t> pick_lights(const RenderWorld3D& world, const Camera3DView& camera);

}  // namespace engine
