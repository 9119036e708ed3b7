#pragma once
// What the texture cache needs of the picture layer: the resource loader, a decoder, a
// bilinear resize and texture creation. Kept behind this small seam so that the cache's rules
// are tested without a GPU and the engine's image module plugs in as one backend.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelko {

/// RGBA8 pixels, row-major, 4 bytes a pixel.
struct CachePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

/// A texture handed out by the cache; only its size matters to the cache.
class CacheTexture {
public:
    virtual ~CacheTexture() = default;
    /// Width in pixels.
    virtual int width() const = 0;
    /// Height in pixels.
    virtual int height() const = 0;
};
using TextureRef = std::shared_ptr<const CacheTexture>;

class TextureBackend {
public:
    virtual ~TextureBackend() = default;
    /// True when the resource loader knows the path (packaged or imported resource).
    virtual bool resource_known(std::string_view path) = 0;
    /// An ordinary load through the loader's own cache; null when it gives no texture.
    virtual TextureRef load_resource(std::string_view path) = 0;
    /// Pixels of a resource loaded without the loader's cache (neither taken from nor left in it).
    virtual std::optional<CachePixels> load_resource_pixels_uncached(std::string_view path) = 0;
    /// True when a file exists at the path.
    virtual bool file_exists(std::string_view path) = 0;
    /// Decodes a picture file (any format the decoder reads).
    virtual std::optional<CachePixels> decode_file(std::string_view path) = 0;
    /// Bilinear resample to the given size.
    virtual CachePixels resize_bilinear(const CachePixels& pixels, int width, int height) = 0;
    virtual TextureRef make_texture(const CachePixels& pixels) = 0;
};

/// The backend used until the picture layer installs its own: files exist through
/// `engine::files()`, but nothing decodes, so every picture request gives none.
TextureBackend& null_texture_backend();

/// Width and height from a PNG's first 24 bytes: the signature and the IHDR chunk type are
/// checked; a damaged or too short header, or a zero side, gives 0 by 0.
struct PixelSize {
    int64_t width = 0;
    int64_t height = 0;
    bool operator==(const PixelSize&) const = default;
    bool empty() const { return width <= 0 || height <= 0; }
};
PixelSize png_header_size(std::string_view first_bytes);

}  // namespace pelko
