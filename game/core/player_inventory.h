#pragma once
// PlayerInventory: the small facade that world areas and the aquarium use; every change is one
// all-or-nothing transaction of the save store.
#include <cstdint>
#include <string_view>

namespace pelko {

class PlayerInventory {
  public:
    PlayerInventory() = delete;

    /// Adds `count` of an item; false for a blank id, a count of 0 or less, or a failed write.
    static bool add_item(std::string_view id, int64_t count = 1);
    /// Removes `count`; false (nothing removed) when the bag holds fewer or the write fails.
    static bool remove_item(std::string_view id, int64_t count = 1);
    /// True when the bag holds at least one of the item.
    static bool has_item(std::string_view id);
    /// The count of the item's canonical id; 0 for a blank id.
    static int64_t get_count(std::string_view id);
};

}  // namespace pelko
