/*
 * Trims the item id, turns away blank ids and non-positive counts before the save store is
 * touched, and hands the rest to SaveGame, keeping no state of its own.
 */
#include "game/core/player_inventory.h"

#include "engine/core/strings.h"
#include "game/core/save_game.h"
#include "game/core/save_values.h"

namespace pelko {

bool PlayerInventory::add_item(std::string_view raw_id, int64_t count) {
    std::string id = engine::trim(raw_id);
    if (id.empty() || count <= 0) return false;
    // The first dictionary lists what is taken and the second what is given, so adding leaves the
    // first empty.
    return SaveGame::inventory_transaction({}, Dictionary{{id, whole(count)}});
}

bool PlayerInventory::remove_item(std::string_view raw_id, int64_t count) {
    std::string id = engine::trim(raw_id);
    if (id.empty() || count <= 0) return false;
    return SaveGame::inventory_transaction(Dictionary{{id, whole(count)}}, {});
}

bool PlayerInventory::has_item(std::string_view id) {
    return get_count(id) > 0;
}

int64_t PlayerInventory::get_count(std::string_view raw_id) {
    std::string id = engine::trim(raw_id);
    if (id.empty()) return 0;
    return SaveGame::get_item_count(id);
}

}  // namespace pelko
