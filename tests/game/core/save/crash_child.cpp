// Saves numbered states in a loop until it is killed; the crash test kills it at random
// moments and checks what a fresh load finds. Prints "done N" after each completed save.
#include <cstdio>

#include "crash_state.h"
#include "game/core/save_values.h"

int main() {
    pelko::Dictionary d = pelko::SaveGame::load_data();
    int64_t n = d.empty() ? 0 : d.get("counter").as_int();
    std::printf("ready %lld\n", static_cast<long long>(n));
    std::fflush(stdout);
    for (;;) {
        ++n;
        if (pelko::SaveGame::save_data(pelko_test::crash_state(n))) {
            std::printf("done %lld\n", static_cast<long long>(n));
            std::fflush(stdout);
        }
    }
}
