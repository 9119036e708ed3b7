#pragma once
// Picture files: PNG and JPEG decoding, PNG encoding, SVG rasterising, PNG header size.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/image.h"
#include "engine/image/image_file.h"

namespace engine {

/// Width and height in pixels; 0 x 0 means unknown.
struct ImageSize {
    int width = 0;
    int height = 0;
    constexpr bool operator==(const ImageSize&) const = default;
    constexpr bool is_empty() const { return width <= 0 || height <= 0; }
};

/// Decodes PNG (stb_image) or JPEG (libjpeg-turbo) bytes. Grey pictures give L8, colour RGB8,
/// anything with alpha (grey + alpha included) RGBA8; 16-bit channels are reduced to 8. The header
/// size is checked against the Image limits before decoding. Damaged or unknown data, or a refused
/// size, gives an empty image and a log line naming `source_name`.
Image decode_image(std::span<const uint8_t> bytes, std::string_view source_name = "");
/// Reads and decodes a PNG or JPEG file; empty image and a log line on failure.
Image load_image(const std::string& path);

/// PNG bytes of the image (8-bit, the image's channels); empty (logged) for an empty image.
/// `compression_level` is the zlib level 0..9.
std::vector<uint8_t> encode_png(const Image& image, int compression_level = 6);
/// Encodes and writes a PNG file (through a temporary file and a rename, see
/// `write_image_file`); false and a log line on failure.
bool save_png(const Image& image, const std::string& path, int compression_level = 6,
              WriteDurability durability = WriteDurability::Durable);

/// Rasterises SVG data to an RGBA8 image of width x height pixels (the drawing is fitted
/// inside, keeping its proportions). A side of 0 or less follows the other side by the
/// drawing's proportions; both 0 or less give the drawing's own size. Empty on failure.
Image decode_svg(std::span<const uint8_t> bytes, int width = 0, int height = 0,
                 std::string_view source_name = "");
/// Reads and rasterises an SVG file like decode_svg.
Image load_svg(const std::string& path, int width = 0, int height = 0);

/// A PNG's size from its first 24 bytes: the 8-byte signature, then an IHDR chunk of length
/// 13. Any other header, or a side of 0 or above 2^31 - 1, gives 0 x 0. Logs nothing.
ImageSize png_size_from_header(std::span<const uint8_t> bytes);
/// Same from a file, reading only its first 24 bytes; 0 x 0 when it cannot be read.
ImageSize png_size_from_file(const std::string& path);

}  // namespace engine
