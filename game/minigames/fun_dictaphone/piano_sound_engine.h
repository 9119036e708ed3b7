#pragma once
// The music toy's sound: its three buses, the synthesiser player, per-note samples with their
// pools of players, and the note operations the keys and the memory game play through.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/minigames/fun_dictaphone/piano_synth.h"

namespace engine {
class AudioStream;
class AudioStreamGenerator;
class AudioStreamPlayer;
class AudioEffectRecord;
}  // namespace engine

namespace pelko::fun_dictaphone {

/// The stream a note plays and its pitch factor.
struct NoteSample {
    std::shared_ptr<engine::AudioStream> stream;
    double pitch = 1.0;
};

class PianoSoundEngine {
  public:
    static constexpr double SAMPLE_RATE = 44100.0;
    /// Least sound kept queued ahead of the mixer, seconds.
    static constexpr double SYNTH_BUFFER_LENGTH = 0.025;
    /// Room of the synthesiser's stream: enough for two frames of sound at 10 fps.
    static constexpr double SYNTH_RING_LENGTH = 0.25;
    static constexpr const char* SYNTH_BUS_NAME = "FunDictaphoneSynth";
    static constexpr const char* RECORD_BUS_NAME = "FunDictaphoneRecord";
    static constexpr const char* PLAYBACK_BUS_NAME = "FunDictaphonePlayback";
    static constexpr const char* NOTE_SAMPLE_FOLDER = "MiniGames/FunDictaphone/samples";
    static constexpr const char* SOUNDTRACK_NOTE_SAMPLE_FOLDER = "SoundTracks/Piano Notes";
    static constexpr double NOTE_SAMPLE_VOLUME_DB = -3.0;
    static constexpr int NOTE_SAMPLE_POOL_SIZE = 4;
    static constexpr double SYNTH_VOLUME_DB = -7.0;

    PianoSoundEngine();
    ~PianoSoundEngine();
    PianoSoundEngine(const PianoSoundEngine&) = delete;
    PianoSoundEngine& operator=(const PianoSoundEngine&) = delete;

    /// Buses, the recording effect, the synthesiser player, the samples and their pools.
    void ensure_audio_graph();
    /// Index of the bus `name`; appended, named and sent to "Master" when missing.
    static int ensure_bus(const std::string& name);
    /// The first recording effect of `bus`, else a new one at the end of its chain.
    static std::shared_ptr<engine::AudioEffectRecord> ensure_record_effect(int bus);

    /// Per-note files tried for `id`, in order.
    static std::vector<std::string> note_sample_path_candidates(std::string_view id);
    /// True when a file is at `path` (a resource-folder address).
    static bool resource_file_exists(const std::string& path);
    /// The stream of an MP3 or WAV file; null for other extensions or unreadable files.
    static std::shared_ptr<engine::AudioStream> load_audio_stream_from_path(
        const std::string& path);
    /// The first source found for `id`: a per-note file, else the shared recording.
    static std::optional<NoteSample> load_note_sample_data(std::string_view id,
                                                           double target_frequency);
    /// Looks up a sample for every row of the note table.
    void load_note_samples();
    /// Four players per sampled note, on the synth bus.
    void ensure_note_sample_players();

    /// Sounds a note on its sample, else on the synthesiser.
    void start_note_sound(const std::string& id, double frequency, double velocity = 1.0);
    /// Releases the note's synthesiser voice, also for a sampled note whose press fell back to
    /// the synthesiser; samples ring to their end.
    void release_note_sound(const std::string& id);
    /// Plays the next player of the note's pool; false when there is none.
    bool play_note_sample(const std::string& id, double velocity);
    /// Stops every pool player at once.
    void stop_note_samples();
    /// The per-frame fill of the synthesiser stream: two frames of sound ahead (at least the
    /// least lead), so a slow frame never lets the stream run dry.
    void fill_synth_buffer(double frame_seconds = 1.0 / 60.0);
    /// Scene exit: voices emptied, the synthesiser player stopped.
    void shut_down();

    /// The effect id; changes the synthesiser at once and samples from their next start.
    void set_effect(std::string_view effect_id) { synth_.set_effect(effect_id); }
    PianoSynth& synth() { return synth_; }

    /// Note ids with a sample, in note table order.
    const std::vector<std::string>& sampled_note_ids() const { return sample_ids_; }
    const NoteSample* note_sample(std::string_view id) const;
    /// Players of the note's pool, in order; empty when it has none.
    std::vector<engine::AudioStreamPlayer*> sample_players(std::string_view id) const;
    /// Name of a pool player ("Sample_C4", "Sample_C4_2", ...).
    std::string sample_player_name(std::string_view id, int index) const;
    /// Pool cursor of a note; 0 when it has no pool.
    int sample_cursor(std::string_view id) const;
    /// Removes a pool player, as if it had gone with its scene (tests the fallback).
    void forget_sample_player(std::string_view id, int index);
    engine::AudioStreamPlayer* synth_player() const { return synth_player_.get(); }

  private:
    struct Pool {
        std::string id;
        std::vector<std::unique_ptr<engine::AudioStreamPlayer>> players;
        int cursor = 0;
    };
    Pool* pool_for(std::string_view id);
    const Pool* pool_for(std::string_view id) const;

    PianoSynth synth_;
    std::shared_ptr<engine::AudioStreamGenerator> synth_stream_;
    std::unique_ptr<engine::AudioStreamPlayer> synth_player_;
    std::vector<std::string> sample_ids_;
    std::vector<NoteSample> samples_;
    std::vector<Pool> pools_;
};

}  // namespace pelko::fun_dictaphone
