#pragma once
// A texture backend for cache tests: pictures are blank images of a table's sizes, with
// counters that show how often the storage and the decoder were asked.
#include <map>
#include <string>

#include "engine/io/file_system.h"
#include "game/core/texture_backend.h"

namespace pelko_test {

class FakeTextureBackend : public pelko::TextureBackend {
  public:
    /// Pictures the resource loader knows, by path.
    std::map<std::string, std::pair<int, int>> resources;
    /// Files the decoder can read, by path (they must also exist through engine::files()).
    std::map<std::string, std::pair<int, int>> decodable;
    int resource_probes = 0, file_probes = 0, decodes = 0;

    bool resource_known(std::string_view p) override {
        ++resource_probes;
        return resources.count(std::string(p)) > 0;
    }
    pelko::TextureRef load_resource(std::string_view p) override {
        engine::Image image = load_resource_image_uncached(p);
        return image.is_empty() ? nullptr : engine::Texture::create(std::move(image));
    }
    engine::Image load_resource_image_uncached(std::string_view p) override {
        auto it = resources.find(std::string(p));
        if (it == resources.end()) return {};
        return engine::Image::create(it->second.first, it->second.second);
    }
    bool file_exists(std::string_view p) override {
        ++file_probes;
        return engine::files().exists(p);
    }
    engine::Image decode_file(std::string_view p) override {
        ++decodes;
        auto it = decodable.find(std::string(p));
        if (it == decodable.end() || !engine::files().exists(p)) return {};
        return engine::Image::create(it->second.first, it->second.second);
    }
};

/// The first bytes of a PNG file of the given size.
inline std::string png_header(uint32_t w, uint32_t h) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    b += std::string("\0\0\0\x0d", 4) + "IHDR";
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(char((v >> s) & 0xff));
    b += std::string(5, '\0');
    return b;
}

}  // namespace pelko_test
