#pragma once
// A texture that shows one rectangle of another texture (atlas frames, puzzle pieces).
#include <memory>

#include "engine/image/texture.h"

namespace engine {

class RegionTexture : public Texture {
  public:
    /// Shows `region` of `atlas` (clipped to it); null (logged) without an atlas or when the
    /// clipped region is empty. Regions of regions compose.
    static std::shared_ptr<RegionTexture> create(std::shared_ptr<Texture> atlas, Rect2i region);

    /// The texture the region is cut from (never null).
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    /// The rectangle of the atlas shown, in the atlas's pixels.
    Rect2i region() const { return region_; }

    int width() const override { return region_.w; }
    int height() const override { return region_.h; }
    /// The region's pixels when the atlas keeps its image, else empty.
    Image get_image() const override;
    /// Refused: update the atlas instead.
    bool update(const Image& image) override;
    uint64_t revision() const override { return atlas_->revision(); }
    const Texture* source_texture() const override { return atlas_->source_texture(); }
    Rect2i source_rect() const override;

  private:
    RegionTexture() = default;
    std::shared_ptr<Texture> atlas_;
    Rect2i region_;
};

}  // namespace engine
