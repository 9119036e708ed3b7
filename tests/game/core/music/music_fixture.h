#pragma once
// A headless music service: a scene tree with the service under its root, the mixer in manual
// mode, a stepped clock, and WAV tracks written at test time into a private resource folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/core/clock.h"
#include "engine/scene/scene_tree.h"
#include "game/core/music_manager.h"
#include "support/temp_folder.h"

namespace music_test {

inline constexpr int kRate = 44100;

inline void put_le(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

/// A WAV file: "fmt " with the given facts, then a data chunk of `data` (its declared size
/// may differ from the bytes given).
inline std::string wav_bytes(int format, int channels, int rate, int bits, const std::string& data,
                             int64_t declared_data_size = -1) {
    std::string fmt;
    put_le(fmt, uint32_t(format), 2);
    put_le(fmt, uint32_t(channels), 2);
    put_le(fmt, uint32_t(rate), 4);
    put_le(fmt, uint32_t(rate * channels * bits / 8), 4);
    put_le(fmt, uint32_t(channels * bits / 8), 2);
    put_le(fmt, uint32_t(bits), 2);
    std::string body = "WAVEfmt ";
    put_le(body, uint32_t(fmt.size()), 4);
    body += fmt + "data";
    put_le(body, uint32_t(declared_data_size < 0 ? int64_t(data.size()) : declared_data_size), 4);
    body += data;
    std::string out = "RIFF";
    put_le(out, uint32_t(body.size()), 4);
    return out + body;
}

/// 16-bit mono WAV holding one constant value (a level that is easy to read back).
inline std::string dc_wav(double value, double seconds) {
    const auto frames = size_t(seconds * kRate);
    const auto s = uint16_t(int16_t(std::lround(value * 32767.0)));
    std::string data;
    data.reserve(frames * 2);
    for (size_t i = 0; i < frames; ++i) put_le(data, s, 2);
    return wav_bytes(1, 1, kRate, 16, data);
}

inline double db_to_gain(double db) {
    return std::pow(10.0, db / 20.0);
}

class MusicFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(engine::AudioServer::init(engine::AudioServer::Mode::Manual));
        music = tree.get_root()->add_new_child<pelko::MusicManager>();
        ASSERT_NE(music, nullptr);
    }
    void TearDown() override {
        // Players go before the mixer they hand voices to.
        for (engine::Node* child : tree.get_root()->get_children())
            tree.get_root()->remove_child(child);
        music = nullptr;
        engine::AudioServer::shutdown();
    }

    /// Writes a constant-level track into the resource folder; returns its resource path.
    std::string track(const std::string& name, double value, double seconds = 4.0) {
        const std::string path = "SoundTracks/" + name + ".wav";
        files.put(files.res(path), dc_wav(value, seconds));
        return path;
    }

    /// Advances tree, clock and mixer together; returns the left channel mixed meanwhile.
    std::vector<float> run(double seconds, double frame = 1.0 / 60.0) {
        std::vector<float> out;
        for (double t = 0.0; t < seconds - 1e-9; t += frame) {
            const double dt = std::min(frame, seconds - t);
            clock.advance(dt);
            tree.step(dt);
            const auto mixed = engine::AudioServer::mix(int(std::lround(dt * kRate)));
            for (size_t i = 0; i < mixed.size(); i += 2) out.push_back(mixed[i]);
            engine::AudioServer::pump();
        }
        return out;
    }

    /// Mean output over the last `frames` frames of a run.
    static double tail_level(const std::vector<float>& mono, size_t frames = 256) {
        if (mono.size() < frames) return 0.0;
        double sum = 0.0;
        for (size_t i = mono.size() - frames; i < mono.size(); ++i) sum += mono[i];
        return sum / double(frames);
    }

    /// The level of the service's player (dB).
    double player_db() const { return music->player()->player().get_volume_db(); }

    pelko_test::ScopedTempFiles files;
    engine::ManualClock clock;
    engine::ScopedClock clock_scope{clock};
    engine::SceneTree tree;
    pelko::MusicManager* music = nullptr;
};

}  // namespace music_test
