#pragma once
// One template's record in the prebuilt region cache.
#include <cstdint>
#include <string>

#include "engine/core/variant.h"
#include "game/drawing/compact_region_index.h"

namespace pelko {

struct RegionCacheEntry {
    /// The normalised template path (the cache key).
    std::string path;
    /// Width of the working image the index was built from (0 without image).
    int width = 0;
    /// Its height (0 without image).
    int height = 0;
    /// Template file size in bytes when the entry was made; -1 when unknown (never compared).
    int64_t source_size = -1;
    /// Template modification time (whole seconds since 1970 UTC); 0 when unknown (never
    /// compared).
    int64_t source_modified = 0;
    /// The template's index.
    CompactRegionIndex region_index;
    /// Any other member the build tool put in the entry, kept as it was.
    engine::Dictionary extra;

    /// True for the "nothing" record.
    bool empty() const { return path.empty() && width == 0 && height == 0 && region_index.empty(); }

    /// The entry as stored: every member, `region_index` with its run lists packed.
    engine::Dictionary to_dictionary() const;
    /// The descriptor kept in the manifest: the entry without `region_index`.
    engine::Dictionary to_descriptor() const;
    /// An entry read back from a stored dictionary; numbers are truncated and saturated, a
    /// member of the wrong type counts as missing.
    static RegionCacheEntry from_dictionary(const engine::Dictionary& d);
};

}  // namespace pelko
