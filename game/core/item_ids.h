#pragma once
// Item ids that the game's rules name (not just list): each is written here once.
namespace pelko::item_ids {

/// A bucket full of water; cooking with it gives the empty bucket back.
inline constexpr const char* BUCKET_WATER = "bucket_water";
/// The empty bucket; the inventory holds at most one bucket, and a full one wins.
inline constexpr const char* BUCKET_EMPTY = "bucket_empty";

}  // namespace pelko::item_ids
