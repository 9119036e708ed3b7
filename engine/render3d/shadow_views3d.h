#pragma once
// Where the shadow maps look from: the six square views of a point light, the square view of
// a directional light over the part of the world near the camera, and what each view draws.
// Kept apart from the GL code so that it is tested without a display.
#include <array>
#include <memory>
#include <vector>

#include "engine/render3d/render_world3d.h"
#include "engine/world3d/camera3d_view.h"

namespace engine {

/// Largest side of one face of a point light's cube map (pixels).
constexpr int POINT_SHADOW_SIZE = 512;
/// Smallest side a face is given, however small the window.
constexpr int POINT_SHADOW_MIN_SIZE = 128;
/// Side of the directional light's map (pixels).
constexpr int SUN_SHADOW_SIZE = 1024;
/// How far in front of the camera the directional light's shadows reach (units).
constexpr double SUN_SHADOW_DISTANCE = 40.0;

/// The six 90° views of a point light, in the cube map's face order (+X, -X, +Y, -Y, +Z, -Z),
/// with the depth range they share.
struct PointShadowViews {
    Vector3 origin;
    double z_near = 0.05;
    double z_far = 1.0;
    std::array<Projection, 6> view_proj;
};

/// The directional light's view (world to clip) and the world size of one map pixel.
struct SunShadowView {
    Projection view_proj;
    double texel = 1.0;
};

/// True when the instance draws into shadow maps: visible, opaque, a valid mesh and its
/// `cast_shadow` flag on.
bool casts_shadow(const RenderInstance3D& inst);

/// Among the frame's lights (`picked`, in pick_lights order) the point light whose shadow is
/// drawn: the first one with shadows on and a reach, so the one nearest the camera. -1 for none.
int pick_shadow_point_light(const RenderWorld3D& world, const std::vector<size_t>& picked);
/// The first directional light of `picked` with shadows on; -1 for none.
int pick_shadow_sun(const RenderWorld3D& world, const std::vector<size_t>& picked);

PointShadowViews point_shadow_views(const LightData3D& light);

/// Side of a cube face for a view of `viewport` pixels: the power of two nearest its shorter
/// side, within [POINT_SHADOW_MIN_SIZE, POINT_SHADOW_SIZE]. A close shadow then shows no steps,
/// and a phone's small view does not pay for faces it cannot show.
int point_shadow_face_size(Vector2 viewport);

/// What a point light's cube map was drawn from: the light, the face size and where each
/// caster within its reach stood.
struct CubeShadowSnapshot {
    struct Caster {
        std::weak_ptr<const MeshData> mesh;
        Transform3D transform;
        /// Farthest corner of its world bounds from its origin (units).
        double reach = 0.0;
    };
    Vector3 light;
    double z_near = 0.0, z_far = 0.0;
    int size = 0;
    std::vector<Caster> casters;
};

/// The snapshot of this frame: casters whose bounds reach into the light's sphere, in scene
/// order. `bounds` are the instances' world bounds.
CubeShadowSnapshot cube_shadow_snapshot(const RenderWorld3D& world, const std::vector<AABB>& bounds,
                                        const PointShadowViews& views, int size);

/// True when a map drawn from `drawn` no longer shows `now`: the light, its range or the face
/// size changed, a caster came or went, or one moved by half a map pixel at its distance or
/// more. Spins and drifts too small to see add up against the drawn state, never frame by frame.
bool cube_shadow_outdated(const CubeShadowSnapshot& drawn, const CubeShadowSnapshot& now);

/// A square view along the light's rays holding the sphere around the camera's view out to
/// `distance` (or its far plane when nearer), reaching back toward the light far enough for
/// every caster; its centre moves in whole map pixels so that shadow edges do not crawl as
/// the camera moves.
/// `bounds` are the instances' world bounds (instance_world_bounds).
SunShadowView sun_shadow_view(const RenderWorld3D& world, const std::vector<AABB>& bounds,
                              const LightData3D& sun, const Camera3DView& camera, int map_size,
                              double distance);

/// Casters whose bounds reach into the view, in scene order.
std::vector<size_t> shadow_casters(const RenderWorld3D& world, const std::vector<AABB>& bounds,
                                   const Projection& view_proj);

}  // namespace engine
