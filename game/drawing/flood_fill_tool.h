#pragma once
// Pixel algorithms of the colouring game: cutting a template's boundary mask into regions,
// finding the region under a point, and filling a region (along its runs, or by a classic
// scanline fill when no index exists). Stateless; nothing here logs.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/image/image.h"
#include "engine/image/rect2i.h"
#include "game/drawing/compact_region_index.h"
#include "game/drawing/region_index.h"

namespace pelko {

class FloodFillTool {
  public:
    /// Largest difference per colour channel (0..255) at which two pixels count as the same.
    static constexpr int COLOR_TOLERANCE_BYTE = 20;
    /// The same for alpha; also the alpha at or below which a pixel counts as transparent.
    static constexpr int ALPHA_TOLERANCE_BYTE = 20;

    /// Labels the paintable pixels (mask byte 0) into 4-connected regions. Bad sizes or a mask
    /// shorter than width * height give a record without regions.
    static RegionIndex build_region_index(const std::vector<uint8_t>& boundary_mask, int width,
                                          int height);

    /// Region id at the pixel, or -1 (line pixel, outside, empty index). Uses `region_ids`.
    static int region_id_at(const RegionIndex& index, int x, int y);
    /// Region id at the pixel through `row_runs`, or -1.
    static int region_id_at(const CompactRegionIndex& index, int x, int y);

    /// Fills the start pixel's region along its runs (`region_runs` of the full form).
    /// Returns the changed pixels' bounding box, or the empty rectangle.
    static engine::Rect2i fill_region_from_index(engine::Image& image, const RegionIndex& index,
                                                 int x, int y, const engine::Color& color);
    /// The same along `paint_runs` of the compact form (`region_runs` when it has none).
    static engine::Rect2i fill_region_from_index(engine::Image& image,
                                                 const CompactRegionIndex& index, int x, int y,
                                                 const engine::Color& color);

    /// Classic scanline fill bounded by line pixels and by colour (no transparent special case).
    static engine::Rect2i fill_region(engine::Image& image,
                                      const std::vector<uint8_t>& boundary_mask, int x, int y,
                                      const engine::Color& color);

    /// A 0..1 channel as a byte: clamped, times 255, plus 0.5, truncated (0.92 gives 235).
    static uint8_t color_channel_to_byte(double channel);
    /// True when each of the four bytes differs by at most the tolerance.
    static bool same_color_bytes(const uint8_t* a, const uint8_t* b);
};

}  // namespace pelko
