/*
 * Looks up single pixels in a tightly packed RGBA8 frame and writes the frame out through stb.
 */
#include "engine/render/frame_image.h"

#include "engine/core/log.h"

// Static so that another part of the engine may also compile the writer without clashing.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

Color FrameImage::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::transparent();
    // Widened before multiplying so large frames don't overflow int; at width 10, pixel (3, 2)
    // starts at byte 92.
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return Color::from_rgba8(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

bool save_frame_png(const FrameImage& image, const std::string& path) {
    // stb receives only a pointer and dimensions, so a short buffer would be read past its end.
    if (image.is_empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        log_error("Renderer2D: image vide, capture non ecrite: " + path);
        return false;
    }
    // The last argument is the row stride in bytes: rows carry no padding.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        log_error("Renderer2D: ecriture impossible: " + path);
        return false;
    }
    return true;
}

}  // namespace engine
