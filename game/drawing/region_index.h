#pragma once
// A colouring template cut into paintable regions, each region a list of horizontal runs.
#include <cstdint>
#include <vector>

namespace pelko {

/// Flat whole numbers read in triples: (y, left, right) for a region's runs, (left, right,
/// region id) for a row's runs. Bounds are inclusive.
using RunSequence = std::vector<int32_t>;
/// One RunSequence per region (or per row).
using RunList = std::vector<RunSequence>;

/// The full index as the labelling makes it, with the per-pixel id table.
struct RegionIndex {
    /// Width of the image (pixels).
    int width = 0;
    /// Height of the image (pixels).
    int height = 0;
    /// Region id of every pixel in index order (y * width + x); -1 on line pixels.
    std::vector<int32_t> region_ids;
    /// Per region, in id order: triples (y, left, right) in the order the labelling found them.
    RunList region_runs;
    /// Per row from the top (exactly `height` rows): triples (left, right, region id).
    RunList row_runs;
};

}  // namespace pelko
