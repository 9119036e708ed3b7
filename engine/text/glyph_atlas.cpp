#include "engine/text/glyph_atlas.h"

#include <cstring>

#include "engine/render/draw_list.h"

namespace engine {

static_assert(GlyphAtlas::PAGE_SIZE == DrawList::WHITE_PAGE_SIZE);

const std::shared_ptr<GlyphAtlas>& GlyphAtlas::shared() {
    static const std::shared_ptr<GlyphAtlas> atlas = std::make_shared<GlyphAtlas>();
    return atlas;
}

GlyphAtlas::Page& GlyphAtlas::new_page() {
    Page p;
    p.texture = std::make_shared<PixelTexture>(PAGE_SIZE, PAGE_SIZE, 0xffffff00u);
    // The white block that untextured geometry samples (DrawList::WHITE_UV).
    auto& px = p.texture->pixels();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) px[(size_t(y) * PAGE_SIZE + size_t(x)) * 4 + 3] = 255;
    p.texture->set_white_corner(true);
    p.texture->mark_changed();
    // The first shelf starts below the block.
    p.next_y = 4 + PADDING;
    pages_.push_back(std::move(p));
    return pages_.back();
}

AtlasSlot GlyphAtlas::allocate(int width, int height) {
    AtlasSlot slot;
    if (width <= 0 || height <= 0) return slot;
    const int w = width + PADDING, h = height + PADDING;
    if (w > PAGE_SIZE || h > PAGE_SIZE - 5) return slot;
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
    auto& px = slot.page->pixels();
    for (int y = 0; y < slot.height; ++y) {
        const uint8_t* src = coverage + ptrdiff_t(y) * pitch;
        uint8_t* dst = px.data() + (size_t(slot.y + y) * PAGE_SIZE + size_t(slot.x)) * 4;
        for (int x = 0; x < slot.width; ++x) dst[size_t(x) * 4 + 3] = src[x];
    }
    slot.page->mark_changed();
}

}  // namespace engine
