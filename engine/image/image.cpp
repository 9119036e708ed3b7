/*
 * Stores pictures as tightly packed 8-bit rows and edits them on the CPU. New sizes pass
 * is_valid_size before any field changes, so width, height, format and byte count stay in step.
 * The rectangle copies share one path: clip_copy turns the request into a CopySpan inside both
 * images, then a loop walks rows through row() without further bounds checks. Copies and blends
 * need both images in one format and work on converted copies otherwise. crop and get_region build
 * a filled image and blit into it.
 */
#include "engine/image/image.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/log.h"

namespace engine {

namespace {

std::string size_text(int64_t w, int64_t h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// The integer weights sum to 1000 and the 500 rounds to nearest, so a grey input returns unchanged
// and grey survives a trip through RGB. Pure red gives (76245 + 500) / 1000 = 76.
uint8_t luma8(int r, int g, int b) {
    return uint8_t((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// Writes a colour in the given format; `out` holds bytes_per_pixel bytes.
void encode_pixel(ImageFormat format, const Color& c, uint8_t* out) {
    switch (format) {
        case ImageFormat::L8:
            out[0] = luma8(c.r8(), c.g8(), c.b8());
            break;
        case ImageFormat::RGB8:
            out[0] = c.r8();
            out[1] = c.g8();
            out[2] = c.b8();
            break;
        case ImageFormat::RGBA8:
            out[0] = c.r8();
            out[1] = c.g8();
            out[2] = c.b8();
            out[3] = c.a8();
            break;
    }
}

// One source-to-destination copy after clipping both sides.
struct CopySpan {
    int sx = 0, sy = 0, dx = 0, dy = 0, w = 0, h = 0;
    // A default CopySpan is empty, which is how clip_copy reports that nothing overlaps.
    bool empty() const { return w <= 0 || h <= 0; }
};

// Clips the source first, moves the landing point by the amount cut off, clips again at the
// destination, then carries that second cut back to the source. With src_rect (-2, 0, 6, 4) on a
// 10 x 10 source, sent to (-3, 0) of an 8 x 8 image, the clipped source is (0, 0, 4, 4) and lands
// at x = -1; the final span has sx 1, dx 0, w 3, h 4.
CopySpan clip_copy(const Rect2i& src_bounds, const Rect2i& src_rect, const Rect2i& dst_bounds,
                   int dst_x, int dst_y) {
    Rect2i s = src_rect.intersection(src_bounds);
    if (!s.has_area()) return {};
    // Where the clipped source lands; 64 bits since offsets may be anything.
    int64_t tx = int64_t(dst_x) + (int64_t(s.x) - src_rect.x);
    int64_t ty = int64_t(dst_y) + (int64_t(s.y) - src_rect.y);
    int64_t l = std::max<int64_t>(tx, dst_bounds.x), t = std::max<int64_t>(ty, dst_bounds.y);
    int64_t r = std::min<int64_t>(tx + s.w, dst_bounds.end_x());
    int64_t b = std::min<int64_t>(ty + s.h, dst_bounds.end_y());
    if (r <= l || b <= t) return {};
    CopySpan span;
    // Narrowing back to int loses nothing: the overlap is not empty here, so these values lie
    // inside the clipped source and the destination bounds.
    span.sx = int(s.x + (l - tx));
    span.sy = int(s.y + (t - ty));
    span.dx = int(l);
    span.dy = int(t);
    span.w = int(r - l);
    span.h = int(b - t);
    return span;
}

}  // namespace

// The three sizes differ, and convert relies on that to tell formats apart by their byte count
// alone.
int bytes_per_pixel(ImageFormat format) {
    switch (format) {
        case ImageFormat::L8:
            return 1;
        case ImageFormat::RGB8:
            return 3;
        case ImageFormat::RGBA8:
            return 4;
    }
    return 4;
}

bool Image::is_valid_size(int width, int height, ImageFormat format) {
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE) return false;
    // The side limits tested above keep this product at 2^30 or less. The byte limit is inclusive:
    // 8192 x 8192 RGBA8 is exactly 256 MiB and passes, while 16384 x 16384 passes only as L8.
    return size_t(width) * size_t(height) * size_t(bytes_per_pixel(format)) <= MAX_BYTES;
}

Image Image::create(int width, int height, Color fill, ImageFormat format) {
    Image img;
    if (!is_valid_size(width, height, format)) {
        log_error("Image: taille invalide: " + size_text(width, height));
        return img;
    }
    img.width_ = width;
    img.height_ = height;
    img.format_ = format;
    // Size, format and buffer must all be in place before fill, which finds its pixels through
    // rect() and row().
    img.data_.resize(size_t(width) * height * bytes_per_pixel(format));
    img.fill(fill);
    return img;
}

Image Image::from_data(int width, int height, std::vector<uint8_t> bytes, ImageFormat format) {
    Image img;
    // The result can be ignored: on refusal img is still the default empty image, which is what
    // the caller gets.
    img.set_data(width, height, std::move(bytes), format);
    return img;
}

bool Image::set_data(int width, int height, std::vector<uint8_t> bytes, ImageFormat format) {
    if (!is_valid_size(width, height, format)) {
        log_error("Image: taille invalide: " + size_text(width, height));
        return false;
    }
    size_t expected = size_t(width) * height * bytes_per_pixel(format);
    if (bytes.size() != expected) {
        log_error("Image: nombre d'octets incorrect pour " + size_text(width, height) + ": " +
                  std::to_string(bytes.size()) + " au lieu de " + std::to_string(expected));
        return false;
    }
    // Assignments start only after both checks have passed, so a refusal leaves the old picture
    // whole. The bytes were taken by value, so a vector moved into a refused call is still lost to
    // the caller.
    width_ = width;
    height_ = height;
    format_ = format;
    data_ = std::move(bytes);
    return true;
}

// The pointer lasts only until the pixel buffer is replaced, as convert, set_data and crop can do.
// An empty image has height 0, so any y gives null.
uint8_t* Image::row(int y) {
    if (y < 0 || y >= height_) return nullptr;
    return data_.data() + size_t(y) * width_ * bytes_per_pixel(format_);
}

const uint8_t* Image::row(int y) const {
    if (y < 0 || y >= height_) return nullptr;
    return data_.data() + size_t(y) * width_ * bytes_per_pixel(format_);
}

void Image::convert(ImageFormat format) {
    if (format == format_) return;
    // With no pixels to rewrite, only the format changes.
    if (is_empty()) {
        format_ = format;
        return;
    }
    const size_t n = size_t(width_) * height_;
    const int from = bytes_per_pixel(format_), to = bytes_per_pixel(format);
    // Widening can break the byte limit even though the current size is valid: a 16384 x 16384 L8
    // image fits, but its RGBA8 form needs four times as much.
    if (size_t(to) * n > MAX_BYTES) {
        log_error("Image: conversion refusee, image trop grande: " + size_text(width_, height_));
        return;
    }
    // Pixels change width, so they go to a separate buffer; data_ and format_ are replaced
    // together once it is complete.
    std::vector<uint8_t> out(n * to);
    const uint8_t* s = data_.data();
    uint8_t* d = out.data();
    for (size_t i = 0; i < n; ++i, s += from, d += to) {
        // Alpha stays 255 unless the source is RGBA8, which makes grey and RGB sources opaque.
        uint8_t r, g, b, a = 255;
        if (from == 1) {
            r = g = b = s[0];
        } else {
            r = s[0];
            g = s[1];
            b = s[2];
            if (from == 4) a = s[3];
        }
        if (to == 1) {
            d[0] = luma8(r, g, b);
        } else {
            d[0] = r;
            d[1] = g;
            d[2] = b;
            if (to == 4) d[3] = a;
        }
    }
    data_ = std::move(out);
    format_ = format;
}

// If convert refuses, the copy keeps its old format and pixels, so the result's format() tells
// whether it worked.
Image Image::converted(ImageFormat format) const {
    Image copy = *this;
    copy.convert(format);
    return copy;
}

Color Image::get_pixel(int x, int y) const {
    return Color::from_rgba32(get_pixel_rgba32(x, y));
}

void Image::set_pixel(int x, int y, const Color& color) {
    // This test must come first: row() checks only y, and gives null when it is out of range.
    if (!rect().has_point(x, y)) return;
    encode_pixel(format_, color, row(y) + size_t(x) * bytes_per_pixel(format_));
}

uint32_t Image::get_pixel_rgba32(int x, int y) const {
    if (!rect().has_point(x, y)) return 0;
    const uint8_t* p = row(y) + size_t(x) * bytes_per_pixel(format_);
    switch (format_) {
        case ImageFormat::L8:
            // The widening casts matter: a byte promotes to signed int, and shifting 128 or more
            // left by 24 would reach the sign bit. Grey 0x80 reads as 0x808080FF.
            return uint32_t(p[0]) << 24 | uint32_t(p[0]) << 16 | p[0] << 8 | 255u;
        case ImageFormat::RGB8:
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | p[2] << 8 | 255u;
        case ImageFormat::RGBA8:
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    return 0;
}

void Image::set_pixel_rgba32(int x, int y, uint32_t rgba) {
    if (!rect().has_point(x, y)) return;
    uint8_t* p = row(y) + size_t(x) * bytes_per_pixel(format_);
    // Each cast keeps the low byte of the shifted value, so 0x11223344 gives r 0x11, g 0x22 and b
    // 0x33. The last byte, 0x44, is stored only in RGBA8.
    uint8_t r = uint8_t(rgba >> 24), g = uint8_t(rgba >> 16), b = uint8_t(rgba >> 8);
    switch (format_) {
        case ImageFormat::L8:
            p[0] = luma8(r, g, b);
            break;
        case ImageFormat::RGBA8:
            p[3] = uint8_t(rgba);
            [[fallthrough]];
        case ImageFormat::RGB8:
            p[0] = r;
            p[1] = g;
            p[2] = b;
            break;
    }
}

void Image::fill(const Color& color) {
    fill_rect(rect(), color);
}

void Image::fill_rect(const Rect2i& area, const Color& color) {
    Rect2i r = area.intersection(rect());
    if (!r.has_area()) return;
    const int bpp = bytes_per_pixel(format_);
    uint8_t px[4];
    // The colour is encoded once and its bytes repeated. This overwrites alpha too; nothing is
    // blended.
    encode_pixel(format_, color, px);
    for (int y = r.y; y < r.y + r.h; ++y) {
        uint8_t* d = row(y) + size_t(r.x) * bpp;
        for (int x = 0; x < r.w; ++x, d += bpp) std::memcpy(d, px, bpp);
    }
}

void Image::blit_rect(const Image& src, const Rect2i& src_rect, int dst_x, int dst_y) {
    if (src.is_empty() || is_empty()) return;
    if (src.format_ != format_) {
        blit_rect(src.converted(format_), src_rect, dst_x, dst_y);
        return;
    }
    CopySpan c = clip_copy(src.rect(), src_rect, rect(), dst_x, dst_y);
    if (c.empty()) return;
    const int bpp = bytes_per_pixel(format_);
    // memmove: the source may be this very image.
    if (&src == this && c.dy > c.sy) {
        // Rows moving down within one image go last to first. Moving rows 0..2 down by one from
        // the top would overwrite row 1 before it was read.
        for (int y = c.h - 1; y >= 0; --y)
            std::memmove(row(c.dy + y) + size_t(c.dx) * bpp, src.row(c.sy + y) + size_t(c.sx) * bpp,
                         size_t(c.w) * bpp);
        return;
    }
    for (int y = 0; y < c.h; ++y)
        std::memmove(row(c.dy + y) + size_t(c.dx) * bpp, src.row(c.sy + y) + size_t(c.sx) * bpp,
                     size_t(c.w) * bpp);
}

void Image::blit_rect_mask(const Image& src, const Image& mask, const Rect2i& src_rect, int dst_x,
                           int dst_y) {
    if (src.is_empty() || is_empty()) return;
    if (mask.width_ != src.width_ || mask.height_ != src.height_) {
        log_error("Image: masque de taille differente de la source: " +
                  size_text(mask.width_, mask.height_) + " au lieu de " +
                  size_text(src.width_, src.height_));
        return;
    }
    // A mask without alpha lets everything through, so a plain blit gives the same result.
    if (mask.format_ != ImageFormat::RGBA8) {
        blit_rect(src, src_rect, dst_x, dst_y);
        return;
    }
    // Copying within one image reads from a temporary copy, since this loop could otherwise read
    // pixels it has already written.
    if (src.format_ != format_ || &src == this) {
        blit_rect_mask(src.converted(format_), mask, src_rect, dst_x, dst_y);
        return;
    }
    CopySpan c = clip_copy(src.rect(), src_rect, rect(), dst_x, dst_y);
    if (c.empty()) return;
    const int bpp = bytes_per_pixel(format_);
    for (int y = 0; y < c.h; ++y) {
        const uint8_t* s = src.row(c.sy + y) + size_t(c.sx) * bpp;
        // The mask is read at source coordinates, not destination ones. It steps 4 bytes per pixel
        // whatever bpp is, starting at the alpha byte.
        const uint8_t* m = mask.row(c.sy + y) + size_t(c.sx) * 4 + 3;
        uint8_t* d = row(c.dy + y) + size_t(c.dx) * bpp;
        // The mask is a switch, not a weight: alpha 1 copies the pixel just as fully as 255.
        for (int x = 0; x < c.w; ++x, s += bpp, d += bpp, m += 4)
            if (*m > 0) std::memcpy(d, s, bpp);
    }
}

void Image::blend_rect(const Image& src, const Rect2i& src_rect, int dst_x, int dst_y) {
    if (src.is_empty() || is_empty()) return;
    // Runs before clipping, so this image can become RGBA8 even when no pixel ends up blended.
    convert(ImageFormat::RGBA8);
    if (format_ != ImageFormat::RGBA8) return;  // conversion refused (logged)
    if (src.format_ != ImageFormat::RGBA8 || &src == this) {
        blend_rect(src.converted(ImageFormat::RGBA8), src_rect, dst_x, dst_y);
        return;
    }
    CopySpan c = clip_copy(src.rect(), src_rect, rect(), dst_x, dst_y);
    if (c.empty()) return;
    for (int y = 0; y < c.h; ++y) {
        const uint8_t* s = src.row(c.sy + y) + size_t(c.sx) * 4;
        uint8_t* d = row(c.dy + y) + size_t(c.dx) * 4;
        for (int x = 0; x < c.w; ++x, s += 4, d += 4) {
            const uint32_t sa = s[3];
            if (sa == 0) continue;
            if (sa == 255) {
                std::memcpy(d, s, 4);
                continue;
            }
            // out_a = sa + da (1 - sa), kept scaled by 255 so the colour division is exact.
            const uint32_t da = d[3];
            // Half-transparent red (alpha 128) over opaque blue gives ws = 32640, wd = 32385 and
            // a255 = 65025, hence red 128, blue 127, alpha 255. Over a fully transparent pixel wd
            // is 0 and the source comes through unchanged.
            const uint32_t ws = sa * 255, wd = da * (255 - sa);
            const uint32_t a255 = ws + wd;  // 1..65025, never 0 since sa > 0
            for (int k = 0; k < 3; ++k) d[k] = uint8_t((s[k] * ws + d[k] * wd + a255 / 2) / a255);
            d[3] = uint8_t((a255 + 127) / 255);
        }
    }
}

void Image::flip_x() {
    const int bpp = bytes_per_pixel(format_);
    for (int y = 0; y < height_; ++y) {
        uint8_t* r = row(y);
        // Swaps whole pixels, so channel order inside each is kept; with an odd width the middle
        // column stays put.
        for (int a = 0, b = width_ - 1; a < b; ++a, --b)
            std::swap_ranges(r + size_t(a) * bpp, r + size_t(a) * bpp + bpp, r + size_t(b) * bpp);
    }
}

void Image::flip_y() {
    const size_t stride = size_t(width_) * bytes_per_pixel(format_);
    for (int a = 0, b = height_ - 1; a < b; ++a, --b)
        std::swap_ranges(row(a), row(a) + stride, row(b));
}

bool Image::crop(int width, int height) {
    if (!is_valid_size(width, height, format_)) {
        log_error("Image: taille de recadrage invalide: " + size_text(width, height));
        return false;
    }
    if (width == width_ && height == height_) return true;
    Image out = Image::create(width, height, Color::transparent(), format_);
    // blit_rect clips to the smaller of the two sizes. Cropping 4 x 4 to 6 x 2 copies 4 x 2 pixels
    // and leaves columns 4 and 5 as filled.
    out.blit_rect(*this, rect(), 0, 0);
    *this = std::move(out);
    return true;
}

Image Image::get_region(const Rect2i& area) const {
    if (!is_valid_size(area.w, area.h, format_)) {
        log_error("Image: region invalide: " + size_text(area.w, area.h));
        return {};
    }
    Image out = Image::create(area.w, area.h, Color::transparent(), format_);
    // The area may start outside the image: for (-1, 0, 3, 2) clip_copy places source pixel (0, 0)
    // at (1, 0), and column 0 keeps the fill.
    out.blit_rect(*this, area, 0, 0);
    return out;
}

Rect2i Image::get_used_rect(int alpha_threshold) const {
    if (is_empty()) return {};
    if (format_ != ImageFormat::RGBA8) return rect();
    // The minimums start past the far edge and the maximums at -1, so the first hit replaces them
    // all, and max_x still below 0 at the end means no pixel qualified.
    int min_x = width_, min_y = height_, max_x = -1, max_y = -1;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* p = row(y) + 3;
        int first = -1, last = -1;
        for (int x = 0; x < width_; ++x, p += 4) {
            if (int(*p) > alpha_threshold) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        min_x = std::min(min_x, first);
        max_x = std::max(max_x, last);
        if (min_y > y) min_y = y;
        max_y = y;
    }
    if (max_x < 0) return {};
    // The maximums are inclusive, hence the + 1: hits at (2, 1) and (5, 3) give {2, 1, 4, 3}.
    return {min_x, min_y, max_x - min_x + 1, max_y - min_y + 1};
}

bool Image::has_transparency() const {
    if (format_ != ImageFormat::RGBA8) return false;
    for (size_t i = 3; i < data_.size(); i += 4)
        if (data_[i] < 255) return true;
    return false;
}

// Nothing records that this has run, so a second call darkens the colours again. A channel of 200
// at alpha 128 becomes (25600 + 127) / 255 = 100.
void Image::premultiply_alpha() {
    if (format_ != ImageFormat::RGBA8) return;
    for (size_t i = 0; i + 3 < data_.size(); i += 4) {
        const uint32_t a = data_[i + 3];
        for (int k = 0; k < 3; ++k) data_[i + k] = uint8_t((data_[i + k] * a + 127) / 255);
    }
}

// Only an approximate inverse of premultiply_alpha, since rounding loses detail: 100 at alpha 128
// comes back as 199, not 200. The cap handles a channel larger than its alpha, such as 200 at
// alpha 100, which would give 510 and wrap in a byte.
void Image::unpremultiply_alpha() {
    if (format_ != ImageFormat::RGBA8) return;
    for (size_t i = 0; i + 3 < data_.size(); i += 4) {
        const uint32_t a = data_[i + 3];
        for (int k = 0; k < 3; ++k)
            data_[i + k] =
                a == 0 ? 0 : uint8_t(std::min<uint32_t>(255, (data_[i + k] * 255 + a / 2) / a));
    }
}

}  // namespace engine
