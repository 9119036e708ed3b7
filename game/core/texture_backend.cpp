/*
 * Serves the texture cache from the engine: packaged pictures go through the resource loader,
 * other files are read whole and decoded in memory.
 */
#include "game/core/texture_backend.h"

#include <span>

#include "engine/image/image_codec.h"
#include "engine/io/file_system.h"
#include "engine/scene/resource_loader.h"

namespace pelko {

namespace {

// A file that cannot be read gives an empty image and never reaches the decoder. The span only
// points into `bytes`, which must therefore live until the decoding ends.
engine::Image decode_through_files(std::string_view path) {
    auto bytes = engine::files().read_text(path);
    if (!bytes) return {};
    auto data = reinterpret_cast<const uint8_t*>(bytes->data());
    return engine::decode_image(std::span<const uint8_t>(data, bytes->size()), path);
}

class FileTextureBackend : public TextureBackend {
  public:
    bool resource_known(std::string_view path) override {
        // Only pictures: a path without extension would otherwise count as a scene.
        return engine::files().is_resource_path(path) &&
               engine::resource_kind_of(path) == engine::ResourceKind::Texture &&
               engine::ResourceLoader::exists(path);
    }
    TextureRef load_resource(std::string_view path) override {
        return engine::ResourceLoader::load_texture(path);
    }
    engine::Image load_resource_image_uncached(std::string_view path) override {
        return engine::ResourceLoader::load_image(path);
    }
    bool file_exists(std::string_view path) override { return engine::files().exists(path); }
    engine::Image decode_file(std::string_view path) override { return decode_through_files(path); }
};

}  // namespace

// One instance without state, built at the first call and shared by every caller; it must not be
// deleted.
TextureBackend& default_texture_backend() {
    static FileTextureBackend backend;
    return backend;
}

}  // namespace pelko
