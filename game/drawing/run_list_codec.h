#pragma once
// Run lists packed for the cache files: one text per list instead of an array of numbers per
// run, so a shard decodes in a fraction of the time it takes to label the template again.
//
// Layout: base64 of little-endian 32-bit words: the sequence count, each sequence's length,
// then every sequence's values in order.
#include <memory>
#include <string>
#include <string_view>

#include "game/drawing/region_index.h"

namespace pelko {

/// The packed text of a run list.
std::string pack_run_list(const RunList& list);
/// The run list of a packed text; null when the text is not valid base64 or its counts do
/// not add up to its length.
std::shared_ptr<const RunList> unpack_run_list(std::string_view text);

}  // namespace pelko
