#pragma once
// The default capture device as an endless stream. Each playback opens the device itself;
// without one (no SDL audio output running, no microphone) it logs a warning and plays
// silence, and `capture_open()` says so, so that a recorder never calls silence a take.
// A fed stream opens no device: the program (a test, a file player) pushes the frames.
#include <atomic>
#include <memory>

#include "engine/audio/audio_stream.h"

namespace engine {

class AudioStreamMicrophone : public AudioStream {
  public:
    struct Settings {
        /// Seconds of captured sound held between the capture thread and the mixer.
        double buffer_seconds = 0.5;
        /// Frames per capture callback.
        int capture_frames = 512;
        /// No device: frames come from `feed()` only, and the capture counts as open.
        bool fed = false;
    };

    AudioStreamMicrophone() = default;
    explicit AudioStreamMicrophone(const Settings& settings) : settings_(settings) {}

    double get_length() const override { return 0.0; }
    std::shared_ptr<AudioStreamPlayback> instantiate_playback() override;

    /// True when the latest playback opened its capture device (always for a fed stream);
    /// false before the first playback.
    bool capture_open() const { return open_->load(std::memory_order_acquire); }
    /// Fed stream, main thread: appends interleaved stereo frames to the latest playback;
    /// returns how many fitted (0 without a playback or for a device stream).
    size_t feed(const float* stereo, size_t frames);

  private:
    Settings settings_;
    std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<AudioStreamPlayback> latest_;
};

}  // namespace engine
