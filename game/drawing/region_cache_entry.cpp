/*
 * Converts a region cache entry to and from the engine's dictionary form. Writing goes through
 * to_descriptor for the plain members, then to_dictionary adds the index with its run lists packed
 * as text. Reading is lenient, with a default in place of a missing or mistyped member, and does
 * not check that runs fit the index size. Members outside the known set travel through extra in
 * both directions.
 */
#include "game/drawing/region_cache_entry.h"

#include <limits>

#include "engine/core/math.h"
#include "game/drawing/run_list_codec.h"

namespace pelko {

using engine::Dictionary;
using engine::Variant;

namespace {

// A null list is packed as an empty one, a single zero word giving "AAAAAA==", so it reads back as
// an empty list and not as null.
Variant packed(const std::shared_ptr<const RunList>& list) {
    return Variant(pack_run_list(list ? *list : RunList{}));
}

// Whole numbers are clamped directly instead of passing through a double; 3000000000 becomes
// 2147483647.
int32_t to_int32(const Variant& v) {
    if (v.is_int()) {
        return int32_t(engine::clamp_safe<int64_t>(v.as_int(), std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
    }
    const int64_t n = engine::to_int_saturated(v.as_real(0.0));
    return int32_t(engine::clamp_safe<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

int64_t whole(const Dictionary& d, std::string_view key, int64_t fallback) {
    const Variant* v = d.find(key);
    if (!v || !v->is_number()) return fallback;
    return v->is_int() ? v->as_int() : engine::to_int_saturated(v->as_real(), fallback);
}

// A missing side becomes 0. Negative values are kept, since the clamp only keeps the cast to int
// within range.
int side(const Dictionary& d, std::string_view key) {
    return int(engine::clamp_safe<int64_t>(whole(d, key, 0), std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max()));
}

/// A stored run list: packed text (as written), or arrays of numbers (hand-written files, in
/// which elements that are not arrays become empty sequences so region ids keep their
/// positions). Null when the member is missing, of another type or damaged.
std::shared_ptr<const RunList> runs_from(const Dictionary& d, std::string_view key) {
    const Variant* v = d.find(key);
    if (v && v->is_string()) return unpack_run_list(v->string());
    if (!v || !v->is_array()) return nullptr;
    auto list = std::make_shared<RunList>();
    list->reserve(v->array().size());
    for (const Variant& e : v->array()) {
        RunSequence seq;
        if (e.is_array()) {
            seq.reserve(e.array().size());
            for (const Variant& n : e.array()) seq.push_back(to_int32(n));
        }
        list->push_back(std::move(seq));
    }
    return list;
}

// Must list each key that to_dictionary writes itself. A key left out would also land in extra on
// reading, and to_descriptor would then set it a second time from there.
const char* const KNOWN_MEMBERS[] = {"path",        "width",           "height",
                                     "source_size", "source_modified", "region_index"};

bool is_known(std::string_view key) {
    for (const char* k : KNOWN_MEMBERS)
        if (key == k) return true;
    return false;
}

}  // namespace

Dictionary RegionCacheEntry::to_descriptor() const {
    Dictionary d;
    d.set("path", path);
    d.set("width", width);
    d.set("height", height);
    d.set("source_size", int64_t(source_size));
    d.set("source_modified", int64_t(source_modified));
    // Skipping known keys keeps extra from overwriting the members set above or bringing
    // region_index into the descriptor.
    for (const auto& [key, value] : extra)
        if (!is_known(key)) d.set(key, value);
    return d;
}

Dictionary RegionCacheEntry::to_dictionary() const {
    Dictionary d = to_descriptor();
    Dictionary index;
    index.set("width", region_index.width);
    index.set("height", region_index.height);
    index.set("region_runs", packed(region_index.region_runs));
    // Left out when null, so the absence survives a round trip; the other two lists come back
    // empty instead.
    if (region_index.paint_runs) index.set("paint_runs", packed(region_index.paint_runs));
    index.set("row_runs", packed(region_index.row_runs));
    d.set("region_index", std::move(index));
    return d;
}

RegionCacheEntry RegionCacheEntry::from_dictionary(const Dictionary& d) {
    RegionCacheEntry e;
    const Variant* p = d.find("path");
    if (p && p->is_string()) e.path = p->string();
    e.width = side(d, "width");
    e.height = side(d, "height");
    e.source_size = whole(d, "source_size", -1);
    e.source_modified = whole(d, "source_modified", 0);
    const Variant* ri = d.find("region_index");
    if (ri && ri->is_dictionary()) {
        const Dictionary& index = ri->dictionary();
        e.region_index.width = side(index, "width");
        e.region_index.height = side(index, "height");
        e.region_index.region_runs = runs_from(index, "region_runs");
        e.region_index.paint_runs = runs_from(index, "paint_runs");
        e.region_index.row_runs = runs_from(index, "row_runs");
    }
    for (const auto& [key, value] : d)
        if (!is_known(key)) e.extra.set(key, value);
    return e;
}

}  // namespace pelko
