#pragma once
// A picture ready to be drawn. Headless, a texture is its CPU image and size; with a renderer
// the pixels are uploaded lazily and the CPU copy may then be dropped.
//
// Renderer contract (kept small on purpose):
// - draw `source_texture()`'s pixels, the `source_rect()` part of them;
// - when `source_texture()->revision()` differs from what was uploaded, upload
//   `pixels_for_upload()` (RGBA8, straight alpha) and keep its own handle in `renderer_data`;
// - then call `release_cpu_image_after_upload()`, which frees the CPU pixels unless the
//   texture keeps its image.
// Textures may be created on any thread; after that they belong to the main thread.
#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/image/image.h"
#include "engine/image/rect2i.h"

namespace engine {

class Texture {
  public:
    /// A texture of the image's pixels (converted to RGBA8). With `keep_image` the CPU copy
    /// stays after upload and `get_image` returns it. Null (logged) for an empty image.
    static std::shared_ptr<Texture> create(Image image, bool keep_image = false);
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Width in pixels.
    virtual int width() const { return width_; }
    /// Height in pixels.
    virtual int height() const { return height_; }
    /// Width and height in pixels.
    Vector2 size() const { return Vector2(width(), height()); }
    /// True when the CPU image is kept for reading back.
    bool is_keeping_image() const { return keep_image_; }
    /// The pixels when the image is kept, else the empty image (also headless, so code that
    /// reads pixels back behaves the same with and without a renderer).
    virtual Image get_image() const;
    /// Replaces the pixels with an image of the same size and bumps the revision; false (and a
    /// log line) for an empty image, another size, or a region texture.
    virtual bool update(const Image& image);
    /// Counter that changes with every update; starts at 1.
    virtual uint64_t revision() const { return revision_; }

    /// The texture whose pixels are drawn: this one, or the atlas behind a region.
    virtual const Texture* source_texture() const { return this; }
    /// The part of source_texture() that this texture shows (pixels).
    virtual Rect2i source_rect() const { return {0, 0, width_, height_}; }
    /// Pixels waiting for upload (RGBA8); empty once released after an upload.
    const Image& pixels_for_upload() const { return image_; }
    /// Called by the renderer after an upload: drops the CPU pixels unless kept.
    void release_cpu_image_after_upload() const;

    /// The renderer's own per-texture state (GPU handle and uploaded revision); null until
    /// the renderer first draws the texture.
    mutable std::shared_ptr<void> renderer_data;

  protected:
    Texture() = default;

  private:
    int width_ = 0;
    int height_ = 0;
    bool keep_image_ = false;
    uint64_t revision_ = 1;
    mutable Image image_;
};

}  // namespace engine
