#pragma once
// The process-wide mixer: named buses (volume in dB, mute, a send to another bus, a chain of
// effects), the output device, and the main-thread side of every player. Main thread only.
//
// Device mode mixes on SDL's audio thread. Manual mode mixes only when mix() is called, so
// tests read exact samples. When a device was asked for but cannot be opened the mixer runs
// silently from pump(), at the pace of the clock, so players still end and signal.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_effect.h"

namespace engine {

struct MixVoice;

struct AudioServerSettings {
    /// Frames per second of the mix.
    double mix_rate = 44100.0;
    /// Frames the mixer renders at a time (the latency of a change of level).
    int block_frames = 512;
    /// Frames per device callback.
    int device_buffer_frames = 512;
    /// Commands and events that can wait between two blocks.
    int queue_capacity = 1024;
};

class AudioServer {
  public:
    enum class Mode { Device, Manual };

    using Settings = AudioServerSettings;

    /// Starts the mixer. Device mode opens the default output; when that fails it logs a
    /// warning, carries on silently and returns false. Calling it again restarts.
    static bool init(Mode mode = Mode::Device, const Settings& settings = Settings{});
    /// Closes the device and forgets every bus but "Master" and every playing voice.
    static void shutdown();
    static bool is_initialized();
    static Mode get_mode();
    /// True while the output device is open and mixing.
    static bool has_device();
    static double get_mix_rate();

    /// Manual mode: mixes `frames` frames and returns them, interleaved stereo.
    static std::vector<float> mix(int frames);
    /// Manual mode: the same into `out` (frames * 2 floats), without allocating.
    static void mix_into(float* out, int frames);
    /// Main loop, once per frame: delivers end-of-stream signals and frees what the mixer let
    /// go of; without a device, also mixes the time that passed.
    static void pump();

    // Buses. Bus 0 is "Master", the output; new buses go at the end and send to "Master".
    static int get_bus_count();
    /// Appends a bus named "Bus N" (the first free N); returns its index.
    static int add_bus();
    /// Index of the bus named `name`, -1 when there is none.
    static int get_bus_index(const std::string& name);
    static std::string get_bus_name(int bus);
    /// Renames a bus; refused (with a warning) for "Master", blank names and taken names.
    static bool set_bus_name(int bus, const std::string& name);
    /// The bus that `bus` adds into; a missing name, itself or a loop falls back to "Master".
    static void set_bus_send(int bus, const std::string& target);
    static std::string get_bus_send(int bus);
    static void set_bus_volume_db(int bus, double db);
    static double get_bus_volume_db(int bus);
    static void set_bus_mute(int bus, bool mute);
    static bool is_bus_mute(int bus);
    /// Peak of the last mixed block after the fader, in dB (-200 for silence); channel 0 or 1.
    static double get_bus_peak_volume_db(int bus, int channel);

    /// Adds an effect to a bus chain at `at_position` (-1: at the end). Effects run in chain
    /// order, before the bus fader.
    static void add_bus_effect(int bus, std::shared_ptr<AudioEffect> effect, int at_position = -1);
    static void remove_bus_effect(int bus, int effect_index);
    static int get_bus_effect_count(int bus);
    static std::shared_ptr<AudioEffect> get_bus_effect(int bus, int effect_index);

    /// Name of the output device in use; "" without a device.
    static std::string get_output_device();
    /// Names of the output devices SDL reports, "Default" first; empty when SDL audio is off.
    static std::vector<std::string> get_output_device_list();

    // For players.
    /// Index of the bus a player named, "Master" (0) when there is no such bus.
    static int resolve_bus(const std::string& name);
    /// Hands a voice to the mixer.
    static void submit_voice(std::shared_ptr<MixVoice> voice);
};

}  // namespace engine
