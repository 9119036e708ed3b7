/*
 * Looks up prebuilt region indexes for templates and writes the cache they come from. A lookup
 * goes from a normalised path to its descriptor in the manifest, then to the shard the descriptor
 * names, and region_index_for_path hands the run lists on only if the size matches exactly. The
 * build side runs the other way: load and shrink the image, mask its ink, label regions, compact
 * them, then write_cache splits the entries into shards and a manifest. Both sides depend on the
 * same path normalising, working size and version. The manifest, the few loaded shards and the
 * development-run override live in one process-wide state without locking, which
 * reset_loaded_cache partly clears.
 */
#include "game/drawing/coloring_region_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "engine/image/image_codec.h"
#include "engine/io/dictionary_container.h"
#include "engine/io/file_system.h"
#include "engine/io/md5.h"
#include "game/data/content_registry.h"
#include "game/drawing/flood_fill_tool.h"
#include "game/drawing/region_cache_shard.h"

namespace pelko {

using engine::Dictionary;
using engine::Image;
using engine::Variant;

namespace {

/// A loaded shard: its entry table, entries decoded on demand. Null when the file was
/// missing or unreadable.
using LoadedShard = RegionShard;

/// Process-wide reader state (main thread only).
struct CacheState {
    bool manifest_loaded = false;
    Dictionary manifest;
    std::map<std::string, std::shared_ptr<const LoadedShard>, std::less<>> shards;
    // Holds the same ids as the keys of shards, each once. load_shard and reset_loaded_cache
    // change both together; an id in only one of them would break the eviction count.
    std::vector<std::string> shard_use;  // least recently used first
    // Empty means no override, so development_run() asks the environment.
    std::optional<bool> development_run;
};

CacheState& state() {
    static CacheState s;
    return s;
}

// The comparison is made in floating point, so a version stored as 3 or as 3.0 is accepted while
// 3.5 or a text "3" is refused.
bool has_cache_version(const Variant& v) {
    return v.is_number() && v.as_real(-1) == double(ColoringRegionCache::CACHE_VERSION);
}

/// One dictionary from a container file; nothing (with the warning) when it cannot be read,
/// nothing without a message when it does not exist or holds another kind of value.
std::optional<Dictionary> read_container(const std::string& path, std::string_view warning) {
    engine::FileSystem& fs = engine::files();
    // A missing file is a normal state, so it returns without a warning; only a file that exists
    // but fails to read or unpack is logged.
    if (!fs.exists(path)) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = fs.read_bytes(path);
    if (!bytes) {
        engine::log_warning(std::string(warning) + path);
        return std::nullopt;
    }
    engine::DictionaryUnpackResult r = engine::unpack_dictionary(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!r.ok) {
        engine::log_warning(std::string(warning) + path);
        return std::nullopt;
    }
    return std::move(r.value);
}

const Dictionary& load_manifest() {
    CacheState& s = state();
    if (s.manifest_loaded) return s.manifest;
    // Set before the read, so a missing or damaged manifest is tried once and then stays an empty
    // dictionary until reset_loaded_cache. Without this, each lookup would read the file and log
    // the warning again.
    s.manifest_loaded = true;
    s.manifest.clear();
    const std::string path(ColoringRegionCache::CACHE_PATH);
    if (std::optional<Dictionary> d =
            read_container(path, "ColoringRegionCache: manifeste illisible: "))
        s.manifest = std::move(*d);
    return s.manifest;
}

// Returns a shared pointer, so a shard evicted by a later load stays valid for a caller that still
// holds it. The result is null when the file is missing or does not parse.
std::shared_ptr<const LoadedShard> load_shard(const std::string& id) {
    CacheState& s = state();
    auto use_last = [&](const std::string& key) {
        // Removing the id before appending it keeps it unique in the list and moves it to the most
        // recent end.
        s.shard_use.erase(std::remove(s.shard_use.begin(), s.shard_use.end(), key),
                          s.shard_use.end());
        s.shard_use.push_back(key);
    };
    if (auto it = s.shards.find(id); it != s.shards.end()) {
        use_last(id);
        return it->second;
    }
    std::shared_ptr<const LoadedShard> shard;
    const std::string path = std::string(ColoringRegionCache::CACHE_SHARD_ROOT) + "/" + id + ".dat";
    engine::FileSystem& fs = engine::files();
    if (fs.exists(path)) {
        std::optional<std::vector<uint8_t>> bytes = fs.read_bytes(path);
        std::string why = "illisible";
        if (bytes) shard = RegionShard::parse(std::string(bytes->begin(), bytes->end()), &why);
        if (!shard)
            engine::log_warning("ColoringRegionCache: bloc illisible: " + path + " (" + why + ")");
    }
    // A null result is stored too, so a bad shard is not read again while its id stays in the
    // list. It takes up one of the MAX_LOADED_SHARDS places like a good one.
    s.shards[id] = shard;
    use_last(id);
    // Drops from the front, the least recently used. With a limit of 3, loading "0", "1", "2",
    // using "0" again and then loading "3" drops "1". The id just asked for is at the back, so it
    // survives.
    while (s.shard_use.size() > size_t(ColoringRegionCache::MAX_LOADED_SHARDS)) {
        s.shards.erase(s.shard_use.front());
        s.shard_use.erase(s.shard_use.begin());
    }
    return shard;
}

/// Current size (-1 when the file cannot be opened) and modification time (0 when unknown).
void source_facts(std::string_view path, int64_t& size, int64_t& modified) {
    // Both outputs get their "unknown" values first, so each early return leaves facts that
    // entry_matches_source treats as no evidence of a change.
    size = -1;
    modified = 0;
    const std::string native = engine::files().resolve(path);
    if (native.empty()) return;
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        size = int64_t(st.st_size);
        modified = st.st_mtime > 0 ? int64_t(st.st_mtime) : 0;
    }
    ::close(fd);
}

// Outside a development run the entry is accepted without touching the template file. Otherwise a
// fact counts only when it is known on both sides: recorded size 500 against 512 rejects the
// entry, while 500 against -1 does not. The modification time follows the same rule, with 0 as
// unknown.
bool entry_matches_source(int64_t recorded_size, int64_t recorded_modified, std::string_view path) {
    if (!ColoringRegionCache::development_run()) return true;
    int64_t size = -1;
    int64_t modified = 0;
    source_facts(path, size, modified);
    if (recorded_size >= 0 && size >= 0 && recorded_size != size) return false;
    if (recorded_modified > 0 && modified > 0 && recorded_modified != modified) return false;
    return true;
}

// Accepts a number stored as an integer or as a real, converting the real with saturation. A
// missing member or another kind of value gives the fallback, which callers choose as the
// "unknown" value of that fact.
int64_t whole_member(const Dictionary& d, std::string_view key, int64_t fallback) {
    const Variant* v = d.find(key);
    if (!v || !v->is_number()) return fallback;
    return v->is_int() ? v->as_int() : engine::to_int_saturated(v->as_real(), fallback);
}

/// Native form of a writable address: the tool writes into a copy of the resource folder,
/// which the file system refuses under "res://".
std::string writable(std::string_view path) {
    engine::FileSystem& fs = engine::files();
    return fs.is_resource_path(path) ? fs.resolve(path) : std::string(path);
}

bool write_bytes(const std::string& path, const std::string& bytes) {
    const std::string target = writable(path);
    std::unique_ptr<engine::FileWriter> w =
        target.empty() ? nullptr : engine::files().open_write(target);
    bool ok = w != nullptr;
    if (ok) ok = w->write(bytes);
    if (ok) ok = w->flush();
    // The close call stands on the left of && so that it runs even when the write or flush failed.
    // A failure at any of the stages makes the result false.
    if (w) ok = w->close() && ok;
    if (!ok) engine::log_error("ColoringRegionCache: impossible d'ecrire le cache: " + path);
    return ok;
}

}  // namespace

std::string ColoringRegionCache::normalize_path(std::string_view path) {
    std::string out = engine::trim(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string ColoringRegionCache::shard_id_for_path(std::string_view path) {
    if (path.empty()) return "0";
    const std::string digest = engine::md5_hex(path);
    if (digest.empty()) return "0";
    const char c = digest[0];
    // Turns the hex digit into its value, so 'c' becomes 12. With 16 shards the modulo changes
    // nothing and the id is "c" again; a smaller CACHE_SHARD_COUNT would fold the digits together
    // and require the cache to be rebuilt.
    const int value = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 0;
    return std::string(1, "0123456789abcdef"[value % CACHE_SHARD_COUNT]);
}

bool ColoringRegionCache::development_run() {
    CacheState& s = state();
    if (s.development_run) return *s.development_run;
    // The environment answer is not stored, so it is read afresh on each call while no override is
    // set. An unset variable, an empty one and "0" all mean false.
    const char* v = std::getenv("PELKO_DEVELOPMENT_RUN");
    return v && *v && std::string_view(v) != "0";
}

void ColoringRegionCache::set_development_run(std::optional<bool> value) {
    state().development_run = value;
}

// Leaves the development-run override as it is. Clearing the manifest invalidates what a reference
// from load_manifest points into, so no lookup may be in progress.
void ColoringRegionCache::reset_loaded_cache() {
    CacheState& s = state();
    s.manifest_loaded = false;
    s.manifest.clear();
    s.shards.clear();
    s.shard_use.clear();
}

std::vector<std::string> ColoringRegionCache::loaded_shard_ids() {
    return state().shard_use;
}

// Each failed check gives the same empty record, so callers cannot tell a missing template from a
// stale one. The checks run from cheap to costly: the manifest alone can reject a path before a
// shard is read, and the entry itself is decoded last.
RegionCacheEntry ColoringRegionCache::cache_entry_for_path(std::string_view path) {
    const std::string key = normalize_path(path);
    if (key.empty()) return {};
    const Dictionary& manifest = load_manifest();
    if (manifest.empty() || !has_cache_version(manifest.get("version"))) return {};
    const Variant* entries = manifest.find("entries");
    if (!entries || !entries->is_dictionary()) return {};
    const Variant* descriptor = entries->dictionary().find(key);
    if (!descriptor || !descriptor->is_dictionary() || descriptor->dictionary().empty()) return {};
    const Dictionary& desc = descriptor->dictionary();
    // Checked on the descriptor first, so a stale template in a development run costs no shard
    // load. The facts stored in the shard are checked again below, since manifest and shard are
    // separate files that may disagree.
    if (!entry_matches_source(whole_member(desc, "source_size", -1),
                              whole_member(desc, "source_modified", 0), key))
        return {};
    const Variant* shard_value = desc.find("shard");
    const std::string id =
        shard_value && shard_value->is_string() ? engine::trim(shard_value->string()) : "";
    if (id.empty()) return {};
    const std::shared_ptr<const LoadedShard> shard = load_shard(id);
    // contains() is asked before entry(), so a descriptor pointing to a shard that lacks the path
    // ends as an empty record.
    if (!shard || shard->version() != uint32_t(CACHE_VERSION) || !shard->contains(key)) return {};
    RegionCacheEntry entry = shard->entry(key);
    if (entry.empty()) return {};
    if (!entry_matches_source(entry.source_size, entry.source_modified, key)) return {};
    // Members the tool added beside the index live in the descriptor.
    for (const auto& [member, value] : desc)
        if (member != "shard" && member != "path" && member != "width" && member != "height" &&
            member != "source_size" && member != "source_modified")
            entry.extra.set(member, value);
    return entry;
}

CompactRegionIndex ColoringRegionCache::region_index_for_path(std::string_view path, int width,
                                                              int height) {
    const RegionCacheEntry entry = cache_entry_for_path(path);
    if (entry.empty()) return {};
    const CompactRegionIndex& stored = entry.region_index;
    // No rescaling is attempted: runs are pixel coordinates, so an index for 768 by 500 is of no
    // use to a canvas of 768 by 499.
    if (stored.width != width || stored.height != height) return {};
    if (stored.region_count() == 0) return {};
    // The negative test comes before the cast, because a negative height would turn into a huge
    // size_t. A list shorter than the height would leave rows of the page without an entry.
    if (!stored.row_runs || height < 0 || stored.row_runs->size() < size_t(height)) return {};
    // Both lists are indexed by region, so they must have equal length. Reading region_runs here
    // needs no null test, since a null list has a region count of 0 and returned above.
    if (!stored.paint_runs || stored.paint_runs->size() != stored.region_runs->size()) return {};
    CompactRegionIndex out;
    out.width = width;
    out.height = height;
    // Copies the shared pointers, not the runs. The result keeps its lists alive by itself, even
    // after the shard has been evicted.
    out.region_runs = stored.region_runs;
    out.paint_runs = stored.paint_runs;
    out.row_runs = stored.row_runs;
    return out;
}

// Widens each region on its own, so the paint runs of neighbouring regions may overlap. For a run
// (10, 5, 7) on a 20 by 20 page, rows 8 to 12 each get the span 3 to 9.
RunList ColoringRegionCache::build_paint_runs(const RunList& region_runs, int width, int height) {
    RunList out;
    out.reserve(region_runs.size());
    std::vector<std::tuple<int, int, int>> spans;  // (row, left, right)
    for (const RunSequence& runs : region_runs) {
        spans.clear();
        // Stops before an incomplete triple at the end of a list, which is ignored.
        for (size_t i = 0; i + 2 < runs.size(); i += 3) {
            const int y = runs[i];
            const int left = std::max(0, runs[i + 1] - 2);
            const int right = std::min(width - 1, runs[i + 2] + 2);
            // A run lying wholly outside the page is empty once clipped to its sides; keeping it
            // would put a span with right before left into the merge.
            if (right < left) continue;
            const int top = std::max(0, y - 2);
            const int bottom = std::min(height - 1, y + 2);
            for (int row = top; row <= bottom; ++row) spans.emplace_back(row, left, right);
        }
        // The merge below relies on this order: spans of one row are adjacent, and their left ends
        // never decrease.
        std::sort(spans.begin(), spans.end());
        RunSequence merged;
        size_t i = 0;
        while (i < spans.size()) {
            const int row = std::get<0>(spans[i]);
            int left = std::get<1>(spans[i]);
            int right = std::get<2>(spans[i]);
            for (++i; i < spans.size() && std::get<0>(spans[i]) == row; ++i) {
                const auto& [r, l, rr] = spans[i];
                // Spans that overlap or merely touch are joined. After 3 to 9, a span from 10 to
                // 14 gives 3 to 14, while one starting at 11 leaves pixel 10 uncovered and so
                // begins a new run.
                if (int64_t(l) <= int64_t(right) + 1) {
                    right = std::max(right, rr);
                } else {
                    merged.insert(merged.end(), {row, left, right});
                    left = l;
                    right = rr;
                }
            }
            // Writes the last open span of the row, which the loop above never emits itself.
            merged.insert(merged.end(), {row, left, right});
        }
        // Pushed even when nothing was merged, so position i of the result stays region i of
        // region_runs.
        out.push_back(std::move(merged));
    }
    return out;
}

CompactRegionIndex ColoringRegionCache::compact_region_index(const RegionIndex& index) {
    CompactRegionIndex out;
    out.width = index.width;
    out.height = index.height;
    out.region_runs = std::make_shared<const RunList>(index.region_runs);
    out.paint_runs = std::make_shared<const RunList>(
        build_paint_runs(index.region_runs, index.width, index.height));
    out.row_runs = std::make_shared<const RunList>(index.row_runs);
    return out;
}

// The returned record has no null lists: missing region or row runs become empty lists, and
// missing paint runs are computed. Lists already present are shared rather than copied.
CompactRegionIndex ColoringRegionCache::compact_region_index(const CompactRegionIndex& index) {
    static const RunList none;
    CompactRegionIndex out;
    out.width = index.width;
    out.height = index.height;
    out.region_runs = index.region_runs ? index.region_runs : std::make_shared<const RunList>();
    out.row_runs = index.row_runs ? index.row_runs : std::make_shared<const RunList>();
    out.paint_runs =
        index.paint_runs
            ? index.paint_runs
            : std::make_shared<const RunList>(build_paint_runs(
                  index.region_runs ? *index.region_runs : none, index.width, index.height));
    return out;
}

std::vector<uint8_t> ColoringRegionCache::build_boundary_mask_for_image(const Image& image) {
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0) return {};
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    const std::vector<uint8_t>& data = image.data();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t offset = (size_t(y) * size_t(w) + size_t(x)) * 4;
            if (offset + 3 >= data.size()) continue;
            const uint8_t* p = data.data() + offset;
            // Nearly transparent pixels are passed over before their colour is looked at. Alpha 20
            // is not ink; alpha 21 can be.
            if (p[3] <= INK_ALPHA_MIN_EXCLUSIVE) continue;
            const double luminance = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            // An opaque grey of 180 has luminance 180 and counts as ink, while a grey of 200 does
            // not.
            if (luminance >= INK_LUMINANCE_BELOW) continue;
            // Marking the neighbours thickens each line by a pixel all round, which closes
            // one-pixel gaps between ink pixels. The limits clip at the page edge, so ink at (0,
            // 0) marks only a 2 by 2 square.
            for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny) {
                uint8_t* row = mask.data() + size_t(ny) * size_t(w);
                for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) row[nx] = 1;
            }
        }
    }
    return mask;
}

// Images that already fit keep their size and are never enlarged. A 1536 by 1000 image has ratio
// 0.5 and becomes 768 by 500. Changing this rounding makes stored sizes differ from requested
// ones, and region_index_for_path then finds nothing.
void ColoringRegionCache::working_size(int width, int height, int& out_width, int& out_height) {
    out_width = width;
    out_height = height;
    const int longer = std::max(width, height);
    if (longer <= DRAWING_PAGE_MAX_SIDE) return;
    const double ratio = double(DRAWING_PAGE_MAX_SIDE) / double(longer);
    // The lower bound of 1 matters for very thin images: 5000 by 1 would round to a height of 0.
    out_width = std::max(1, int(std::lround(double(width) * ratio)));
    out_height = std::max(1, int(std::lround(double(height) * ratio)));
}

void ColoringRegionCache::resize_coloring_image_for_work(Image& image) {
    if (image.is_empty()) return;
    int w = 0;
    int h = 0;
    working_size(image.width(), image.height(), w, h);
    if (w == image.width() && h == image.height()) return;
    image.resize(w, h, engine::Interpolation::Bilinear);
}

std::vector<std::string> ColoringRegionCache::template_folders() {
    std::vector<std::string> folders{"assets/coloriages"};
    for (const char* category : {"vehicules", "habits", "instruments"})
        for (const std::string& root : ContentRegistry::drawing_outline_roots(category))
            folders.push_back(root);
    return folders;
}

std::optional<Image> ColoringRegionCache::load_coloring_image_for_cache(std::string_view path) {
    const std::string key = normalize_path(path);
    if (key.empty()) return std::nullopt;
    Image image = engine::to_lower(engine::path_extension(key)) == "svg" ? engine::load_svg(key)
                                                                         : engine::load_image(key);
    if (image.is_empty()) return std::nullopt;
    // The conversion is needed because build_boundary_mask_for_image reads four bytes per pixel
    // without checking the format.
    if (image.format() != engine::ImageFormat::RGBA8) image.convert(engine::ImageFormat::RGBA8);
    resize_coloring_image_for_work(image);
    return image;
}

CompactRegionIndex ColoringRegionCache::build_compact_region_index_for_image(const Image& image) {
    if (image.is_empty()) return {};
    const std::vector<uint8_t> mask = build_boundary_mask_for_image(image);
    return compact_region_index(
        FloodFillTool::build_region_index(mask, image.width(), image.height()));
}

RegionCacheEntry ColoringRegionCache::make_entry(std::string_view path, const Image* image,
                                                 const CompactRegionIndex& index) {
    RegionCacheEntry e;
    e.path = normalize_path(path);
    if (image && !image->is_empty()) {
        e.width = image->width();
        e.height = image->height();
    }
    source_facts(e.path, e.source_size, e.source_modified);
    // Goes through the compact overload so that the stored entry has paint runs, without which
    // region_index_for_path would refuse it.
    e.region_index = compact_region_index(index);
    return e;
}

bool ColoringRegionCache::write_cache(const Dictionary& payload, std::string_view output_path,
                                      std::string_view shard_root) {
    const std::string output = normalize_path(output_path);
    std::string root = normalize_path(shard_root);
    // One trailing slash is dropped because the shard names are joined with their own. A root of
    // just "/" becomes empty and is refused below.
    if (!root.empty() && root.back() == '/') root.pop_back();
    const Variant* entries_value = payload.find("entries");
    const Dictionary* entries =
        entries_value && entries_value->is_dictionary() ? &entries_value->dictionary() : nullptr;
    if (output.empty() || root.empty() || !entries || entries->empty()) {
        engine::log_error("ColoringRegionCache: donnees de cache incompletes.");
        return false;
    }
    const std::string native_root = writable(root);
    if (native_root.empty() || !engine::files().make_dirs(native_root)) {
        engine::log_error("ColoringRegionCache: impossible de creer le dossier: " + root);
        return false;
    }

    // A key that normalising changes would find no entry: refuse the payload rather than
    // write a cache that silently lacks it.
    std::vector<std::string> keys;
    for (const auto& [key, value] : *entries) {
        if (normalize_path(key) != key) {
            engine::log_error("ColoringRegionCache: cle de cache non normalisee: " + key);
            return false;
        }
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    std::map<std::string, std::vector<RegionCacheEntry>> shard_entries;
    Dictionary descriptors;
    for (const std::string& key : keys) {
        const Variant* entry = entries->find(key);
        // Entries that are not dictionaries, or are empty, are left out without a message. If none
        // remain, the payload is refused further down, before any shard or manifest is written.
        if (!entry || !entry->is_dictionary() || entry->dictionary().empty()) continue;
        const std::string id = shard_id_for_path(key);
        RegionCacheEntry typed = RegionCacheEntry::from_dictionary(entry->dictionary());
        typed.path = key;
        shard_entries[id].push_back(std::move(typed));
        Dictionary descriptor = entry->dictionary();
        // The runs go to the shard alone, which keeps the manifest small. The remaining members
        // stay in the descriptor, where cache_entry_for_path finds the shard id, the file facts
        // and the extra members.
        descriptor.erase("region_index");
        descriptor.set("shard", id);
        descriptors.set(key, std::move(descriptor));
    }
    if (descriptors.empty()) {
        engine::log_error("ColoringRegionCache: donnees de cache incompletes.");
        return false;
    }

    // Shards come before the manifest, so a failed shard write returns without publishing
    // descriptors that refer to it.
    for (const auto& [id, shard] : shard_entries) {
        if (!write_bytes(root + "/" + id + ".dat", encode_region_shard(shard, CACHE_VERSION)))
            return false;
    }
    Dictionary manifest = payload;
    manifest.set("version", CACHE_VERSION);
    manifest.set("entry_count", int64_t(descriptors.size()));
    manifest.set("shard_count", int64_t(shard_entries.size()));
    manifest.set("shard_root", root);
    manifest.set("entries", std::move(descriptors));
    if (!write_bytes(output, engine::pack_dictionary(manifest))) return false;
    // Without this, lookups in the same process would go on answering from the manifest and shards
    // loaded before the write.
    reset_loaded_cache();
    return true;
}

}  // namespace pelko
