#include "engine/audio/audio_stream_sample.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

class SamplePlayback : public AudioStreamPlayback {
  public:
    SamplePlayback(std::shared_ptr<const std::vector<uint8_t>> data,
                   AudioStreamSample::Format format, bool stereo, int rate, bool loop,
                   int64_t frames)
        : data_(std::move(data)),
          format_(format),
          channels_(stereo ? 2 : 1),
          rate_(rate),
          loop_(loop),
          frames_(frames) {}

    void seek(double seconds) override {
        if (!(seconds > 0.0) || frames_ <= 0) {
            pos_ = 0;
            return;
        }
        const double f = seconds * rate_;
        pos_ = f >= double(frames_) ? frames_ : int64_t(f);
        if (loop_ && pos_ >= frames_) pos_ = int64_t(std::fmod(f, double(frames_)));
    }

    int read(float* stereo, int frames) override {
        int done = 0;
        while (done < frames) {
            if (pos_ >= frames_) {
                if (!loop_ || frames_ <= 0) break;
                pos_ = 0;
            }
            const int n = int(std::min<int64_t>(frames - done, frames_ - pos_));
            for (int i = 0; i < n; ++i) {
                const int64_t at = (pos_ + i) * channels_;
                const float l = sample(at);
                const float r = channels_ == 2 ? sample(at + 1) : l;
                stereo[(done + i) * 2] = l;
                stereo[(done + i) * 2 + 1] = r;
            }
            pos_ += n;
            done += n;
        }
        return done;
    }

    double source_rate() const override { return rate_ > 0 ? rate_ : 44100.0; }
    double length() const override { return rate_ > 0 ? double(frames_) / rate_ : 0.0; }
    bool loops() const override { return loop_; }

  private:
    float sample(int64_t index) const {
        const uint8_t* d = data_->data();
        if (format_ == AudioStreamSample::Format::Pcm8) return (float(d[index]) - 128.0f) / 128.0f;
        const auto v = int16_t(uint16_t(d[index * 2]) | uint16_t(d[index * 2 + 1]) << 8);
        return float(v) / 32768.0f;
    }

    std::shared_ptr<const std::vector<uint8_t>> data_;
    AudioStreamSample::Format format_;
    int channels_;
    int rate_;
    bool loop_;
    int64_t frames_;
    int64_t pos_ = 0;
};

}  // namespace

void AudioStreamSample::set_data(std::vector<uint8_t> bytes) {
    // Playbacks already running keep the data they started with.
    data_ = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

int64_t AudioStreamSample::frame_count() const {
    const int64_t bytes_per_frame = (format_ == Format::Pcm8 ? 1 : 2) * (stereo_ ? 2 : 1);
    return int64_t(data_->size()) / bytes_per_frame;
}

double AudioStreamSample::get_length() const {
    return mix_rate_ > 0 ? double(frame_count()) / mix_rate_ : 0.0;
}

std::shared_ptr<AudioStreamPlayback> AudioStreamSample::instantiate_playback() {
    const int64_t frames = mix_rate_ > 0 ? frame_count() : 0;
    return std::make_shared<SamplePlayback>(data_, format_, stereo_, mix_rate_, loop_, frames);
}

}  // namespace engine
