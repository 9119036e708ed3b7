#pragma once
// One fuzz input: arbitrary bytes become the main save file, then the store reads it with
// recovery and migration and runs the world's usual changes on it. Any crash, sanitizer
// report or broken invariant (a transaction that answered true but left no readable save) is
// a finding. Shared by the libFuzzer target and the seed replay test.
#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "game/core/day_cycle_manager.h"
#include "game/core/save_game.h"

namespace pelko_fuzz {

inline void run_save_input(std::string_view bytes) {
    using pelko::Dictionary;
    using pelko::SaveGame;
    engine::LogCapture quiet;  // keeps stderr quiet and the log bounded per input
    auto& fs = engine::files();
    for (const char* f : {SaveGame::SAVE_PATH, SaveGame::SAVE_TEMP_PATH, SaveGame::SAVE_BACKUP_PATH,
                          SaveGame::SAVE_BACKUP_TEMP_PATH, SaveGame::SAVE_CORRUPT_PATH})
        fs.remove(f);
    if (auto w = fs.open_write(SaveGame::SAVE_PATH)) {
        w->write(bytes);
        w->close();
    }
    Dictionary data = SaveGame::load_or_default();
    if (data.empty()) std::abort();  // the defaults at the very least

    bool ok = SaveGame::inventory_transaction(Dictionary{{"wheat", 1}},
                                              Dictionary{{"bucket_water", 1}, {"fish", 2}});
    ok =
        SaveGame::inventory_transaction({}, Dictionary{{"red_berry", 1}}, {}, "Yogurt Honey") || ok;
    if (ok && SaveGame::load_data().empty()) std::abort();  // a stored change must be readable

    SaveGame::get_inventory();
    SaveGame::get_item_count("ble");
    SaveGame::record_aquarium_capture("poisson_clown");
    SaveGame::add_minigame_score("Shadows", -2);
    SaveGame::get_coloring_drawings();
    SaveGame::get_unlocked_cooking_recipes();
    SaveGame::reward_transaction({"dauphin"}, Dictionary{{"bucket_empty", 1}});
    pelko::DayCycleManager clock;
    clock.load_state();
    clock.advance_worldmap_time(2.5);
    clock.inventory_transaction({}, Dictionary{{"seed", 1}}, "farm", 2);
    if (SaveGame::load_data().empty()) std::abort();
}

}  // namespace pelko_fuzz
