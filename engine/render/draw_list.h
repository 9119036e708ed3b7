#pragma once
// A recorded list of 2D drawing commands for one drawable item, kept as ready triangles in the
// item's local space so that a still item costs only its transform at each frame.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform2d.h"
#include "engine/image/texture.h"
#include "engine/render/shader_material.h"
#include "engine/render/style_box.h"
#include "engine/render/texture_source.h"
#include "engine/render/vertex2d.h"

namespace engine {

/// A run of indices that share one texture and material.
struct DrawRange {
    /// Null means the renderer's white texture.
    std::shared_ptr<const TextureSource> texture;
    /// Null means the standard shader.
    std::shared_ptr<const ShaderMaterial2D> material;
    uint32_t first_index = 0;
    uint32_t index_count = 0;
};

class DrawList {
  public:
    /// Texture coordinate used by untextured geometry: inside the white corner block of any
    /// texture whose has_white_corner() is true (pages of WHITE_PAGE_SIZE), and anywhere in a
    /// 1x1 white texture.
    static constexpr float WHITE_UV = 2.0f / 1024.0f;
    static constexpr int WHITE_PAGE_SIZE = 1024;

    /// Width of the antialiasing ramp in local units (1 = one pixel at unit scale).
    void set_feather(double f) { feather_ = f > 0.0 ? f : 1.0; }
    double feather() const { return feather_; }

    /// Empties the list and goes back to the identity transform.
    void clear();
    bool empty() const { return indices_.empty(); }

    /// Transform applied to every point recorded from now on (a picture turned about its
    /// centre, a mark scaled in place); the identity until set again or cleared.
    void set_transform(const Transform2D& t);
    void reset_transform() { set_transform(Transform2D()); }
    const Transform2D& transform() const { return transform_; }

    /// A straight segment; `width` in local units.
    void add_line(Vector2 from, Vector2 to, const Color& color, double width = 1.0,
                  bool antialiased = true);
    /// Connected segments with mitred joins; `closed` joins the last point to the first.
    void add_polyline(std::span<const Vector2> points, const Color& color, double width = 1.0,
                      bool antialiased = true, bool closed = false);
    /// A filled rectangle, or its outline of `width` drawn inside the rectangle.
    void add_rect(const Rect2& rect, const Color& color, bool filled = true, double width = 1.0,
                  bool antialiased = false);
    /// The flat interface box: shadow, border, fill, rounded corners.
    void add_style_box(const Rect2& rect, const StyleBox& style);
    /// A disc, or a circle outline of `width`. `segments` 0 picks a count from the radius.
    void add_circle(Vector2 center, double radius, const Color& color, bool filled = true,
                    double width = 1.0, bool antialiased = true, int segments = 0);
    /// An arc from `start_angle` to `end_angle` (radians, clockwise on screen) as a stroke.
    void add_arc(Vector2 center, double radius, double start_angle, double end_angle, int segments,
                 const Color& color, double width = 1.0, bool antialiased = true);
    /// The band between two radii.
    void add_ring(Vector2 center, double inner_radius, double outer_radius, const Color& color,
                  int segments = 0, bool antialiased = true);
    /// A filled simple polygon, convex or concave.
    void add_polygon(std::span<const Vector2> points, const Color& color, bool antialiased = true);
    /// A polygon with one colour per point (or one for all) and optional texture coordinates
    /// (normalised; empty = untextured).
    void add_polygon_colors(std::span<const Vector2> points, std::span<const Color> colors,
                            std::span<const Vector2> uvs = {},
                            std::shared_ptr<const TextureSource> texture = nullptr);
    /// The whole texture stretched over `rect`, multiplied by `modulate`.
    void add_texture_rect(std::shared_ptr<const TextureSource> texture, const Rect2& rect,
                          const Color& modulate = Color::white(), bool flip_h = false,
                          bool flip_v = false);
    /// A region of the texture (pixels) stretched over `rect`.
    void add_texture_rect_region(std::shared_ptr<const TextureSource> texture, const Rect2& rect,
                                 const Rect2& source, const Color& modulate = Color::white(),
                                 bool flip_h = false, bool flip_v = false);
    /// The same for an engine::Texture (a region texture draws its part of the atlas);
    /// `source` is in the texture's own pixels.
    void add_texture_rect(const std::shared_ptr<const Texture>& texture, const Rect2& rect,
                          const Color& modulate = Color::white(), bool flip_h = false,
                          bool flip_v = false);
    void add_texture_rect_region(const std::shared_ptr<const Texture>& texture, const Rect2& rect,
                                 const Rect2& source, const Color& modulate = Color::white(),
                                 bool flip_h = false, bool flip_v = false);
    /// A rectangle drawn through a custom shader; `texture` is its u_texture.
    void add_shader_rect(std::shared_ptr<const ShaderMaterial2D> material,
                         std::shared_ptr<const TextureSource> texture, const Rect2& rect,
                         const Color& modulate = Color::white());
    /// One textured quad with normalised texture coordinates (glyphs use this).
    void add_quad_uv(const std::shared_ptr<const TextureSource>& texture, const Rect2& rect,
                     const Rect2& uv, const Color& color);

    const std::vector<Vertex2D>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<DrawRange>& ranges() const { return ranges_; }
    /// Number of drawing calls recorded since the last clear.
    size_t command_count() const { return commands_; }
    /// Bounds of everything recorded (local space).
    Rect2 bounds() const;

  private:
    void begin(const std::shared_ptr<const TextureSource>& texture,
               const std::shared_ptr<const ShaderMaterial2D>& material = nullptr);
    /// Colour bytes are converted once per command, not per vertex.
    struct Rgba8 {
        uint8_t r, g, b, a;
    };
    static Rgba8 bytes(const Color& c);
    uint32_t push(Vector2 p, Rgba8 c, float u = WHITE_UV, float v = WHITE_UV);
    uint32_t push(Vector2 p, const Color& c, float u = WHITE_UV, float v = WHITE_UV) {
        return push(p, bytes(c), u, v);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c);
    void stroke(std::span<const Vector2> pts, bool closed, double width, const Color& color,
                bool aa);
    void fill_outline(std::span<const Vector2> pts, const Color& color, bool aa, bool convex);

    std::vector<Vertex2D> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawRange> ranges_;
    std::vector<Vector2> scratch_;
    size_t commands_ = 0;
    double feather_ = 1.0;
    Transform2D transform_;
    bool transformed_ = false;
};

/// Points of a rounded rectangle, clockwise on screen from the top-left corner; each corner
/// gives `detail` + 1 points (repeated when its radius is 0) so that two outlines of the same
/// detail pair up point for point. Radii are (x, y) per corner: tl, tr, br, bl.
void rounded_rect_points(const Rect2& rect, const Vector2 radii[4], int detail,
                         std::vector<Vector2>& out);

/// Segment count for a circle of the radius (about a quarter-pixel error).
int circle_segments(double radius);

}  // namespace engine
