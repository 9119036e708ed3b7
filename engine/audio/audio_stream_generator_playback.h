#pragma once
// The ring buffer of one generator playback, between the game and the mixer.
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_stream.h"
#include "engine/audio/frame_ring.h"
#include "engine/core/math.h"

namespace engine {

/// The ring of one generator playback; the game reaches it through the player's
/// get_stream_playback(). Push from one thread only (the main loop).
class AudioStreamGeneratorPlayback : public AudioStreamPlayback {
  public:
    AudioStreamGeneratorPlayback(double mix_rate, size_t capacity_frames);

    /// Frames that can be pushed now.
    int frames_available() const { return int(ring_.space()); }
    /// True when `frames` frames fit now.
    bool can_push_buffer(int frames) const { return frames >= 0 && frames <= frames_available(); }
    /// Pushes one frame (x left, y right); false when the ring is full.
    bool push_frame(Vector2 frame);
    /// Pushes all the frames or, when they do not all fit, none; false then.
    bool push_buffer(const std::vector<Vector2>& frames);
    /// Frames the mixer wanted while the ring was empty.
    int64_t get_skips() const { return skips_.load(std::memory_order_relaxed); }

    void seek(double) override {}
    int read(float* stereo, int frames) override;
    double source_rate() const override { return rate_; }

  private:
    double rate_;
    FrameRing ring_;
    std::vector<float> staging_;
    std::atomic<int64_t> skips_{0};
};

}  // namespace engine
