#pragma once
// One mini-game's record in the save's "minigame_scores" section (keyed by the game's id).
#include <cstdint>

#include "engine/core/field_table.h"

namespace pelko {

struct MinigameScoreRecord {
    static constexpr const char* SECTION = "minigame_scores";
    /// Sum of every round's points (may be negative).
    int64_t points = 0;
    int64_t rounds = 0;
    int64_t fast_wins = 0;
    int64_t slow_wins = 0;
    /// When the record last changed (seconds since the epoch).
    int64_t updated_at_unix = 0;

    static const engine::FieldTable<MinigameScoreRecord>& fields();
    /// The stored record repaired: whole numbers, counts never negative, defaults for the rest.
    static MinigameScoreRecord from(const engine::Dictionary& stored);
};

}  // namespace pelko
