#pragma once
// The save's world clock and the heroine's position, as typed section records.
#include <cstdint>
#include <string>

#include "engine/core/variant.h"
#include "game/core/save_section.h"

namespace pelko {

/// "world_day": the day the world map is in and what was used of it.
struct WorldDaySection {
    static constexpr const char* SECTION = "world_day";
    /// First day is 1.
    int64_t day_index = 1;
    /// World seconds since the morning, never negative.
    double elapsed_seconds = 0.0;
    /// "morning", "day", "evening" or "night" (trimmed; never empty once repaired).
    std::string phase = "morning";
    /// Resource id to today's uses (counts or truth values, as stored).
    engine::Dictionary daily_resources;

    static const engine::FieldTable<WorldDaySection>& fields();
    /// The record repaired as the save stores it (blank phase back to the morning).
    static WorldDaySection from(const engine::Dictionary& section);
};

/// "player": where the heroine stands on the world map.
struct PlayerSection {
    static constexpr const char* SECTION = "player";
    /// [x, y, z] reals.
    engine::Array pos{engine::Variant(0.0), engine::Variant(0.0), engine::Variant(0.0)};

    static const engine::FieldTable<PlayerSection>& fields();
};

}  // namespace pelko
