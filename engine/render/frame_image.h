#pragma once
// Pixels read back from a rendered frame, and writing them as PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// RGBA8 rows top to bottom (already flipped from GL's bottom-up order).
struct FrameImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool is_empty() const { return width <= 0 || height <= 0; }
    /// Pixel as a colour; transparent black outside.
    Color get_pixel(int x, int y) const;
};

/// Writes the frame as a PNG file; false (and a log line) on failure.
bool save_frame_png(const FrameImage& image, const std::string& path);

}  // namespace engine
