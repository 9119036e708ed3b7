#pragma once
// The thirteen keys of the music toy's piano and the shared recordings the notes borrow.
#include <string>
#include <string_view>
#include <vector>

namespace pelko::fun_dictaphone {

/// One key of the piano: note id, label shown on the key, frequency in Hz.
struct PianoNote {
    std::string id;
    std::string label;
    double frequency = 440.0;
    /// Index of the white key to the left of a black key; -1 for white keys.
    int after = -1;
};

/// A recording in the shared piano folder and the frequency it was played at.
struct SoundtrackNoteSample {
    std::string note_id;
    std::string file_name;
    double source_frequency = 0.0;
};

/// The eight white keys, left to right.
const std::vector<PianoNote>& white_notes();
/// The five black keys.
const std::vector<PianoNote>& black_notes();
/// White rows followed by black rows.
const std::vector<PianoNote>& all_note_data();
/// Label of the first row with `id`; the id itself when no row has it.
std::string label_for_note_id(std::string_view id);
/// Frequency of the key `id`; 440 Hz when there is no such key.
double note_frequency_for_id(std::string_view id);
/// Shared recording for every note id, in note table order.
const std::vector<SoundtrackNoteSample>& soundtrack_note_samples();
/// The row of `id` in the shared recordings; null when there is none.
const SoundtrackNoteSample* soundtrack_note_sample_for(std::string_view id);

}  // namespace pelko::fun_dictaphone
