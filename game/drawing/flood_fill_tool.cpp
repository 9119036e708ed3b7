/*
 * Paints connected areas of an RGBA8 image, bounded by a mask whose nonzero bytes are walls.
 * build_region_index labels the open areas once, so that later fills can replay an area's stored
 * runs, while fill_region works without an index and searches outward from the start pixel. Both
 * index forms go through one borrowed view, which serves the lookup and the indexed fill alike.
 * The fills change a copy of the pixels, put it back only when something was painted, and return
 * the changed rectangle, or an empty one when nothing was.
 */
#include "game/drawing/flood_fill_tool.h"

#include <algorithm>
#include <cmath>

namespace pelko {

using engine::Image;
using engine::ImageFormat;
using engine::Rect2i;

namespace {

/// Both index forms seen through one shape, so the fill and the lookup are written once.
struct IndexView {
    // The pointers are borrowed from the index, so a view must not outlive it. A null pointer
    // means that the index form lacks that table.
    int width = 0;
    int height = 0;
    // Row-major, one id per pixel, with -1 for a pixel in no region.
    const std::vector<int32_t>* region_ids = nullptr;
    // Indexed by region id; each sequence is flat triples of (y, left, right) with both ends
    // inclusive.
    const RunList* region_runs = nullptr;
    const RunList* paint_runs = nullptr;
    // Indexed by row; flat triples of (left, right, region id), so the field order differs from
    // the region runs.
    const RunList* row_runs = nullptr;
};

IndexView view_of(const RegionIndex& index) {
    return {index.width,        index.height, &index.region_ids,
            &index.region_runs, nullptr,      &index.row_runs};
}

// This form has no per-pixel table, so lookups in it search the row runs.
IndexView view_of(const CompactRegionIndex& index) {
    return {
        index.width,         index.height, nullptr, index.region_runs.get(), index.paint_runs.get(),
        index.row_runs.get()};
}

// A record counts as empty only when both sizes are zero and no table has entries. One with a size
// but no runs passes, so callers still check the tables they read.
bool view_empty(const IndexView& v) {
    const bool no_runs = (!v.region_runs || v.region_runs->empty()) &&
                         (!v.row_runs || v.row_runs->empty()) &&
                         (!v.region_ids || v.region_ids->empty());
    return v.width == 0 && v.height == 0 && no_runs;
}

// Gives -1 for a point outside the index, on a wall or in no run. The per-pixel table answers
// directly when it covers the pixel; otherwise the row's runs are searched.
int region_id_in_view(const IndexView& v, int x, int y) {
    if (view_empty(v) || v.width <= 0 || v.height <= 0) return -1;
    if (x < 0 || y < 0 || x >= v.width || y >= v.height) return -1;
    const size_t pixel = size_t(y) * size_t(v.width) + size_t(x);
    if (v.region_ids && pixel < v.region_ids->size()) return (*v.region_ids)[pixel];
    if (!v.row_runs || size_t(y) >= v.row_runs->size()) return -1;
    const RunSequence& row = (*v.row_runs)[size_t(y)];
    // build_region_index appends a row's runs in the order it finds them, not left to right, so
    // the search cannot stop early at a run that starts beyond x.
    for (size_t i = 0; i + 2 < row.size(); i += 3)
        if (row[i] <= x && x <= row[i + 1]) return row[i + 2];
    return -1;
}

/// Grows a bounding box held as inclusive bounds.
struct Bounds {
    int min_x, min_y, max_x, max_y;
    void add_span(int y, int left, int right) {
        min_x = std::min(min_x, left);
        max_x = std::max(max_x, right);
        min_y = std::min(min_y, y);
        max_y = std::max(max_y, y);
    }
    // The bounds are inclusive, hence the + 1: columns 3 to 5 give a width of 3.
    Rect2i rect() const { return {min_x, min_y, max_x - min_x + 1, max_y - min_y + 1}; }
};

void color_bytes(const engine::Color& c, uint8_t out[4]) {
    out[0] = FloodFillTool::color_channel_to_byte(c.r);
    out[1] = FloodFillTool::color_channel_to_byte(c.g);
    out[2] = FloodFillTool::color_channel_to_byte(c.b);
    out[3] = FloodFillTool::color_channel_to_byte(c.a);
}

/// Seeds of the labelling: within [left, right] of row y, the left-most pixel of every
/// stretch of paintable, unlabelled pixels.
void queue_unlabeled_row_segments(const std::vector<uint8_t>& mask, const std::vector<int32_t>& ids,
                                  int width, int y, int left, int right,
                                  std::vector<size_t>& stack) {
    // With a wall at column 4, a span of 2 to 6 seeds columns 2 and 5. A stretch reaching past the
    // span needs no extra seed, because the caller widens each seed both ways.
    const size_t row = size_t(y) * size_t(width);
    bool inside = false;
    for (int x = left; x <= right; ++x) {
        const size_t p = row + size_t(x);
        const bool open = mask[p] == 0 && ids[p] == -1;
        if (open && !inside) stack.push_back(p);
        inside = open;
    }
}

}  // namespace

uint8_t FloodFillTool::color_channel_to_byte(double channel) {
    // NaN from a damaged colour must not reach the integer conversion.
    const double c = std::isnan(channel) ? 0.0 : std::clamp(channel, 0.0, 1.0);
    // Rounds to the nearest byte: 0.92 gives 234.6 + 0.5 = 235.1, stored as 235.
    const int value = int(c * 255.0 + 0.5);
    return uint8_t(std::clamp(value, 0, 255));
}

// Each channel is judged alone and a difference equal to the tolerance still matches. The relation
// does not chain: a may match b and b match c without a matching c.
bool FloodFillTool::same_color_bytes(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 4; ++i) {
        const int tolerance = i == 3 ? ALPHA_TOLERANCE_BYTE : COLOR_TOLERANCE_BYTE;
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    }
    return true;
}

// Labels areas joined through sides, not corners, by growing whole horizontal runs from a stack.
// With bad sizes or a short mask the result keeps the given width and height but holds no regions.
// For one row with mask 0 0 1 0, region 0 gets the run (0, 0, 1), region 1 gets (0, 3, 3), and the
// row's runs read 0, 1, 0, 3, 3, 1.
RegionIndex FloodFillTool::build_region_index(const std::vector<uint8_t>& boundary_mask, int width,
                                              int height) {
    RegionIndex index;
    index.width = width;
    index.height = height;
    const int64_t count = int64_t(width) * int64_t(height);
    if (width > 0 && height > 0) index.region_ids.assign(size_t(count), -1);
    if (height > 0) index.row_runs.resize(size_t(height));
    if (width <= 0 || height <= 0 || int64_t(boundary_mask.size()) < count) return index;

    const std::vector<uint8_t>& mask = boundary_mask;
    std::vector<int32_t>& ids = index.region_ids;
    std::vector<size_t> stack;
    for (size_t start = 0; start < size_t(count); ++start) {
        if (mask[start] != 0 || ids[start] != -1) continue;
        // The id is the position this region's runs will take in region_runs, so the push after
        // the loop must happen exactly once per region.
        const int32_t id = int32_t(index.region_runs.size());
        RunSequence runs;
        stack.clear();
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t p = stack.back();
            stack.pop_back();
            if (mask[p] != 0 || ids[p] != -1) continue;  // pushed twice
            const int y = int(p / size_t(width));
            const size_t row = size_t(y) * size_t(width);
            int left = int(p - row);
            int right = left;
            while (left > 0 && mask[row + left - 1] == 0 && ids[row + left - 1] == -1) --left;
            while (right < width - 1 && mask[row + right + 1] == 0 && ids[row + right + 1] == -1)
                ++right;
            // Label the run before looking at the neighbouring rows; the -1 test is what keeps
            // finished pixels from being seeded again.
            std::fill(ids.begin() + long(row + left), ids.begin() + long(row + right + 1), id);
            runs.insert(runs.end(), {y, left, right});
            index.row_runs[size_t(y)].insert(index.row_runs[size_t(y)].end(), {left, right, id});
            // Only the run's own columns are searched above and below, which is why two areas
            // touching at a corner stay separate.
            if (y > 0) queue_unlabeled_row_segments(mask, ids, width, y - 1, left, right, stack);
            if (y < height - 1)
                queue_unlabeled_row_segments(mask, ids, width, y + 1, left, right, stack);
        }
        index.region_runs.push_back(std::move(runs));
    }
    return index;
}

int FloodFillTool::region_id_at(const RegionIndex& index, int x, int y) {
    return region_id_in_view(view_of(index), x, y);
}

int FloodFillTool::region_id_at(const CompactRegionIndex& index, int x, int y) {
    return region_id_in_view(view_of(index), x, y);
}

namespace {

// Recolours the pixels of one region that resemble the tapped one. They need not be connected to
// it within the region, so an island cut off by another colour is painted too.
Rect2i fill_from_view(Image& image, const IndexView& v, int x, int y, const engine::Color& color) {
    if (image.is_empty() || view_empty(v)) return {};
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return {};
    // Runs are in image coordinates, so an index built for another size cannot be used.
    if (v.width != image.width() || v.height != image.height()) return {};
    const int id = region_id_in_view(v, x, y);
    if (id < 0) return {};
    // Paint runs take precedence when the index has them; they are addressed by the same region id
    // as the region runs.
    const RunList* list = v.paint_runs ? v.paint_runs : v.region_runs;
    if (!list || size_t(id) >= list->size() || (*list)[size_t(id)].empty()) return {};
    if (image.format() != ImageFormat::RGBA8) image.convert(ImageFormat::RGBA8);
    const int w = image.width();
    const int h = image.height();
    if (image.data().size() < size_t(w) * size_t(h) * 4) return {};

    std::vector<uint8_t> bytes = image.data();
    uint8_t target[4];
    std::copy_n(bytes.data() + (size_t(y) * size_t(w) + size_t(x)) * 4, 4, target);
    // On a nearly transparent start pixel only alpha is compared from here on, so differing colour
    // values hidden under transparent pixels do not break up the fill.
    const bool transparent_start = target[3] <= FloodFillTool::ALPHA_TOLERANCE_BYTE;
    uint8_t fill[4];
    color_bytes(color, fill);
    // A start pixel already close to the fill colour ends the call with an empty rectangle, even
    // if other pixels in the region differ.
    if (FloodFillTool::same_color_bytes(target, fill)) return {};

    const RunSequence& runs = (*list)[size_t(id)];
    // The box starts at the tapped pixel, so the returned rectangle contains that pixel whatever
    // the runs cover.
    Bounds box{x, y, x, y};
    size_t filled = 0;
    for (size_t i = 0; i + 2 < runs.size(); i += 3) {
        // Runs may come from a cache file: clip them rather than trust them.
        const int ry = runs[i];
        if (ry < 0 || ry >= h) continue;
        const int left = std::max(0, runs[i + 1]);
        const int right = std::min(w - 1, runs[i + 2]);
        uint8_t* row = bytes.data() + size_t(ry) * size_t(w) * 4;
        for (int px = left; px <= right; ++px) {
            uint8_t* p = row + size_t(px) * 4;
            // The comparison is with the start pixel's original bytes, not with a neighbour, so a
            // gradual shade cannot carry the match away from the first colour.
            const bool match = transparent_start ? p[3] <= FloodFillTool::ALPHA_TOLERANCE_BYTE
                                                 : FloodFillTool::same_color_bytes(p, target);
            if (!match) continue;
            std::copy_n(fill, 4, p);
            ++filled;
            box.add_span(ry, px, px);
        }
    }
    if (filled == 0) return {};
    image.set_data(w, h, std::move(bytes), ImageFormat::RGBA8);
    return box.rect();
}

}  // namespace

Rect2i FloodFillTool::fill_region_from_index(Image& image, const RegionIndex& index, int x, int y,
                                             const engine::Color& color) {
    return fill_from_view(image, view_of(index), x, y, color);
}

Rect2i FloodFillTool::fill_region_from_index(Image& image, const CompactRegionIndex& index, int x,
                                             int y, const engine::Color& color) {
    return fill_from_view(image, view_of(index), x, y, color);
}

// Spreads through side neighbours that are off the walls and match the start pixel on all four
// channels, so unlike the indexed fill it stops at a differently coloured barrier. The image may
// be converted to RGBA8 even when nothing is painted.
Rect2i FloodFillTool::fill_region(Image& image, const std::vector<uint8_t>& boundary_mask, int x,
                                  int y, const engine::Color& color) {
    if (image.is_empty()) return {};
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return {};
    if (image.format() != ImageFormat::RGBA8) image.convert(ImageFormat::RGBA8);
    const int w = image.width();
    const int h = image.height();
    const size_t count = size_t(w) * size_t(h);
    if (boundary_mask.size() < count) return {};
    const size_t start = size_t(y) * size_t(w) + size_t(x);
    if (boundary_mask[start] != 0) return {};
    if (image.data().size() < count * 4) return {};

    std::vector<uint8_t> bytes = image.data();
    uint8_t target[4];
    std::copy_n(bytes.data() + start * 4, 4, target);
    uint8_t fill[4];
    color_bytes(color, fill);
    // This test also lets the loop end: painted pixels serve as the visited marks, and a fill
    // colour that still matched the target would be seeded again and again.
    if (same_color_bytes(target, fill)) return {};

    // Filled pixels stop matching because the fill differs from the target beyond tolerance.
    auto matches = [&](size_t p) {
        return boundary_mask[p] == 0 && same_color_bytes(bytes.data() + p * 4, target);
    };
    // One seed per stretch of matching pixels within the run's columns.
    auto queue_adjacent_row_segments = [&](int row_y, int left, int right,
                                           std::vector<size_t>& stack) {
        const size_t row = size_t(row_y) * size_t(w);
        bool inside = false;
        for (int px = left; px <= right; ++px) {
            const bool m = matches(row + size_t(px));
            if (m && !inside) stack.push_back(row + size_t(px));
            inside = m;
        }
    };

    std::vector<size_t> stack{start};
    Bounds box{x, y, x, y};
    size_t filled = 0;
    while (!stack.empty()) {
        const size_t p = stack.back();
        stack.pop_back();
        // Runs from different rows can seed the same stretch, so a seed may already be painted
        // when its turn comes.
        if (!matches(p)) continue;
        const int py = int(p / size_t(w));
        const size_t row = size_t(py) * size_t(w);
        int left = int(p - row);
        int right = left;
        while (left > 0 && matches(row + size_t(left) - 1)) --left;
        while (right < w - 1 && matches(row + size_t(right) + 1)) ++right;
        // Paint before queueing the rows above and below, or this run would be seeded again from
        // them.
        for (int px = left; px <= right; ++px) std::copy_n(fill, 4, bytes.data() + (row + px) * 4);
        filled += size_t(right - left + 1);
        box.add_span(py, left, right);
        if (py > 0) queue_adjacent_row_segments(py - 1, left, right, stack);
        if (py < h - 1) queue_adjacent_row_segments(py + 1, left, right, stack);
    }
    if (filled == 0) return {};
    image.set_data(w, h, std::move(bytes), ImageFormat::RGBA8);
    return box.rect();
}

}  // namespace pelko
