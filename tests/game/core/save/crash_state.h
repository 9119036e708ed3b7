#pragma once
// The states that the crash child writes: each one is a full save, a pure function of its
// number, so that the test can tell a complete state from a mix.
#include <string>

#include "game/core/save_game.h"
#include "game/core/save_values.h"

namespace pelko_test {

inline pelko::Dictionary crash_state(int64_t n) {
    pelko::Dictionary d = pelko::SaveGame::default_data();
    d.set("counter", pelko::whole(n));
    pelko::Dictionary inventory;
    for (int k = 0; k < 40; ++k)
        inventory.set("item_" + std::to_string(k), pelko::whole((n * 31 + k) % 997 + 1));
    d.set("inventory", inventory);
    d["world_day"].dictionary_mut().set("elapsed_seconds", double(n % 1200) + 0.25);
    d.set("padding", std::string(size_t(1500 + n % 500), char('a' + n % 26)));
    return d;
}

}  // namespace pelko_test
