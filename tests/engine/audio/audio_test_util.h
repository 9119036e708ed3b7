#pragma once
// Helpers for the audio tests: made-up streams, a mixer fixture and measurements on samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_sample.h"

namespace audio_test {

inline constexpr int kRate = 44100;

/// 16-bit mono sine of `freq` Hz at `amplitude` for `seconds`.
inline std::shared_ptr<engine::AudioStreamSample> sine(double freq, double seconds,
                                                       double amplitude = 0.5, int rate = kRate) {
    const auto frames = size_t(seconds * rate);
    std::vector<uint8_t> bytes(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        const double v = amplitude * std::sin(2.0 * std::numbers::pi * freq * double(i) / rate);
        const auto s = uint16_t(int16_t(std::lround(v * 32767.0)));
        bytes[i * 2] = uint8_t(s & 0xff);
        bytes[i * 2 + 1] = uint8_t(s >> 8);
    }
    auto st = std::make_shared<engine::AudioStreamSample>();
    st->set_format(engine::AudioStreamSample::Format::Pcm16);
    st->set_mix_rate(rate);
    st->set_data(std::move(bytes));
    return st;
}

/// Left channel of interleaved stereo frames [from, to).
inline std::vector<float> left(const std::vector<float>& stereo, size_t from = 0,
                               size_t to = SIZE_MAX) {
    std::vector<float> out;
    to = std::min(to, stereo.size() / 2);
    for (size_t i = from; i < to; ++i) out.push_back(stereo[i * 2]);
    return out;
}

/// Frequency from rising zero crossings, placed between samples by interpolation.
inline double frequency(const std::vector<float>& mono, int rate = kRate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < mono.size(); ++i) {
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f) {
            const double t = double(i - 1) + mono[i - 1] / double(mono[i - 1] - mono[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return double(crossings - 1) * rate / (last - first);
}

inline double peak(const std::vector<float>& mono) {
    double p = 0.0;
    for (float v : mono) p = std::max(p, double(std::fabs(v)));
    return p;
}

inline double rms(const std::vector<float>& mono) {
    double s = 0.0;
    for (float v : mono) s += double(v) * v;
    return mono.empty() ? 0.0 : std::sqrt(s / double(mono.size()));
}

/// A fresh mixer in manual mode for each test.
class ManualMixer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine::AudioServer::init(engine::AudioServer::Mode::Manual));
    }
    void TearDown() override { engine::AudioServer::shutdown(); }
    /// Mixes `seconds` and returns the left channel.
    static std::vector<float> mix_left(double seconds) {
        return left(engine::AudioServer::mix(int(seconds * kRate)));
    }
};

}  // namespace audio_test
