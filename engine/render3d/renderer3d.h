#pragma once
// Forward 3D renderer over OpenGL 3.3 core (or GLES 3.0): Lambert shading with a small
// highlight, directional and point lights, ambient light, depth, blended meshes back to front.
// Shadows: the nearest point light with shadows on gets a cube depth map, the first sun with
// shadows on a square one over the view near the camera; opaque meshes with `cast_shadow` draw
// into them.
// The 3D view is drawn into its own target with a 24-bit depth buffer (the window itself has
// no samples): on a GPU sized to the drawable, multisampled and resolved before the 2D
// layers; on software GL single-sampled, at view_scale of the drawable and stretched onto it
// with filtering (the small area round its `keep_sharp` details drawn again at the
// drawable's pixels and laid over), or smoothed by the edge filter where it keeps the
// drawable's size (antialiasing3d.h). A 2D overlay target of the drawable's size collects the
// interface drawn on top, and `present` puts both on screen. The point light's cube map is drawn
// again only when its light or a caster has moved enough to change it, with faces sized to the
// view. A frame: render(world, camera, size); begin_overlay(); the 2D renderer's frame;
// end_overlay(); present(); then the window's swap (Renderer2D::capture_frame reads it back).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/renderer2d.h"
#include "engine/render3d/antialiasing3d.h"
#include "engine/render3d/draw_order3d.h"

namespace engine {

/// Figures of the last 3D frame.
struct RenderStats3D {
    size_t draw_calls = 0;
    /// Draws into shadow maps (one per caster and view).
    size_t shadow_draw_calls = 0;
    size_t triangles = 0;
    size_t culled = 0;
    size_t lights = 0;
    size_t mesh_uploads = 0;
    size_t texture_uploads = 0;
};

/// Most separate parts of the overlay that present blends.
constexpr size_t MAX_OVERLAY_AREAS = 8;

/// Disjoint rectangles that hold every drawn one (pixels, y down): rectangles that overlap or
/// lie closer than a few pixels become one, and past `max` areas the pair that grows least
/// when joined is joined. An interface of a few panels round a 3D view blends only the
/// panels, not the whole view between them.
inline std::vector<ClipRect> overlay_areas(const std::vector<ClipRect>& drawn,
                                           size_t max = MAX_OVERLAY_AREAS) {
    return disjoint_areas(drawn, max);
}

class Renderer3D {
  public:
    Renderer3D();
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    /// Readies the renderer on the current GL context; false (logged) without one. The
    /// shaders are compiled at the first render, or earlier by prepare_programs, so that a
    /// game that starts on 2D screens does not pay for them.
    bool init_gl();
    /// Compiles the 3D programs now (a loading screen before the first 3D scene); true when
    /// they are ready. A refusal is logged once and not retried.
    bool prepare_programs();
    bool programs_ready() const;
    bool has_gl() const;
    /// Frees every GL object while the context still exists.
    void shutdown_gl();

    /// Draws the world as the camera sees it into the 3D target of `size` pixels.
    void render(const RenderWorld3D& world, const Camera3DView& camera, Vector2 size);
    /// Binds the overlay target: a 2D renderer drawing now lands over the 3D view. Its frame
    /// must begin by clearing to transparent (Renderer2D::begin_frame with a clear alpha of
    /// 0), which wipes the last one. Call after render. True when the overlay still holds
    /// the last 2D frame drawn into it (Renderer2D::reuse_target_frame may then skip what
    /// did not change); false when it is new.
    bool begin_overlay();
    /// Back to the window's framebuffer. `drawn` (pixels, y down), when given, holds every
    /// pixel the 2D frame touched: present then blends only that part of the overlay.
    void end_overlay(std::optional<Rect2> drawn = std::nullopt);
    /// The same with the disjoint parts the 2D frame drew (overlay_areas).
    void end_overlay(const std::vector<ClipRect>& drawn);
    /// Draws the 3D view and then the overlay onto the window's framebuffer.
    void present();

    /// Frees the 3D and overlay targets (several window-sized buffers, multisampled) and the
    /// shadow maps, with the GL copies of meshes and pictures no longer held: call when no 3D
    /// scene is on screen. The next render makes them again.
    void release_targets();
    bool has_targets() const;
    /// Meshes held on the GPU.
    size_t uploaded_meshes() const;

    const RenderStats3D& stats() const { return stats_; }
    /// Multisample count of the 3D target (0 when refused or not multisampled).
    int samples() const;
    /// Pixels the last 3D view was drawn into (smaller than the window when stretched).
    Vector2 view_size() const;

    /// Replaces the mode chosen from the driver (and from ANTIALIASING_ENV), from the next
    /// frame on; multisampling on a driver without samples falls back to the filter.
    void set_antialiasing(AntiAliasing mode);
    AntiAliasing antialiasing() const;

  private:
    struct Gl;
    std::unique_ptr<Gl> gl_;
    std::optional<AntiAliasing> forced_antialiasing_;
    RenderStats3D stats_;
};

}  // namespace engine
