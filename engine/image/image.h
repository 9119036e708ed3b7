#pragma once
// CPU picture with 8-bit channels: pixel access, rectangles, copies, blending and resampling.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/image/rect2i.h"

namespace engine {

/// Pixel layout of an Image; every format has 8 bits per channel.
enum class ImageFormat {
    L8,     ///< One grey byte per pixel, opaque.
    RGB8,   ///< Red, green, blue; opaque.
    RGBA8,  ///< Red, green, blue, straight (non-premultiplied) alpha.
};

/// Filter used by Image::resize.
enum class Interpolation {
    Bilinear,  ///< Triangle filter; widened by the reduction factor when shrinking.
    Lanczos,   ///< Lanczos-3 windowed sinc; widened by the reduction factor when shrinking.
};

/// Bytes per pixel of a format.
int bytes_per_pixel(ImageFormat format);

/// A picture held in memory. An image is either empty (0 x 0, no bytes) or has both sides
/// at least 1 and exactly width * height * bytes_per_pixel bytes. Operations never throw:
/// a refused request logs one line and leaves the image unchanged or empty.
class Image {
  public:
    /// Largest accepted side (pixels).
    static constexpr int MAX_SIDE = 16384;
    /// Largest accepted pixel data (bytes): 256 MiB.
    static constexpr size_t MAX_BYTES = size_t(256) << 20;

    Image() = default;

    /// A new image of the size filled with `fill`; empty (with a log line) for a bad size.
    static Image create(int width, int height, Color fill = Color::transparent(),
                        ImageFormat format = ImageFormat::RGBA8);
    /// An image taking `bytes` as its pixels; empty (with a log line) when the size is bad
    /// or the byte count does not match.
    static Image from_data(int width, int height, std::vector<uint8_t> bytes,
                           ImageFormat format = ImageFormat::RGBA8);
    /// True when the size is one an image may have (both sides 1..MAX_SIDE, data within
    /// MAX_BYTES). 0 x 0 is not valid here: it is the empty image.
    static bool is_valid_size(int width, int height, ImageFormat format = ImageFormat::RGBA8);

    int width() const { return width_; }
    int height() const { return height_; }
    Vector2 size() const { return Vector2(width_, height_); }
    bool is_empty() const { return width_ == 0; }
    ImageFormat format() const { return format_; }
    /// Full rectangle of the image.
    Rect2i rect() const { return {0, 0, width_, height_}; }

    /// All pixel bytes, rows top to bottom without padding.
    const std::vector<uint8_t>& data() const { return data_; }
    /// Replaces size, format and pixels; false (image unchanged) on a bad size or byte count.
    bool set_data(int width, int height, std::vector<uint8_t> bytes,
                  ImageFormat format = ImageFormat::RGBA8);
    /// Row start for hot loops; null for a row outside the image.
    uint8_t* row(int y);
    const uint8_t* row(int y) const;

    /// Converts the pixels in place; grey and colour become opaque RGBA, RGBA to grey uses the
    /// Rec. 601 luma and drops alpha.
    void convert(ImageFormat format);
    /// A converted copy.
    Image converted(ImageFormat format) const;

    /// Pixel as a colour; transparent black outside the image.
    Color get_pixel(int x, int y) const;
    /// Sets a pixel (rounded to 8 bits); ignored outside the image.
    void set_pixel(int x, int y, const Color& color);
    /// Pixel as 0xRRGGBBAA (Color::to_rgba32 order); 0 outside the image.
    uint32_t get_pixel_rgba32(int x, int y) const;
    /// Sets a pixel from 0xRRGGBBAA; ignored outside the image.
    void set_pixel_rgba32(int x, int y, uint32_t rgba);

    /// Every pixel set to the colour.
    void fill(const Color& color);
    /// Pixels of the rectangle (clipped to the image) set to the colour.
    void fill_rect(const Rect2i& rect, const Color& color);

    /// Copies `src_rect` of `src` to (dst_x, dst_y); both sides are clipped, negative offsets
    /// allowed. The source is converted to this image's format when they differ.
    void blit_rect(const Image& src, const Rect2i& src_rect, int dst_x, int dst_y);
    /// Like blit_rect, but only where the mask's pixel at the same source position has an
    /// alpha above 0. The mask must have the source's size (else nothing is copied and a line
    /// is logged); a mask without alpha lets everything through.
    void blit_rect_mask(const Image& src, const Image& mask, const Rect2i& src_rect, int dst_x,
                        int dst_y);
    /// Source-over blend (straight alpha, exact rounding) of `src_rect` of `src` onto this
    /// image at (dst_x, dst_y), clipped. This image becomes RGBA8 first when it is not.
    void blend_rect(const Image& src, const Rect2i& src_rect, int dst_x, int dst_y);

    /// Resamples to the new size (proportions not kept); false (unchanged) on a bad size.
    /// Colours are weighted by alpha, so transparent pixels never bleed their colour.
    bool resize(int width, int height, Interpolation interpolation = Interpolation::Bilinear);
    /// A resampled copy; empty on a bad size.
    Image resized(int width, int height,
                  Interpolation interpolation = Interpolation::Bilinear) const;

    /// Mirrors left to right.
    void flip_x();
    /// Mirrors top to bottom.
    void flip_y();
    /// Keeps the top-left width x height pixels; new area (when growing) is transparent.
    bool crop(int width, int height);
    /// A copy of the rectangle; parts outside this image are transparent. Empty when the
    /// rectangle has no area or a bad size.
    Image get_region(const Rect2i& rect) const;
    /// Bounding box of the pixels whose alpha is above `alpha_threshold` (0..255); the empty
    /// rectangle when there is none. Formats without alpha give the whole image.
    Rect2i get_used_rect(int alpha_threshold = 0) const;
    /// True when some pixel's alpha is below 255.
    bool has_transparency() const;

    /// Multiplies the colour channels by alpha (RGBA8 only), rounding to nearest.
    void premultiply_alpha();
    /// Divides the colour channels by alpha (RGBA8 only); alpha 0 gives black.
    void unpremultiply_alpha();

    bool operator==(const Image& o) const = default;

  private:
    int width_ = 0;
    int height_ = 0;
    ImageFormat format_ = ImageFormat::RGBA8;
    std::vector<uint8_t> data_;
};

}  // namespace engine
