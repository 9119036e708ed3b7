#pragma once
// The stored and run-time form of a region index: runs only, no per-pixel table.
#include <memory>

#include "game/drawing/region_index.h"

namespace pelko {

/// Runs of a template's regions. The run lists are shared, read-only, with whoever made or
/// loaded them (a cache shard keeps them alive only as long as some index holds them).
struct CompactRegionIndex {
    /// Width of the working image the index was built from (pixels).
    int width = 0;
    /// Its height (pixels).
    int height = 0;
    /// As in RegionIndex: per region, triples (y, left, right). Null counts as empty.
    std::shared_ptr<const RunList> region_runs;
    /// Per region, the runs a fill paints along: the region widened by two pixels on every
    /// side, merged per row, sorted by row then left. Null when not computed yet.
    std::shared_ptr<const RunList> paint_runs;
    /// As in RegionIndex: per row, triples (left, right, region id). Null counts as empty.
    std::shared_ptr<const RunList> row_runs;

    /// Number of regions (0 without runs).
    size_t region_count() const { return region_runs ? region_runs->size() : 0; }
    /// True for the empty record (no size and no runs): "nothing" from a lookup.
    bool empty() const {
        return width == 0 && height == 0 && region_count() == 0 && !paint_runs &&
               (!row_runs || row_runs->empty());
    }
};

}  // namespace pelko
