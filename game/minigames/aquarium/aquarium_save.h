#pragma once
// The aquarium's section of the save: capture totals and the kraken's schedule.
#include <cstdint>

#include "game/core/save_section.h"

namespace pelko {

/// "aquarium_stats"; counts are never negative once repaired.
struct AquariumStatsSection {
    static constexpr const char* SECTION = "aquarium_stats";
    int64_t total_captures = 0;
    /// Total at which the kraken may appear next (0: not scheduled).
    int64_t kraken_next_capture_at = 0;
    int64_t kraken_encounters = 0;

    static const engine::FieldTable<AquariumStatsSection>& fields();
};

}  // namespace pelko
