/*
 * Holds the tunes as rows of note ids with lengths in beats, and turns tempo and beats into
 * seconds of sound and silence. The timing functions build on one another: tempo and beat count
 * give a note's duration, and the sounding time and the gap are shares of that duration. Bad
 * tempos and beats are replaced by defaults while timing, so a faulty row still plays. The
 * validator reports such rows against the piano's key table but repairs nothing.
 */
#include "game/minigames/fun_dictaphone/memory_melodies.h"

#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/strings.h"
#include "game/minigames/fun_dictaphone/piano_notes.h"

namespace pelko::fun_dictaphone {

namespace {

// Splits on whitespace through stream extraction, so doubled, leading or trailing spaces give no
// empty ids. "C4 D4 E4" gives three ids, and an empty text gives none.
std::vector<std::string> split_notes(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string id;
    while (in >> id) out.push_back(id);
    return out;
}

// Derives the text key from the id: "canon" gets "dictaphone.melody.canon". Renaming an id
// therefore also changes the key under which its title is looked up.
MemoryMelody row(const char* id, const char* title, int bpm, const char* notes,
                 std::vector<double> beats) {
    // The values are matched to the fields of MemoryMelody by position, so a change in the order
    // of the fields must be repeated here.
    return MemoryMelody{id,
                        std::string("dictaphone.melody.") + id,
                        title,
                        bpm,
                        split_notes(notes),
                        std::move(beats)};
}

// Formats with 15 significant digits and no padding, so a beat of -0.5 shows as "-0.5", where
// std::to_string would write "-0.500000".
std::string plain_number(double v) {
    std::ostringstream out;
    out.precision(15);
    out << v;
    return out.str();
}

}  // namespace

// Built once, on the first call, and kept until the program ends, so the returned reference stays
// valid. Beat i belongs to note i, and a note added or removed in the middle needs the same edit
// in its beats, or the later notes take their neighbours' lengths. The compiler does not compare
// the two lists; validate_memory_melodies does. The game refers to a tune by its index, so a row
// inserted in the middle shifts the tunes after it.
const std::vector<MemoryMelody>& memory_melodies() {
    static const std::vector<MemoryMelody> rows = {
        row("frere_jacques", "Frère Jacques", 96, "C4 D4 E4 C4 C4 D4 E4 C4 E4 F4 G4 E4 F4 G4",
            {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2}),
        row("jingle_bells", "Jingle Bells", 110,
            "E4 E4 E4 E4 E4 E4 E4 G4 C4 D4 E4 F4 F4 F4 F4 F4 E4 E4 E4 E4 D4 D4 E4 D4 G4",
            {1,   1,   2, 1, 1, 2,   1,   1, 1.5, 0.5, 4, 1, 1,
             1.5, 0.5, 1, 1, 1, 0.5, 0.5, 1, 1,   1,   2, 2}),
        row("vive_le_vent", "Vive le vent", 110, "G4 E4 D4 C4 G4 G4 E4 D4 C4 A4 A4",
            {1, 1, 1, 1, 3, 1, 1, 1, 1, 3, 1}),
        row("anniversaire", "Joyeux anniversaire", 88,
            "C4 C4 D4 C4 F4 E4 C4 C4 D4 C4 G4 F4 C4 C4 C5 A4 F4 E4 D4 AS4 AS4 A4 F4 G4 F4",
            {0.75, 0.25, 1, 1, 1, 2, 0.75, 0.25, 1, 1, 1, 2, 0.75,
             0.25, 1,    1, 1, 1, 2, 0.75, 0.25, 1, 1, 1, 2}),
        row("au_clair", "Au clair de la lune", 84, "C4 C4 C4 D4 E4 D4 C4 E4 D4 D4 C4",
            {1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 4}),
        row("pont_avignon", "Sur le pont d’Avignon", 100,
            "C4 C4 C4 D4 D4 D4 E4 F4 G4 C4 C4 E4 D4 C4",
            {1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2}),
        row("petite_etoile", "Petite étoile", 88, "C4 C4 G4 G4 A4 A4 G4 F4 F4 E4 E4 D4 D4 C4",
            {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 2}),
        row("mary_lamb", "Mary avait un agneau", 96, "E4 D4 C4 D4 E4 E4 E4 D4 D4 D4 E4 G4 G4",
            {1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 2}),
        row("london_bridge", "London Bridge", 100, "G4 A4 G4 F4 E4 F4 G4 D4 E4 F4 E4 F4 G4",
            {1.5, 0.5, 1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 2}),
        row("row_boat", "Row Row Row Your Boat", 88, "C4 C4 C4 D4 E4 E4 D4 E4 F4 G4",
            {1.5, 1.5, 1, 0.5, 1.5, 1, 0.5, 1, 0.5, 3}),
        row("old_macdonald", "Old MacDonald", 100, "G4 G4 G4 D4 E4 E4 D4 B4 B4 A4 A4 G4",
            {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 2}),
        row("hot_cross_buns", "Hot Cross Buns", 90,
            "E4 D4 C4 E4 D4 C4 C4 C4 C4 C4 D4 D4 D4 D4 E4 D4 C4",
            {1, 1, 2, 1, 1, 2, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 1, 2}),
        row("ode_joie", "Ode à la joie", 92, "E4 E4 F4 G4 G4 F4 E4 D4 C4 C4 D4 E4 E4 D4 D4",
            {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1.5, 0.5, 2}),
        row("elise", "Pour Élise", 110, "B4 AS4 B4 AS4 B4 FS4 A4 G4 E4 C4 E4 FS4 G4",
            {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1.5, 0.5, 0.5, 0.5, 1.5}),
        row("canon", "Canon", 86, "C5 B4 A4 G4 F4 E4 F4 G4 E4 C4 D4 C4",
            {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}),
        row("minuet", "Menuet", 96, "G4 C4 D4 E4 F4 G4 C4 C4 A4 F4 G4 A4 B4 C5",
            {1, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 1, 0.5, 0.5, 0.5, 0.5, 1}),
        row("petite_musique", "Petite musique", 104, "C5 G4 C5 G4 C5 G4 C5 E4 G4 F4 D4 F4 D4",
            {1, 0.5, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 2, 1, 0.5, 1, 2}),
        row("symphony_motif", "Motif de symphonie", 96, "G4 G4 G4 DS4 F4 F4 F4 D4 G4 G4 G4 DS4",
            {0.5, 0.5, 0.5, 2, 0.5, 0.5, 0.5, 2, 0.5, 0.5, 0.5, 2}),
        row("roi_montagne", "Dans l’antre du roi de la montagne", 120,
            "C4 D4 DS4 F4 G4 DS4 G4 FS4 D4 FS4 F4 CS4 F4",
            {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 1, 0.5, 0.5, 1}),
        row("cancan", "Can-can", 126, "C4 D4 F4 E4 D4 G4 G4 G4 A4 E4 F4 D4 D4 D4 F4 E4 D4 C4 C5 B4",
            {1,   0.5, 0.5, 0.5, 0.5, 1,   1,   0.5, 0.5, 0.5,
             0.5, 1,   1,   0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 2}),
        row("marche_turque", "Marche turque", 118, "E4 D4 CS4 D4 F4 G4 F4 E4 F4 A4 B4 A4 GS4",
            {0.25, 0.25, 0.25, 0.25, 1, 0.25, 0.25, 0.25, 0.25, 1, 0.25, 0.25, 1}),
        row("swan_lake", "Le lac des cygnes", 84, "A4 D4 E4 F4 G4 A4 F4 A4 F4 A4 D4",
            {4, 0.5, 0.5, 0.5, 0.5, 1.5, 0.5, 1.5, 0.5, 1.5, 2}),
        row("wedding", "Marche nuptiale", 90, "C4 F4 F4 F4 C4 G4 E4 F4 C4 F4 AS4 AS4",
            {1, 0.75, 0.25, 2, 1, 0.75, 0.25, 2, 1, 0.75, 0.25, 1}),
        row("douce_nuit", "Douce nuit", 72, "G4 A4 G4 E4 G4 A4 G4 E4 C5 C5 A4 AS4 AS4 G4",
            {1.5, 0.5, 1, 3, 1.5, 0.5, 1, 3, 2, 1, 3, 2, 1, 3}),
        row("chopsticks", "Chopsticks", 112, "F4 G4 F4 G4 F4 G4 E4 G4 E4 G4 E4 G4",
            {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
        row("baroque_air", "Air baroque", 76, "E4 E4 A4 F4 D4 C4 B4 C4 D4 E4 F4 E4 D4 C4 B4",
            {2, 1, 1, 0.5, 0.5, 0.5, 0.5, 1, 1, 1, 0.5, 0.5, 1, 1, 2}),
        row("blue_danube", "Beau Danube bleu", 90, "C4 C4 E4 G4 G4 G4 G4 E4 E4 C4 C4",
            {1, 1, 1, 1, 2, 1, 2, 1, 2, 1, 3}),
        row("habanera", "Habanera", 84, "C5 B4 AS4 A4 GS4 G4 FS4 F4 E4 F4 E4",
            {1.5, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 0.5, 0.5, 1}),
        row("ja_na_erdhi_viti_i_ri", "Ja na erdhi Viti i Ri", 100, "C4 E4 G4 G4 A4 G4 F4 E4",
            {1, 1, 1, 1, 1, 1, 1, 2}),
        row("vallja_e_rugoves", "Vallja e Rugovës", 118, "D4 E4 F4 E4 D4 E4 F4 G4 F4 E4",
            {1, 0.5, 0.5, 1, 1, 0.5, 0.5, 1, 1, 2}),
        row("himni_i_flamurit", "Himni i Flamurit", 88, "C4 G4 G4 A4 G4 F4 E4 D4 E4 F4 G4 E4 C4",
            {1, 1.5, 0.5, 1, 1, 1, 2, 1, 1.5, 0.5, 1, 1, 2}),
    };
    return rows;
}

// The duration divides by this result, so a caller's default_bpm has to be above 0; it is returned
// as it is, without a check.
double melody_bpm(const MemoryMelody& row, const MelodyTimingSettings& s) {
    return row.bpm > 0 ? double(row.bpm) : s.default_bpm;
}

// An index outside the list counts as one beat, which lets a row with no beats at all play evenly
// and lets surplus notes still sound.
double melody_note_beat(const MemoryMelody& row, int i) {
    if (i < 0 || size_t(i) >= row.beats.size()) return 1.0;
    const double beat = row.beats[size_t(i)];
    // A NaN beat fails the comparison too and becomes 1.
    return beat > 0.0 ? beat : 1.0;
}

// 60 / bpm is the length of one beat. In "frere_jacques" at 96 a beat lasts 0.625 s, so note 10,
// with 2 beats, lasts 1.25 s.
double melody_note_duration_seconds(const MemoryMelody& row, int i, const MelodyTimingSettings& s) {
    return 60.0 / melody_bpm(row, s) * melody_note_beat(row, i);
}

// With the default ratio, a note of 1.25 s sounds for 1.0625 s.
double memory_note_on_seconds(const MemoryMelody& row, int i, const MelodyTimingSettings& s) {
    return melody_note_duration_seconds(row, i, s) * s.note_on_ratio;
}

// The default ratios add up to 1, so sound and gap together fill the note: 1.0625 s + 0.1875 s =
// 1.25 s. Changing one ratio alone makes the tune run faster or slower than its bpm.
double memory_note_gap_seconds(const MemoryMelody& row, int i, const MelodyTimingSettings& s) {
    return melody_note_duration_seconds(row, i, s) * s.note_gap_ratio;
}

// Collects the key ids first, then goes on through all rows after a fault, so one run reports
// everything. Duplicate ids and empty note lists are not reported.
int validate_memory_melodies(const std::vector<MemoryMelody>& rows) {
    std::set<std::string> known;
    for (const PianoNote& n : all_note_data()) {
        // Table ids are trimmed before they are stored, while the notes of a tune are compared
        // exactly, including upper and lower case.
        std::string id = engine::trim(n.id);
        if (!id.empty()) known.insert(id);
    }
    int warnings = 0;
    // Logging and counting are tied together here, so the returned number matches the warnings
    // logged.
    auto warn = [&](const std::string& text) {
        engine::log_warning(text);
        ++warnings;
    };
    for (const MemoryMelody& r : rows) {
        const std::string head = "Melody '" + r.id + "' ";
        // A row without beats passes, since its notes then all last one beat. Lists of different
        // lengths are reported even though melody_note_beat can cope with them.
        if (!r.beats.empty() && r.beats.size() != r.notes.size())
            warn(head + "has " + std::to_string(r.notes.size()) + " notes but " +
                 std::to_string(r.beats.size()) + " beats.");
        if (r.bpm <= 0) warn(head + "has invalid bpm: " + std::to_string(r.bpm) + ".");
        // Warns for each use, not for each distinct id: an unknown note that occurs three times
        // adds three warnings.
        for (const std::string& note : r.notes)
            if (!known.count(note)) warn(head + "uses unknown note: " + note + ".");
        // The test is written as "not above 0" so that NaN is caught as well; a plain "<= 0" would
        // let it through.
        for (size_t i = 0; i < r.beats.size(); ++i)
            if (!(r.beats[i] > 0.0))
                warn(head + "has invalid beat at index " + std::to_string(i) + ": " +
                     plain_number(r.beats[i]) + ".");
    }
    return warnings;
}

}  // namespace pelko::fun_dictaphone
