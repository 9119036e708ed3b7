/*
 * Flattens a music status snapshot into a dictionary of plain values, so a reader can look facts
 * up by key without knowing the struct. Nothing is computed here: each value is copied as it
 * stands when the call is made, and later changes to the struct do not reach the result.
 */
#include "game/core/music_status.h"

namespace pelko {

engine::Dictionary MusicStatus::to_dictionary() const {
    engine::Array devices;
    // The device names go in one by one because the dictionary holds an engine array, not a vector
    // of strings.
    for (const std::string& d : output_devices) devices.push_back(d);
    engine::Dictionary d;
    d.set("enabled", enabled);
    d.set("player_ready", player_ready);
    d.set("playing", playing);
    d.set("track_path", track_path);
    d.set("track_label", track_label);
    d.set("playlist_size", playlist_size);
    d.set("playlist_index", playlist_index);
    d.set("load_mode", load_mode);
    d.set("stream_details", stream_details);
    d.set("stream_length_sec", stream_length_sec);
    d.set("volume_db", volume_db);
    d.set("bus", bus);
    d.set("bus_exists", bus_exists);
    d.set("bus_muted", bus_muted);
    d.set("bus_volume_db", bus_volume_db);
    d.set("output_device", output_device);
    d.set("output_devices", std::move(devices));
    d.set("last_status", last_status);
    d.set("last_error", last_error);
    d.set("started_msec", started_msec);
    return d;
}

}  // namespace pelko
