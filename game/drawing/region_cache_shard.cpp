/*
 * Writes and reads the binary shard container. encode_region_shard builds the table and the
 * compressed frames side by side and joins them behind the header. RegionShard::parse keeps the
 * whole byte string, reads just the table and checks that each frame lies within the data.
 * stored_entry later inflates one frame from those kept bytes, and entry adds the validity check
 * and remembers the outcome per path.
 */
#include "game/drawing/region_cache_shard.h"

#include <zstd.h>

#include <limits>

#include "engine/core/log.h"

namespace pelko {

namespace {

constexpr char MAGIC[4] = {'P', 'L', 'K', 'R'};
/// Largest inflated entry accepted: far above any working size's runs, far below harm.
constexpr uint32_t MAX_RAW_BYTES = 64u << 20;
/// Longest side an index may claim.
constexpr int MAX_SIDE = 16384;

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}
void put64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}

// Lengths go before the values so that read_runs can check the total before allocating the
// sequences. A null list is written as count 0 and comes back as an empty list; for paint_runs,
// region_index_is_valid then refuses the entry if the index has a region.
void put_runs(std::string& out, const std::shared_ptr<const RunList>& list) {
    static const RunList none;
    const RunList& l = list ? *list : none;
    put32(out, uint32_t(l.size()));
    for (const RunSequence& s : l) put32(out, uint32_t(s.size()));
    for (const RunSequence& s : l)
        for (int32_t v : s) put32(out, uint32_t(v));
}

/// Reads little-endian words from a byte range, refusing to pass its end.
class Reader {
  public:
    // Keeps bare pointers, so the bytes must outlive the reader.
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool u32(uint32_t& v) {
        if (size_t(end_ - p_) < 4) return false;
        v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
        p_ += 4;
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u = 0;
        if (!u32(u)) return false;
        v = int32_t(u);
        return true;
    }
    bool i64(int64_t& v) {
        uint32_t lo = 0, hi = 0;
        if (!u32(lo) || !u32(hi)) return false;
        v = int64_t(uint64_t(lo) | uint64_t(hi) << 32);
        return true;
    }
    bool text(uint32_t n, std::string& out) {
        if (size_t(end_ - p_) < n) return false;
        out.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return true;
    }
    size_t left() const { return size_t(end_ - p_); }
    const uint8_t* at() const { return p_; }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Each sequence needs at least its length word, so count is held against the words left before
// lengths is allocated. {{5, 1, 3}, {}} is stored as 2, 3, 0, 5, 1, 3: after the count, 5 words
// remain for 2 lengths, then 3 words for a total of 3.
std::shared_ptr<const RunList> read_runs(Reader& r) {
    uint32_t count = 0;
    if (!r.u32(count) || count > r.left() / 4) return nullptr;
    std::vector<uint32_t> lengths(count);
    // 64 bits, so that adding many 32-bit lengths cannot wrap and pass the check below.
    uint64_t total = 0;
    for (uint32_t& n : lengths) {
        if (!r.u32(n)) return nullptr;
        total += n;
    }
    if (total > r.left() / 4) return nullptr;
    auto list = std::make_shared<RunList>(count);
    for (uint32_t i = 0; i < count; ++i) {
        RunSequence& s = (*list)[i];
        s.resize(lengths[i]);
        // The result can be ignored because the total was checked against the bytes left.
        for (int32_t& v : s) r.i32(v);
    }
    return list;
}

// Takes triples (y, left, right). Testing left <= right and right < w also bounds left from above,
// and the length test keeps s[i + 2] inside the sequence.
bool triples_inside(const RunList& list, int w, int h) {
    for (const RunSequence& s : list) {
        if (s.size() % 3 != 0) return false;
        for (size_t i = 0; i < s.size(); i += 3)
            if (s[i] < 0 || s[i] >= h || s[i + 1] < 0 || s[i + 1] > s[i + 2] || s[i + 2] >= w)
                return false;
    }
    return true;
}

}  // namespace

std::string encode_region_shard(const std::vector<RegionCacheEntry>& entries, uint32_t version) {
    std::string table;
    std::string blobs;
    for (const RegionCacheEntry& e : entries) {
        std::string raw;
        put32(raw, uint32_t(e.region_index.width));
        put32(raw, uint32_t(e.region_index.height));
        put_runs(raw, e.region_index.region_runs);
        put_runs(raw, e.region_index.paint_runs);
        put_runs(raw, e.region_index.row_runs);
        std::string packed(ZSTD_compressBound(raw.size()), '\0');
        size_t packed_size = 0;
        if (ZSTD_CCtx* cctx = ZSTD_createCCtx()) {
            // A checksum, so a damaged frame is refused rather than decoded into other runs.
            ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, 19);
            ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
            packed_size =
                ZSTD_compress2(cctx, packed.data(), packed.size(), raw.data(), raw.size());
            if (ZSTD_isError(packed_size)) packed_size = 0;
            ZSTD_freeCCtx(cctx);
        }
        // After a failure this leaves an empty frame; stored_entry refuses it, as the decoded
        // length recorded below is never 0.
        packed.resize(packed_size);
        put32(table, uint32_t(e.path.size()));
        table += e.path;
        put32(table, uint32_t(e.width));
        put32(table, uint32_t(e.height));
        put64(table, uint64_t(e.source_size));
        put64(table, uint64_t(e.source_modified));
        // Taken before the frame is appended, so it is the frame's start: 0 for the first, 120 for
        // the second if the first takes 120 bytes.
        put32(table, uint32_t(blobs.size()));
        put32(table, uint32_t(packed.size()));
        put32(table, uint32_t(raw.size()));
        blobs += packed;
    }
    std::string out(MAGIC, 4);
    put32(out, version);
    put32(out, uint32_t(entries.size()));
    return out + table + blobs;
}

bool region_index_is_valid(const CompactRegionIndex& index) {
    const int w = index.width;
    const int h = index.height;
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return false;
    if (!index.region_runs || !index.paint_runs || !index.row_runs) return false;
    const size_t regions = index.region_runs->size();
    if (index.paint_runs->size() != regions || index.row_runs->size() != size_t(h)) return false;
    if (!triples_inside(*index.region_runs, w, h) || !triples_inside(*index.paint_runs, w, h))
        return false;
    // Here the triples are (left, right, region id), and the row is the position in the list. With
    // 5 regions, id 4 passes and 5 fails.
    for (const RunSequence& row : *index.row_runs) {
        if (row.size() % 3 != 0) return false;
        for (size_t i = 0; i < row.size(); i += 3)
            if (row[i] < 0 || row[i] > row[i + 1] || row[i + 1] >= w || row[i + 2] < 0 ||
                size_t(row[i + 2]) >= regions)
                return false;
    }
    return true;
}

std::shared_ptr<RegionShard> RegionShard::parse(std::string bytes, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::shared_ptr<RegionShard>();
    };
    auto shard = std::shared_ptr<RegionShard>(new RegionShard());
    shard->bytes_ = std::move(bytes);
    const std::string& b = shard->bytes_;
    if (b.size() < 12 || b.compare(0, 4, MAGIC, 4) != 0) return fail("en-tete inconnu");
    Reader r(reinterpret_cast<const uint8_t*>(b.data()) + 4, b.size() - 4);
    uint32_t count = 0;
    // The 12-byte minimum above covers magic, version and count, so these two reads cannot fail.
    r.u32(shard->version_);
    r.u32(count);
    // 40 bytes is the smallest table entry: 4 for the path length, 0 for an empty path, then 4 + 4
    // + 8 + 8 + 4 + 4 + 4.
    if (count > r.left() / 40) return fail("table trop longue");
    std::vector<Row*> rows;
    for (uint32_t i = 0; i < count; ++i) {
        Row row;
        row.order = i;
        uint32_t len = 0;
        int32_t w = 0, h = 0;
        if (!r.u32(len) || !r.text(len, row.head.path) || !r.i32(w) || !r.i32(h) ||
            !r.i64(row.head.source_size) || !r.i64(row.head.source_modified) ||
            !r.u32(row.offset) || !r.u32(row.packed) || !r.u32(row.raw))
            return fail("table tronquee");
        row.head.width = w;
        row.head.height = h;
        if (row.raw > MAX_RAW_BYTES) return fail("entree trop grande");
        auto [it, added] = shard->table_.emplace(row.head.path, std::move(row));
        if (!added) return fail("chemin en double");
        // Map nodes do not move on later inserts, so the pointer stays valid until the offsets can
        // be checked.
        rows.push_back(&it->second);
    }
    shard->data_start_ = b.size() - r.left();
    const uint64_t data_size = r.left();
    // Only now is the data size known. The sum is made in 64 bits: offset 4294967295 plus length 1
    // would wrap to 0 in 32 bits.
    for (const Row* row : rows)
        if (uint64_t(row->offset) + row->packed > data_size) return fail("bloc hors du fichier");
    return shard;
}

std::vector<std::string> RegionShard::paths() const {
    // The map is sorted by path; order restores the file order. Its values run from 0 without gaps
    // because parse refuses duplicate paths.
    std::vector<std::string> out(table_.size());
    for (const auto& [path, row] : table_) out[row.order] = path;
    return out;
}

std::optional<RegionCacheEntry> RegionShard::stored_entry(std::string_view path) const {
    auto it = table_.find(path);
    if (it == table_.end()) return std::nullopt;
    const Row& row = it->second;
    std::vector<uint8_t> raw(row.raw);
    // The buffer has exactly the recorded size, so a longer frame makes zstd report an error and a
    // shorter one fails the comparison with row.raw.
    const size_t got = ZSTD_decompress(raw.data(), raw.size(),
                                       bytes_.data() + data_start_ + row.offset, row.packed);
    if (ZSTD_isError(got) || got != row.raw) return std::nullopt;
    Reader r(raw.data(), raw.size());
    RegionCacheEntry e = row.head;
    if (!r.i32(e.region_index.width) || !r.i32(e.region_index.height)) return std::nullopt;
    e.region_index.region_runs = read_runs(r);
    e.region_index.paint_runs = read_runs(r);
    e.region_index.row_runs = read_runs(r);
    if (!e.region_index.region_runs || !e.region_index.paint_runs || !e.region_index.row_runs ||
        r.left() != 0)
        return std::nullopt;
    return e;
}

// Failures are remembered as well, so the warning appears once per path; absent paths are not
// stored. The method is const but fills decoded_ without a lock, so callers on several threads
// must serialise it.
RegionCacheEntry RegionShard::entry(std::string_view path) const {
    if (auto done = decoded_.find(path); done != decoded_.end()) return done->second;
    if (!contains(path)) return {};
    std::optional<RegionCacheEntry> e = stored_entry(path);
    RegionCacheEntry checked;
    if (e && e->width == e->region_index.width && e->height == e->region_index.height &&
        region_index_is_valid(e->region_index))
        checked = std::move(*e);
    else
        engine::log_warning("ColoringRegionCache: entree invalide: " + std::string(path));
    decoded_.emplace(std::string(path), checked);
    return checked;
}

}  // namespace pelko
