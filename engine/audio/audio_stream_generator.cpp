#include "engine/audio/audio_stream_generator.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float sane(double v) {
    return std::isfinite(v) ? float(std::clamp(v, -4.0, 4.0)) : 0.0f;
}
}  // namespace

std::shared_ptr<AudioStreamPlayback> AudioStreamGenerator::instantiate_playback() {
    const double rate = mix_rate_ > 0.0 && std::isfinite(mix_rate_) ? mix_rate_ : 44100.0;
    const double len = buffer_length_ > 0.0 && std::isfinite(buffer_length_) ? buffer_length_ : 0.5;
    // At least one mixer block of room, at most a minute.
    const double frames = std::clamp(std::ceil(rate * std::min(len, 60.0)), 64.0, rate * 60.0);
    return std::make_shared<AudioStreamGeneratorPlayback>(rate, size_t(frames));
}

AudioStreamGeneratorPlayback::AudioStreamGeneratorPlayback(double mix_rate, size_t capacity_frames)
    : rate_(mix_rate), ring_(capacity_frames) {}

bool AudioStreamGeneratorPlayback::push_frame(Vector2 frame) {
    const float f[2] = {sane(frame.x), sane(frame.y)};
    return ring_.write(f, 1) == 1;
}

bool AudioStreamGeneratorPlayback::push_buffer(const std::vector<Vector2>& frames) {
    if (!can_push_buffer(int(std::min<size_t>(frames.size(), size_t(INT32_MAX))))) return false;
    staging_.resize(frames.size() * 2);
    for (size_t i = 0; i < frames.size(); ++i) {
        staging_[i * 2] = sane(frames[i].x);
        staging_[i * 2 + 1] = sane(frames[i].y);
    }
    return ring_.write(staging_.data(), frames.size()) == frames.size();
}

int AudioStreamGeneratorPlayback::read(float* stereo, int frames) {
    const auto got = int(ring_.read(stereo, size_t(frames)));
    if (got < frames) {
        std::fill(stereo + got * 2, stereo + frames * 2, 0.0f);
        skips_.fetch_add(frames - got, std::memory_order_relaxed);
    }
    // Endless: silence while the game has nothing to give.
    return frames;
}

}  // namespace engine
