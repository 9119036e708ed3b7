#include "game/core/texture_backend.h"

#include <cstring>

#include "engine/io/file_system.h"

namespace pelko {

namespace {
class NullTextureBackend : public TextureBackend {
public:
    bool resource_known(std::string_view) override { return false; }
    TextureRef load_resource(std::string_view) override { return nullptr; }
    std::optional<CachePixels> load_resource_pixels_uncached(std::string_view) override {
        return std::nullopt;
    }
    bool file_exists(std::string_view path) override { return engine::files().exists(path); }
    std::optional<CachePixels> decode_file(std::string_view) override { return std::nullopt; }
    CachePixels resize_bilinear(const CachePixels& p, int, int) override { return p; }
    TextureRef make_texture(const CachePixels&) override { return nullptr; }
};

uint32_t be32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint32_t(uint8_t(b[at + 3]));
}
}  // namespace

TextureBackend& null_texture_backend() {
    static NullTextureBackend backend;
    return backend;
}

PixelSize png_header_size(std::string_view b) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // Without these checks any file named .png would give two arbitrary numbers as its size.
    if (b.size() < 24 || std::memcmp(b.data(), signature, 8) != 0) return {};
    if (be32(b, 8) != 13 || b.substr(12, 4) != "IHDR") return {};
    uint32_t w = be32(b, 16), h = be32(b, 20);
    // The PNG standard caps sides at 2^31 - 1.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return {};
    return {int64_t(w), int64_t(h)};
}

}  // namespace pelko
