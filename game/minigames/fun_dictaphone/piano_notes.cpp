/*
 * Fixed tables of the piano's keys and of the recordings they borrow, with lookups by note id. The
 * tables are built on first use and never change, so references and pointers into them stay valid.
 * Lookups scan the rows and match the id exactly, including case.
 */
#include "game/minigames/fun_dictaphone/piano_notes.h"

namespace pelko::fun_dictaphone {

// The order matters: the black rows refer to these keys by index.
const std::vector<PianoNote>& white_notes() {
    static const std::vector<PianoNote> rows = {
        {"C4", "Do", 261.63}, {"D4", "Ré", 293.66}, {"E4", "Mi", 329.63}, {"F4", "Fa", 349.23},
        {"G4", "Sol", 392.0}, {"A4", "La", 440.0},  {"B4", "Si", 493.88}, {"C5", "Do", 523.25},
    };
    return rows;
}

// The last value places the key: 3 puts FS4 to the right of F4. Indexes 2 and 6 are absent because
// no black key follows E4 or B4.
const std::vector<PianoNote>& black_notes() {
    static const std::vector<PianoNote> rows = {
        {"CS4", "Do#", 277.18, 0}, {"DS4", "Ré#", 311.13, 1}, {"FS4", "Fa#", 369.99, 3},
        {"GS4", "Sol#", 415.3, 4}, {"AS4", "La#", 466.16, 5},
    };
    return rows;
}

// The order is not by pitch: C5 comes before CS4.
const std::vector<PianoNote>& all_note_data() {
    static const std::vector<PianoNote> rows = [] {
        std::vector<PianoNote> all = white_notes();
        all.insert(all.end(), black_notes().begin(), black_notes().end());
        return all;
    }();
    return rows;
}

// Labels are not unique, as C4 and C5 are both "Do", so a label cannot be turned back into an id.
std::string label_for_note_id(std::string_view id) {
    for (const PianoNote& n : all_note_data())
        if (n.id == id) return n.label;
    return std::string(id);
}

// The fallback equals the pitch of A4, so the result does not reveal an unknown id.
double note_frequency_for_id(std::string_view id) {
    for (const PianoNote& n : all_note_data())
        if (n.id == id) return n.frequency;
    return 440.0;
}

// A black key borrows the recording of the white key just below it, and C4 and C5 share one file.
const std::vector<SoundtrackNoteSample>& soundtrack_note_samples() {
    static const std::vector<SoundtrackNoteSample> rows = {
        {"C4", "C6.mp3", 1046.5},   {"CS4", "C6.mp3", 1046.5}, {"D4", "D6.mp3", 1174.66},
        {"DS4", "D6.mp3", 1174.66}, {"E4", "E6.mp3", 1318.51}, {"F4", "F6.mp3", 1396.91},
        {"FS4", "F6.mp3", 1396.91}, {"G4", "G6.mp3", 1567.98}, {"GS4", "G6.mp3", 1567.98},
        {"A4", "A6.mp3", 1760.0},   {"AS4", "A6.mp3", 1760.0}, {"B4", "B6.mp3", 1975.53},
        {"C5", "C6.mp3", 1046.5},
    };
    return rows;
}

const SoundtrackNoteSample* soundtrack_note_sample_for(std::string_view id) {
    for (const SoundtrackNoteSample& s : soundtrack_note_samples())
        if (s.note_id == id) return &s;
    return nullptr;
}

}  // namespace pelko::fun_dictaphone
