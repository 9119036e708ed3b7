/*
 * Converts between encoded picture bytes and Image objects. The load functions read a whole file
 * and pass its bytes to the matching in-memory decoder, giving the path as the name used in log
 * lines. decode_image hands JPEG data to decode_jpeg and everything else to stb_image, while
 * decode_svg draws through librsvg onto a cairo surface and converts the pixels. Decoders test the
 * size against the Image limits before asking for pixel memory. Failures come back as empty
 * results with a log line, except in the PNG size functions, which stay silent.
 */
#include "engine/image/image_codec.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"
#include "engine/image/image_file.h"
#include "engine/image/jpeg_decoder.h"
#include "engine/image/stb_zlib_level.h"

#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace engine {

namespace {

std::string name_of(std::string_view source_name) {
    return source_name.empty() ? std::string("(octets en memoire)") : std::string(source_name);
}

std::string size_text(int64_t w, int64_t h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// Each byte is widened to uint32_t before its shift; as a plain int, a first byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t read_be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature 8, chunk length 4, chunk type 4, width 4 and height 4 make 24 bytes, the least that
// png_size_from_header can work with.
constexpr size_t PNG_HEADER_BYTES = 24;

// Unpremultiplies cairo's native-endian premultiplied ARGB32 into straight RGBA8 bytes.
void cairo_argb_to_rgba(const uint8_t* src, int stride, int w, int h, uint8_t* dst) {
    for (int y = 0; y < h; ++y) {
        // Rows are found through the stride, in bytes, because cairo may pad them; the destination
        // is packed and simply advances 4 bytes per pixel.
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src + size_t(y) * stride);
        for (int x = 0; x < w; ++x, dst += 4) {
            const uint32_t p = s[x];
            const uint32_t a = p >> 24;
            // Zero alpha holds no colour to recover and would divide by zero below.
            if (a == 0) {
                dst[0] = dst[1] = dst[2] = dst[3] = 0;
                continue;
            }
            const uint32_t c[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
            // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 =
            // 128. The cap covers a channel larger than its alpha, whose quotient would otherwise
            // wrap in the byte.
            for (int k = 0; k < 3; ++k)
                dst[k] = uint8_t(std::min<uint32_t>(255, (c[k] * 255 + a / 2) / a));
            dst[3] = uint8_t(a);
        }
    }
}

}  // namespace

Image decode_image(std::span<const uint8_t> bytes, std::string_view source_name) {
    if (bytes.empty()) {
        log_error("Image: donnees vides: " + name_of(source_name));
        return {};
    }
    // stb_image takes the length as an int, so a larger buffer could not be described to it.
    if (bytes.size() > size_t(INT_MAX)) {
        log_error("Image: fichier trop gros: " + name_of(source_name));
        return {};
    }
    if (looks_like_jpeg(bytes)) {
        std::string error;
        Image img = decode_jpeg(bytes, error);
        if (img.is_empty())
            log_error("Image: decodage impossible: " + name_of(source_name) + " (" + error + ")");
        return img;
    }
    const int len = int(bytes.size());
    int w = 0, h = 0, comp = 0;
    // The header alone tells the size, so an absurd picture is refused before any allocation.
    if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &comp)) {
        log_error("Image: format inconnu ou donnees endommagees: " + name_of(source_name) + " (" +
                  stbi_failure_reason() + ")");
        return {};
    }
    // Tested as RGBA8, the widest of the three possible results, whatever channel count the header
    // announces.
    if (!Image::is_valid_size(w, h, ImageFormat::RGBA8)) {
        log_error("Image: dimensions refusees (" + size_text(w, h) + "): " + name_of(source_name));
        return {};
    }
    // Grey with alpha (comp 2) has no format of its own here, so stb_image is asked to expand it
    // to 4 channels.
    const int wanted = comp == 1 ? 1 : (comp == 3 ? 3 : 4);
    int dw = 0, dh = 0, dc = 0;
    // dc receives the channel count of the file, not of the buffer. The pixels have `wanted`
    // channels, which is why the copy below is sized with that.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), len, &dw, &dh, &dc, wanted);
    if (!pixels) {
        log_error("Image: decodage impossible: " + name_of(source_name) + " (" +
                  stbi_failure_reason() + ")");
        return {};
    }
    const ImageFormat format =
        wanted == 1 ? ImageFormat::L8 : (wanted == 3 ? ImageFormat::RGB8 : ImageFormat::RGBA8);
    Image img;
    // The size reported by the full decode is tested again, since it is the one that sets the
    // length of the copy. Both branches go on to free the stb buffer.
    if (Image::is_valid_size(dw, dh, format)) {
        std::vector<uint8_t> data(pixels, pixels + size_t(dw) * dh * wanted);
        img.set_data(dw, dh, std::move(data), format);
    } else {
        log_error("Image: dimensions refusees (" + size_text(dw, dh) +
                  "): " + name_of(source_name));
    }
    stbi_image_free(pixels);
    return img;
}

Image load_image(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!read_image_file(path, bytes)) {
        log_error("Image: fichier illisible: " + path);
        return {};
    }
    return decode_image(bytes, path);
}

std::vector<uint8_t> encode_png(const Image& image, int compression_level) {
    if (image.is_empty()) {
        log_error("Image: encodage PNG d'une image vide");
        return {};
    }
    std::vector<uint8_t> out;
    const int comp = bytes_per_pixel(image.format());
    // The level is not an argument of stb_write_png, so it has to be set before the call. Values
    // outside the range are pulled in: 12 becomes 9, -1 becomes 0.
    detail::png_zlib_level = std::clamp(compression_level, 0, 9);
    // Appends each block it is given, so the output is right however many blocks the writer emits.
    // The lambda captures nothing, as a C callback requires; the vector arrives through the
    // context pointer.
    auto sink = [](void* context, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(context);
        const auto* p = static_cast<const uint8_t*>(data);
        v->insert(v->end(), p, p + size);
    };
    // The last argument is the row stride: Image rows are passed as packed, with no padding
    // between them.
    const int ok = detail::stb_write_png(sink, &out, image.width(), image.height(), comp,
                                         image.data().data(), image.width() * comp);
    if (!ok || out.empty()) {
        log_error("Image: encodage PNG impossible (" + size_text(image.width(), image.height()) +
                  ")");
        return {};
    }
    return out;
}

bool save_png(const Image& image, const std::string& path, int compression_level,
              WriteDurability durability) {
    std::vector<uint8_t> bytes = encode_png(image, compression_level);
    // encode_png has already logged the reason, and no file is touched.
    if (bytes.empty()) return false;
    if (!write_image_file(path, bytes, durability)) {
        log_error("Image: ecriture impossible: " + path);
        return false;
    }
    return true;
}

Image decode_svg(std::span<const uint8_t> bytes, int width, int height,
                 std::string_view source_name) {
    if (bytes.empty()) {
        log_error("Image: SVG vide: " + name_of(source_name));
        return {};
    }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), gsize(bytes.size()), &error);
    if (!handle) {
        log_error("Image: SVG illisible: " + name_of(source_name) + " (" +
                  (error ? error->message : "?") + ")");
        if (error) g_error_free(error);
        return {};
    }
    gdouble iw = 0, ih = 0;
    // Written as !(x > 0) rather than x <= 0 so that a NaN size also takes the fallback.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &iw, &ih) || !(iw > 0) || !(ih > 0)) {
        // Without a usable size (only a viewBox, or percentages) fall back to the viewBox.
        gboolean has_w, has_h, has_vb;
        RsvgLength lw, lh;
        RsvgRectangle vb;
        rsvg_handle_get_intrinsic_dimensions(handle, &has_w, &lw, &has_h, &lh, &has_vb, &vb);
        // Without a viewBox both stay 0, so proportions are unknown and a side derived from them
        // below becomes 0.
        iw = has_vb ? vb.width : 0;
        ih = has_vb ? vb.height : 0;
    }
    // Sizes come from the file: anything not finite or beyond the limit becomes a refused side
    // rather than an out-of-range conversion.
    auto side = [](double v) {
        // Fractions round up so the edge of the drawing is not cut: 99.2 gives 100. NaN, negative
        // and oversized values give MAX_SIDE + 1.
        return std::isfinite(v) && v >= 0 && v <= Image::MAX_SIDE ? int(std::ceil(v))
                                                                  : Image::MAX_SIDE + 1;
    };
    if (width <= 0 && height <= 0) {
        width = side(iw);
        height = side(ih);
    } else if (width <= 0) {
        // A 200 x 100 drawing asked for at height 50 gets width 50 * 200 / 100 = 100. The test on
        // ih avoids a division by zero.
        width = ih > 0 ? side(std::round(height * iw / ih)) : 0;
    } else if (height <= 0) {
        height = iw > 0 ? side(std::round(width * ih / iw)) : 0;
    }
    if (!Image::is_valid_size(width, height)) {
        log_error("Image: taille SVG refusee (" + size_text(width, height) +
                  "): " + name_of(source_name));
        g_object_unref(handle);
        return {};
    }
    // cairo reports failure through the status of the returned surface, not a null pointer, hence
    // the status test. A new image surface starts fully transparent, so undrawn areas end with
    // alpha 0.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    Image img;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(surface);
        RsvgRectangle viewport{0, 0, double(width), double(height)};
        const bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
        cairo_destroy(cr);
        // cairo requires a flush before its pixel memory is read directly; pending drawing might
        // otherwise be missing.
        cairo_surface_flush(surface);
        if (ok) {
            std::vector<uint8_t> data(size_t(width) * height * 4);
            cairo_argb_to_rgba(cairo_image_surface_get_data(surface),
                               cairo_image_surface_get_stride(surface), width, height, data.data());
            img.set_data(width, height, std::move(data));
        } else {
            log_error("Image: rendu SVG impossible: " + name_of(source_name) + " (" +
                      (error ? error->message : "?") + ")");
        }
    } else {
        log_error("Image: surface SVG impossible (" + size_text(width, height) + ")");
    }
    // Shared exit for success, failed rendering and failed surface. The error is set only if
    // rendering failed, and the pixels were already copied out of the surface.
    if (error) g_error_free(error);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return img;
}

Image load_svg(const std::string& path, int width, int height) {
    std::vector<uint8_t> bytes;
    if (!read_image_file(path, bytes)) {
        log_error("Image: fichier illisible: " + path);
        return {};
    }
    return decode_svg(bytes, width, height, path);
}

ImageSize png_size_from_header(std::span<const uint8_t> bytes) {
    if (bytes.size() < PNG_HEADER_BYTES) return {};
    if (std::memcmp(bytes.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0) return {};
    // Offset 8 holds the chunk length and offset 12 its type; width and height follow at 16 and
    // 20.
    if (read_be32(bytes.data() + 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return {};
    const uint32_t w = read_be32(bytes.data() + 16), h = read_be32(bytes.data() + 20);
    // Compared while still unsigned, so a side above INT_MAX is rejected before the conversion to
    // int could turn it negative.
    if (w == 0 || h == 0 || w > uint32_t(INT_MAX) || h > uint32_t(INT_MAX)) return {};
    return {int(w), int(h)};
}

ImageSize png_size_from_file(const std::string& path) {
    std::vector<uint8_t> head;
    if (!read_image_file(path, head, PNG_HEADER_BYTES, true)) return {};
    return png_size_from_header(head);
}

}  // namespace engine
