#pragma once
// Prebuilt region indexes of the packaged colouring templates: the reader the canvas asks for
// a template's index at its working size, and the builder operations of the build tool. Also
// the two rules both sides must share: the working size and the boundary mask.
//
// Files: a manifest of descriptors (no run data, so the first lookup reads little) and up to
// sixteen shards holding the runs, picked by the first hex digit of the path's MD5. The manifest
// is the engine's compressed dictionary container; a shard is a binary file whose entries are
// compressed one by one and checked when first asked for (region_cache_shard.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/variant.h"
#include "engine/image/image.h"
#include "game/drawing/compact_region_index.h"
#include "game/drawing/region_cache_entry.h"
#include "game/drawing/region_index.h"

namespace pelko {

class ColoringRegionCache {
  public:
    /// The manifest file in the packaged resource folder.
    static constexpr std::string_view CACHE_PATH = "res://data/coloring_region_cache.dat";
    /// The folder of the shard files.
    static constexpr std::string_view CACHE_SHARD_ROOT = "res://data/coloring_region_cache";
    /// The only version accepted, in the manifest and in each shard.
    static constexpr int CACHE_VERSION = 3;
    /// Number of possible shards (ids "0" to "f").
    static constexpr int CACHE_SHARD_COUNT = 16;
    /// Shards kept in memory at once.
    static constexpr int MAX_LOADED_SHARDS = 3;
    /// Longest side of a template's working image (pixels).
    static constexpr int DRAWING_PAGE_MAX_SIDE = 768;
    /// Alpha (0..255) above which a pixel can be ink.
    static constexpr int INK_ALPHA_MIN_EXCLUSIVE = 20;
    /// Luminance (raw bytes, Rec. 709 weights) below which a pixel is dark ink.
    static constexpr double INK_LUMINANCE_BELOW = 184.0;

    // Reader (the canvas).

    /// The cached index of the template at exactly this working size, or an empty record.
    static CompactRegionIndex region_index_for_path(std::string_view path, int width, int height);
    /// The stored entry of the template, or an empty record (missing, other version, stale).
    static RegionCacheEntry cache_entry_for_path(std::string_view path);
    /// The compact form of a labelled index, with its paint runs.
    static CompactRegionIndex compact_region_index(const RegionIndex& index);
    /// The compact form of a compact index: paint runs kept when present, computed otherwise.
    static CompactRegionIndex compact_region_index(const CompactRegionIndex& index);
    /// One byte per pixel, 1 on dark ink and its eight neighbours. Reads the bytes as RGBA8
    /// without converting; pixels whose four bytes would lie past the data are skipped.
    static std::vector<uint8_t> build_boundary_mask_for_image(const engine::Image& image);

    // Builder (the build tool; no caller in the game).

    /// The folders whose templates are cached: the blank animal pages and every category's
    /// item outlines.
    static std::vector<std::string> template_folders();
    /// The template at working size in RGBA8, or nothing.
    static std::optional<engine::Image> load_coloring_image_for_cache(std::string_view path);
    /// Shrinks (bilinear) so that the longer side is at most DRAWING_PAGE_MAX_SIDE.
    static void resize_coloring_image_for_work(engine::Image& image);
    /// Mask, labelling and compaction of a working image; empty record for an empty image.
    static CompactRegionIndex build_compact_region_index_for_image(const engine::Image& image);
    /// The entry of a template: normalised path, image size, file facts and compact index.
    static RegionCacheEntry make_entry(std::string_view path, const engine::Image* image,
                                       const CompactRegionIndex& index);
    /// Writes the shards and then the manifest; `payload["entries"]` maps paths to entry
    /// dictionaries (RegionCacheEntry::to_dictionary). True when every file was written.
    static bool write_cache(const engine::Dictionary& payload,
                            std::string_view output_path = CACHE_PATH,
                            std::string_view shard_root = CACHE_SHARD_ROOT);

    // Shared pieces, public for the tool and the tests.

    /// Trimmed, every backslash a slash.
    static std::string normalize_path(std::string_view path);
    /// First hex digit of the path's MD5 ("0" for an empty path).
    static std::string shard_id_for_path(std::string_view path);
    /// Paint runs of every region (rule in compact_region_index).
    static RunList build_paint_runs(const RunList& region_runs, int width, int height);
    /// Working size of an image of this size.
    static void working_size(int width, int height, int& out_width, int& out_height);

    /// True when the game runs from its development folder, where entries are checked against
    /// the template files. Default: the environment variable PELKO_DEVELOPMENT_RUN is set and
    /// not "0".
    static bool development_run();
    /// Overrides the development-run answer (tests); nothing restores the default.
    static void set_development_run(std::optional<bool> value);
    /// Forgets the manifest and every loaded shard, as after a write.
    static void reset_loaded_cache();
    /// Ids of the shards held in memory, least recently used first.
    static std::vector<std::string> loaded_shard_ids();
};

}  // namespace pelko
