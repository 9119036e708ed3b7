#pragma once
// Collects draw lists with their transforms, merges them into as few draw calls as the
// textures and clips allow, and submits them to OpenGL (or only counts them, headless).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform2d.h"
#include "engine/image/image.h"
#include "engine/render/draw_list.h"

namespace engine {

/// Integer scissor rectangle in canvas pixels (y down).
struct ClipRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ClipRect&) const = default;
    bool is_empty() const { return width <= 0 || height <= 0; }
    /// The common part; empty when they do not overlap.
    ClipRect intersection(const ClipRect& o) const {
        const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const int x1 = std::min(x + width, o.x + o.width),
                  y1 = std::min(y + height, o.y + o.height);
        if (x1 <= x0 || y1 <= y0) return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    /// The smallest rectangle holding both; an empty one adds nothing.
    ClipRect merged(const ClipRect& o) const {
        if (is_empty()) return o;
        if (o.is_empty()) return *this;
        const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
        const int x1 = std::max(x + width, o.x + o.width),
                  y1 = std::max(y + height, o.y + o.height);
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

/// One GL draw call of a frame.
struct DrawCall {
    std::shared_ptr<const TextureSource> texture;      ///< Null: the white texture.
    std::shared_ptr<const ShaderMaterial2D> material;  ///< Null: the standard shader.
    std::optional<ClipRect> clip;
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    /// Canvas pixels its triangles may touch (clip included).
    ClipRect bounds;
};

/// What a frame changed on the canvas, compared with the frame before it.
struct FrameDamage {
    /// Everything is drawn: the first frame, or a new size or clear colour.
    bool full = true;
    /// The changed pixels when not full; empty when the frame equals the last one.
    ClipRect rect;
    /// The same as a few disjoint rectangles, when not full: crowds that move apart are drawn
    /// again where they are, not over the whole span between them.
    std::vector<ClipRect> parts;
    bool is_empty() const { return !full && rect.is_empty(); }
};

/// Most separate rectangles a frame's damage is drawn in: enough for a crowd of a few dozen
/// sprites to be drawn again about where they are, few enough that the draws per part do not
/// cost more than the pixels they spare.
constexpr size_t MAX_DAMAGE_PARTS = 12;

/// The leading items of a frame that stood still for BASE_LAYER_AFTER_FRAMES frames, when they
/// hold at least one layer as large as the canvas (a screen's backdrop and bands): drawn once
/// into a canvas-sized layer of their own, which the damaged parts then copy instead of drawing
/// them again under what moves.
struct BaseLayer {
    /// Where the first item after them starts in the frame's indices; 0 for no base layer.
    uint32_t index_end = 0;
    /// Digest of those items, the canvas size and the clear colour: another one draws the
    /// layer again.
    uint64_t key = 0;
    /// How many items it holds.
    size_t items = 0;
};

/// Frames in a row a leading item must stay the same before it goes into the base layer: a
/// layer drawn again as soon as a sprite pauses would cost more than it spares.
constexpr uint32_t BASE_LAYER_AFTER_FRAMES = 30;

/// Most pairs of items compared when items came or went between two frames; past it, every
/// item between the unchanged ends of the two lists is damaged.
constexpr size_t MAX_MATCHED_ITEMS = 64 * 1024;

/// Disjoint rectangles that hold every given one: rectangles that overlap or lie closer than
/// a few pixels become one, and past `max` the pair that grows least when joined is joined.
std::vector<ClipRect> disjoint_areas(const std::vector<ClipRect>& rects, size_t max);

/// Disjoint rectangles that cover exactly the given ones (runs of a row closer than a few
/// pixels join), so a given one may lie across several; past `max` the pair that grows
/// least when joined is joined.
std::vector<ClipRect> union_areas(const std::vector<ClipRect>& rects, size_t max);

/// Environment variable that makes every frame on the window drawn whole when it is "1", so
/// the kept frame can be compared by eye with a full redraw.
inline constexpr const char* FULL_REDRAW_ENV = "PELKO_FULL_REDRAW";

/// Figures of the last finished frame.
struct RenderStats {
    size_t draw_calls = 0;
    size_t vertices = 0;
    size_t triangles = 0;
    size_t texture_uploads = 0;
    /// Bytes of texels those uploads sent (a changed part of a texture sends only that part).
    size_t texture_upload_bytes = 0;
    /// Leading items the frame copied from its base layer instead of drawing them.
    size_t base_layer_items = 0;
};

class GlBackend2D;

class Renderer2D {
  public:
    Renderer2D();
    ~Renderer2D();
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;

    /// Prepares GL objects; needs the window's context current. False (logged) when the
    /// shaders cannot be built; the renderer then stays headless.
    bool init_gl();
    /// True when frames reach OpenGL.
    bool has_gl() const { return gl_ != nullptr; }
    /// Frees GL objects while the context still exists.
    void shutdown_gl();

    /// Starts a frame on a canvas of `size` pixels, cleared to `clear_color`.
    void begin_frame(Vector2 size, const Color& clear_color = Color(0, 0, 0, 1));
    /// Queues a list drawn with `transform`, its colours multiplied by `modulate`, and clipped
    /// to `clip` (canvas pixels) when given.
    void add(const DrawList& list, const Transform2D& transform = {},
             const Color& modulate = Color::white(), std::optional<Rect2> clip = std::nullopt);
    /// Builds the batches and, with GL, draws them. On the window, the frame is kept in a
    /// texture and only the damaged rectangle is drawn again before it is put on screen, so
    /// one moving button costs little more than that button.
    void end_frame();
    /// What the last finished frame changed (headless too).
    const FrameDamage& damage() const { return damage_; }
    /// Makes the next frame draw everything (the kept frame was disturbed).
    void invalidate() { has_previous_ = false; }
    /// Draws every frame whole (true) or only what changed (false, the default), whatever
    /// FULL_REDRAW_ENV says.
    void set_full_redraw(bool whole) { full_redraw_ = whole; }
    bool full_redraw() const { return full_redraw_.value_or(false); }
    /// The framebuffer bound when the next frame ends (not the window) still holds the last
    /// frame drawn into it: only what changed is drawn again there, as on the window.
    void reuse_target_frame() { reuse_target_ = true; }
    /// Gives back the kept frame (a window-sized buffer) while the screen stands still; the
    /// next frame is drawn whole.
    void release_kept_frame();
    /// The window rectangles the last frame changed (the whole window when it went through
    /// the kept frame); null when it went elsewhere (a 3D overlay) or without GL.
    const std::vector<ClipRect>* window_parts() const;
    /// Says whether the window's back buffer still holds the frame last shown (it was copied
    /// to the screen in parts, not swapped): a frame drawn on it directly then adds only what
    /// changed instead of drawing everything.
    void set_window_holds_frame(bool holds);
    /// Says that the window shows its back buffer in parts rather than by swaps: frames for
    /// it are then drawn on it directly, whole after a swap and otherwise only where they
    /// changed, and the kept frame is not used.
    void set_window_shown_in_parts(bool in_parts);

    /// Where each item of the last frame drew (canvas pixels), one rectangle per item: draw
    /// calls batch items far apart, and their bounds would span everything between them.
    std::vector<ClipRect> drawn_areas() const;
    /// The draw calls of the last frame (headless too).
    const std::vector<DrawCall>& draw_calls() const { return calls_; }
    const std::vector<Vertex2D>& frame_vertices() const { return vertices_; }
    const std::vector<uint32_t>& frame_indices() const { return indices_; }
    const RenderStats& stats() const { return stats_; }

    /// Reads back the frame just drawn (before the swap) as RGBA8 rows top to bottom; the
    /// empty image without GL. Write it with save_png (engine/image/image_codec.h).
    Image capture_frame() const;

    /// The 1x1 white texture used by untextured geometry.
    const std::shared_ptr<const TextureSource>& white_texture() const { return white_; }

  private:
    /// One add() of a frame: what it drew, as a digest, and where.
    struct ItemRecord {
        uint64_t digest = 0;
        ClipRect bounds;
        /// Where its triangles start in the frame's indices.
        uint32_t first_index = 0;
    };
    void compute_damage();
    /// The base layer for the frame just compared (its records are in previous_items_).
    BaseLayer choose_base_layer() const;

    std::shared_ptr<const TextureSource> white_;
    std::unique_ptr<GlBackend2D> gl_;
    Vector2 size_;
    Color clear_;
    std::vector<Vertex2D> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawCall> calls_;
    RenderStats stats_;
    std::vector<ItemRecord> items_, previous_items_;
    /// For each item of the last frame, the frames in a row it stayed the same at its place.
    std::vector<uint32_t> unchanged_frames_;
    Vector2 previous_size_;
    Color previous_clear_;
    bool has_previous_ = false;
    bool reuse_target_ = false;
    /// Set by set_full_redraw or, at init_gl, by FULL_REDRAW_ENV.
    std::optional<bool> full_redraw_;
    FrameDamage damage_;
};

}  // namespace engine
