/*
 * Turns started notes into sound. Starting and releasing a note change a list of voices,
 * next_sample mixes one sample from that list, and fill_buffer pushes such samples into the
 * generator stream of the attached player. Mixing also moves time on: a call to next_sample
 * advances the phase and age of the voices and drops the ones that have faded out, so samples must
 * be taken once and in order. The effect is read again for each sample, so a change of effect is
 * heard in notes already sounding.
 */
#include "game/minigames/fun_dictaphone/piano_synth.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/audio/audio_stream_generator_playback.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/core/math.h"

namespace pelko::fun_dictaphone {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Applied when a note starts and again in the mix, so a touch of 0.05 still sounds at 0.15.
double clamp_velocity(double v) {
    return engine::clamp_safe(v, 0.15, 1.0);
}
}  // namespace

// The result multiplies the note's frequency: with "high", 440 Hz sounds at 550 Hz. "echo" changes
// only the wave, so it falls through to 1.0.
double PianoSynth::pitch_scale_for(std::string_view effect_id) {
    if (effect_id == "high") return 1.25;
    if (effect_id == "low") return 0.76;
    if (effect_id == "robot") return 0.92;
    return 1.0;
}

double PianoSynth::pitch_scale() const {
    return pitch_scale_for(effect_);
}

const SynthVoice* PianoSynth::voice(std::string_view id) const {
    for (const auto& [key, v] : voices_)
        if (key == id) return &v;
    return nullptr;
}

void PianoSynth::start_note(const std::string& id, double frequency, double velocity) {
    SynthVoice fresh;
    fresh.frequency = frequency;
    fresh.velocity = clamp_velocity(velocity);
    auto it = std::find_if(voices_.begin(), voices_.end(),
                           [&](const auto& entry) { return entry.first == id; });
    if (it != voices_.end()) {
        // Same voice, new envelope: keeping the phase avoids a click on a repeated key.
        fresh.phase = it->second.phase;
        it->second = fresh;
    } else {
        voices_.emplace_back(id, fresh);
    }
    // The new voice stands last with age 0, and ties go to the earlier entry, so trimming takes
    // another voice unless the limit is 0.
    trim_voices();
    fill_buffer();
}

void PianoSynth::release_note(std::string_view id) {
    for (auto& [key, v] : voices_) {
        if (key != id) continue;
        if (v.released) return;
        // The level must be read before the released flag is set, because voice_level then
        // switches to the release curve, which starts from this value.
        v.release_level = voice_level(v);
        v.release_age = 0.0;
        v.released = true;
        return;
    }
}

void PianoSynth::trim_voices() {
    // A negative limit becomes 0 here; cast directly to size_t it would turn into a huge number
    // and nothing would be trimmed.
    const size_t limit = size_t(std::max(0, settings_.max_voices));
    while (voices_.size() > limit) {
        size_t worst = 0;
        double worst_score = -1.0;
        for (size_t i = 0; i < voices_.size(); ++i) {
            const SynthVoice& v = voices_[i].second;
            // The 1000 puts released voices ahead of held ones: released 0.1 s ago at age 2 scores
            // 1002.1, while a note held for 30 s scores 30.
            const double score = v.age + (v.released ? 1000.0 + v.release_age : 0.0);
            if (score > worst_score) {
                worst_score = score;
                worst = i;
            }
        }
        voices_.erase(voices_.begin() + std::ptrdiff_t(worst));
    }
}

void PianoSynth::fill_buffer() {
    if (!player_) return;
    if (!player_->is_playing()) player_->play();
    if (voices_.empty()) return;
    auto playback = std::dynamic_pointer_cast<engine::AudioStreamGeneratorPlayback>(
        player_->get_stream_playback());
    if (!playback) return;
    const int space = playback->frames_available();
    int frames = std::min(space, settings_.wake_frames);
    // Ring size less free space is what is already queued. With a lead of 1102, a ring of 11025
    // and 10525 free, 500 are queued and at most 602 are added.
    if (lead_frames_ > 0 && ring_frames_ > 0)
        frames = std::min(frames, std::max(0, lead_frames_ - (ring_frames_ - space)));
    for (int i = 0; i < frames; ++i) {
        const auto s = float(next_sample());
        playback->push_frame(engine::Vector2(s, s));
    }
}

double PianoSynth::next_sample() {
    if (voices_.empty()) return 0.0;
    const double n = double(voices_.size());
    const double p = pitch_scale();
    const double dt = 1.0 / settings_.sample_rate;
    // Four voices are each scaled by 0.5, so chords grow louder more slowly than their note count.
    // The count is taken before any voice is erased, so the scale holds for the whole sample.
    const double norm = 1.0 / std::sqrt(n);
    double sum = 0.0;
    for (size_t i = 0; i < voices_.size();) {
        SynthVoice& v = voices_[i].second;
        const double f = v.frequency * p;
        double t = std::max(0.0, v.age);
        const double level = voice_level(v) * clamp_velocity(v.velocity);
        sum += wave_for_phase(v.phase, t, f) * level * norm;
        t += dt;
        if (v.released) {
            const double release_age = v.release_age + dt;
            if (release_age >= settings_.release_seconds || level <= 0.002) {
                // Erasing moves the next voice into place i, so the index must not advance. This
                // voice's last sample is already in the sum.
                voices_.erase(voices_.begin() + std::ptrdiff_t(i));
                continue;
            }
            v.release_age = release_age;
        }
        v.phase = advance_phase(v.phase, f);
        v.age = t;
        ++i;
    }
    // Soft saturation: a sum of 1 gives about 0.38, while a sum of 10 gives about 1.04 and is cut
    // to 0.86.
    const double shaped = 0.54 * sum / (1.0 + 0.42 * std::abs(sum));
    return std::clamp(shaped, -0.86, 0.86);
}

double PianoSynth::advance_phase(double phase, double frequency) const {
    phase += kTwoPi * frequency / settings_.sample_rate;
    // Several partials are not whole multiples of the phase, so each wrap makes them jump.
    // Wrapping this late, after about 9.3 s at 440 Hz, lets them decay first.
    if (phase > kTwoPi * 4096.0) phase = std::fmod(phase, kTwoPi);
    return phase;
}

double PianoSynth::voice_level(const SynthVoice& voice) const {
    const double t = std::max(0.0, voice.age);
    const double a = engine::clamp_safe(t / settings_.attack_seconds, 0.0, 1.0);
    const double b = settings_.tail_level +
                     (1.0 - settings_.tail_level) * std::exp(-t / settings_.decay_seconds);
    const double h = 0.82 + 0.18 * std::exp(-t / settings_.hammer_seconds);
    const double held = a * b * h;
    double level = held;
    if (voice.released) {
        const double r = engine::clamp_safe(voice.release_level, 0.0, 1.2);
        // Squaring makes the fade quick at first: halfway through the release a quarter of the
        // release level is left.
        const double q =
            engine::clamp_safe(1.0 - voice.release_age / settings_.release_seconds, 0.0, 1.0);
        level = r * q * q;
    }
    return engine::clamp_safe(level, 0.0, 1.2);
}

double PianoSynth::wave_for_phase(double phase, double age, double frequency) const {
    const double t = age;
    const double ph = phase;
    if (effect_ == "low")
        return 0.92 * std::sin(ph) + 0.11 * std::exp(-t / 1.15) * std::sin(2.0 * ph) +
               0.045 * std::exp(-t / 0.72) * std::sin(3.0 * ph);
    const double body = 0.72 * std::sin(ph) +
                        0.22 * std::exp(-t / 1.15) * std::sin(2.002 * ph + 0.12) +
                        0.12 * std::exp(-t / 0.72) * std::sin(3.01 * ph + 0.36) +
                        0.07 * std::exp(-t / 0.42) * std::sin(4.17 * ph) +
                        0.045 * std::exp(-t / 0.2) * std::sin(6.04 * ph + 1.1) +
                        0.018 * std::exp(-t / settings_.hammer_seconds) *
                            (std::sin(11.0 * ph + 0.011 * frequency) + std::sin(14.7 * ph + 0.6));
    if (effect_ == "robot") {
        const double square = std::sin(ph) >= 0.0 ? 1.0 : -1.0;
        return 0.54 * body + 0.28 * square + 0.1 * std::exp(-t / 0.72) * std::sin(2.0 * ph);
    }
    if (effect_ == "echo") return body + 0.12 * std::exp(-t / 1.35) * std::sin(1.005 * ph + 0.8);
    if (effect_ == "high")
        return 0.82 * body + 0.18 * std::exp(-t / 1.15) * std::sin(2.0 * ph) +
               0.06 * std::exp(-t / 0.2) * std::sin(5.0 * ph);
    return body;
}

}  // namespace pelko::fun_dictaphone
