#include "engine/audio/audio_effect_record.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioEffectRecord::AudioEffectRecord(const Settings& settings)
    : mix_rate_(settings.mix_rate > 0 ? settings.mix_rate : 44100) {
    const double secs =
        std::isfinite(settings.max_seconds) ? std::clamp(settings.max_seconds, 0.1, 600.0) : 30.0;
    capacity_frames_ = size_t(secs * mix_rate_);
    // The buffer is made once: the mixer writes into it without allocating.
    buffer_.assign(capacity_frames_ * 2, 0);
}

void AudioEffectRecord::set_recording_active(bool active) {
    if (active) {
        // A restart drops whatever was captured before; the mixer rewinds on the new id.
        take_id_.fetch_add(1, std::memory_order_release);
        has_take_.store(true, std::memory_order_relaxed);
    }
    active_.store(active, std::memory_order_release);
}

std::shared_ptr<AudioStreamSample> AudioEffectRecord::get_recording() const {
    if (!has_take_.load(std::memory_order_relaxed)) return nullptr;
    // Until the mixer has written for the current take, the take is empty.
    size_t frames = 0;
    if (written_take_id_.load(std::memory_order_acquire) ==
        take_id_.load(std::memory_order_relaxed))
        frames = std::min(frames_written_.load(std::memory_order_acquire), capacity_frames_);
    std::vector<uint8_t> bytes(frames * 4);
    for (size_t i = 0; i < frames * 2; ++i) {
        const auto v = uint16_t(buffer_[i]);
        bytes[i * 2] = uint8_t(v & 0xff);
        bytes[i * 2 + 1] = uint8_t(v >> 8);
    }
    auto take = std::make_shared<AudioStreamSample>();
    take->set_format(AudioStreamSample::Format::Pcm16);
    take->set_stereo(true);
    take->set_mix_rate(mix_rate_);
    take->set_data(std::move(bytes));
    return take;
}

void AudioEffectRecord::process(float* stereo, int frames, double) {
    if (!active_.load(std::memory_order_acquire)) return;
    const uint32_t id = take_id_.load(std::memory_order_acquire);
    size_t at = frames_written_.load(std::memory_order_relaxed);
    if (id != mixer_take_id_) {
        mixer_take_id_ = id;
        at = 0;
    }
    const size_t n = std::min(size_t(frames), capacity_frames_ - std::min(at, capacity_frames_));
    for (size_t i = 0; i < n * 2; ++i) {
        const float v = std::clamp(stereo[i], -1.0f, 1.0f);
        buffer_[at * 2 + i] = int16_t(std::lround(v * 32767.0f));
    }
    // Frames below the count are final: the main thread may copy them at any time.
    frames_written_.store(at + n, std::memory_order_release);
    written_take_id_.store(id, std::memory_order_release);
}

}  // namespace engine
