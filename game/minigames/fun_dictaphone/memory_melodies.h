#pragma once
// The tunes of the melody memory game, their note timing and the start-up check of the table.
#include <string>
#include <vector>

namespace pelko::fun_dictaphone {

/// One tune: notes from the piano's note table, each with its length in beats.
struct MemoryMelody {
    std::string id;
    /// "dictaphone.melody." followed by the id.
    std::string title_key;
    /// French title, the fallback of the key.
    std::string title;
    /// Beats per minute; 0 or less plays at the default tempo.
    int bpm = 90;
    std::vector<std::string> notes;
    std::vector<double> beats;
};

/// Note timing of the game.
struct MelodyTimingSettings {
    /// Tempo of a row whose bpm is not above 0.
    double default_bpm = 90.0;
    /// Part of a note's duration during which it sounds.
    double note_on_ratio = 0.85;
    /// Part of a note's duration of silence after it.
    double note_gap_ratio = 0.15;
};

/// The 31 built-in tunes in playing order.
const std::vector<MemoryMelody>& memory_melodies();

/// Tempo of a row, the default when not above 0.
double melody_bpm(const MemoryMelody& row, const MelodyTimingSettings& s = {});
/// Beats of note `i`; 1 when missing or not above 0.
double melody_note_beat(const MemoryMelody& row, int i);
/// Seconds of note `i`.
double melody_note_duration_seconds(const MemoryMelody& row, int i,
                                    const MelodyTimingSettings& s = {});
/// Sounding time of note `i`.
double memory_note_on_seconds(const MemoryMelody& row, int i, const MelodyTimingSettings& s = {});
/// Silence after note `i`.
double memory_note_gap_seconds(const MemoryMelody& row, int i, const MelodyTimingSettings& s = {});

/// Logs a warning for every fault of the rows; changes nothing. Returns the number of warnings.
int validate_memory_melodies(const std::vector<MemoryMelody>& rows);

}  // namespace pelko::fun_dictaphone
