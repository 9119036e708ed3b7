#pragma once
// A shard file of the prebuilt region cache: a binary container whose entry table is read at
// once and whose entries are each compressed on their own, so a lookup decodes and checks only
// the entry it asks for.
//
// Layout, little-endian: "PLKR" | u32 version | u32 entry count | entries of the table |
// Zstandard frames with checksums. A table entry: u32 path length | path (UTF-8) | i32 width |
// i32 height | i64 source size | i64 source modified | u32 frame offset (from the first frame) |
// u32 frame length | u32 decoded length. A decoded frame: i32 index width | i32 index height |
// the run lists `region_runs`, `paint_runs`, `row_runs`, each as u32 sequence count, the
// count's sequence lengths (u32) and then every value (i32).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/drawing/region_cache_entry.h"

namespace pelko {

/// The bytes of a shard holding these entries, in the given order.
std::string encode_region_shard(const std::vector<RegionCacheEntry>& entries, uint32_t version);

/// True when every run of the index lies inside its size with left <= right, `paint_runs` has
/// one sequence per region, `row_runs` one per row, and every row run names an existing region.
bool region_index_is_valid(const CompactRegionIndex& index);

class RegionShard {
  public:
    /// Reads the header and the entry table; null with `error` set when they are damaged.
    static std::shared_ptr<RegionShard> parse(std::string bytes, std::string* error = nullptr);

    uint32_t version() const { return version_; }
    /// The entry paths in file order.
    std::vector<std::string> paths() const;
    bool contains(std::string_view path) const { return table_.find(path) != table_.end(); }
    /// The checked entry, decoded at the first ask and kept; the empty record (with a warning)
    /// when its blob is damaged or its runs are not valid, the empty record when it is absent.
    RegionCacheEntry entry(std::string_view path) const;
    /// The entry as stored, unchecked; nothing when absent or undecodable (tools and tests).
    std::optional<RegionCacheEntry> stored_entry(std::string_view path) const;

  private:
    struct Row {
        size_t order = 0;
        RegionCacheEntry head;  // everything but the index
        uint32_t offset = 0;
        uint32_t packed = 0;
        uint32_t raw = 0;
    };

    std::string bytes_;
    size_t data_start_ = 0;
    uint32_t version_ = 0;
    std::map<std::string, Row, std::less<>> table_;
    mutable std::map<std::string, RegionCacheEntry, std::less<>> decoded_;
};

}  // namespace pelko
