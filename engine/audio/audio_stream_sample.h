#pragma once
// PCM samples held in memory: 8-bit unsigned (128 is silence) or 16-bit signed little-endian,
// mono or interleaved stereo, at any mix rate. Also the form a recorded take comes in.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_stream.h"

namespace engine {

class AudioStreamSample : public AudioStream {
  public:
    enum class Format { Pcm8, Pcm16 };

    void set_format(Format f) { format_ = f; }
    Format get_format() const { return format_; }
    void set_stereo(bool stereo) { stereo_ = stereo; }
    bool is_stereo() const { return stereo_; }
    /// Frames per second of the data; 0 or less makes the stream silent and empty.
    void set_mix_rate(int rate) { mix_rate_ = rate; }
    int get_mix_rate() const { return mix_rate_; }
    /// Raw sample bytes; a trailing partial frame is ignored.
    void set_data(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& get_data() const { return *data_; }
    /// Loop over the whole data.
    void set_loop(bool loop) { loop_ = loop; }
    bool get_loop() const { return loop_; }

    /// Whole frames in the data.
    int64_t frame_count() const;
    double get_length() const override;
    std::shared_ptr<AudioStreamPlayback> instantiate_playback() override;

  private:
    Format format_ = Format::Pcm16;
    bool stereo_ = false;
    int mix_rate_ = 44100;
    bool loop_ = false;
    std::shared_ptr<const std::vector<uint8_t>> data_ = std::make_shared<std::vector<uint8_t>>();
};

}  // namespace engine
