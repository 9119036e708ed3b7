#pragma once
// What the texture cache needs of the resource loader and the picture decoder, behind one
// small seam so that the cache's rules are tested without real picture files.
#include <memory>
#include <string_view>

#include "engine/image/image.h"
#include "engine/image/texture.h"

namespace pelko {

using TextureRef = std::shared_ptr<engine::Texture>;

class TextureBackend {
  public:
    virtual ~TextureBackend() = default;
    /// True when the resource loader knows the path (a packaged resource).
    virtual bool resource_known(std::string_view path) = 0;
    /// An ordinary load through the loader (and its own cache); null when it gives none.
    virtual TextureRef load_resource(std::string_view path) = 0;
    /// A resource's pixels, loaded without the loader's cache; empty when none.
    virtual engine::Image load_resource_image_uncached(std::string_view path) = 0;
    /// True when a file exists at the path.
    virtual bool file_exists(std::string_view path) = 0;
    /// Decodes a picture file (PNG or JPEG); empty when it cannot.
    virtual engine::Image decode_file(std::string_view path) = 0;
};

/// The backend over the engine's resource loader (pictures of the resource folder, shared
/// through its cache) and, for other files, `engine::files()` and the engine's decoder.
TextureBackend& default_texture_backend();

}  // namespace pelko
