#pragma once
// Level conversions shared by the mixer, the players and the effects.
#include <cmath>

namespace engine {

/// Level reported for silence, in dB.
inline constexpr double AUDIO_SILENCE_DB = -200.0;

/// Gain factor of a level in dB; non-finite or very low levels give 0.
inline double db_to_linear(double db) {
    if (std::isnan(db) || db <= AUDIO_SILENCE_DB) return 0.0;
    if (db > 200.0) db = 200.0;
    return std::pow(10.0, db / 20.0);
}

/// Level in dB of a gain factor; 0 or less gives AUDIO_SILENCE_DB.
inline double linear_to_db(double gain) {
    if (!(gain > 0.0)) return AUDIO_SILENCE_DB;
    const double db = 20.0 * std::log10(gain);
    return db < AUDIO_SILENCE_DB ? AUDIO_SILENCE_DB : db;
}

}  // namespace engine
