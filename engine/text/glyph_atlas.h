#pragma once
// Pages of glyph bitmaps packed in shelves. Each page is a CoverageTexture of WHITE_PAGE_SIZE
// (one byte a texel) with a white corner block, so text and untextured shapes can share a draw
// call; each new glyph marks only its own rectangle changed.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture_source.h"

namespace engine {

/// Where a bitmap went.
struct AtlasSlot {
    std::shared_ptr<CoverageTexture> page;
    int x = 0, y = 0, width = 0, height = 0;
};

class GlyphAtlas {
  public:
    /// Side of every page (pixels).
    static constexpr int PAGE_SIZE = 1024;
    /// Gap kept around each bitmap so linear filtering never reads a neighbour.
    static constexpr int PADDING = 1;

    /// Room for a width x height bitmap: on an open page, else on a new page. A bitmap larger
    /// than a page gets an empty slot (nothing drawn).
    AtlasSlot allocate(int width, int height);
    /// Copies an 8-bit coverage bitmap (rows of `pitch` bytes) into the slot.
    void write_coverage(const AtlasSlot& slot, const uint8_t* coverage, int pitch);

    size_t page_count() const { return pages_.size(); }
    const std::shared_ptr<CoverageTexture>& page(size_t i) const { return pages_[i].texture; }

    /// The atlas shared by every font of the process.
    static const std::shared_ptr<GlyphAtlas>& shared();

  private:
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    struct Page {
        std::shared_ptr<CoverageTexture> texture;
        std::vector<Shelf> shelves;
        int next_y = 0;
    };
    Page& new_page();

    std::vector<Page> pages_;
};

}  // namespace engine
