#pragma once
// The additive piano that sounds every note without a sample: voices with a hammer, a
// decaying body and a release, summed and softly saturated into a generator stream.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
class AudioStreamPlayer;
}

namespace pelko::fun_dictaphone {

struct PianoSynthSettings {
    /// Mix rate of the stream, samples per second.
    double sample_rate = 44100.0;
    /// Most frames pushed in one fill.
    int wake_frames = 4096;
    /// Attack ramp, seconds.
    double attack_seconds = 0.0015;
    /// Time constant of the hammer noise and softener, seconds.
    double hammer_seconds = 0.012;
    /// Time constant of the body's decay, seconds.
    double decay_seconds = 1.65;
    /// Release time, seconds.
    double release_seconds = 0.18;
    /// Level the body decays towards while held.
    double tail_level = 0.08;
    /// Most voices at once.
    int max_voices = 16;
};

/// One sounding note.
struct SynthVoice {
    /// Hz, before the effect's pitch factor.
    double frequency = 440.0;
    /// Running phase of the fundamental, radians.
    double phase = 0.0;
    /// Seconds since the voice started or restarted.
    double age = 0.0;
    bool released = false;
    /// Seconds since the release.
    double release_age = 0.0;
    /// Envelope level at the release; 1.0 until then.
    double release_level = 1.0;
    /// Loudness, 0.15 to 1.
    double velocity = 1.0;
};

class PianoSynth {
  public:
    using Settings = PianoSynthSettings;
    using Voices = std::vector<std::pair<std::string, SynthVoice>>;

    explicit PianoSynth(const Settings& settings = Settings{}) : settings_(settings) {}

    /// The player of the generator stream this synth fills; null detaches.
    void set_player(engine::AudioStreamPlayer* player) { player_ = player; }

    /// "none", "high", "low", "echo" or "robot"; any other id acts as "none".
    void set_effect(std::string_view effect_id) { effect_ = std::string(effect_id); }
    const std::string& get_effect() const { return effect_; }
    /// Pitch factor of the current effect.
    double pitch_scale() const;
    /// Pitch factor of an effect id.
    static double pitch_scale_for(std::string_view effect_id);

    /// Starts or restarts the voice of `id` (phase kept), trims, then fills at once.
    void start_note(const std::string& id, double frequency, double velocity = 1.0);
    /// Releases the voice of `id`; nothing for a missing or released voice.
    void release_note(std::string_view id);
    /// Cuts every voice at once, without release.
    void clear_voices() { voices_.clear(); }
    /// Drops voices over the limit, released and oldest first.
    void trim_voices();
    /// Pushes as many samples as the stream takes (at most wake_frames, and no more than the
    /// lead ahead of the mixer) while voices sound.
    void fill_buffer();
    /// Keeps at most `lead_frames` queued in a ring of `ring_frames`; 0 lifts the limit.
    void set_lead(int lead_frames, int ring_frames) {
        lead_frames_ = lead_frames;
        ring_frames_ = ring_frames;
    }
    /// One mixed sample; advances every voice by one frame.
    double next_sample();

    /// Envelope level of a voice, velocity not included.
    double voice_level(const SynthVoice& voice) const;
    /// The wave of the current effect at `phase`, `age` seconds in, `frequency` Hz.
    double wave_for_phase(double phase, double age, double frequency) const;
    /// Phase after one frame at `frequency`, reduced only past 4096 turns.
    double advance_phase(double phase, double frequency) const;

    const Voices& voices() const { return voices_; }
    const SynthVoice* voice(std::string_view id) const;

  private:
    Settings settings_;
    int lead_frames_ = 0;
    int ring_frames_ = 0;
    engine::AudioStreamPlayer* player_ = nullptr;
    std::string effect_ = "none";
    Voices voices_;
};

}  // namespace pelko::fun_dictaphone
