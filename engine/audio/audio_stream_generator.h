#pragma once
// A stream the game fills itself, frame by frame, through a ring buffer that the mixer
// drains. When the game falls behind the mixer plays silence and counts the skipped frames.
#include <memory>

#include "engine/audio/audio_stream.h"
#include "engine/audio/audio_stream_generator_playback.h"

namespace engine {

class AudioStreamGenerator : public AudioStream {
  public:
    /// Frames per second of what the game pushes (default 44100).
    void set_mix_rate(double rate) { mix_rate_ = rate; }
    double get_mix_rate() const { return mix_rate_; }
    /// Seconds of audio the ring holds (default 0.5).
    void set_buffer_length(double seconds) { buffer_length_ = seconds; }
    double get_buffer_length() const { return buffer_length_; }

    double get_length() const override { return 0.0; }
    std::shared_ptr<AudioStreamPlayback> instantiate_playback() override;

  private:
    double mix_rate_ = 44100.0;
    double buffer_length_ = 0.5;
};

}  // namespace engine
