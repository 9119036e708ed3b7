#pragma once
// Echo: the bus's sound plus up to two delayed copies at their own levels, as the voice
// recorder's echo replay makes it (0.16 s at -11 dB, 0.32 s at -17 dB by default).
#include <atomic>
#include <vector>

#include "engine/audio/audio_effect.h"

namespace engine {

class AudioEffectDelay : public AudioEffect {
  public:
    struct Settings {
        /// Longest delay a tap can have, in seconds (sets the memory used).
        double max_delay_seconds = 2.0;
        /// Frames per second of the mix.
        double mix_rate = 44100.0;
    };
    static constexpr int kTaps = 2;

    AudioEffectDelay() : AudioEffectDelay(Settings{}) {}
    explicit AudioEffectDelay(const Settings& settings);

    /// Level of the sound itself, in dB (0 by default).
    void set_dry_db(double db);
    /// Tap `tap` (0 or 1): on or off, its delay in seconds and its level in dB.
    void set_tap(int tap, bool active, double delay_seconds, double level_db);
    bool is_tap_active(int tap) const;

    void process(float* stereo, int frames, double mix_rate) override;

  private:
    struct Tap {
        std::atomic<bool> active{false};
        std::atomic<int> delay_frames{0};
        std::atomic<float> gain{0.0f};
    };

    double mix_rate_;
    int capacity_;
    std::vector<float> ring_;
    int write_ = 0;  // mixer side
    std::atomic<float> dry_{1.0f};
    Tap taps_[kTaps];
};

}  // namespace engine
