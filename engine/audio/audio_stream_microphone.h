#pragma once
// The default capture device as an endless stream. Each playback opens the device itself;
// without one (no SDL audio output running, no microphone) it logs a warning and plays
// silence.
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
    };

    AudioStreamMicrophone() = default;
    explicit AudioStreamMicrophone(const Settings& settings) : settings_(settings) {}

    double get_length() const override { return 0.0; }
    std::shared_ptr<AudioStreamPlayback> instantiate_playback() override;

  private:
    Settings settings_;
};

}  // namespace engine
