#pragma once
// MusicStatus: what the music service reports of itself. The settings panel reads `enabled`,
// `volume_db` and `playing`; the rest is for diagnostics.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/variant.h"

namespace pelko {

struct MusicStatus {
    /// Music allowed.
    bool enabled = true;
    /// The service's player exists.
    bool player_ready = false;
    /// The player exists and is playing.
    bool playing = false;
    /// Track playing or fading out; "" when stopped.
    std::string track_path;
    /// File name of the track without extension, or "aucune piste".
    std::string track_label;
    /// Tracks in the playlist (0 for a single track).
    int playlist_size = 0;
    /// Position in the playlist; -1 without one.
    int playlist_index = -1;
    /// Which loader produced the last stream.
    std::string load_mode;
    /// Description of the last stream or of the last reading failure.
    std::string stream_details;
    /// Length of the last stream (seconds).
    double stream_length_sec = 0.0;
    /// The music level setting (dB), not the level of a running fade.
    double volume_db = -8.0;
    /// Mixer bus the player sends to.
    std::string bus;
    /// The mixer has a bus of that name.
    bool bus_exists = false;
    /// That bus is muted (false when it does not exist).
    bool bus_muted = false;
    /// That bus's level (dB; 0 when it does not exist).
    double bus_volume_db = 0.0;
    /// The output device in use ("" without one).
    std::string output_device;
    /// Sound can be heard or mixed: a device is open, or the mixer is run by hand (tests).
    bool sound_available = false;
    /// The output devices available.
    std::vector<std::string> output_devices;
    /// Last status text.
    std::string last_status;
    /// Last error status text.
    std::string last_error;
    /// Time of the last start (milliseconds since the program started).
    int64_t started_msec = 0;

    /// The dictionary form, keys as the settings panel reads them.
    engine::Dictionary to_dictionary() const;
};

}  // namespace pelko
