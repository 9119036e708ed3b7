#pragma once
// One entry of the oven's ingredient table: an item, its panel group and its sort key.
#include <cstdint>
#include <string>

namespace pelko::cooking {

struct CookingItemEntry {
    /// Canonical item id.
    std::string id;
    /// "base" or "transformation".
    std::string group;
    /// Sort key in the panel, ascending; ties sort by id.
    int64_t order = 1000;
};

}  // namespace pelko::cooking
