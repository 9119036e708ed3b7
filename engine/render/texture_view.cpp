/*
 * Adapts an engine texture to the interface the renderer draws from, forwarding size, pixels and
 * revision without keeping a copy. Each source texture carries one view in its own slot, made on
 * first request and found again afterwards.
 */
#include "engine/render/texture_view.h"

#include <algorithm>

#include "engine/render/shader_material.h"

namespace engine {

namespace {

// Lives in the Texture's renderer_data, so `texture_` outlives it by construction.
class TextureViewSource : public TextureSource {
  public:
    explicit TextureViewSource(const Texture& t) : texture_(t) {}
    int texture_width() const override { return texture_.width(); }
    int texture_height() const override { return texture_.height(); }
    bool read_rgba8(std::vector<uint8_t>& out) const override {
        const Image& img = texture_.pixels_for_upload();
        if (img.is_empty() || img.format() != ImageFormat::RGBA8) return false;
        out = img.data();
        return true;
    }
    const uint8_t* texel_data() const override {
        const Image& img = texture_.pixels_for_upload();
        // Negative sides are clamped before the cast, since -1 as size_t would be huge. The size
        // check keeps a reader of width * height * 4 bytes inside the image's buffer.
        const size_t bytes =
            size_t(std::max(0, texture_width())) * size_t(std::max(0, texture_height())) * 4;
        if (img.is_empty() || img.format() != ImageFormat::RGBA8 || img.data().size() < bytes)
            return nullptr;
        return img.data().data();
    }
    uint64_t revision() const override { return texture_.revision(); }
    void on_uploaded() const override { texture_.release_cpu_image_after_upload(); }

  private:
    const Texture& texture_;
};

}  // namespace

std::shared_ptr<const TextureSource> texture_view(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return nullptr;
    const Texture* source = texture->source_texture();
    if (!source) return nullptr;
    // The slot is untyped and this cast checks nothing, so a source texture's renderer_data must
    // hold only a TextureViewSource.
    auto view = std::static_pointer_cast<const TextureViewSource>(source->renderer_data);
    if (!view) {
        auto made = std::make_shared<TextureViewSource>(*source);
        // The view refers to its texture without owning it; an owning pointer here would form a
        // cycle and neither would be freed.
        source->renderer_data = made;
        view = made;
    }
    // Aliasing: points at the view, owns the texture (which owns its source and the view).
    return std::shared_ptr<const TextureSource>(texture, view.get());
}

void ShaderMaterial2D::set_shader_texture(const std::string& name,
                                          const std::shared_ptr<const Texture>& texture) {
    // A null texture still creates an entry under `name`, holding a null pointer.
    set_shader_parameter(name, texture_view(texture));
}

}  // namespace engine
