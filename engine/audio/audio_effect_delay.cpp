#include "engine/audio/audio_effect_delay.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_math.h"

namespace engine {

AudioEffectDelay::AudioEffectDelay(const Settings& settings)
    : mix_rate_(settings.mix_rate > 0.0 && std::isfinite(settings.mix_rate) ? settings.mix_rate
                                                                            : 44100.0) {
    const double secs = std::isfinite(settings.max_delay_seconds)
                            ? std::clamp(settings.max_delay_seconds, 0.01, 10.0)
                            : 2.0;
    capacity_ = int(std::ceil(secs * mix_rate_)) + 1;
    ring_.assign(size_t(capacity_) * 2, 0.0f);
    set_tap(0, true, 0.16, -11.0);
    set_tap(1, true, 0.32, -17.0);
}

void AudioEffectDelay::set_dry_db(double db) {
    dry_.store(float(db_to_linear(db)));
}

void AudioEffectDelay::set_tap(int tap, bool active, double delay_seconds, double level_db) {
    if (tap < 0 || tap >= kTaps) return;
    const double d = std::isfinite(delay_seconds) ? std::max(delay_seconds, 0.0) : 0.0;
    const int frames = int(std::min(std::round(d * mix_rate_), double(capacity_ - 1)));
    taps_[tap].delay_frames.store(frames);
    taps_[tap].gain.store(float(db_to_linear(level_db)));
    taps_[tap].active.store(active);
}

bool AudioEffectDelay::is_tap_active(int tap) const {
    return tap >= 0 && tap < kTaps && taps_[tap].active.load();
}

void AudioEffectDelay::process(float* stereo, int frames, double) {
    const float dry = dry_.load(std::memory_order_relaxed);
    int delay[kTaps];
    float gain[kTaps];
    for (int t = 0; t < kTaps; ++t) {
        delay[t] = taps_[t].delay_frames.load(std::memory_order_relaxed);
        gain[t] = taps_[t].active.load(std::memory_order_relaxed)
                      ? taps_[t].gain.load(std::memory_order_relaxed)
                      : 0.0f;
    }
    for (int i = 0; i < frames; ++i) {
        const float l = stereo[i * 2];
        const float r = stereo[i * 2 + 1];
        ring_[size_t(write_) * 2] = l;
        ring_[size_t(write_) * 2 + 1] = r;
        float ol = l * dry, orr = r * dry;
        for (int t = 0; t < kTaps; ++t) {
            if (gain[t] == 0.0f) continue;
            const int at = (write_ - delay[t] + capacity_) % capacity_;
            ol += gain[t] * ring_[size_t(at) * 2];
            orr += gain[t] * ring_[size_t(at) * 2 + 1];
        }
        stereo[i * 2] = ol;
        stereo[i * 2 + 1] = orr;
        write_ = (write_ + 1) % capacity_;
    }
}

}  // namespace engine
