#pragma once
// JPEG decoding through libjpeg-turbo, which stays sound on damaged files.
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/image.h"

namespace engine {

/// True when the bytes start like a JPEG file (SOI marker).
bool looks_like_jpeg(std::span<const uint8_t> bytes);

/// Decodes JPEG bytes: grey gives L8, colour (and CMYK) RGB8. The header size is checked
/// against the Image limits before any pixel is decoded. On failure gives the empty image and
/// sets `error` to the reason (French, no accents); logs nothing.
Image decode_jpeg(std::span<const uint8_t> bytes, std::string& error);

}  // namespace engine
