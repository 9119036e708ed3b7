#pragma once
// What the melody memory game needs from the toy around it: the piano, the screen's status,
// duration label, key highlights and measure line, and the recorder. Unset hooks do nothing.
#include <functional>
#include <string>

namespace pelko::fun_dictaphone {

struct MelodyMemoryHost {
    /// Sounds a note (note id, frequency in Hz, velocity).
    std::function<void(const std::string&, double, double)> start_note_sound;
    /// Releases a note.
    std::function<void(const std::string&)> release_note_sound;
    /// Stops every note sample at once.
    std::function<void()> stop_note_samples;
    /// Cuts every synthesiser voice at once.
    std::function<void()> clear_voices;
    /// Text of the status line.
    std::function<void(const std::string&)> set_status;
    /// Duration label showing a text unchanged.
    std::function<void(const std::string&)> set_duration_text;
    /// Duration label showing a number of seconds.
    std::function<void(double)> set_duration_seconds;
    /// Refreshes the enabled state of the action buttons.
    std::function<void()> update_action_buttons;
    /// Lights a key (note id, "demo", "success", "miss" or "" for the normal look).
    std::function<void(const std::string&, const std::string&)> set_key_highlight;
    /// Returns every key to the normal look.
    std::function<void()> clear_key_highlights;
    /// The measure label: shown or hidden, and its rich text (empty when hidden).
    std::function<void(bool, const std::string&)> set_measure;
    /// Ends a capture in progress without keeping it.
    std::function<void()> discard_recording;
    /// Stops the replay and its echoes.
    std::function<void()> stop_playback;
    /// Text of a key, with its fallback.
    std::function<std::string(const std::string&, const std::string&)> loc_text;
    /// True while the toy is in the scene tree.
    std::function<bool()> is_in_tree;
};

}  // namespace pelko::fun_dictaphone
