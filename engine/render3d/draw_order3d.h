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

/// Narrows `item` to the parts of `inst`'s merged mesh that reach into the view (visible_parts);
/// false when none does. An instance without parts is left whole.
bool keep_parts_in_view(const RenderInstance3D& inst, const Projection& view_proj,
                        DrawItem3D& item);

/// Each instance's bounds in the world (an empty box for one without a mesh); a mesh shared
/// by many instances is measured once.
std::vector<AABB> instance_world_bounds(const RenderWorld3D& world);

/// Window pixels counted as GL does, from the bottom left.
struct PixelArea3D {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

/// Pixels added round the sharp details' bounds, so that their smoothed rims stay inside.
constexpr int SHARP_MARGIN = 2;
/// Past this share of the window the sharp details are near enough that stretching keeps them.
constexpr double SHARP_MAX_SHARE = 1.0 / 16.0;

/// The pixels of a `width` x `height` window that the `keep_sharp` draws of `order` cover
/// (their bounds projected by `view_proj`, grown by SHARP_MARGIN, kept on the window); empty
/// when there are none, when one reaches behind the camera, or when they cover more than
/// SHARP_MAX_SHARE of the window.
PixelArea3D sharp_area(const RenderWorld3D& world, const std::vector<AABB>& bounds,
                       const std::vector<DrawItem3D>& order, const Projection& view_proj, int width,
                       int height);

/// `view_proj` narrowed to `area` of a `width` x `height` window: drawn into a target of the
/// area's size, each of its pixels gets what that pixel of the window would.
Projection crop_to_area(const Projection& view_proj, const PixelArea3D& area, int width,
                        int height);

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
