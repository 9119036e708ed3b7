#pragma once
// What the 2D renderer needs of a picture to draw it: size, RGBA8 pixels for a lazy upload, a
// revision that changes with the pixels, and a slot where the renderer keeps its GPU copy.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/image/rect2i.h"

namespace engine {

/// How a texture's texels are stored for upload.
enum class TexelFormat {
    /// Four bytes a texel, straight alpha.
    Rgba8,
    /// One coverage byte a texel of an all-white picture (glyph pages): a quarter of the
    /// memory on both sides.
    WhiteAlpha8,
};

class TextureSource {
  public:
    virtual ~TextureSource() = default;

    /// Size in pixels; 0 for a texture that cannot be drawn.
    virtual int texture_width() const = 0;
    virtual int texture_height() const = 0;
    /// Straight-alpha RGBA8 rows, top to bottom; false when no pixels are available.
    virtual bool read_rgba8(std::vector<uint8_t>& out) const = 0;
    /// Changes whenever the pixels change, so the renderer knows to upload again.
    virtual uint64_t revision() const = 0;
    /// The layout read_texels() gives.
    virtual TexelFormat texel_format() const { return TexelFormat::Rgba8; }
    /// The texels of `area` (inside the texture) in texel_format(), rows packed top to bottom;
    /// false when no pixels are available. By default a crop of read_rgba8().
    virtual bool read_texels(const Rect2i& area, std::vector<uint8_t>& out) const;
    /// All texels in texel_format(), rows packed, when the texture holds them so (valid until
    /// its next change); null otherwise. A whole upload then reads them without a copy.
    virtual const uint8_t* texel_data() const { return nullptr; }
    /// The smallest rectangle holding every texel changed after `revision`: empty when nothing
    /// did, the whole texture when that is no longer known. Lets an upload send only that part.
    virtual Rect2i changed_since(uint64_t revision) const {
        return revision >= this->revision() ? Rect2i()
                                            : Rect2i(0, 0, texture_width(), texture_height());
    }
    /// True when the block of texels [0,4)x[0,4) is opaque white: untextured geometry (which
    /// samples WHITE_UV) can then share this texture's draw call.
    virtual bool has_white_corner() const { return false; }
    /// Sample the nearest texel instead of blending neighbours (pixel art, checks).
    virtual bool filter_nearest() const { return false; }
    /// Called by the renderer once the pixels are on the GPU (lets a texture drop its CPU copy).
    virtual void on_uploaded() const {}

    /// The renderer's private GPU record (null until first drawn). Owned here so that it dies
    /// with the texture; its deleter hands the GPU name back to the renderer, never calls GL.
    mutable std::shared_ptr<void> renderer_data;
};

/// A texture that simply owns its RGBA8 pixels (glyph pages, the white texture, tests).
class PixelTexture : public TextureSource {
  public:
    PixelTexture() = default;
    /// A width x height texture filled with one RGBA8 value (0xRRGGBBAA); empty for a bad size.
    PixelTexture(int width, int height, uint32_t rgba = 0);
    /// Takes width * height * 4 bytes; empty (and a log line) when the count does not match.
    PixelTexture(int width, int height, std::vector<uint8_t> rgba);

    int texture_width() const override { return width_; }
    int texture_height() const override { return height_; }
    bool read_rgba8(std::vector<uint8_t>& out) const override;
    uint64_t revision() const override { return revision_; }
    const uint8_t* texel_data() const override {
        return pixels_.empty() ? nullptr : pixels_.data();
    }
    bool has_white_corner() const override { return white_corner_; }
    bool filter_nearest() const override { return nearest_; }
    void set_filter_nearest(bool on) { nearest_ = on; }

    /// Pixel bytes for writing; call mark_changed() afterwards.
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    void mark_changed() { ++revision_; }
    /// Declares that the corner block is white (the caller painted it).
    void set_white_corner(bool on) { white_corner_ = on; }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t revision_ = 1;
    bool white_corner_ = false;
    bool nearest_ = false;
};

/// A white picture that owns one coverage byte a texel and remembers which rectangles its
/// recent changes touched (glyph pages: new glyphs go up as small sub-rectangles).
class CoverageTexture : public TextureSource {
  public:
    /// A width x height texture of zero coverage; empty (and a log line) for a bad size.
    CoverageTexture(int width, int height);

    int texture_width() const override { return width_; }
    int texture_height() const override { return height_; }
    /// White texels with the coverage as alpha.
    bool read_rgba8(std::vector<uint8_t>& out) const override;
    uint64_t revision() const override { return revision_; }
    TexelFormat texel_format() const override { return TexelFormat::WhiteAlpha8; }
    bool read_texels(const Rect2i& area, std::vector<uint8_t>& out) const override;
    Rect2i changed_since(uint64_t revision) const override;
    const uint8_t* texel_data() const override {
        return coverage_.empty() ? nullptr : coverage_.data();
    }
    bool has_white_corner() const override { return white_corner_; }
    void set_white_corner(bool on) { white_corner_ = on; }

    /// Coverage bytes for writing, rows of texture_width(); call mark_changed() afterwards.
    std::vector<uint8_t>& coverage() { return coverage_; }
    const std::vector<uint8_t>& coverage() const { return coverage_; }
    /// Records that the texels of `area` changed (clipped to the texture).
    void mark_changed(const Rect2i& area);

    /// How many recent changes are remembered one by one; an older revision uploads whole.
    static constexpr size_t KEPT_CHANGES = 64;

  private:
    struct Change {
        uint64_t revision;
        Rect2i area;
    };
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> coverage_;
    std::vector<Change> changes_;  // oldest first
    uint64_t revision_ = 1;
    bool white_corner_ = false;
};

}  // namespace engine
