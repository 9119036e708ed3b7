/*
 * Holds texel storage in system memory and serves it to an uploader, whole or as a packed
 * sub-rectangle. Pixels live either as four bytes a texel or as one coverage byte, and the base
 * class crops from a full RGBA8 read. A revision counter ties the parts together: writers change
 * the bytes, then mark the change, and a reader passes the revision it last saw to learn what to
 * fetch again.
 */
#include "engine/render/texture_source.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {

namespace {
// Caps an RGBA8 texture at 16384 * 16384 * 4 bytes, which is 1 GiB.
constexpr int MAX_SIDE = 16384;
bool valid_size(int w, int h) {
    return w > 0 && h > 0 && w <= MAX_SIDE && h <= MAX_SIDE;
}
}  // namespace

// A refused size leaves the texture 0 x 0 with no pixels, so later reads return false.
PixelTexture::PixelTexture(int width, int height, uint32_t rgba) {
    if (!valid_size(width, height)) {
        log_error("Renderer2D: taille de texture invalide");
        return;
    }
    width_ = width;
    height_ = height;
    pixels_.resize(size_t(width) * size_t(height) * 4);
    // Red is the top byte whatever the machine's byte order: 0x11223344 is stored as 11, 22, 33,
    // 44.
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

bool TextureSource::read_texels(const Rect2i& area, std::vector<uint8_t>& out) const {
    const int w = texture_width(), h = texture_height();
    const Rect2i inside = area.intersection({0, 0, w, h});
    // An area reaching outside the texture is refused, not cropped, so `out` always matches the
    // size asked for.
    if (!inside.has_area() || inside != area) return false;
    if (area == Rect2i(0, 0, w, h)) return read_rgba8(out) && out.size() == size_t(w) * h * 4;
    std::vector<uint8_t> whole;
    if (!read_rgba8(whole) || whole.size() != size_t(w) * size_t(h) * 4) return false;
    // In a texture 8 texels wide, an area at (2, 3) starts at byte (3 * 8 + 2) * 4 = 104 of the
    // whole picture.
    out.resize(size_t(area.w) * size_t(area.h) * 4);
    for (int y = 0; y < area.h; ++y)
        std::copy_n(whole.data() + (size_t(area.y + y) * size_t(w) + size_t(area.x)) * 4,
                    size_t(area.w) * 4, out.data() + size_t(y) * size_t(area.w) * 4);
    return true;
}

CoverageTexture::CoverageTexture(int width, int height) {
    if (!valid_size(width, height)) {
        log_error("Renderer2D: taille de texture invalide");
        return;
    }
    width_ = width;
    height_ = height;
    coverage_.assign(size_t(width) * size_t(height), 0);
}

bool CoverageTexture::read_rgba8(std::vector<uint8_t>& out) const {
    if (coverage_.empty()) return false;
    // Everything starts at 255 and only alpha is overwritten: coverage 128 becomes 255, 255, 255,
    // 128.
    out.assign(coverage_.size() * 4, 255);
    for (size_t i = 0; i < coverage_.size(); ++i) out[i * 4 + 3] = coverage_[i];
    return true;
}

// Overrides the RGBA8 crop because this format packs one byte a texel.
bool CoverageTexture::read_texels(const Rect2i& area, std::vector<uint8_t>& out) const {
    if (coverage_.empty() || !area.has_area() || area.intersection({0, 0, width_, height_}) != area)
        return false;
    out.resize(size_t(area.w) * size_t(area.h));
    for (int y = 0; y < area.h; ++y)
        std::copy_n(coverage_.data() + size_t(area.y + y) * size_t(width_) + size_t(area.x),
                    size_t(area.w), out.data() + size_t(y) * size_t(area.w));
    return true;
}

void CoverageTexture::mark_changed(const Rect2i& area) {
    const Rect2i inside = area.intersection({0, 0, width_, height_});
    // Leaving before the increment keeps one log entry per revision, with no gaps, which
    // changed_since() relies on.
    if (!inside.has_area()) return;
    ++revision_;
    if (changes_.size() == KEPT_CHANGES) changes_.erase(changes_.begin());
    changes_.push_back({revision_, inside});
}

// With 64 entries kept and revisions starting at 1, 65 changes leave 3 to 66 in the log: asking
// since 2 merges them all, asking since 1 gives the whole texture.
Rect2i CoverageTexture::changed_since(uint64_t revision) const {
    if (revision >= revision_) return {};
    // Every revision after `revision` must still be in the log, else the whole texture.
    if (changes_.empty() || changes_.front().revision > revision + 1)
        return {0, 0, width_, height_};
    Rect2i area;
    for (const Change& c : changes_)
        if (c.revision > revision) area = area.merge(c.area);
    return area;
}

}  // namespace engine
