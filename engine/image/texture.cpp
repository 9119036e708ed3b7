/*
 * Turns images into RGBA8 textures and lets a region stand in for one rectangle of another
 * texture. A plain texture owns its pixels and raises its revision on each successful update,
 * which is how a renderer learns that it must upload again. A region owns no pixels: it holds a
 * shared reference to its atlas, asks it for the image and refuses updates.
 */
#include "engine/image/texture.h"

#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/image/region_texture.h"

namespace engine {

namespace {

std::string size_text(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

}  // namespace

std::shared_ptr<Texture> Texture::create(Image image, bool keep_image) {
    if (image.is_empty()) {
        log_error("Texture: image vide");
        return nullptr;
    }
    image.convert(ImageFormat::RGBA8);
    if (image.format() != ImageFormat::RGBA8) return nullptr;  // refused (logged)
    // The constructor is protected, so std::make_shared could not reach it.
    std::shared_ptr<Texture> texture(new Texture());
    texture->width_ = image.width();
    texture->height_ = image.height();
    texture->keep_image_ = keep_image;
    texture->image_ = std::move(image);
    return texture;
}

Image Texture::get_image() const {
    return keep_image_ ? image_ : Image();
}

bool Texture::update(const Image& image) {
    if (image.width() != width_ || image.height() != height_ || image.is_empty()) {
        log_error("Texture: mise a jour refusee, taille " +
                  size_text(image.width(), image.height()) + " au lieu de " +
                  size_text(width_, height_));
        return false;
    }
    // Conversion goes to a local first, so a refused one leaves the old pixels and revision
    // untouched.
    Image pixels = image.converted(ImageFormat::RGBA8);
    if (pixels.format() != ImageFormat::RGBA8) return false;
    image_ = std::move(pixels);
    ++revision_;
    return true;
}

// Const because renderers hold const textures; image_ is mutable for this. A later update() fills
// it again.
void Texture::release_cpu_image_after_upload() const {
    if (!keep_image_) image_ = Image();
}

std::shared_ptr<RegionTexture> RegionTexture::create(std::shared_ptr<Texture> atlas,
                                                     Rect2i region) {
    if (!atlas) {
        log_error("Texture: region sans texture source");
        return nullptr;
    }
    const Rect2i clipped = region.intersection({0, 0, atlas->width(), atlas->height()});
    if (!clipped.has_area()) {
        log_error("Texture: region vide " + size_text(region.w, region.h) + " a " +
                  std::to_string(region.x) + "," + std::to_string(region.y));
        return nullptr;
    }
    // Keeps the clipped rectangle: asking for 20x20 at 90,90 in a 100x100 atlas gives 10x10.
    std::shared_ptr<RegionTexture> texture(new RegionTexture());
    texture->atlas_ = std::move(atlas);
    texture->region_ = clipped;
    return texture;
}

Image RegionTexture::get_image() const {
    Image whole = atlas_->get_image();
    if (whole.is_empty()) return whole;
    return whole.get_region(region_);
}

bool RegionTexture::update(const Image&) {
    log_error("Texture: une region ne se met pas a jour, seule sa texture source");
    return false;
}

Rect2i RegionTexture::source_rect() const {
    // Offsets add up through nested regions: a region at 5,5 inside one at 10,20 starts at 15,25
    // of the source texture.
    const Rect2i outer = atlas_->source_rect();
    return {outer.x + region_.x, outer.y + region_.y, region_.w, region_.h};
}

}  // namespace engine
