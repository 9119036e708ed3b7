/*
 * Packs glyph bitmaps left to right on shelves stacked down a page, and opens another page when
 * the existing ones have no room. allocate reserves the place and returns a slot that shares
 * ownership of the page's texture; write_coverage then copies the pixels in and marks that
 * rectangle changed. A slot holds no glyph until that second step.
 */
#include "engine/text/glyph_atlas.h"

#include <cstring>

#include "engine/render/draw_list.h"

namespace engine {

static_assert(GlyphAtlas::PAGE_SIZE == DrawList::WHITE_PAGE_SIZE);

const std::shared_ptr<GlyphAtlas>& GlyphAtlas::shared() {
    static const std::shared_ptr<GlyphAtlas> atlas = std::make_shared<GlyphAtlas>();
    return atlas;
}

// The returned reference points into pages_, so it lasts only until another page is added.
GlyphAtlas::Page& GlyphAtlas::new_page() {
    Page p;
    p.texture = std::make_shared<CoverageTexture>(PAGE_SIZE, PAGE_SIZE);
    // The white block that untextured geometry samples (DrawList::WHITE_UV).
    auto& cov = p.texture->coverage();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) cov[size_t(y) * PAGE_SIZE + size_t(x)] = 255;
    p.texture->set_white_corner(true);
    p.texture->mark_changed({0, 0, 4, 4});
    // The first shelf starts below the block.
    p.next_y = 4 + PADDING;
    pages_.push_back(std::move(p));
    return pages_.back();
}

AtlasSlot GlyphAtlas::allocate(int width, int height) {
    AtlasSlot slot;
    if (width <= 0 || height <= 0) return slot;
    const int w = width + PADDING, h = height + PADDING;
    // Five rows go to the white block and its gap. A bitmap that passes this check is sure to fit
    // on a fresh page, so the single try after new_page succeeds.
    if (w > PAGE_SIZE || h > PAGE_SIZE - 5) return slot;
    // First fit: existing shelves in order, then a new shelf exactly as high as this bitmap. A
    // shelf 20 high accepts padded heights 15 to 20, but not 14.
    auto try_page = [&](Page& p) -> bool {
        for (Shelf& s : p.shelves) {
            // A shelf takes bitmaps up to its height, but not much smaller ones (waste).
            if (h <= s.height && h * 4 >= s.height * 3 && s.x + w <= PAGE_SIZE) {
                slot = {p.texture, s.x, s.y, width, height};
                s.x += w;
                return true;
            }
        }
        if (p.next_y + h <= PAGE_SIZE) {
            p.shelves.push_back({p.next_y, h, w});
            slot = {p.texture, 0, p.next_y, width, height};
            p.next_y += h;
            return true;
        }
        return false;
    };
    for (Page& p : pages_)
        if (try_page(p)) return slot;
    try_page(new_page());
    return slot;
}

void GlyphAtlas::write_coverage(const AtlasSlot& slot, const uint8_t* coverage, int pitch) {
    if (!slot.page || !coverage) return;
    auto& cov = slot.page->coverage();
    for (int y = 0; y < slot.height; ++y)
        std::memcpy(cov.data() + size_t(slot.y + y) * PAGE_SIZE + size_t(slot.x),
                    coverage + ptrdiff_t(y) * pitch, size_t(slot.width));
    slot.page->mark_changed({slot.x, slot.y, slot.width, slot.height});
}

}  // namespace engine
