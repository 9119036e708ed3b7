#include "engine/render/texture_source.h"

#include "engine/core/log.h"

namespace engine {

namespace {
constexpr int MAX_SIDE = 16384;
bool valid_size(int w, int h) {
    return w > 0 && h > 0 && w <= MAX_SIDE && h <= MAX_SIDE;
}
}  // namespace

PixelTexture::PixelTexture(int width, int height, uint32_t rgba) {
    if (!valid_size(width, height)) {
        log_error("Renderer2D: taille de texture invalide");
        return;
    }
    width_ = width;
    height_ = height;
    pixels_.resize(size_t(width) * size_t(height) * 4);
    const uint8_t c[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8),
                          uint8_t(rgba)};
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = c[0];
        pixels_[i + 1] = c[1];
        pixels_[i + 2] = c[2];
        pixels_[i + 3] = c[3];
    }
}

PixelTexture::PixelTexture(int width, int height, std::vector<uint8_t> rgba) {
    if (!valid_size(width, height) || rgba.size() != size_t(width) * size_t(height) * 4) {
        log_error("Renderer2D: taille de texture invalide");
        return;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

bool PixelTexture::read_rgba8(std::vector<uint8_t>& out) const {
    if (pixels_.empty()) return false;
    out = pixels_;
    return true;
}

}  // namespace engine
